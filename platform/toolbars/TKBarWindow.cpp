/*
 * Draws and runs one toolbar, whose position number decides which buttons it gets. The vector
 * buttons_ is what everything else is derived from: ButtonRect computes each place from it, and
 * painting, hit testing and tool tips all go through ButtonRect. A click becomes a command posted
 * to the frame, a message to the active label window, or a call into the text bar. SetupWindow
 * adds drop-down lists on two of the bars, and the code that uses them checks for null because the
 * other bars have none. Modal dialogs grey the whole bar without changing the stored button
 * states.
 */
#include "platform/toolbars/TKBarWindow.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <memory>

#include "platform/core/Folders.h"
#include "platform/framework/ModalResponder.h"
#include "platform/framework/SysColors.h"
#include "platform/framework/TApplication.h"
#include "platform/framework/TWindowBackend.h"
#include "platform/framework/TFrameWindow.h"
#include "platform/framework/TMenu.h"
#include "platform/framework/TModule.h"
#include "platform/gdi/TBitmap.h"
#include "platform/gdi/TDC.h"
#include "platform/toolbars/ToolbarLibrary.h"

namespace kadro::platform::toolbars {

// WM_SIZE is taken over by EvBarSize, which has to call the base class's EvSize itself.
DEFINE_RESPONSE_TABLE1(TKBarWindow, TWindow)
  EV_MESSAGE(WM_LBUTTONDOWN, EvBarLButtonDown),
  EV_MESSAGE(WM_TIMER, EvBarTimer),
  EV_MESSAGE(WM_SIZE, EvBarSize),
END_RESPONSE_TABLE;

bool ModalDialogRunning() {
  // A message box is as modal as a dialog: while it is up no button of the bars can be used,
  // and none should look as if it could.
  const TApplication* app = TApplication::Current();
  // Without an application object only the count of message boxes decides. Paint, the click
  // handler and the timer all ask here, so what looks disabled also refuses clicks.
  return (app != nullptr && app->ModalDepth() > 0) || kadro::platform::MessageBoxesShown() > 0;
}

namespace {

// How often a bar on a display looks whether a modal dialog began or ended.
constexpr UINT kModalWatchTimer = 1;
constexpr UINT kModalWatchMs = 250;

using B = TKBarWindow::TButton;

// The meaning of a button's Id depends on its Action: a command id, a colour value, a zoom in
// percent, or which display it is (0 the zoom, 1 the layout). Code that looks a button up by Id
// must therefore test the Action first.
std::vector<B> ButtonsOf(int position) {
  switch (position) {
    case 0:
      return {{B::Command, 24331, "New"},   {B::Command, 24332, "Open"},  {B::Command, 24333, "Save"},
              {B::Command, 24337, "Print"}, {B::Command, 24340, "Sim"},   {B::Command, 24322, "Cut"},
              {B::Command, 24323, "Copy"},  {B::Command, 24324, "Paste"}, {B::Command, 24321, "Undo"},
              {B::Command, 24329, "Redo"},  {B::Command, 123, "Grid"},    {B::Command, 122, "Snap"},
              {B::Command, 813, "Guide"},   {B::Command, 812, "GSnap"},   {B::Command, 742, "Turn"},
              // The text bar: style, alignment, justification, size steps and list filters.
              {B::TextCommand, 301, "B"},   {B::TextCommand, 302, "I"},   {B::TextCommand, 305, "U"},
              {B::TextCommand, 306, "L"},   {B::TextCommand, 307, "C"},   {B::TextCommand, 308, "R"},
              {B::Justify, 0, "J"},         {B::TextCommand, 508, "A-"},  {B::TextCommand, 509, "A+"},
              {B::TextCommand, 510, "TT"},  {B::TextCommand, 511, "PF"}};
    case 1:
      return {{B::Command, 201, "Ptr"},  {B::Command, 204, "Text"}, {B::Command, 202, "Bar"},
              {B::Command, 203, "Pic"},  {B::Command, 207, "Rect"}, {B::Command, 206, "Line"},
              {B::Command, 214, "Ell"},  {B::Command, 205, "Inv"}};
    case 2:
      // The order matters here: a colour's place among the colour buttons is its palette number
      // and also selects its name. The green one is fourth, so it has number 3 and the text 30403.
      return {{B::Colour, static_cast<int>(RGB(0, 0, 0)), "K"},      {B::Colour, static_cast<int>(RGB(255, 255, 255)), "W"},
              {B::Colour, static_cast<int>(RGB(255, 0, 0)), "R"},    {B::Colour, static_cast<int>(RGB(0, 128, 0)), "G"},
              {B::Colour, static_cast<int>(RGB(0, 0, 255)), "B"}};
    default:
      // The window menu sits with the displays: the top bar is full with the text bar's lists.
      return {{B::Display, 0, ""}, {B::Zoom, 50, "50%"}, {B::Zoom, 100, "100%"}, {B::Zoom, 200, "200%"},
              {B::Display, 1, ""}, {B::WindowMenu, 0, "Win"}};
  }
}

// The library's own pictures and texts, in the "toolbars" folder of the program data.
const TModule& BarResources() {
  // Built on the first call and kept from then on, so the folder is not opened again for each
  // picture or tip.
  static const TModule module(
      "kbars", std::make_shared<const kadro::platform::ResourceModule>(kadro::platform::ResourceModule::FromFolder(
                   kadro::platform::JoinPath(kadro::platform::ProgramDataDir(), "toolbars"), "KBARS")));
  return module;
}

// The library's picture and text ids of the buttons that are no command.
constexpr int kJustifyId = 30001;
// The percentage is added to this, so the 200% button uses 30200. A button for 300% would land on
// kLinearBarcodePicture, 30300.
constexpr int kZoomBase = 30000;
constexpr int kLinearBarcodePicture = 30300;
constexpr int kMatrixBarcodePicture = 30301;
constexpr int kColourNameBase = 30400;
constexpr int kPrinterColourName = 30500;
constexpr int kDisplayNameBase = 30600;
constexpr int kWindowMenuId = 30700;
// The window menu's items: the first label window, the second, ...
constexpr UINT kWindowMenuFirst = 0x7F00;
constexpr COLORREF kSeeThrough = RGB(255, 0, 255);

bool IsTwoDimensional(const std::string& barcodeName) {
  // The marks below are in capitals, so the name is compared as a capitalised copy: "Data Matrix"
  // becomes "DATA MATRIX" and matches "MATRIX". The cast to unsigned char is needed because
  // toupper is undefined for negative values.
  std::string upper;
  for (char c : barcodeName) upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  for (const char* mark : {"QR", "MATRIX", "AZTEC", "MAXI", "PDF417", "CODABLOCK", "DOTCODE", "HAN XIN"})
    if (upper.find(mark) != std::string::npos) return true;
  return false;
}

// A picture with its see-through pixels left out. A disabled button shows it carved into the
// face: its dark pixels as a shadow with a lit edge below and right, its light pixels not at all.
void DrawBarPicture(TDC& dc, const TBitmap& picture, int x, int y, bool enabled) {
  const COLORREF shadow = GetSysColor(COLOR_BTNSHADOW);
  const COLORREF light = GetSysColor(COLOR_BTNHIGHLIGHT);
  // An enabled picture needs pass 1 only. A disabled one gets its lit edge in pass 0, one pixel
  // lower right, and its shadow in pass 1, so the shadow covers the edge wherever both fall on the
  // same pixel.
  for (int pass = enabled ? 1 : 0; pass < 2; ++pass)
    for (int row = 0; row < picture.Height(); ++row)
      for (int col = 0; col < picture.Width(); ++col) {
        const COLORREF c = picture.GetPixel(col, row);
        if (c == kSeeThrough) continue;
        if (enabled) {
          dc.SetPixel(x + col, y + row, c);
        } else if (!IsLightPixel(ColorToPixel(c))) {
          if (pass == 0) dc.SetPixel(x + col + 1, y + row + 1, light);
          else dc.SetPixel(x + col, y + row, shadow);
        }
      }
}

}  // namespace

int TKBarWindow::PictureIdOf(const TButton& button) {
  switch (button.Action) {
    case B::Command:
    case B::TextCommand:
      return button.Id;
    case B::Justify:
      return kJustifyId;
    case B::Zoom:
      return kZoomBase + button.Id;
    case B::Barcode:
      // The full name is tested, as the caption holds only its first four characters and would
      // lose a mark such as "MATRIX".
      return IsTwoDimensional(button.Name) ? kMatrixBarcodePicture : kLinearBarcodePicture;
    case B::WindowMenu:
      return kWindowMenuId;
    case B::Colour:
    case B::Display:
      break;
  }
  // Zero stands for no picture: Paint then writes the caption, or for a colour button leaves just
  // the swatch.
  return 0;
}

void TKBarWindow::ShowWindowMenu(POINT at) {
  // The menu works on a local list, so the chosen number still refers to the entries that were
  // shown, even if label windows open or close while the menu is up.
  const auto windows = KBarsState().windowMenu;
  TMenu menu;
  for (size_t i = 0; i < windows.size(); ++i) {
    menu.AppendItem(kWindowMenuFirst + static_cast<UINT>(i), windows[i].second);
    if (windows[i].first == KBarsState().activeChild) menu.Items().back().checked = 1;
  }
  if (windows.empty()) {
    menu.AppendItem(kWindowMenuFirst, BarResources().LoadString(kWindowMenuId + 1).value_or(std::string()));
    menu.Items().back().enabled = false;
  }
  const UINT chosen = menu.TrackPopupMenu(TPM_RETURNCMD, ClientToScreen(at), *this);
  // A menu closed without a choice answers 0, which lies below the first id. With no windows the
  // second test refuses the placeholder's id too, since 0 >= 0 holds.
  if (chosen < kWindowMenuFirst || chosen - kWindowMenuFirst >= windows.size()) return;
  // Only the handle was kept, so the window is looked up again below and nothing is sent if it can
  // no longer be found.
  const HWND child = windows[chosen - kWindowMenuFirst].first;
  // The label window's MDI client makes it the active one.
  if (TWindow* w = TWindow::FromHandle(child); w && w->GetParent())
    w->GetParent()->SendMessage(WM_MDIACTIVATE, static_cast<WPARAM>(child), 0);
}

std::string TKBarWindow::ToolTipOf(size_t index) const {
  if (index >= buttons_.size()) return {};
  const B& b = buttons_[index];
  auto own = [](int id) { return BarResources().LoadString(static_cast<unsigned>(id)).value_or(std::string()); };
  switch (b.Action) {
    case B::Command:
    case B::TextCommand: {
      // The frame knows what its commands do; a command it has no text for shows its name.
      if (const auto* frame = dynamic_cast<const TDecoratedFrame*>(TWindow::FromHandle(frame_))) {
        char tip[256];
        // An empty hint falls through to the button's own name, just as a frame of another class
        // does.
        if (frame->GetHintText(static_cast<unsigned>(b.Id), tip, sizeof tip, TDecoratedFrame::htTooltip) > 0) return tip;
      }
      return b.Name.empty() ? b.Caption : b.Name;
    }
    case B::Justify:
      return own(kJustifyId);
    case B::WindowMenu:
      return own(kWindowMenuId);
    case B::Zoom:
      return own(kZoomBase + b.Id);
    case B::Barcode:
      return b.Name;
    case B::Colour: {
      if (b.Custom) {
        // The printer's colours are named by their value, as red, green and blue in hex.
        const COLORREF c = static_cast<COLORREF>(b.Id);
        // Room for "#", six digits and the closing zero. RGB(255, 128, 0) gives "#FF8000".
        char hex[8];
        std::snprintf(hex, sizeof hex, "#%02X%02X%02X", GetRValue(c), GetGValue(c), GetBValue(c));
        std::string text = own(kPrinterColourName);
        const size_t at = text.find("%s");
        // The placeholder is replaced as plain text, not used as a format, so other percent signs
        // in the text have no effect. A text without the placeholder gives way to the bare hex
        // value.
        if (at == std::string::npos) return hex;
        return text.replace(at, 2, hex);
      }
      int nth = 0;
      // Counts the colour buttons before this one. That works for the fixed colours because
      // SetCustomColours inserts the printer's colours behind them.
      for (size_t i = 0; i < index; ++i) nth += buttons_[i].Action == B::Colour ? 1 : 0;
      return own(kColourNameBase + nth);
    }
    case B::Display:
      return own(kDisplayNameBase + b.Id);
  }
  return {};
}

bool TKBarWindow::GetToolTip(POINT p, std::string& text, RECT& area) const {
  const int index = ButtonAt(p);
  if (index < 0) return false;
  text = ToolTipOf(static_cast<size_t>(index));
  area = ButtonRect(static_cast<size_t>(index));
  // A button without a text answers false, though text and area have been set by then.
  return !text.empty();
}

std::vector<TKBarWindow::TButton> TKBarWindow::ButtonsAt(int position) { return ButtonsOf(position); }

TKBarWindow::TKBarWindow(TWindow* parent, int position, HWND frame)
    : TWindow(parent, "kbar"), position_(position), frame_(frame), buttons_(ButtonsOf(position)) {
  Attr.Style = WS_CHILD | WS_VISIBLE;
  if (parent) {
    const RECT r = parent->GetClientRect();
    Attr.W = r.Width();
    Attr.H = r.Height();
  }
}

// Gives a button's place along the bar, left to right or top to bottom, with a margin of 2 and
// gaps of 2. After a zoom display at the start, the next button begins at 2 + 4 * ButtonSize + 2.
// An index equal to the number of buttons is allowed and gives the first free place, which is
// where the text lists start.
RECT TKBarWindow::ButtonRect(size_t index) const {
  // Displays are three buttons wide; the zoom display four, for its field and its list's button.
  const auto width = [this](size_t i) {
    const B& b = buttons_[i];
    return b.Action != B::Display ? 1 : b.Id == 0 ? 4 : 3;
  };
  int at = 2;
  for (size_t i = 0; i < index && i < buttons_.size(); ++i) at += width(i) * ButtonSize + 2;
  const int len = (index < buttons_.size() ? width(index) : 1) * ButtonSize;
  return Horizontal() ? RECT{at, 2, at + len, 2 + ButtonSize} : RECT{2, at, 2 + ButtonSize, at + len};
}

int TKBarWindow::ButtonAt(POINT p) const {
  for (size_t i = 0; i < buttons_.size(); ++i) {
    // The right and bottom edges are outside the button, so a point in the gap between two buttons
    // hits neither and the answer is -1.
    const RECT r = ButtonRect(i);
    if (p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom) return static_cast<int>(i);
  }
  return -1;
}

bool TKBarWindow::SetButtonState(int id, bool enabled, int checked) {
  bool found = false;
  for (B& b : buttons_) {
    // Other actions are passed over because their Id is no command: the 50% button must not react
    // to a command numbered 50. The loop runs on after a match, so each button of that command is
    // updated.
    if ((b.Action != B::Command && b.Action != B::TextCommand) || b.Id != id) continue;
    // Repeated calls with an unchanged state cause no repaint.
    if (b.Enabled != enabled || b.Checked != checked) {
      b.Enabled = enabled;
      b.Checked = checked;
      if (IsWindow()) Invalidate(false);
    }
    found = true;
  }
  return found;
}

void TKBarWindow::ShowJustification(bool on) {
  for (B& b : buttons_) {
    if (b.Action != B::Justify || b.Checked == (on ? 1 : 0)) continue;
    b.Checked = on ? 1 : 0;
    if (IsWindow()) Invalidate(false);
  }
}

void TKBarWindow::SetDisplay(const std::string& zoomText, const std::string& layoutText) {
  // An empty display (no label) is shown greyed.
  for (B& b : buttons_)
    if (b.Action == B::Display) {
      // The caption is kept even where the drop-down field covers the display: SetupWindow starts
      // the field with it, and TypeZoom restores it after a text that is no zoom.
      b.Caption = b.Id == 0 ? zoomText : layoutText;
      b.Enabled = !b.Caption.empty();
    } else if (b.Action == B::Zoom) {
      b.Enabled = !zoomText.empty();
    }
  if (zoomCombo_ != nullptr) {
    zoomCombo_->SetCaption(zoomText);
    zoomCombo_->EnableWindow(!zoomText.empty());
  }
  if (IsWindow()) Invalidate(false);
}

void TKBarWindow::SetBarcodeNames(const std::vector<std::string>& names) {
  std::vector<B> kept;
  for (const B& b : buttons_)
    if (b.Action != B::Barcode) kept.push_back(b);
  // At most eight names get a button, placed behind all the others. The Id is the place in the
  // given list, which a click sends on to the label window, while the whole name is kept for the
  // tip and the picture.
  for (size_t i = 0; i < names.size() && i < 8; ++i)
    kept.push_back(B{B::Barcode, static_cast<int>(i), names[i].substr(0, 4), true, 0, names[i]});
  buttons_ = std::move(kept);
  if (IsWindow()) Invalidate(false);
}

void TKBarWindow::ShowSelectedColour(COLORREF colour, bool mixed) {
  bool changed = false;
  for (B& b : buttons_) {
    if (b.Action != B::Colour) continue;
    // A mixed selection unchecks every colour. If two buttons have the same value, both are
    // checked.
    const int checked = !mixed && static_cast<COLORREF>(b.Id) == colour ? 1 : 0;
    changed = changed || b.Checked != checked;
    b.Checked = checked;
  }
  if (changed && IsWindow()) Invalidate(false);
}

void TKBarWindow::SetCustomColours(const std::vector<COLORREF>& colours) {
  std::vector<B> kept;
  size_t at = 0;
  for (const B& b : buttons_) {
    // The printer's colours of an earlier call are dropped here, so a new call replaces them and
    // an empty list just removes them.
    if (b.Custom) continue;
    kept.push_back(b);
    // Ends up just behind the last fixed colour. With the five fixed ones the printer's colours
    // start at palette number 5 and the fixed ones keep 0 to 4. On a bar without colours it stays
    // 0, and new ones go to the front.
    if (b.Action == B::Colour) at = kept.size();
  }
  std::vector<B> added;
  for (COLORREF c : colours) {
    B b{B::Colour, static_cast<int>(c), ""};
    b.Custom = true;
    added.push_back(b);
  }
  kept.insert(kept.begin() + static_cast<std::ptrdiff_t>(at), added.begin(), added.end());
  buttons_ = std::move(kept);
  if (IsWindow()) Invalidate(false);
}

void TKBarWindow::RemoveCommand(int commandId) {
  const auto gone = std::remove_if(buttons_.begin(), buttons_.end(), [commandId](const B& b) {
    return (b.Action == B::Command || b.Action == B::TextCommand) && b.Id == commandId;
  });
  // Without a match nothing moves and no repaint is asked for. Otherwise the buttons behind the
  // gap move up, since places are computed from the vector.
  if (gone == buttons_.end()) return;
  buttons_.erase(gone, buttons_.end());
  if (IsWindow()) Invalidate(false);
}

// Palette numbers count the colour buttons only, printer colours included. ColourOfPaletteNumber
// is the reverse and has to count the same buttons, or a click would name another colour than the
// one shown.
int TKBarWindow::PaletteNumberOf(size_t index) const {
  int number = 0;
  for (size_t i = 0; i < index && i < buttons_.size(); ++i) number += buttons_[i].Action == B::Colour ? 1 : 0;
  return number;
}

bool TKBarWindow::ColourOfPaletteNumber(int number, COLORREF& colour) const {
  int n = 0;
  for (const B& b : buttons_) {
    if (b.Action != B::Colour) continue;
    if (n++ == number) {
      colour = static_cast<COLORREF>(b.Id);
      return true;
    }
  }
  // No such number, a negative one included: the caller's colour is left as it was.
  return false;
}

void TKBarWindow::AddToolsEntry(int commandId, const std::string& text) {
  std::string caption;
  for (char c : text)
    if (c != '&') caption += c;
  // The button shows the first six characters and the tip can use the whole text: "&Numbering"
  // gives the caption "Number" and the name "Numbering".
  buttons_.push_back(B{B::Command, commandId, caption.substr(0, 6), true, 0, caption});
  if (IsWindow()) Invalidate(false);
}

LRESULT TKBarWindow::EvBarLButtonDown(WPARAM, LPARAM point) {
  // The halves are taken as signed 16-bit numbers, so a point left of or above the bar comes out
  // negative instead of near 65535.
  const POINT p{static_cast<short>(LOWORD(static_cast<DWORD>(point))),
                static_cast<short>(HIWORD(static_cast<DWORD>(point)))};
  const int index = ButtonAt(p);
  if (index < 0 || ModalDialogRunning()) return 0;
  const B& b = buttons_[static_cast<size_t>(index)];
  if (!b.Enabled) return 0;
  const HWND child = KBarsState().activeChild;
  switch (b.Action) {
    case B::Command:
      // Posted, not sent: the click is finished before the frame carries out the command. The
      // messages to the label window below are sent and done when the call returns.
      if (frame_) kadro::platform::PostMessage(frame_, WM_COMMAND, static_cast<WPARAM>(b.Id), 0);
      break;
    case B::Colour:
      if (child)
        kadro::platform::SendMessage(child, KBM_PALETTECOLOUR, static_cast<WPARAM>(PaletteNumberOf(static_cast<size_t>(index))), 0);
      break;
    case B::Barcode:
      if (child) kadro::platform::SendMessage(child, KBM_DEFAULTBARCODE, static_cast<WPARAM>(b.Id), 0);
      break;
    case B::Zoom:
      if (child) kadro::platform::SendMessage(child, KBM_ZOOM, static_cast<WPARAM>(b.Id), 0);
      break;
    case B::TextCommand:
      KBarsTextBarPressButton(b.Id);
      break;
    case B::Justify:
      // The button works as a switch, asking for the opposite of the present state.
      KBarsTextBarSetJustification(KBarsJustificationOn() == 0);
      break;
    case B::WindowMenu:
      ShowWindowMenu(POINT{ButtonRect(static_cast<size_t>(index)).left, ButtonRect(static_cast<size_t>(index)).bottom});
      break;
    case B::Display:
      break;
  }
  return 0;
}

namespace {

// The size list of the text bar takes typed sizes: Return in its edit field sends the text.
class TKBarSizeCombo : public TComboBox {
 public:
  TKBarSizeCombo(TWindow* parent, int id) : TComboBox(parent, id) { Attr.Style |= CBS_DROPDOWN; }
  LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override {
    // Return is used up here and does not reach the base class; every other message does.
    if (msg == WM_KEYDOWN && wParam == VK_RETURN) {
      KBarsTextBarTypeSize(GetCaption());
      return 0;
    }
    return TComboBox::HandleMessage(msg, wParam, lParam);
  }
};

// The zoom display takes a typed zoom too: Return in its field zooms the active label window.
class TKBarZoomCombo : public TComboBox {
 public:
  TKBarZoomCombo(TWindow* parent, int id) : TComboBox(parent, id) { Attr.Style |= CBS_DROPDOWN; }
  LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override {
    if (msg == WM_KEYDOWN && wParam == VK_RETURN) {
      if (auto* bar = dynamic_cast<TKBarWindow*>(GetParent())) bar->TypeZoom(GetCaption());
      return 0;
    }
    return TComboBox::HandleMessage(msg, wParam, lParam);
  }
};

// The zooms the zoom display lists.
constexpr int kListedZooms[] = {25, 50, 75, 100, 150, 200, 300, 400};

}  // namespace

bool TKBarWindow::TypeZoom(const std::string& text) {
  // A number, with its percent sign and blanks around it or without.
  long zoom = -1;
  const size_t at = text.find_first_not_of(' ');
  size_t end = at;
  while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end])) && end - at < 5) ++end;
  // Only blanks and percent signs may follow the digits. " 150 %" gives 150; "123456" is refused
  // because its sixth digit is left over, and "abc" because no digit was read.
  if (at != std::string::npos && end > at && text.find_first_not_of(" %", end) == std::string::npos)
    zoom = std::stol(text.substr(at, end - at));
  const HWND child = KBarsState().activeChild;
  // Without an active label window even a good zoom counts as not taken, and the field goes back
  // to its old text.
  const bool taken = zoom >= MinZoom && zoom <= MaxZoom && child != 0;
  if (taken) kadro::platform::SendMessage(child, KBM_ZOOM, static_cast<WPARAM>(zoom), 0);
  // The field shows the zoom taken; a text that is no zoom gives way to the zoom shown before.
  if (zoomCombo_ != nullptr) {
    if (taken) zoomCombo_->SetCaption(std::to_string(zoom) + "%");
    else
      for (const B& b : buttons_)
        if (b.Action == B::Display && b.Id == 0) zoomCombo_->SetCaption(b.Caption);
  }
  // The keys go back to the label window.
  if (auto* frame = dynamic_cast<TFrameWindow*>(TWindow::FromHandle(child)))
    if (TWindow* view = frame->GetClientWindow(); view != nullptr && view->IsWindow()) view->SetFocus();
  return taken;
}

