/*
 * Holds three process-wide callbacks, for answering dialogs, answering message boxes and
 * displaying box texts. MessageBox offers each box to the window back end first; if that gives no
 * result, the text goes to the display callback or standard error, and the answer comes from the
 * responder or the type's default button. ShowUnattendedDialog packs a dialog into the same box
 * structure and sends it down the same display path, but asks for no answer.
 */
#include "platform/framework/ModalResponder.h"

#include "platform/framework/Messages.h"
#include "platform/framework/TControl.h"
#include "platform/framework/TWindowBackend.h"

#include <atomic>
#include <iostream>

namespace {

// Built on first use, so a setter called during another file's static initialisation still finds a
// constructed object.
TDialogResponder& DialogResponder() {
  static TDialogResponder r;
  return r;
}
TMessageBoxResponder& BoxResponder() {
  static TMessageBoxResponder r;
  return r;
}
TMessageBoxDisplay& BoxDisplay() {
  static TMessageBoxDisplay d;
  return d;
}

}  // namespace

void SetDialogResponder(TDialogResponder responder) { DialogResponder() = std::move(responder); }
const TDialogResponder& GetDialogResponder() { return DialogResponder(); }
void SetMessageBoxResponder(TMessageBoxResponder responder) { BoxResponder() = std::move(responder); }
void SetMessageBoxDisplay(TMessageBoxDisplay display) { BoxDisplay() = std::move(display); }
bool HasMessageBoxDisplay() { return static_cast<bool>(BoxDisplay()); }
bool HasMessageBoxResponder() { return static_cast<bool>(BoxResponder()); }

int DefaultMessageBoxAnswer(UINT type) {
  // Types with fewer than three buttons repeat one, so every default position from 0 to 2 yields a
  // valid id.
  static const int buttons[][3] = {
      {IDOK, IDOK, IDOK},               // MB_OK
      {IDOK, IDCANCEL, IDCANCEL},       // MB_OKCANCEL
      {IDABORT, IDRETRY, IDIGNORE},     // MB_ABORTRETRYIGNORE
      {IDYES, IDNO, IDCANCEL},          // MB_YESNOCANCEL
      {IDYES, IDNO, IDNO},              // MB_YESNO
      {IDRETRY, IDCANCEL, IDCANCEL},    // MB_RETRYCANCEL
  };
  const UINT kind = type & MB_TYPEMASK;
  if (kind > 5) return IDOK;
  // MB_YESNOCANCEL | MB_DEFBUTTON2 is 0x0103: kind 3, def 1, hence IDNO.
  const UINT def = (type & MB_DEFMASK) >> 8;
  return buttons[kind][def > 2 ? 0 : def];
}

void ShowUnattendedDialog(TWindow& dialog, int answer) {
  TMessageBoxInfo box{dialog.GetHandle(), std::string(), dialog.GetCaption(), MB_OK};
  std::string pressed;
  // Only direct children are looked at; texts inside nested windows are not reported.
  for (TWindow* child : dialog.GetChildren()) {
    auto* control = dynamic_cast<TControl*>(child);
    if (!control) continue;
    if (std::string(control->Kind()) == "LTEXT" && !control->GetCaption().empty())
      box.text += (box.text.empty() ? "" : " ") + control->GetCaption();
    if (control->GetId() == answer && dynamic_cast<TButton*>(control)) pressed = control->GetCaption();
  }
  if (pressed.empty()) pressed = answer == IDOK ? "OK" : answer == IDCANCEL ? "Cancel" : std::to_string(answer);
  std::string clean;
  // Drops mnemonic marks and dots: "&Browse..." is shown as [Browse].
  for (char c : pressed)
    if (c != '&' && c != '.') clean += c;
  box.text += " [" + clean + "]";
  if (BoxDisplay())
    BoxDisplay()(box);
  else
    std::cerr << "kadro: " << box.caption << ": " << box.text << "\n";
}

namespace kadro::platform {

namespace {
std::atomic<int> messageBoxesShown{0};
}  // namespace

int MessageBoxesShown() { return messageBoxesShown.load(); }

int MessageBox(HWND owner, const std::string& text, const std::string& caption, UINT type) {
  // Up until it is answered, by the user or by whoever answers in the user's place.
  ++messageBoxesShown;
  // The destructor lowers the count on every way out, including an exception from the display or
  // the responder.
  struct Shown {
    ~Shown() { --messageBoxesShown; }
  } shownGuard;
  if (auto shown = GetWindowBackend().ShowMessageBox(owner, text, caption, type)) return *shown;
  const TMessageBoxInfo box{owner, text, caption, type};
  if (BoxDisplay())
    BoxDisplay()(box);
  else
    // A box captioned with the program's own name says the name once.
    std::cerr << "kadro: " << (caption.empty() || caption == "kadro" ? std::string() : caption + ": ") << text << "\n";
  return BoxResponder() ? BoxResponder()(box) : DefaultMessageBoxAnswer(type);
}

}  // namespace kadro::platform
