// The INI-like text form of the label stream (the text label, the variable-only file).
//
// The file is plain INI text with CR LF line ends: "[SECTION]" lines and "key=value" lines, so a
// plain profile reader finds GENERAL/Magic = KadroLabel. Values stay positional, as in the binary
// form: writer and reader make the same calls in the same order, and each call takes the next
// value position ("topic") of the current section. A position's key is derived from where it
// stands, so the reader finds each value by that key and a value that is missing or unreadable
// costs only itself. Keys handed to the writes are not used, since the reads do not know them:
//
//   - the value at topic t of a section with lower name "rect" is "rect<t>"; in section GENERAL
//     the first two topics are "Magic" and "Version";
//   - StartCounter(n) takes one topic t and opens a group of n values per item; inside it value k
//     of item i is "<lower><t>_<i>_<k>"; StopCounter() closes the group;
//   - GetNextTopic() skips a topic (inside a group, one value of it) without writing anything;
//   - a key that would repeat within a section gets "~2", "~3" ... appended.
//
// Values: integers and bool in decimal, double in the shortest text that reads back exactly, a
// colour as its COLORREF in decimal, raw blocks and handles in hex, texts with "\\", "\r", "\n",
// "\t" and "\xHH" escapes for backslash and control characters, in double quotes when they begin
// or end with a blank or begin with a quote (a plain reader drops the quotes). Sub-stream numbers
// do not matter in this form: every value goes to the current section.
//
// Copies made with the copy constructor share the file and keep their own section state (the
// section writers of the objects, variables and functions parts). The file is written when the
// last of them goes away, or by Flush().
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "services/TTextIO.h"

class TProfileIO : public TTextIO {
 public:
  explicit TProfileIO(const std::string& path);
  // A stream that starts from an empty file whatever the path holds now: a whole file written
  // anew, which replaces the old one only when it is flushed.
  struct Fresh {};
  TProfileIO(const std::string& path, Fresh);
  // A second stream on the same file with its own section state.
  TProfileIO(const TProfileIO& other);
  ~TProfileIO() override;
  TProfileIO& operator=(const TProfileIO&) = delete;

  // False when the file exists but cannot be read, or cannot be created where it is named.
  bool IsValid() const;
  const std::string& GetPath() const;

  void SetSection(const char* upper, const char* lower);
  void GetNextTopic();
  void StartCounter(int valuesPerItem);
  void StopCounter();
  void SetVersion(int version) { version_ = version; }
  int GetVersion() const { return version_; }
  // Writes the file now (atomically: a new file renamed over the old one). Throws TXIO.
  void Flush() override;

  // Drops what was written since the last flush: the file is not written when the last copy
  // goes away (a writer that failed midway leaves the old file as it was).
  void Discard();
  // Starts the current section's positions again.
  void Rewind() override;

  // Text escapes of this form, shared with the tests.
  static std::string EscapeValue(const std::string& text);
  static std::string UnescapeValue(const std::string& text);

  struct File;  // the shared file contents

 private:
  std::string NextKey();
  void PutValue(const char* key, std::string value) override;
  void PutText(const char* key, const std::string& text) override;
  // Every take moves on one position first, so that a failed read still costs only its own value.
  std::string TakeValue(std::string& where) override;
  std::string TakeText() override;
  // Hand-edited files may also say "+5", "true" or "false".
  bool ParseInteger(const std::string& text, int64_t& value) const override;

  std::shared_ptr<File> file_;
  std::string upper_;
  std::string lower_;
  int topic_ = 0;
  struct Counter {
    std::string base;
    int perItem = 1;
    int index = 0;
  };
  std::vector<Counter> counters_;
  std::unordered_map<std::string, int> used_;
  int version_ = 0;
};
