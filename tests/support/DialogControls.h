// What a test does to a dialog's controls, found by their ids: press a button, tick a box, type
// into an edit, pick a list entry, and read whether a box is ticked; and whether OK is refused.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/framework/TControl.h"

namespace kadro::test::dialog {

inline void Click(TWindow& dialog, int id) {
  auto* button = dynamic_cast<TButton*>(dialog.ChildWithId(id));
  ASSERT_NE(button, nullptr) << id;
  button->Click();
}

inline void Tick(TWindow& dialog, int id) {
  auto* box = dynamic_cast<TCheckBox*>(dialog.ChildWithId(id));
  ASSERT_NE(box, nullptr) << id;
  box->Check();
}

inline bool Checked(TWindow& dialog, int id) {
  auto* box = dynamic_cast<TCheckBox*>(dialog.ChildWithId(id));
  return box != nullptr && box->GetCheck() == BF_CHECKED;
}

inline void Type(TWindow& dialog, int id, const char* text) {
  auto* edit = dynamic_cast<TEdit*>(dialog.ChildWithId(id));
  ASSERT_NE(edit, nullptr) << id;
  edit->Type(text);
}

inline void Pick(TWindow& dialog, int id, const std::string& entry) {
  auto* list = dynamic_cast<TComboBox*>(dialog.ChildWithId(id));
  ASSERT_NE(list, nullptr) << id;
  const int row = list->FindExactString(entry);
  ASSERT_GE(row, 0) << entry;
  list->Pick(row);
}

// Presses OK: whether the dialog is still open (it refused what it holds).
inline bool OkKeepsOpen(TWindow& dialog) {
  dialog.SendMessage(WM_COMMAND, IDOK, 0);
  return dialog.IsWindow();
}

}  // namespace kadro::test::dialog
