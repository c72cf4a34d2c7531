// A window of the class framework: a handle, a parent and children, geometry, text, show state,
// styles, timers and a response table. Messages sent to a window are handled at once; posted
// ones wait in the application's queue.
//
// A parent owns its child window objects: a child made with `new TButton(this, id)` is deleted
// with its parent unless it was deleted (or re-parented) before.
#pragma once

#include "platform/core/WinTypes.h"
#include "platform/framework/TCursor.h"
#include "platform/framework/TEventHandler.h"
#include "platform/gdi/GdiObjects.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class TApplication;
class TBitmap;
class TDC;
class TMenu;
class TModule;
class TScroller;

enum class TTransferDirection { Get, Set, Size };

class TWindow : public TEventHandler {
  DECLARE_RESPONSE_TABLE(TWindow);

 public:
  struct TWindowAttr {
    DWORD Style = WS_CHILD | WS_VISIBLE;
    DWORD ExStyle = 0;
    int X = 0, Y = 0, W = 0, H = 0;
    int Id = 0;
  };

  explicit TWindow(TWindow* parent, const std::string& title = std::string(), TModule* module = nullptr);
  ~TWindow() override;
  TWindow(const TWindow&) = delete;
  TWindow& operator=(const TWindow&) = delete;

  // The window behind a handle, or null.
  static TWindow* FromHandle(HWND hwnd);

  HWND GetHandle() const { return handle_; }
  bool IsWindow() const { return handle_ != 0; }
  int GetId() const { return Attr.Id; }

  // Family.
  TWindow* GetParent() const { return parent_; }
  void SetParent(TWindow* parent);
  // Children from the bottom of the stacking order to the top.
  const std::vector<TWindow*>& GetChildren() const { return children_; }
  // Puts the window above its siblings: points where they overlap find it first.
  void BringWindowToTop();
  TWindow* ChildWithId(int id) const;
  // Whether this window is w or one of w's ancestors.
  bool IsAncestorOf(const TWindow* w) const;

  TApplication* GetApplication() const;
  TModule* GetModule() const;
  // The cursor shown over the client area when WM_SETCURSOR reaches the default handling: a
  // standard one (module null) or one of the module's cursor resources; false when there is none.
  // A window without one shows its parent's, or the arrow.
  bool SetCursor(TModule* module, unsigned id);
  void SetModule(TModule* module) { module_ = module; }

  // Life: Create makes the handle (and, in SetupWindow, the children's); Destroy removes the
  // handles of the window and its children, the object stays.
  virtual bool Create();
  virtual void Destroy(int retVal = 0);
  // The answer that a closing modal window ends with.
  int GetModalResult() const { return modalResult_; }
  // The button a modal window is answered with when nobody is there to choose.
  virtual int GetDefaultAnswer() { return IDCANCEL; }

  // Text.
  void SetCaption(const std::string& title);
  const std::string& GetCaption() const { return title_; }
  void SetWindowText(const std::string& text) { SetCaption(text); }
  std::string GetWindowText() const { return title_; }

  // Geometry: top-level windows in screen pixels, children relative to the parent's client area.
  void MoveWindow(int x, int y, int w, int h, bool repaint = false);
  void MoveWindow(const RECT& r, bool repaint = false) { MoveWindow(r.left, r.top, r.Width(), r.Height(), repaint); }
  bool SetWindowPos(HWND insertAfter, int x, int y, int w, int h, UINT flags);
  bool SetWindowPos(HWND insertAfter, const RECT& r, UINT flags) {
    return SetWindowPos(insertAfter, r.left, r.top, r.Width(), r.Height(), flags);
  }
  RECT GetWindowRect() const;
  RECT GetClientRect() const;

  // Show state and styles.
  virtual bool ShowWindow(int cmdShow);
  bool Show(int cmdShow) { return ShowWindow(cmdShow); }
  bool IsWindowVisible() const { return (Attr.Style & WS_VISIBLE) != 0; }
  bool IsIconic() const { return (Attr.Style & WS_MINIMIZE) != 0; }
  bool IsZoomed() const { return (Attr.Style & WS_MAXIMIZE) != 0; }
  void EnableWindow(bool enable);
  bool IsWindowEnabled() const { return (Attr.Style & WS_DISABLED) == 0; }
  DWORD GetStyle() const { return Attr.Style; }
  void ModifyStyle(DWORD remove, DWORD add);
  void DragAcceptFiles(bool accept);
  bool AcceptsFiles() const { return (Attr.ExStyle & WS_EX_ACCEPTFILES) != 0; }