void TKBarWindow::SetupWindow() {
  // The null checks here and below keep a second setup from creating the lists again.
  if (position_ == 3 && zoomCombo_ == nullptr) {
    for (size_t i = 0; i < buttons_.size(); ++i) {
      if (buttons_[i].Action != B::Display || buttons_[i].Id != 0) continue;
      const RECT r = ButtonRect(i);
      zoomCombo_ = new TKBarZoomCombo(this, ZoomComboId);
      zoomCombo_->Attr.X = r.left;
      zoomCombo_->Attr.Y = r.top;
      zoomCombo_->Attr.W = r.right - r.left;
      zoomCombo_->Attr.H = r.bottom - r.top;
      for (int zoom : kListedZooms) zoomCombo_->AddString(std::to_string(zoom) + "%");
      zoomCombo_->SetCaption(buttons_[i].Caption);
      // An empty zoom text means that there is no label, so the field starts disabled, as
      // SetDisplay would leave it.
      if (buttons_[i].Caption.empty()) zoomCombo_->Attr.Style |= WS_DISABLED;
    }
  }
  if (position_ == 0 && fontCombo_ == nullptr) {
    // The lists follow the buttons.
    const RECT last = ButtonRect(buttons_.size());
    fontCombo_ = new TComboBox(this, FontComboId);
    fontCombo_->Attr.X = last.left;
    fontCombo_->Attr.Y = 2;
    fontCombo_->Attr.W = FontComboWidth;
    fontCombo_->Attr.H = ButtonSize;
    sizeCombo_ = new TKBarSizeCombo(this, SizeComboId);
    sizeCombo_->Attr.X = last.left + FontComboWidth + 4;
    sizeCombo_->Attr.Y = 2;
    sizeCombo_->Attr.W = SizeComboWidth;
    sizeCombo_->Attr.H = ButtonSize;
  }
  TWindow::SetupWindow();
  // Only a bar someone sees needs the watch (a timer would keep a run without a display alive).
  if (GetWindowBackend().HasDisplay()) SetTimer(kModalWatchTimer, kModalWatchMs);
}

