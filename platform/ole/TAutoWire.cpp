/*
 * Turns automation requests and replies into little-endian bytes and back. The writer appends to a
 * byte vector; the reader moves a pointer forward and refuses a read that needs more bytes than
 * are left. The write and decode functions mirror each other field by field, so a change of order
 * or width in one must be made in the other. A frame is a four-byte length followed by the body,
 * and the decoders take the body alone. They also reject a fully read body with bytes left over.
 */
#include "platform/ole/TAutoWire.h"

#include "platform/ole/OleTypes.h"

#include <cstring>
#include <stdexcept>

void TAutoWireWriter::U16(uint16_t v) {
  bytes_.push_back(static_cast<uint8_t>(v));
  bytes_.push_back(static_cast<uint8_t>(v >> 8));
}

void TAutoWireWriter::U32(uint32_t v) {
  // Lowest byte first, whatever the host's own order: 0x01020304 goes out as 04 03 02 01.
  for (int i = 0; i < 4; ++i) bytes_.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void TAutoWireWriter::F64(double v) {
  uint64_t bits = 0;
  // Copies the bit pattern, so the shifts below can order its bytes as they do for integers.
  std::memcpy(&bits, &v, sizeof bits);
  for (int i = 0; i < 8; ++i) bytes_.push_back(static_cast<uint8_t>(bits >> (8 * i)));
}

void TAutoWireWriter::Text(const std::u16string& v) {
  // The length counts bytes, not characters, and no terminator follows: "AB" is 04 00 00 00 41 00
  // 42 00.
  U32(static_cast<uint32_t>(v.size() * 2));
  for (char16_t c : v) U16(static_cast<uint16_t>(c));
}

void TAutoWireWriter::Value(const TAutoVal& v) {
  if (v.IsEmpty()) {
    U16(VT_EMPTY);
  } else if (v.Is<int16_t>()) {
    U16(VT_I2);
    U16(static_cast<uint16_t>(v.Get<int16_t>()));
  } else if (v.Is<int32_t>()) {
    U16(VT_I4);
    I32(v.Get<int32_t>());
  } else if (v.Is<bool>()) {
    U16(VT_BOOL);
    // A boolean takes 16 bits on the wire, and the reader accepts just these two patterns.
    U16(v.Get<bool>() ? 0xFFFF : 0);
  } else if (v.Is<double>()) {
    U16(VT_R8);
    F64(v.Get<double>());
  } else if (v.Is<std::u16string>()) {
    U16(VT_BSTR);
    Text(v.Get<std::u16string>());
  } else if (v.Is<TAutoHandle>()) {
    U16(VT_DISPATCH);
    U32(v.Get<TAutoHandle>().Id);
  } else {
    // Object pointers, descriptors and references mean nothing outside this process. Objects must
    // be turned into a TAutoHandle before encoding; the throw leaves the bytes already written in
    // the buffer.
    throw std::invalid_argument("value without a wire form");
  }
}

bool TAutoWireReader::U8(uint8_t& v) {
  if (Left() < 1) return false;
  v = *p_++;
  return true;
}

bool TAutoWireReader::U16(uint16_t& v) {
  if (Left() < 2) return false;
  v = static_cast<uint16_t>(p_[0] | (p_[1] << 8));
  p_ += 2;
  return true;
}

bool TAutoWireReader::U32(uint32_t& v) {
  if (Left() < 4) return false;
  // Each byte is widened to unsigned before the shift; as a plain int, a top byte of 0x80 or more
  // would be shifted into the sign bit.
  v = static_cast<uint32_t>(p_[0]) | (static_cast<uint32_t>(p_[1]) << 8) | (static_cast<uint32_t>(p_[2]) << 16) |
      (static_cast<uint32_t>(p_[3]) << 24);
  p_ += 4;
  return true;
}

bool TAutoWireReader::I32(int32_t& v) {
  uint32_t u = 0;
  if (!U32(u)) return false;
  v = static_cast<int32_t>(u);
  return true;
}

bool TAutoWireReader::F64(double& v) {
  if (Left() < 8) return false;
  uint64_t bits = 0;
  for (int i = 0; i < 8; ++i) bits |= static_cast<uint64_t>(p_[i]) << (8 * i);
  std::memcpy(&v, &bits, sizeof v);
  p_ += 8;
  return true;
}

bool TAutoWireReader::Text(std::u16string& v) {
  uint32_t bytes = 0;
  if (!U32(bytes)) return false;
  // Tested before the resize, so a false length cannot ask for more memory than the body could
  // fill. An odd count cannot be whole 16-bit characters.
  if (bytes % 2 != 0 || bytes > Left()) return false;
  v.resize(bytes / 2);
  for (size_t i = 0; i < v.size(); ++i) v[i] = static_cast<char16_t>(p_[2 * i] | (p_[2 * i + 1] << 8));
  p_ += bytes;
  return true;
}

// On false, `badType` tells an unknown type code from a value that is cut short or malformed; `v`
// is then left as it was.
bool TAutoWireReader::Value(TAutoVal& v, bool& badType) {
  badType = false;
  uint16_t vt = 0;
  if (!U16(vt)) return false;
  switch (vt) {
    case VT_EMPTY:
      v = TAutoVal();
      return true;
    case VT_I2: {
      uint16_t x = 0;
      if (!U16(x)) return false;
      v = TAutoVal(static_cast<int16_t>(x));
      return true;
    }
    case VT_I4: {
      int32_t x = 0;
      if (!I32(x)) return false;
      v = TAutoVal(x);
      return true;
    }
    case VT_BOOL: {
      uint16_t x = 0;
      if (!U16(x) || (x != 0 && x != 0xFFFF)) return false;
      v = TAutoVal(x != 0);
      return true;
    }
    case VT_R8: {
      double x = 0;
      if (!F64(x)) return false;
      v = TAutoVal(x);
      return true;
    }
    case VT_BSTR: {
      std::u16string x;
      if (!Text(x)) return false;
      v = TAutoVal(std::move(x));
      return true;
    }
    case VT_DISPATCH: {
      uint32_t x = 0;
      if (!U32(x)) return false;
      v = TAutoVal(TAutoHandle{x});
      return true;
    }
    default:
      // The size of an unknown type is unknown too, so nothing after it in this body can be read.
      badType = true;
      return false;
  }
}

// False means a malformed body. True with `refusal` set means the call can be answered with that
// error, but `out` is incomplete, so callers must look at `refusal` before using the arguments.
bool DecodeAutoRequest(const uint8_t* data, size_t size, TAutoRequest& out, HRESULT_T& refusal) {
  refusal = S_OK_;
  out = TAutoRequest();
  TAutoWireReader r(data, size);
  uint8_t op = 0;
  if (!r.U8(op)) return false;
  out.Op = static_cast<TAutoOp>(op);
  switch (out.Op) {
    case TAutoOp::CreateObject:
    case TAutoOp::GetObject:
      if (!r.Text(out.Text)) return false;
      break;
    case TAutoOp::GetIdsOfNames:
      if (!r.U32(out.Handle) || !r.Text(out.Text)) return false;
      break;
    case TAutoOp::Release:
    case TAutoOp::Describe:
      if (!r.U32(out.Handle)) return false;
      break;
    case TAutoOp::Invoke: {
      uint8_t count = 0;
      if (!r.U32(out.Handle) || !r.I32(out.DispId) || !r.U8(out.Kind) || !r.U8(count)) return false;
      // Refused before any argument is read. The early return skips the end check, since the
      // arguments are still unread.
      if (count > kAutoMaxArgs) {
        refusal = DISP_E_BADPARAMCOUNT;
        return true;
      }
      for (uint8_t i = 0; i < count; ++i) {
        TAutoVal v;
        bool badType = false;
        if (!r.Value(v, badType)) {
          // The frame's end is known, so an unknown type costs the call, not the connection.
          if (badType) {
            refusal = DISP_E_BADVARTYPE;
            return true;
          }
          return false;
        }
        out.Args.push_back(std::move(v));
      }
      break;
    }
    default:
      return false;
  }
  // Bytes left over after the last field make the request malformed.
  return r.AtEnd();
}

namespace {

void WriteRequest(TAutoWireWriter& w, const TAutoRequest& request) {
  w.U8(static_cast<uint8_t>(request.Op));
  switch (request.Op) {
    case TAutoOp::CreateObject:
    case TAutoOp::GetObject:
      w.Text(request.Text);
      break;
    case TAutoOp::GetIdsOfNames:
      w.U32(request.Handle);
      w.Text(request.Text);
      break;
    case TAutoOp::Release:
    case TAutoOp::Describe:
      w.U32(request.Handle);
      break;
    case TAutoOp::Invoke:
      w.U32(request.Handle);
      w.I32(request.DispId);
      w.U8(request.Kind);
      w.U8(static_cast<uint8_t>(request.Args.size()));
      for (const auto& a : request.Args) w.Value(a);
      break;
  }
}

void WriteReply(TAutoWireWriter& w, TAutoOp op, const TAutoReply& reply) {
  w.I32(reply.Result);
  // Any result but S_OK_ carries error text in place of the op's own fields. DecodeAutoReply
  // branches on the same test.
  if (reply.Result != S_OK_) {
    w.Text(reply.ErrorText);
    return;
  }
  switch (op) {
    case TAutoOp::CreateObject:
    case TAutoOp::GetObject:
    case TAutoOp::Invoke:
      w.Value(reply.Value);
      break;
    case TAutoOp::GetIdsOfNames:
      w.I32(reply.DispId);
      break;
    case TAutoOp::Release:
      break;
    case TAutoOp::Describe: {
      const TAutoDescription& d = reply.Describe;
      w.Text(d.Class);
      w.Text(d.Description);
      w.U32(d.Flags);
      w.U16(static_cast<uint16_t>(d.Members.size()));
      for (const auto& m : d.Members) {
        w.Text(m.Name);
        w.I32(m.Id);
        w.U16(m.Kind);
        w.U16(m.Type);
        w.Text(m.ResultClass);
        w.U8(static_cast<uint8_t>(m.Args.size()));
        for (const auto& [name, type] : m.Args) {
          w.Text(name);
          w.U16(type);
        }
      }
      break;
    }
  }
}

// Writes the frame over `frame`: a length word, the body, then the length filled in.
template <typename WriteBody>
void WriteFrame(std::vector<uint8_t>& frame, WriteBody&& body) {
  // Clearing first makes the resize put in four fresh zero bytes, so a reused buffer leaves
  // nothing of its old frame behind.
  frame.clear();
  frame.resize(4);
  TAutoWireWriter w(frame);
  body(w);
  // The length leaves out its own four bytes. A Release request has a body of 1 + 4 = 5 bytes, so
  // its frame is 9 bytes long and starts 05 00 00 00.
  const uint32_t length = static_cast<uint32_t>(frame.size() - 4);
  for (int i = 0; i < 4; ++i) frame[static_cast<size_t>(i)] = static_cast<uint8_t>(length >> (8 * i));
}

}  // namespace

std::vector<uint8_t> EncodeAutoRequest(const TAutoRequest& request) {
  TAutoWireWriter w;
  WriteRequest(w, request);
  return std::move(w.Bytes());
}

std::vector<uint8_t> EncodeAutoReply(TAutoOp op, const TAutoReply& reply) {
  TAutoWireWriter w;
  WriteReply(w, op, reply);
  return std::move(w.Bytes());
}

void EncodeAutoRequestFrame(const TAutoRequest& request, std::vector<uint8_t>& frame) {
  WriteFrame(frame, [&](TAutoWireWriter& w) { WriteRequest(w, request); });
}

void EncodeAutoReplyFrame(TAutoOp op, const TAutoReply& reply, std::vector<uint8_t>& frame) {
  WriteFrame(frame, [&](TAutoWireWriter& w) { WriteReply(w, op, reply); });
}

// The body does not name its op, so `op` must be that of the request being answered; another one
// would read the fields wrongly. On false, `out` may be partly filled.
bool DecodeAutoReply(TAutoOp op, const uint8_t* data, size_t size, TAutoReply& out) {
  out = TAutoReply();
  TAutoWireReader r(data, size);
  if (!r.I32(out.Result)) return false;
  if (out.Result != S_OK_) return r.Text(out.ErrorText) && r.AtEnd();
  bool badType = false;
  switch (op) {
    case TAutoOp::CreateObject:
    case TAutoOp::GetObject:
    case TAutoOp::Invoke:
      // Unlike in a request, an unknown type here fails the whole reply; `badType` is not passed
      // on.
      if (!r.Value(out.Value, badType)) return false;
      break;
    case TAutoOp::GetIdsOfNames:
      if (!r.I32(out.DispId)) return false;
      break;
    case TAutoOp::Release:
      break;
    case TAutoOp::Describe: {
      TAutoDescription& d = out.Describe;
      uint16_t count = 0;
      if (!r.Text(d.Class) || !r.Text(d.Description) || !r.U32(d.Flags) || !r.U16(count)) return false;
      // The count is not used to reserve memory: members are added one by one, and a body too
      // short for its count ends at the first failed read.
      for (uint16_t i = 0; i < count; ++i) {
        TAutoMemberText m;
        uint8_t args = 0;
        if (!r.Text(m.Name) || !r.I32(m.Id) || !r.U16(m.Kind) || !r.U16(m.Type) || !r.Text(m.ResultClass) || !r.U8(args))
          return false;
        for (uint8_t a = 0; a < args; ++a) {
          std::u16string name;
          uint16_t type = 0;
          if (!r.Text(name) || !r.U16(type)) return false;
          m.Args.emplace_back(std::move(name), type);
        }
        d.Members.push_back(std::move(m));
      }
      break;
    }
    default:
      return false;
  }
  return r.AtEnd();
}

// Gives a body that is already encoded the same layout WriteFrame builds in place, at the cost of
// copying the body.
std::vector<uint8_t> FrameAutoBody(const std::vector<uint8_t>& body) {
  TAutoWireWriter w;
  w.U32(static_cast<uint32_t>(body.size()));
  std::vector<uint8_t> out = std::move(w.Bytes());
  out.insert(out.end(), body.begin(), body.end());
  return out;
}