  // Icons (resource ids of the module's pictures, set before the window shows) and fonts (a
  // face) are kept here; drawing them is the back end's concern.
  void SetIcon(TModule* module, unsigned iconId, bool big = true);
  unsigned GetIconId(bool big = true) const { return big ? bigIcon_ : smallIcon_; }
  // The picture a caption shows for the window: its small icon, else its big one; null when it
  // has none or its module has no such picture.
  std::shared_ptr<const TBitmap> GetIconPicture() const;
  void SetWindowFont(const std::string& face, int height, int weight, bool redraw = true);
  const std::string& GetFontFace() const { return fontFace_; }
  int GetFontHeight() const { return fontHeight_; }

  // Painting. Invalidating adds to the update region (client coordinates); the next WM_PAINT
  // erases it when any invalidation asked for that (WM_ERASEBKGND) and calls Paint with a device
  // context on the window's backing bitmap, clipped to the region's box. UpdateWindow paints at
  // once. The backing keeps what was painted: drawing through a TClientDC between paints lands
  // there too, so feedback drawn twice in NOT mode gives back what was there.
  void Invalidate(bool erase = true);
  void InvalidateRect(const RECT& rect, bool erase = true);
  void ValidateRect(const RECT* rect = nullptr);
  const TRegion& GetUpdateRegion() const { return update_; }
  // The box of the update region; false when nothing waits to be painted.
  bool GetUpdateRect(RECT& rect) const;
  bool UpdateWindow();
  bool IsInvalid() const { return invalid_; }
  int GetPaintCount() const { return paintCount_; }
  virtual void Paint(TDC& dc, bool erase, const RECT& rect);
  // Prepares the device context of WM_PAINT before Paint: a scrolled window is shifted to the
  // scrolled position. A window that places its drawing itself overrides it.
  virtual void SetupDC(TDC& dc);
  // The tip a display shows while the pointer rests at a client point: its text and the client
  // area it holds for (the tip is asked again once the pointer leaves it). False: no tip there.
  virtual bool GetToolTip(POINT, std::string&, RECT&) const { return false; }
  // Whether the window gives tips at all: the display asks only those that do.
  virtual bool HasToolTips() const { return false; }
  // The pixels of the client area as last painted (made on first use at the client size).
  TBitmap& GetBacking();
  // Tells the back end that a part of the backing changed outside WM_PAINT.
  void BackingChanged(const RECT& rect);
  // Paints every window that was invalidated, as the system does when the queue runs empty.
  static void PaintInvalidWindows();
  // The scroller that scrolls this window's client area (owned), or null.
  void SetScroller(TScroller* scroller);
  TScroller* GetScroller() const { return scroller_.get(); }

  // Focus: the window losing it gets WM_KILLFOCUS with the new one's handle, the new one
  // WM_SETFOCUS with the old one's.
  void SetFocus();
  static TWindow* GetFocus();

  // Mouse capture: while a window holds it every mouse message goes to it, wherever the pointer is.
  void SetCapture();
  static void ReleaseCapture();
  static TWindow* GetCapture();

  // Coordinates: client points to screen points and back, and the direct child whose rectangle
  // holds a client point (this window when none does, null outside the client area).
  POINT ClientToScreen(POINT p) const;
  POINT ScreenToClient(POINT p) const;
  RECT ClientToScreen(const RECT& r) const;
  TWindow* ChildWindowFromPoint(POINT clientPoint) const;
  // The deepest visible window under a screen point among this one and its descendants, or null.
  TWindow* WindowFromScreenPoint(POINT screenPoint);

  // Timers: WM_TIMER with the id arrives through the queue every elapse milliseconds.
  UINT SetTimer(UINT id, UINT elapseMs);
  bool KillTimer(UINT id);

  // Messages.
  LRESULT SendMessage(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);
  bool PostMessage(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);
  // Runs a message through the response tables, then the default handling.
  virtual LRESULT HandleMessage(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);

