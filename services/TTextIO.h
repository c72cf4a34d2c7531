// The typed pairs of the label stream for the forms that store every value as text (the INI-like
// profile form and the XML form).
//
// Every value becomes one named text: integers and bool in decimal, double in the shortest text
// that reads back exactly, a colour as its COLORREF in decimal, raw blocks and handles in hex, and
// texts as they are. A `long` is clamped to 32 bits and a `char` stored signed, as in the binary
// form. A subclass supplies only where a named text goes and where it comes from:
//
//   - PutValue / TakeValue store and fetch a value that is already plain text (digits, hex);
//   - PutText / TakeText store and fetch any text, escaping it as the form must.
//
// Reads take their value first, so a value that cannot be converted still moves the reader on one
// position, as a missing one does in a form that positions by key.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "services/TIO.h"

class TTextIO : public TIO {
 public:
  void ReadBytes(void* data, int length) override;
  void WriteBytes(const void* data, int length, const char* key = nullptr) override;
  void ReadHugeBytes(void* data, long length) override;
  void WriteHugeBytes(const void* data, long length, const char* key = nullptr) override;
  void ReadBlock(std::string& bytes) override;
  void ReadHandle(HGLOBAL& handle) override;
  void WriteHandle(HGLOBAL handle, const char* key = nullptr) override;
  void ReadInt(int& value) override;
  void WriteInt(int value, const char* key = nullptr) override;
  void ReadUInt(unsigned int& value) override;
  void WriteUInt(unsigned int value, const char* key = nullptr) override;
  void ReadUShort(unsigned short& value) override;
  void WriteUShort(unsigned short value, const char* key = nullptr) override;
  void ReadShort(short& value) override;
  void WriteShort(short value, const char* key = nullptr) override;
  void ReadLong(long& value) override;
  void WriteLong(long value, const char* key = nullptr) override;
  void ReadDouble(double& value) override;
  void WriteDouble(double value, const char* key = nullptr) override;
  void ReadULong(unsigned long& value) override;
  void WriteULong(unsigned long value, const char* key = nullptr) override;
  void ReadChar(char& value) override;
  void WriteChar(char value, const char* key = nullptr) override;
  void ReadUChar(unsigned char& value) override;
  void WriteUChar(unsigned char value, const char* key = nullptr) override;
  void ReadBool(bool& value) override;
  void WriteBool(bool value, const char* key = nullptr) override;
  void ReadText(char* buffer, int capacity) override;
  void WriteText(const char* text, const char* key = nullptr, bool flag = true) override;
  void ReadString(std::string& value) override;
  void WriteString(const std::string& value, const char* key = nullptr, bool flag = true) override;
  void ReadColor(TColor& value) override;
  void WriteColor(const TColor& value, const char* key = nullptr) override;
  void ReadContents(TKadroContents& value) override;
  void WriteContents(const TKadroContents& value, const char* key = nullptr) override;

  // Sub-stream numbers do not matter in the text forms: every slot is there.
  bool IsStreamPresent(int n) const override;
  bool HoldsUnreadBytes(int) const override { return false; }

 protected:
  TTextIO() = default;

  // Stores a value that is plain text already (decimal digits, hex) at the next position.
  virtual void PutValue(const char* key, std::string value) = 0;
  // Stores any text at the next position.
  virtual void PutText(const char* key, const std::string& text) = 0;
  // The next position's stored value as plain text; `where` names it for an error message.
  // Throws TXIO when there is none.
  virtual std::string TakeValue(std::string& where) = 0;
  // The next position's text, decoded as the form stores it. Throws TXIO when there is none.
  virtual std::string TakeText() = 0;
  // Decimal text to an integer; false when it is not one. The base takes only plain decimal.
  virtual bool ParseInteger(const std::string& text, int64_t& value) const;

  static std::string ToHex(const void* data, size_t size);
  static int HexDigit(char c);
  static bool FromHex(std::string_view hex, std::string& out);

 private:
  int64_t TakeInteger();
  std::string TakeBlock();
};
