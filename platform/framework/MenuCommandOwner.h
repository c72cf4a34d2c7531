// Menu items whose commands no response table answers: the items another part of the program
// keeps in a frame's menu (the toolbar library's recent files and window list). Their owner says
// whether such an item is offered, and runs its command when it is chosen.
#pragma once

#include "platform/core/WinTypes.h"

#include <functional>
#include <optional>

namespace kadro::platform {

struct TMenuCommandOwner {
  // Whether the item of the id is offered; nullopt when the id is not one of the owner's.
  std::function<std::optional<bool>(UINT id)> Offered;
  // Runs the id's command; false when the id is not one of the owner's.
  std::function<bool(UINT id)> Run;
  // The id whose hint the item shows on the status bar (one for all items of a list); nullopt
  // when the id is not one of the owner's.
  std::function<std::optional<UINT>(UINT id)> HintOf;
};

// One owner; an empty one removes it.
void SetMenuCommandOwner(TMenuCommandOwner owner);
const TMenuCommandOwner& MenuCommandOwner();

}  // namespace kadro::platform