void TKBarWindow::PlaceTextLists(int barWidth) {
  if (fontCombo_ == nullptr || sizeCombo_ == nullptr) return;
  const RECT last = ButtonRect(buttons_.size());
  // What is left for the font list after the gap of 4, the size list and a margin of 2. If the
  // lists start at 700 on a bar of 1000 and the size list takes 60, that is 234.
  const int room = barWidth - last.left - 4 - SizeComboWidth - 2;
  // The font list alone gives way on a narrow bar, down to its minimum. Below that the size list
  // is pushed past the bar's end.
  const int fontWidth = std::clamp(room, MinFontComboWidth, FontComboWidth);
  fontCombo_->MoveWindow(last.left, 2, fontWidth, ButtonSize, true);
  sizeCombo_->MoveWindow(last.left + fontWidth + 4, 2, SizeComboWidth, ButtonSize, true);
}

LRESULT TKBarWindow::EvBarSize(WPARAM type, LPARAM size) {
  TWindow::EvSize(type, size);
  // A width of 0 leaves the lists where they are.
  if (position_ == 0 && LOWORD(size) > 0) PlaceTextLists(LOWORD(size));
  return 0;
}

LRESULT TKBarWindow::EvBarTimer(WPARAM id, LPARAM) {
  // Compares with the state last painted, so the start or end of a dialog brings one repaint, not
  // one at each tick.
  if (id == kModalWatchTimer && ModalDialogRunning() != paintedModal_) Invalidate(false);
  return 0;
}

