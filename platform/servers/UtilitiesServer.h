// "KUtilities5.Utilities": the utilities server. Member 1 makes a shortcut file; here a
// shortcut is a symbolic link to its target, which every Linux file manager follows.
#pragma once

#include "platform/ole/TAutoDispatch.h"

namespace kadro::platform {

class UtilitiesServer : public TAutoDispatch {
 public:
  // 1: (shortcut path, target, arguments, working folder, show command, description, icon
  //     index) -> 1 when the shortcut exists afterwards, else 0.
  TAutoVal Invoke(int32_t dispId, TDispatchKind kind, std::vector<TAutoVal>& args, bool& ok) override;
};

// Makes (or replaces) a shortcut at linkPath that leads to target; true when it exists afterwards.
bool MakeShortcutFile(const std::string& linkPath, const std::string& target);

}  // namespace kadro::platform
