/*
 * Keeps a list of the open client contexts so that FlushOpen can show what all of them have drawn
 * so far. Each context enters the list when constructed; when destroyed it leaves first and then
 * flushes one last time.
 */
#include "platform/framework/TClientDC.h"

#include "platform/framework/TWindow.h"
#include "platform/gdi/TBitmap.h"

#include <algorithm>
#include <vector>

namespace {
std::vector<TClientDC*>& OpenContexts() {
  static std::vector<TClientDC*> open;
  return open;
}
}  // namespace

TClientDC::TClientDC(TWindow& window) : TWindowDC(window.GetBacking()), window_(window) {
  OpenContexts().push_back(this);
}

TClientDC::~TClientDC() {
  auto& open = OpenContexts();
  open.erase(std::remove(open.begin(), open.end(), this), open.end());
  Flush();
}

void TClientDC::Flush() {
  // The drawing must reach the pixels before the back end shows them.
  DropCairo();
  window_.BackingChanged(window_.GetClientRect());
}

void TClientDC::FlushOpen() {
  for (TClientDC* dc : OpenContexts()) dc->Flush();
}
