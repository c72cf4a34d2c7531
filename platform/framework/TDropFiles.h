// Files dropped on a window that accepts them: WM_DROPFILES carries the list (wParam) to the
// window, which reads it and then finishes it (the list is freed). A window that takes no
// WM_DROPFILES has the list freed by the default handling.
#pragma once

#include "platform/core/WinTypes.h"

#include <string>
#include <vector>

struct TDropFiles {
  std::vector<std::string> files;
  POINT point;  // client coordinates of the drop
};
using HDROP = TDropFiles*;

namespace kadro::platform {

inline HDROP DropOf(WPARAM wParam) { return reinterpret_cast<HDROP>(wParam); }
// The number of files; the name of file index (empty past the end).
inline unsigned DragQueryFileCount(HDROP drop) { return drop ? static_cast<unsigned>(drop->files.size()) : 0; }
inline std::string DragQueryFile(HDROP drop, unsigned index) {
  return drop && index < drop->files.size() ? drop->files[index] : std::string();
}
inline POINT DragQueryPoint(HDROP drop) { return drop ? drop->point : POINT{}; }
inline void DragFinish(HDROP drop) { delete drop; }

}  // namespace kadro::platform