  // Commands from menus, accelerators and buttons. Menu and accelerator commands go to the
  // command target first, up through its parents to this window, then to the application.
  virtual void EvCommand(UINT id, HWND control, UINT notifyCode);
  virtual void EvCommandEnable(TCommandEnabler& ce);
  // Where a command starts: the focus window when it lies inside this one, else this window.
  virtual TWindow* GetCommandTarget();
  // Routes an enabler along the command route; answers whether anyone answered it and, when
  // nobody did, whether some window on the route has a handler (the command is then enabled).
  bool RouteCommandEnable(TCommandEnabler& ce);
  // Sets each command item of a popup menu (its popups too) enabled and checked as its enabler
  // answers, asked along this window, its parents and the application, as the framework does
  // for the popup a window shows: a command nobody on the way handles is greyed.
  void EnableMenuItems(TMenu& menu);

  // Closing.
  virtual bool CanClose();
  virtual void CloseWindow(int retVal = 0);

  // Transfer of control data to and from the children's transfer buffers.
  virtual void TransferData(TTransferDirection direction);
  virtual void Transfer(TTransferDirection) {}
  // Whether the window takes part in its parent's TransferData.
  bool TransferEnabled = false;

  TWindowAttr Attr;

 protected:
  // Called once the handle exists: makes the handles of the children.
  virtual void SetupWindow();
  // Called before the handle goes away.
  virtual void CleanupWindow() {}
  // Messages no table row took.
  virtual LRESULT DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam);
  void NotifyBackend(int change);
  // The colour WM_ERASEBKGND fills the client area with (a system colour index).
  int BackgroundColor = 5;  // COLOR_WINDOW

  LRESULT EvClose(WPARAM, LPARAM);
  LRESULT EvPaint(WPARAM, LPARAM);
  LRESULT EvEraseBkgnd(WPARAM, LPARAM);
  LRESULT EvHScroll(WPARAM, LPARAM);
  LRESULT EvVScroll(WPARAM, LPARAM);
  LRESULT EvSize(WPARAM, LPARAM);

  int modalResult_ = 0;

 private:
  TWindow* parent_ = nullptr;
  std::vector<TWindow*> children_;
  std::optional<TCursor> cursor_;
  TModule* module_ = nullptr;
  HWND handle_ = 0;
  std::string title_;
  bool invalid_ = false;
  bool eraseWanted_ = false;
  TRegion update_;
  std::unique_ptr<TBitmap> backing_;
  std::unique_ptr<TScroller> scroller_;
  int paintCount_ = 0;
  unsigned bigIcon_ = 0, smallIcon_ = 0;
  const TModule* iconModule_ = nullptr;
  std::string fontFace_;
  int fontHeight_ = 0;
};

namespace kadro::platform {

// The Windows calls on handles.
LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);
bool PostMessage(HWND hwnd, UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);
void PostQuitMessage(int exitCode);
// The keyboard: the state of a key as the queue has seen it (negative: down). Tests and a
// display back end set it; WM_KEYDOWN and WM_KEYUP passing through the queue keep it.
SHORT GetKeyState(int virtualKey);
void SetKeyState(int virtualKey, bool down);
// The pointer in screen coordinates: the back end moves it (a display back end warps the real one).
POINT GetCursorPos();
void SetCursorPos(int x, int y);
// Where the pointer was last seen, without moving it (back ends report motion here).
void NoteCursorPos(POINT p);

// Input as the system delivers it. A mouse message at a screen point goes to the window holding
// the capture or else the deepest window under the point inside topLevel, in that window's client
// coordinates; WM_SETCURSOR goes first for motion. keys carries the MK_ flags; a wheel message
// carries the notches times WHEEL_DELTA in keys' high word and the screen point.
void PostMouse(TWindow& topLevel, UINT msg, POINT screen, WPARAM keys, int wheelDelta = 0);
// A key goes to the focus window (else to hwnd): with Alt down (or for F10) as WM_SYSKEYDOWN/UP.
void PostKey(HWND hwnd, UINT virtualKey, bool down);
// Text as typed: one WM_CHAR per UTF-16 unit, so a character beyond the basic plane arrives as a
// surrogate pair.
void PostChars(HWND hwnd, const std::string& utf8);
// The MK_ flags of the keys and buttons now down.
WPARAM MouseKeyFlags();

}  // namespace kadro::platform
