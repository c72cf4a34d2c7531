// Menus, accelerator tables and dialog templates of a language module, in a plain text form of
// our own (UTF-8, one statement per line, "#" starts a comment line, texts in double quotes with
// \" \\ \t \n escapes):
//
//   MENU 100
//     POPUP "&File"
//       ITEM 24331 "&New\tCtrl+N"
//       SEPARATOR
//     END
//     ITEM 2009 "&About"
//   END
//
//   ACCELERATORS 100
//     24331 Ctrl+N
//     2001 F1
//   END
//
//   DIALOG 26 "Language" 0 0 200 140
//     LISTBOX 101 "" 7 7 186 100
//     DEFPUSHBUTTON 1 "OK" 40 115 50 14
//     PUSHBUTTON 2 "Cancel" 110 115 50 14 DISABLED
//   END
//
// A dialog block may be named instead of numbered ("DIALOG IDSEC_GENERAL "" 0 0 200 120"): the
// controls of one page of a multi-page dialog, which merges the blocks of its pages into itself.
//
// Dialog geometry is in dialog units. Control kinds: PUSHBUTTON, DEFPUSHBUTTON, OWNERBUTTON,
// EDITTEXT, LTEXT, CHECKBOX, RADIOBUTTON, LISTBOX, COMBOBOX, GROUPBOX. Flags after the geometry:
// DISABLED, HIDDEN, MULTILINE (an edit whose Enter breaks the line). Accelerator keys: [Ctrl+][Shift+][Alt+] and a letter, a digit, F1-F24,
// Enter, Esc, Tab, Space, Del, Ins, Home, End, PgUp, PgDn, Left, Right, Up, Down, Back.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace kadro::platform {

struct MenuResourceItem {
  enum Kind { Item, Popup, Separator };
  Kind kind = Item;
  unsigned id = 0;
  std::string text;
  std::vector<MenuResourceItem> items;  // of a popup
};

struct MenuResource {
  std::vector<MenuResourceItem> items;
};

struct AcceleratorEntry {
  unsigned key = 0;  // virtual key
  bool ctrl = false, shift = false, alt = false;
  unsigned command = 0;
};

struct DialogControlResource {
  std::string kind;  // "PUSHBUTTON", "EDITTEXT", ...
  int id = 0;
  std::string text;
  int x = 0, y = 0, cx = 0, cy = 0;
  bool isDefault = false, disabled = false, hidden = false;
  bool multiline = false;  // an edit of several lines, its text shown from the top
};

struct DialogResource {
  std::string caption;
  int x = 0, y = 0, cx = 0, cy = 0;
  std::vector<DialogControlResource> controls;
};

struct ResourceScript {
  std::map<unsigned, MenuResource> menus;
  std::map<unsigned, std::vector<AcceleratorEntry>> accelerators;
  std::map<unsigned, DialogResource> dialogs;
  std::map<std::string, DialogResource> namedDialogs;
  // "line N: what" for each statement that could not be read; the rest is still used.
  std::vector<std::string> errors;

  // Adds the resources of one script text; later definitions of an id replace earlier ones.
  void Parse(const std::string& text);
};

// "Ctrl+Shift+F1" -> the entry's key and modifiers; false when the key is not known.
bool ParseAcceleratorKey(const std::string& text, AcceleratorEntry& out);

// Changes to a copy of a dialog template, for a dialog whose rows depend on what it shows.
// The control of an id (the first), or null.
DialogControlResource* FindDialogControl(DialogResource& res, int id);
// Moves every control whose top is at or below `at` by dy dialog units, grows (or shrinks) a
// control reaching over `at` (a group box around the rows), and the dialog with them.
void ShiftDialogRows(DialogResource& res, int at, int dy);
// Leaves out the rows from top to the next row below bottom: their controls go and what lies
// below moves up.
void RemoveDialogRows(DialogResource& res, int top, int bottom);

}  // namespace kadro::platform