void TKBarWindow::ShowTextLists(const std::vector<std::string>& fonts, int fontSel, const std::string& fontText,
                                const std::vector<std::string>& sizes, int sizeSel, const std::string& sizeText) {
  if (fontCombo_ == nullptr || sizeCombo_ == nullptr) return;
  // While this is set EvCommand ignores selection changes of the two text lists, so that filling
  // them is not mistaken for a choice by the user, which would change the label's text.
  showingLists_ = true;
  auto fill = [](TComboBox& combo, const std::vector<std::string>& rows, int sel, const std::string& text) {
    bool same = combo.GetCount() == static_cast<int>(rows.size());
    for (int i = 0; same && i < combo.GetCount(); ++i) same = combo.GetString(i) == rows[static_cast<size_t>(i)];
    // The rows are rebuilt only when they differ; with equal rows just the selection and the
    // caption are set.
    if (!same) {
      combo.ClearList();
      for (const std::string& row : rows) combo.AddString(row);
    }
    combo.SetSelIndex(sel);
    // A selection of 0 or more must be a valid row, as it is used as an index unchecked. A
    // negative one shows the given text.
    combo.SetCaption(sel >= 0 ? rows[static_cast<size_t>(sel)] : text);
  };
  // A face that is not among the fonts (a selected text's face this printer lacks, or the face
  // that stands in for the default) shows as one more row below them: a list box shows only its
  // own rows. Picking that row chooses nothing.
  std::vector<std::string> fontRows = fonts;
  int fontRow = fontSel;
  if (fontSel < 0 && !fontText.empty()) {
    fontRows.push_back(fontText);
    fontRow = static_cast<int>(fontRows.size()) - 1;
  }
  // Counts the real fonts without the extra row. With three fonts and a missing face the extra row
  // is number 3, which EvCommand refuses because 3 is not below 3.
  listedFonts_ = static_cast<int>(fonts.size());
  fill(*fontCombo_, fontRows, fontRow, fontText);
  fill(*sizeCombo_, sizes, sizeSel, sizeText);
  showingLists_ = false;
}

