// The wire form of automation calls on the local socket: typed binary, little-endian.
//
// Frame:  u32 length (at most 16 MiB), then that many bytes of body.
// Request body: u8 operation, then
//   1 CreateObject   text ProgID
//   2 GetObject      text path
//   3 GetIDsOfNames  u32 handle, text name
//   4 Invoke         u32 handle, i32 dispatch id, u8 kind (1 method, 2 read, 4 write),
//                    u8 count (at most 32), values in declared order
//   5 Release        u32 handle
//   6 Describe       u32 handle
// Reply body: i32 result code, then on success
//   CreateObject, GetObject, Invoke: one value;  GetIDsOfNames: i32 id;  Release: nothing;
//   Describe: text class, text description, u32 flags, u16 members, each: text name, i32 id,
//             u16 kind, u16 type, text result class, u8 count, each argument: text name, u16 type
// and on failure one text (the exception's, often empty).
// Text: u32 byte count (even), UTF-16LE. Value: u16 type, then by type: EMPTY nothing, I2 i16,
// I4 i32, BOOL i16 (-1 or 0), R8 IEEE double, BSTR text, DISPATCH u32 handle (0: none).
#pragma once

#include "platform/ole/AutoErrors.h"
#include "platform/ole/TAutoVal.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr uint32_t kAutoMaxFrame = 16u * 1024u * 1024u;
constexpr size_t kAutoMaxArgs = 32;

enum class TAutoOp : uint8_t { CreateObject = 1, GetObject = 2, GetIdsOfNames = 3, Invoke = 4, Release = 5, Describe = 6 };

struct TAutoRequest {
  TAutoOp Op = TAutoOp::Release;
  std::u16string Text;  // ProgID, path or member name
  uint32_t Handle = 0;
  int32_t DispId = 0;
  uint8_t Kind = 0;
  std::vector<TAutoVal> Args;  // scalars, texts and TAutoHandle
};

struct TAutoMemberText {
  std::u16string Name;
  int32_t Id = 0;
  uint16_t Kind = 0;
  uint16_t Type = 0;
  std::u16string ResultClass;
  std::vector<std::pair<std::u16string, uint16_t>> Args;
};

struct TAutoDescription {
  std::u16string Class;
  std::u16string Description;
  uint32_t Flags = 0;
  std::vector<TAutoMemberText> Members;
};

struct TAutoReply {
  HRESULT_T Result = S_OK_;
  TAutoVal Value;
  int32_t DispId = 0;
  TAutoDescription Describe;
  std::u16string ErrorText;
};

// Little-endian writer of bodies: into a vector of its own, or appending to one it is given (a
// buffer that lives from call to call, so that a call allocates nothing once it has grown).
class TAutoWireWriter {
 public:
  TAutoWireWriter() = default;
  explicit TAutoWireWriter(std::vector<uint8_t>& into) : bytes_(into) {}
  TAutoWireWriter(const TAutoWireWriter&) = delete;
  TAutoWireWriter& operator=(const TAutoWireWriter&) = delete;
  void U8(uint8_t v) { bytes_.push_back(v); }
  void U16(uint16_t v);
  void U32(uint32_t v);
  void I32(int32_t v) { U32(static_cast<uint32_t>(v)); }
  void F64(double v);
  void Text(const std::u16string& v);
  // Throws std::invalid_argument for a value the wire has no form for.
  void Value(const TAutoVal& v);
  std::vector<uint8_t>& Bytes() { return bytes_; }

 private:
  std::vector<uint8_t> own_;
  std::vector<uint8_t>& bytes_ = own_;
};

// Reader that checks every length against what is left; any failure latches.
class TAutoWireReader {
 public:
  TAutoWireReader(const uint8_t* data, size_t size) : p_(data), end_(data + size) {}
  bool U8(uint8_t& v);
  bool U16(uint16_t& v);
  bool U32(uint32_t& v);
  bool I32(int32_t& v);
  bool F64(double& v);
  bool Text(std::u16string& v);
  // A value; an unknown type sets `badType` and answers false.
  bool Value(TAutoVal& v, bool& badType);
  bool AtEnd() const { return p_ == end_; }
  size_t Left() const { return static_cast<size_t>(end_ - p_); }

 private:
  const uint8_t* p_;
  const uint8_t* end_;
};

// Decodes a request body. False: the body is malformed (the connection is closed). True with
// `refusal` set: the frame is sound but the call is refused with that code (an unknown value
// type, more than 32 arguments).
bool DecodeAutoRequest(const uint8_t* data, size_t size, TAutoRequest& out, HRESULT_T& refusal);
std::vector<uint8_t> EncodeAutoRequest(const TAutoRequest& request);
std::vector<uint8_t> EncodeAutoReply(TAutoOp op, const TAutoReply& reply);
bool DecodeAutoReply(TAutoOp op, const uint8_t* data, size_t size, TAutoReply& out);
// The body behind its u32 length.
std::vector<uint8_t> FrameAutoBody(const std::vector<uint8_t>& body);
// The whole frame (length and body) of a request or a reply, written over `frame`: the buffer
// keeps its room from call to call.
void EncodeAutoRequestFrame(const TAutoRequest& request, std::vector<uint8_t>& frame);
void EncodeAutoReplyFrame(TAutoOp op, const TAutoReply& reply, std::vector<uint8_t>& frame);
