// What draws the framework's windows. The framework keeps every window as an object of its own
// (handle, geometry, text, state, children, response table); a back end gives those objects a
// presence on a display. The headless back end has none: windows exist only as objects, modal
// dialogs and message boxes are answered by the installed responder, and the loop may end by
// itself when nothing is left to do. A display back end (GTK) implements the same calls and
// the system code does not change.
#pragma once

#include "platform/core/WinTypes.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>

class TWindow;

// What changed in a window (or the control state it shows) since the back end last saw it.
enum class TWindowChange { Text, Geometry, Show, Enable, Style, Parent, Items, Selection, Check, Menu, Scroll, Caret, Cursor,
                           Active };  // an MDI child became or stopped being the active one

class TWindowBackend {
 public:
  virtual ~TWindowBackend() = default;

  // Whether windows can be seen and used by a person.
  virtual bool HasDisplay() const = 0;
  virtual void CreateWidget(TWindow& window) = 0;
  virtual void DestroyWidget(TWindow& window) = 0;
  virtual void WindowChanged(TWindow& window, TWindowChange what) = 0;
  // Paints the window now, without waiting for the loop.
  virtual void PaintNow(TWindow& window) = 0;
  // Puts a shown top-level window and what was painted in it on the display now, while the
  // program's loop is blocked (the start-up's splash): the display's own work for it (mapping,
  // drawing) runs here, for a short time at most.
  virtual void PresentNow(TWindow&) {}
  // A part of the window's backing bitmap changed (client coordinates): show it.
  virtual void BackingChanged(TWindow&, const RECT&) {}
  virtual void FocusChanged(TWindow&) {}
  // The window holding the mouse capture now (null: none).
  virtual void CaptureChanged(TWindow*) {}
  virtual void WarpPointer(POINT) {}
  // What the back end draws itself inside a window's rectangle (an MDI child's caption and
  // border): the client area lies that far in from each side.
  virtual RECT NonClientInsets(const TWindow&) const { return RECT{}; }
  // The clipboard: our data changed (offer it to others), or someone asks what is there in a
  // format; nullopt when the back end keeps no outside clipboard.
  virtual void ClipboardChanged() {}
  virtual std::optional<std::string> ReadClipboard(const std::string&) { return std::nullopt; }
  // Whether the system's clipboard offers the target, without fetching it (a command enabler
  // asks this often; a picture may be large).
  virtual bool ClipboardOffers(const std::string& target) { return ReadClipboard(target).has_value(); }
  // The selection an edit field shows (start and end in UTF-16 units of its text, the caret
  // when they are equal), and putting one there; nullopt and nothing without a display.
  virtual std::optional<std::pair<int, int>> FieldSelection(const TWindow&) const { return std::nullopt; }
  virtual void SetFieldSelection(TWindow&, int /*start*/, int /*end*/) {}
  // Shows a popup menu at a screen point and answers the chosen command (0: none); nullopt when
  // the back end has no display.
  virtual std::optional<UINT> TrackPopupMenu(class TMenu&, POINT, TWindow&) { return std::nullopt; }
  // A key taken from the queue while a menu of the display is open (choosing, moving, closing);
  // answers whether the menu took it.
  virtual bool MenuKey(UINT) { return false; }
  virtual SIZE ScreenSize() const = 0;
  // The base units of a dialog's font in pixels: its average character width and its line
  // height. nullopt when the back end draws no text (the system dialog font's 6 x 13 holds).
  virtual std::optional<SIZE> DialogBaseUnits(const TWindow&) const { return std::nullopt; }
  // The smallest size that shows a control whole: its caption uncut, a field or a combo box one
  // line high. With wrapWidth > 0 (a text), the size its text needs wrapped at that width.
  // nullopt when the back end has no display (the template's sizes hold).
  virtual std::optional<SIZE> NaturalSize(TWindow&, int /*wrapWidth*/) { return std::nullopt; }
  // Runs a modal dialog on the display and answers the id it closed with; nullopt when the back
  // end has no display, and the installed responder answers instead.
  virtual std::optional<int> RunModal(TWindow& dialog) = 0;
  virtual std::optional<int> ShowMessageBox(HWND owner, const std::string& text, const std::string& caption,
                                            UINT type) = 0;
  // Waits at most timeoutMs for outside events (display input, sockets) and dispatches them;
  // answers whether anything arrived.
  virtual bool WaitForEvents(int timeoutMs) = 0;
  // Whether a modal dialog, a message box, a popup menu or a file chooser runs its own loop now.
  virtual bool InNestedLoop() const { return false; }
  // While on, every such loop ends at once as if cancelled, those open now and those opened
  // later: the program leaves its dialogs when the session ends.
  virtual void CancelNestedLoops(bool) {}
};

class THeadlessBackend : public TWindowBackend {
 public:
  bool HasDisplay() const override { return false; }
  void CreateWidget(TWindow&) override {}
  void DestroyWidget(TWindow&) override {}
  void WindowChanged(TWindow&, TWindowChange) override {}
  void PaintNow(TWindow&) override {}
  SIZE ScreenSize() const override { return screen_; }
  std::optional<int> RunModal(TWindow&) override { return std::nullopt; }
  std::optional<int> ShowMessageBox(HWND, const std::string&, const std::string&, UINT) override {
    return std::nullopt;
  }
  bool WaitForEvents(int timeoutMs) override;

  // The screen a headless run pretends to have (tests of window placement).
  void SetScreenSize(SIZE size) { screen_ = size; }

 private:
  SIZE screen_{1024, 768};
};

// The back end in use; headless until another is installed.
TWindowBackend& GetWindowBackend();
void SetWindowBackend(std::unique_ptr<TWindowBackend> backend);
// The headless back end when it is the one in use (tests), else null.
THeadlessBackend* GetHeadlessBackend();