void TKBarWindow::EvCommand(UINT id, HWND control, UINT notifyCode) {
  if (notifyCode == CBN_SELCHANGE && zoomCombo_ != nullptr && control == zoomCombo_->GetHandle() &&
      zoomCombo_->GetSelIndex() >= 0) {
    // A zoom picked from the list takes the same path as a typed one, including the return of the
    // focus to the label window.
    TypeZoom(zoomCombo_->GetString(zoomCombo_->GetSelIndex()));
    return;
  }
  if (!showingLists_ && notifyCode == CBN_SELCHANGE && control != 0) {
    if (fontCombo_ != nullptr && control == fontCombo_->GetHandle() && fontCombo_->GetSelIndex() >= 0) {
      if (fontCombo_->GetSelIndex() < listedFonts_) KBarsTextBarChooseFont(fontCombo_->GetSelIndex());
      return;
    }
    if (sizeCombo_ != nullptr && control == sizeCombo_->GetHandle() && sizeCombo_->GetSelIndex() >= 0) {
      KBarsTextBarChooseSize(sizeCombo_->GetSelIndex());
      return;
    }
  }
  // Notifications that belong to none of the lists, and those ignored during filling, go on to the
  // base class.
  TWindow::EvCommand(id, control, notifyCode);
}

void TKBarWindow::Paint(TDC& dc, bool, const RECT&) {
  dc.FillRect(GetClientRect(), TBrush(GetSysColor(COLOR_BTNFACE)));
  const TPen shadow(GetSysColor(COLOR_BTNSHADOW));
  const TPen light(GetSysColor(COLOR_BTNHIGHLIGHT));
  const TFont font("", -9);
  dc.SelectObject(font);
  dc.SetBkMode(TRANSPARENT);
  dc.SetTextAlign(TA_CENTER);
  // Remembered for EvBarTimer, which asks for a repaint once the modal state is no longer this
  // one.
  paintedModal_ = ModalDialogRunning();
  for (size_t i = 0; i < buttons_.size(); ++i) {
    // A copy, so that greying the button for a modal dialog does not overwrite the state set by
    // SetButtonState or SetDisplay, which shows again afterwards.
    B b = buttons_[i];
    if (paintedModal_) b.Enabled = false;
    // The zoom display's field shows it.
    if (zoomCombo_ != nullptr && b.Action == B::Display && b.Id == 0) continue;
    const RECT r = ButtonRect(i);
    // The swatch is inset by 3 to leave the border free. A colour button gets no lighter face when
    // checked, so only its border shows the choice.
    if (b.Action == B::Colour) dc.FillRect(RECT{r.left + 3, r.top + 3, r.right - 3, r.bottom - 3}, TBrush(static_cast<COLORREF>(b.Id)));
    else if (b.Checked) dc.FillRect(r, TBrush(GetSysColor(COLOR_3DLIGHT)));
    // Raised buttons are lit at the top left, pressed (checked) ones at the bottom right.
    dc.SelectObject(b.Checked ? shadow : light);
    dc.MoveTo(r.left, r.bottom - 1);
    dc.LineTo(r.left, r.top);
    dc.LineTo(r.right - 1, r.top);
    // The second pair of lines continues from the top right corner where the first pair ended, so
    // the order of these calls must stay.
    dc.SelectObject(b.Checked ? light : shadow);
    dc.LineTo(r.right - 1, r.bottom - 1);
    dc.LineTo(r.left, r.bottom - 1);
    const int picture = PictureIdOf(b);
    if (const std::shared_ptr<const TBitmap> shown = picture ? BarResources().LoadBitmap(static_cast<unsigned>(picture)) : nullptr) {
      // A pressed button's picture sits one pixel lower right, as if pushed in.
      const int shift = b.Checked ? 1 : 0;
      // Centres the picture: in a button from 2 to 26 a picture 16 wide starts at 6, or at 7 when
      // pressed.
      DrawBarPicture(dc, *shown, (r.left + r.right - shown->Width()) / 2 + shift,
                     (r.top + r.bottom - shown->Height()) / 2 + shift, b.Enabled);
    } else if (b.Action != B::Colour) {
      dc.SetTextColor(GetSysColor(b.Enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
      dc.TextOut((r.left + r.right) / 2, r.top + 7, b.Caption);
    }
  }
  // The font and the pens are local objects still selected into the device context, so they are
  // taken out before they are destroyed.
  dc.RestoreObjects();
}

}  // namespace kadro::platform::toolbars
