// The display back end: GTK 3 on X11 (or XWayland). A top-level frame or dialog becomes a
// GtkWindow with its menu bar; every other window is a widget at its framework geometry: the
// common controls are GTK's own widgets, any other window a drawing widget that shows the
// window's backing bitmap. Input from the display goes through the framework queue as the
// system's messages, so accelerators, capture and focus behave as they do headless.
//
// Only the files of this folder include the GTK headers.
#pragma once

#include "platform/framework/TWindowBackend.h"

#include <memory>
#include <optional>
#include <utility>
#include <string>

class TGtkBackend : public TWindowBackend {
 public:
  // Opens the display named by the environment; null when there is none.
  static std::unique_ptr<TGtkBackend> Open();
  ~TGtkBackend() override;

  bool HasDisplay() const override { return true; }
  void CreateWidget(TWindow& window) override;
  void DestroyWidget(TWindow& window) override;
  void WindowChanged(TWindow& window, TWindowChange what) override;
  RECT NonClientInsets(const TWindow& window) const override;
  void PaintNow(TWindow& window) override;
  void PresentNow(TWindow& window) override;
  void BackingChanged(TWindow& window, const RECT& rect) override;
  void FocusChanged(TWindow& window) override;
  void CaptureChanged(TWindow* window) override;
  void WarpPointer(POINT p) override;
  SIZE ScreenSize() const override;
  std::optional<SIZE> DialogBaseUnits(const TWindow& window) const override;
  std::optional<SIZE> NaturalSize(TWindow& window, int wrapWidth) override;
  std::optional<int> RunModal(TWindow& dialog) override;
  std::optional<int> ShowMessageBox(HWND owner, const std::string& text, const std::string& caption,
                                    UINT type) override;
  bool WaitForEvents(int timeoutMs) override;
  bool InNestedLoop() const override;
  void CancelNestedLoops(bool on) override;
  void ClipboardChanged() override;
  std::optional<std::string> ReadClipboard(const std::string& target) override;
  bool ClipboardOffers(const std::string& target) override;
  std::optional<UINT> TrackPopupMenu(TMenu& menu, POINT screen, TWindow& owner) override;
  bool MenuKey(UINT virtualKey) override;
  std::optional<std::pair<int, int>> FieldSelection(const TWindow& window) const override;
  void SetFieldSelection(TWindow& window, int start, int end) override;

  // For tests and tools: where a window's client area lies on the real screen, and the colour of
  // a screen pixel as the display shows it (nullopt off screen).
  std::optional<POINT> ClientOriginOnScreen(const TWindow& window) const;
  std::optional<COLORREF> ScreenPixel(POINT screen) const;
  // The text of the last tooltip a window gave the display to show ("" before any).
  std::string LastToolTip() const;
  // Where a control's widget shows, in its top-level's client coordinates; nullopt for a
  // top-level or a control not shown.
  std::optional<RECT> ShownRect(const TWindow& window) const;
  // The GtkWidget of a window (as an opaque pointer), or null.
  void* WidgetOf(const TWindow& window) const;
  // The text an edit field shows (an edit, or a combo box's field); nullopt for other windows.
  std::optional<std::string> FieldText(const TWindow& window) const;
  // The caption a button, check box, radio button or static shows (mnemonic marks taken out) and
  // the key its mnemonic underlines (0 for none); nullopt for other windows.
  std::optional<std::pair<std::string, unsigned>> ShownCaption(const TWindow& window) const;
  // Whether a check box or radio button shows itself on; nullopt for other windows.
  std::optional<bool> ShownCheck(const TWindow& window) const;
  // Whether a frame's menu bar shows the command's item checked; nullopt when it has no such item.
  std::optional<bool> ShownMenuCheck(const TWindow& frame, UINT id) const;
  // Runs the display's pending work until nothing is left (or the time is up).
  void Flush(int maxMs = 200);

  struct Impl;

 private:
  TGtkBackend();
  std::unique_ptr<Impl> impl_;
};

// Installs the GTK back end when a display can be opened; answers whether it was.
bool InstallGtkBackend();
