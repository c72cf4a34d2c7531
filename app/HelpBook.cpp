#include "app/HelpBook.h"

#include "platform/core/Folders.h"
#include "platform/core/SpawnProgram.h"
#include "services/Help.h"

#include <fstream>
#include <sstream>

namespace {

constexpr uintptr_t kContentsTopic = 9999999;

bool DesktopOpen(const std::string& uri) { return kadro::platform::StartProgram("xdg-open", {uri}); }

THelpBook::TOpener& Opener() {
  static THelpBook::TOpener opener = DesktopOpen;
  return opener;
}

// A file URI of a path: the characters a URI reserves are escaped.
std::string FileUri(const std::string& path) {
  static const char* hex = "0123456789ABCDEF";
  std::string uri = "file://";
  for (unsigned char c : path) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/' || c == '-' || c == '_' ||
        c == '.' || c == '~') {
      uri += static_cast<char>(c);
    } else {
      uri += '%';
      uri += hex[c >> 4];
      uri += hex[c & 15];
    }
  }
  return uri;
}

}  // namespace

THelpBook::THelpBook(const std::string& dataFolder, const std::string& languageCode) {
  folder_ = kadro::platform::JoinPath(kadro::platform::JoinPath(dataFolder, "help"), languageCode);
  if (!kadro::platform::FileExists(kadro::platform::JoinPath(folder_, "index.html")))
    folder_ = kadro::platform::JoinPath(kadro::platform::JoinPath(dataFolder, "help"), "ENG");
  std::ifstream in(kadro::platform::JoinPath(folder_, "topics.txt"));
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    unsigned long id = 0;
    std::string page;
    if (fields >> id >> page) topics_[static_cast<uintptr_t>(id)] = page;
  }
}

std::string THelpBook::ContentsUri() const { return FileUri(kadro::platform::JoinPath(folder_, "index.html")); }

std::string THelpBook::TopicUri(uintptr_t topic) const {
  if (topic == kContentsTopic) return ContentsUri();
  const auto it = topics_.find(topic);
  if (it == topics_.end()) return std::string();
  const size_t hash = it->second.find('#');
  const std::string page = it->second.substr(0, hash);
  const std::string anchor = hash == std::string::npos ? std::string() : it->second.substr(hash);
  return FileUri(kadro::platform::JoinPath(folder_, page)) + anchor;
}

bool THelpBook::Show(unsigned command, uintptr_t data) const {
  if (command == HH_CLOSE_ALL) return true;
  const std::string uri = command == HH_DISPLAY_TOC ? ContentsUri() : TopicUri(data);
  return !uri.empty() && Opener() && Opener()(uri);
}

void THelpBook::SetOpener(TOpener opener) {
  Opener() = opener ? std::move(opener) : THelpBook::TOpener(DesktopOpen);
}
