/*
 * Holds the program's one current cursor and one caret as shared state and tells the window back
 * end when either changes. Moving, showing and hiding the caret return false until CreateCaret has
 * given it a window, and again after DestroyCaret.
 */
#include "platform/framework/TCursor.h"

#include "platform/framework/TWindow.h"
#include "platform/framework/TWindowBackend.h"

namespace {

TCursor& CurrentCursor() {
  static TCursor cursor;
  return cursor;
}

TCaretState caret;

void CaretChanged() {
  // The caret may outlast its window's handle; its state still changes then, but the back end
  // isn't told.
  if (caret.window && caret.window->IsWindow()) GetWindowBackend().WindowChanged(*caret.window, TWindowChange::Caret);
}

}  // namespace

const TCursor& TCursor::Current() { return CurrentCursor(); }

void TCursor::Set(const TCursor& cursor, TWindow* shownIn) {
  CurrentCursor() = cursor;
  // The window under the pointer shows it; without one there is nothing to tell.
  if (!shownIn || !shownIn->IsWindow()) shownIn = TWindow::GetFocus();
  if (shownIn) GetWindowBackend().WindowChanged(*shownIn, TWindowChange::Cursor);
}

namespace kadro::platform {

bool CreateCaret(TWindow& window, int width, int height, std::shared_ptr<const TBitmap> picture) {
  // Must run before the fields are overwritten, so that the previous owner is told its caret is
  // gone.
  DestroyCaret();
  caret.window = &window;
  caret.width = width > 0 ? width : 1;
  caret.height = height;
  caret.pos = POINT{};
  caret.hideCount = 1;
  caret.picture = std::move(picture);
  return true;
}

bool DestroyCaret() {
  if (!caret.window) return false;
  TWindow* was = caret.window;
  // Cleared before the call, so a back end reading Caret() finds none.
  caret = TCaretState{};
  if (was->IsWindow()) GetWindowBackend().WindowChanged(*was, TWindowChange::Caret);
  return true;
}

bool SetCaretPos(int x, int y) {
  if (!caret.window) return false;
  caret.pos = POINT{x, y};
  CaretChanged();
  return true;
}

POINT GetCaretPos() { return caret.pos; }

bool ShowCaret(TWindow* window) {
  if (!caret.window || (window && window != caret.window)) return false;
  // Hides add up: a new caret hidden once more stands at 2 and needs two shows. Extra shows stop
  // at 0.
  if (caret.hideCount > 0) --caret.hideCount;
  CaretChanged();
  return true;
}

bool HideCaret(TWindow* window) {
  if (!caret.window || (window && window != caret.window)) return false;
  ++caret.hideCount;
  CaretChanged();
  return true;
}

const TCaretState& Caret() { return caret; }

}  // namespace kadro::platform
