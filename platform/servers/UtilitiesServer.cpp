/*
 * Makes symbolic links for dispatch callers: Invoke checks and converts the arguments, then
 * MakeShortcutFile replaces an old link and refuses if anything else has that path.
 */
#include "platform/servers/UtilitiesServer.h"

#include "platform/core/TextConv.h"

#include <unistd.h>

#include <filesystem>
#include <system_error>

namespace kadro::platform {

bool MakeShortcutFile(const std::string& linkPath, const std::string& target) {
  namespace fs = std::filesystem;
  std::error_code ec;
  // Asks about the path itself without following it, so an old link whose target is gone is still
  // found and replaced.
  const fs::file_status st = fs::symlink_status(linkPath, ec);
  if (fs::is_symlink(st)) {
    fs::remove(linkPath, ec);
  } else if (fs::exists(st)) {
    // A real file or folder of the user's is never replaced by a shortcut.
    return false;
  }
  return ::symlink(target.c_str(), linkPath.c_str()) == 0;
}

TAutoVal UtilitiesServer::Invoke(int32_t dispId, TDispatchKind kind, std::vector<TAutoVal>& args, bool& ok) {
  ok = false;
  if (dispId != 1 || kind != TDispatchKind::Method || args.size() < 2) return {};
  ok = true;
  const std::string link = Utf16ToUtf8(args[0].AsText());
  const std::string target = Utf16ToUtf8(args[1].AsText());
  if (link.empty() || target.empty()) return TAutoVal(int32_t{0});
  // Arguments after the second are accepted but play no part.
  return TAutoVal(int32_t{MakeShortcutFile(link, target) ? 1 : 0});
}

}  // namespace kadro::platform
