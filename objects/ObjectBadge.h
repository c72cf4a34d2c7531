// Where the design view draws an object's name badge: above the box's top-left corner, reaching
// a little into the box, within the margin the view repaints around an object. The view paints
// an object again when an area there is repainted.
#pragma once

#include "platform/core/WinTypes.h"

inline constexpr int BadgeRoomAbove = 11;
inline constexpr int BadgeOverlap = 4;

// The area the badge of an object whose box shows at the device rectangle may take.
inline RECT BadgeArea(const RECT& deviceRect) {
  return RECT{deviceRect.left, deviceRect.top - BadgeRoomAbove, deviceRect.right + BadgeRoomAbove,
              deviceRect.top + BadgeOverlap};
}
