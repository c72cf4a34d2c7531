// Mouse cursors and the text caret. A cursor is a standard shape or a picture with a hot spot;
// the window under the pointer chooses one when it gets WM_SETCURSOR, and the display back end
// shows the current one. The caret is one per program: a block (or picture) that blinks at a
// point of its window's client area; the back end draws it over the window's backing.
#pragma once

#include "platform/core/WinTypes.h"

#include <memory>

class TBitmap;
class TWindow;

inline constexpr unsigned IDC_ARROW = 32512;
inline constexpr unsigned IDC_IBEAM = 32513;
inline constexpr unsigned IDC_WAIT = 32514;
inline constexpr unsigned IDC_CROSS = 32515;
inline constexpr unsigned IDC_SIZEALL = 32646;
inline constexpr unsigned IDC_SIZENWSE = 32642;
inline constexpr unsigned IDC_SIZENESW = 32643;
inline constexpr unsigned IDC_SIZEWE = 32644;
inline constexpr unsigned IDC_SIZENS = 32645;
inline constexpr unsigned IDC_NO = 32648;
inline constexpr unsigned IDC_HAND = 32649;

class TCursor {
 public:
  // A standard shape (IDC_*).
  explicit TCursor(unsigned standardId = IDC_ARROW) : standard_(standardId) {}
  // A picture; the hot spot is the point of it that is the pointer's position.
  TCursor(std::shared_ptr<const TBitmap> picture, POINT hotSpot) : picture_(std::move(picture)), hotSpot_(hotSpot) {}

  unsigned StandardId() const { return standard_; }
  const TBitmap* Picture() const { return picture_.get(); }
  POINT HotSpot() const { return hotSpot_; }

  // The cursor shown now; setting it tells the back end, which shows it over the window given
  // (the one under the pointer), else over the focus window.
  static const TCursor& Current();
  static void Set(const TCursor& cursor, TWindow* shownIn = nullptr);

 private:
  unsigned standard_ = IDC_ARROW;
  std::shared_ptr<const TBitmap> picture_;
  POINT hotSpot_{};
};

struct TCaretState {
  TWindow* window = nullptr;
  int width = 0, height = 0;
  POINT pos{};
  int hideCount = 1;  // a new caret is hidden until shown
  std::shared_ptr<const TBitmap> picture;
  bool Visible() const { return window && hideCount <= 0; }
};

namespace kadro::platform {

// The caret of a window: a width x height block, or a picture when one is given.
bool CreateCaret(TWindow& window, int width, int height, std::shared_ptr<const TBitmap> picture = nullptr);
bool DestroyCaret();
bool SetCaretPos(int x, int y);
POINT GetCaretPos();
bool ShowCaret(TWindow* window);
bool HideCaret(TWindow* window);
const TCaretState& Caret();

}  // namespace kadro::platform
