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

#include "services/TTextIO.h"

class TXmlIO : public TTextIO {
 public:
  enum Mode { Write, Read };
  explicit TXmlIO(std::string& text, Mode mode = Write);
  ~TXmlIO() override;

  void Createtag(const char* name);
  void CloseCurrentTag();

  // Reading starts at the first element again.
  void Rewind() override;

  // Element text escapes of this form.
  static std::string EscapeText(const std::string& text);

  struct Token;

 private:
  void Put(const char* key, const std::string& value, bool hex);
  void PutValue(const char* key, std::string value) override;
  void PutText(const char* key, const std::string& text) override;
  std::string Take();
  std::string TakeValue(std::string& where) override;
  std::string TakeText() override;
  void Parse();
  void Indent();

  std::string& text_;
  std::vector<std::string> open_;  // tags opened by Createtag while writing
  std::vector<Token> tokens_;
  bool reading_ = false;
  bool parsed_ = false;
  size_t at_ = 0;
};
