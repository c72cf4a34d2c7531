#include "app/HelpBook.h"

#include "platform/core/Folders.h"
#include "platform/core/SpawnProgram.h"
#include "services/ErrorReport.h"
#include "services/Help.h"
#include "services/MessageIds.h"

#include <fstream>
#include <vector>
#include <sstream>

namespace {

constexpr uintptr_t kContentsTopic = 9999999;

// The programs that open a page in the desktop's browser, in the order they are tried: the
// desktop's own opener, GLib's, then Debian's choice of browser. A desktop without xdg-open
// (a bare window manager) often has one of the others.
struct TDesktopOpener {
  const char* program;
  const char* verb;  // the first argument before the address, or null
};
constexpr TDesktopOpener kDesktopOpeners[] = {
    {"xdg-open", nullptr}, {"gio", "open"}, {"x-www-browser", nullptr}, {"sensible-browser", nullptr}};

// How long an opener is watched: one that finds no browser says so at once, while one that
// shows the page itself may run on as long as the page is open.
constexpr int kOpenerWatchMs = 1500;

bool DesktopOpen(const std::string& uri) {
  for (const TDesktopOpener& opener : kDesktopOpeners) {
    std::vector<std::string> arguments;
    if (opener.verb != nullptr) arguments.emplace_back(opener.verb);
    arguments.push_back(uri);
    if (kadro::platform::StartProgramWatched(opener.program, arguments, kOpenerWatchMs)) return true;
  }
  return false;
}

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
  if (uri.empty()) return false;
  if (Opener() && Opener()(uri)) return true;
  // Nothing could show the page. Rather than leave a key press without an answer, the user is
  // told which file holds the help, to open it by hand.
  const std::string file = command == HH_DISPLAY_TOC ? kadro::platform::JoinPath(folder_, "index.html") : PageFile(data);
  ReportError(nullptr, Msg::HelpNotOpened, nullptr, file.c_str());
  return true;
}

std::string THelpBook::PageFile(uintptr_t topic) const {
  const auto it = topics_.find(topic);
  if (topic == kContentsTopic || it == topics_.end()) return kadro::platform::JoinPath(folder_, "index.html");
  return kadro::platform::JoinPath(folder_, it->second.substr(0, it->second.find('#')));
}

void THelpBook::SetOpener(TOpener opener) {
  Opener() = opener ? std::move(opener) : THelpBook::TOpener(DesktopOpen);
}
