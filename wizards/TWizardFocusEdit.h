// The notifications the object wizards' pages answer besides clicks and selection changes, and
// the edit that sends the focus ones.
//
// An edit of a page tells its wizard when it gains or loses the focus, a combo box when it loses
// it, and the in-house number and unit edits tell a change of their value with a code of their
// own (0x602), which the wizards handle as losing the focus. A unit edit may also send that code
// as a message of its own number with the control id as its first parameter.
#pragma once

#include "platform/framework/Messages.h"
#include "platform/framework/TWindow.h"

namespace textwiz {
enum : UINT { EditSetFocus = 0x100, EditKillFocus = 0x200, ComboKillFocus = 4, NumberChanged = 0x602 };

// Turns a number-change message into the WM_COMMAND notification of its control, so that the
// row of the control's number change takes it; false (nothing changed) for any other message or
// an unknown control.
inline bool NumberChangeAsCommand(TWindow& wizard, UINT& msg, WPARAM& wParam, LPARAM& lParam) {
  if (msg != NumberChanged) return false;
  TWindow* control = wizard.ChildWithId(static_cast<int>(wParam));
  if (control == nullptr) return false;
  lParam = static_cast<LPARAM>(control->GetHandle());
  wParam = MAKELONG(static_cast<WORD>(wParam), static_cast<WORD>(NumberChanged));
  msg = WM_COMMAND;
  return true;
}
}  // namespace textwiz

// An edit that tells its parent when it gains or loses the focus, as the pages' handlers expect.
template <class Edit>
class TWizardFocusEdit : public Edit {
 public:
  using Edit::Edit;
  LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override {
    const LRESULT result = Edit::HandleMessage(msg, wParam, lParam);
    if ((msg == WM_KILLFOCUS || msg == WM_SETFOCUS) && this->IsWindow())
      if (TWindow* parent = this->GetParent()) {
        const UINT code = msg == WM_KILLFOCUS ? textwiz::EditKillFocus : textwiz::EditSetFocus;
        parent->SendMessage(WM_COMMAND, MAKELONG(static_cast<WORD>(this->GetId()), static_cast<WORD>(code)),
                            static_cast<LPARAM>(this->GetHandle()));
      }
    return result;
  }
};

// A combo box with an edit field (a picture may be typed as well as chosen) that tells its parent
// when it loses the focus, so that what was typed is checked as it is left.
template <class Combo>
class TWizardFocusCombo : public Combo {
 public:
  TWizardFocusCombo(TWindow* parent, int id) : Combo(parent, id) {
    this->Attr.Style = (this->Attr.Style & ~DWORD{0x3}) | CBS_DROPDOWN;
  }
  LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override {
    const LRESULT result = Combo::HandleMessage(msg, wParam, lParam);
    if (msg == WM_KILLFOCUS && this->IsWindow())
      if (TWindow* parent = this->GetParent())
        parent->SendMessage(WM_COMMAND,
                            MAKELONG(static_cast<WORD>(this->GetId()), static_cast<WORD>(textwiz::ComboKillFocus)),
                            static_cast<LPARAM>(this->GetHandle()));
    return result;
  }
};
