// The XML form of the label stream, used for exports.
//
// A TXmlIO works on a string of the caller's. Writing appends one element per value, named by
// the value's key ("Value" when there is none; characters that cannot stand in an element name
// become "_"), with the text escaped so that the result is well-formed; Createtag(name) opens an
// element around the values that follow and CloseCurrentTag() closes the innermost open one.
// Values are positional, as in the other forms: reading takes the elements back in order
// (Createtag and CloseCurrentTag then expect the same tags), parsing the string on the first read.
// Built for reading, Createtag and CloseCurrentTag read their tags; else they append them.
//
// Value texts: integers and bool in decimal, double in the shortest text that reads back exactly,
// a colour as its COLORREF in decimal, raw blocks and handles in hex. Text that XML cannot carry
// (control characters other than tab, LF and CR, or bytes that are not UTF-8) is written in hex
// with the attribute enc="hex". CR is written as "&#13;" so that parsers do not fold line ends.
// Sub-stream numbers do not matter in this form. The caller adds the XML declaration, and opens
// one tag around everything when the text must be a document on its own.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "labelfile/TIO.h"

class TXmlIO : public TIO {
 public:
  enum Mode { Write, Read };
  explicit TXmlIO(std::string& text, Mode mode = Write);
  ~TXmlIO() override;

  void Createtag(const char* name);
  void CloseCurrentTag();

  void ReadBytes(void* data, int length) override;
  void WriteBytes(const void* data, int length, const char* key = nullptr) override;
  void ReadHugeBytes(void* data, long length) override;
  void WriteHugeBytes(const void* data, long length, const char* key = nullptr) override;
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

  bool IsStreamPresent(int n) const override;
  // Reading starts at the first element again.
  void Rewind() override;

  // Element text escapes of this form.
  static std::string EscapeText(const std::string& text);

  struct Token;

 private:
  void Put(const char* key, const std::string& value, bool hex = false);
  void PutText(const char* key, const std::string& text);
  std::string Take();
  int64_t TakeInteger();
  void Parse();
  void Indent();

  std::string& text_;
  std::vector<std::string> open_;  // tags opened by Createtag while writing
  std::vector<Token> tokens_;
  bool reading_ = false;
  bool parsed_ = false;
  size_t at_ = 0;
};
