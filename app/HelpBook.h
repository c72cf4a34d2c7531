// The program's help: a book of HTML pages shipped with the program data (help/<language>/),
// with a list of which page answers which help topic (topics.txt: "id page.html#anchor" a line).
// A topic opens in the desktop's browser, started with an argument vector (no shell).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>

class THelpBook {
 public:
  // Reads the book of the language code (the English one when that language has none).
  THelpBook(const std::string& dataFolder, const std::string& languageCode);

  const std::string& Folder() const { return folder_; }
  // The page of a topic as a file URI (with its anchor); "" for a topic the book lacks. The
  // topic 9999999 (what a help call asks when the first topic is missing) is the contents.
  std::string TopicUri(uintptr_t topic) const;
  std::string ContentsUri() const;

  // Answers an HTML help call: shows the contents, a topic, or (close) nothing; false when the
  // topic is missing. When no program could open the page, a message names the page's file.
  bool Show(unsigned command, uintptr_t data) const;
  // The file of a topic's page (the contents for a topic the book lacks).
  std::string PageFile(uintptr_t topic) const;

  // What opens a URI; the desktop's opener (xdg-open, else gio, else the Debian browser choice)
  // unless a test puts its own. It answers false when none of them could be started or each one
  // failed at once (no browser to hand the page to).
  using TOpener = std::function<bool(const std::string& uri)>;
  static void SetOpener(TOpener opener);

 private:
  std::string folder_;
  std::map<uintptr_t, std::string> topics_;
};
