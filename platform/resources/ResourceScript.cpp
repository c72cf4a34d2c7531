/*
 * Reads the line-based resource text into maps and offers small edits on dialog templates. Parse
 * runs as a state machine: each line goes through Tokenize, and the current block with its id or
 * name decides where the words belong until END. A statement that cannot be read adds a numbered
 * message to errors and reading goes on, so one bad line does not cost the rest of the text. Parse
 * adds to maps that may already be filled, which lets a caller feed several texts into one
 * ResourceScript. The functions at the end work on a DialogResource the caller owns.
 */
#include "platform/resources/ResourceScript.h"

#include "platform/core/TextConv.h"

#include <algorithm>
#include <cctype>
#include <sstream>

namespace kadro::platform {

namespace {

// Splits a line into words; a quoted text is one word (without its quotes).
bool Tokenize(const std::string& line, std::vector<std::string>& words, std::vector<bool>& quoted) {
  // A quote counts only at the start of a word, so a"b is one plain word. The quoted list runs
  // parallel to words and lets Parse tell the keyword END from a text "END".
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    if (i >= line.size()) break;
    std::string w;
    if (line[i] == '"') {
      ++i;
      bool closed = false;
      while (i < line.size()) {
        char c = line[i++];
        if (c == '"') {
          closed = true;
          break;
        }
        // An escaped quote is added to the word and does not close it. A backslash as the last
        // character of the line escapes nothing, and the text then counts as unclosed.
        if (c == '\\' && i < line.size()) {
          const char e = line[i++];
          c = e == 'n' ? '\n' : e == 't' ? '\t' : e == 'r' ? '\r' : e;
        }
        w += c;
      }
      if (!closed) return false;
      words.push_back(w);
      quoted.push_back(true);
    } else {
      while (i < line.size() && line[i] != ' ' && line[i] != '\t') w += line[i++];
      words.push_back(w);
      quoted.push_back(false);
    }
  }
  return true;
}

bool ToInt(const std::string& s, int& out) {
  // The length limit keeps v well inside long long. A lone "-" is refused below, and out is left
  // untouched on every failure.
  if (s.empty() || s.size() > 10) return false;
  size_t i = s[0] == '-' ? 1 : 0;
  if (i == s.size()) return false;
  long long v = 0;
  for (; i < s.size(); ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
    v = v * 10 + (s[i] - '0');
  }
  out = static_cast<int>(s[0] == '-' ? -v : v);
  return true;
}

bool ToId(const std::string& s, unsigned& out) {
  int v = 0;
  if (!ToInt(s, v) || v < 0) return false;
  out = static_cast<unsigned>(v);
  return true;
}

// A block name: a letter or "_" first, then letters, digits and "_" ("IDSEC_GENERAL").
bool IsBlockName(const std::string& s) {
  if (s.empty() || !(std::isalpha(static_cast<unsigned char>(s[0])) || s[0] == '_')) return false;
  for (char c : s)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) return false;
  return true;
}

}  // namespace

bool ParseAcceleratorKey(const std::string& text, AcceleratorEntry& out) {
  // Modifiers are peeled off the front: "Ctrl+Shift+F5" sets ctrl, then shift, and leaves "F5". A
  // "+" at the very end is not a separator. When the result is false, out may already carry
  // modifiers, so the caller has to drop the entry.
  std::string rest = text;
  for (;;) {
    const auto plus = rest.find('+');
    if (plus == std::string::npos || plus + 1 >= rest.size()) break;
    const std::string mod = ToUpperAscii(rest.substr(0, plus));
    if (mod == "CTRL")
      out.ctrl = true;
    else if (mod == "SHIFT")
      out.shift = true;
    else if (mod == "ALT")
      out.alt = true;
    else
      return false;
    rest = rest.substr(plus + 1);
  }
  const std::string key = ToUpperAscii(rest);
  // Virtual key codes of letters and digits equal their upper-case ASCII codes, so "n" gives 0x4E.
  // A lone "F" is taken here as the letter, before function keys are tried.
  if (key.size() == 1 && ((key[0] >= 'A' && key[0] <= 'Z') || (key[0] >= '0' && key[0] <= '9'))) {
    out.key = static_cast<unsigned char>(key[0]);
    return true;
  }
  if (key.size() >= 2 && key[0] == 'F') {
    int n = 0;
    if (ToInt(key.substr(1), n) && n >= 1 && n <= 24) {
      // The codes of the function keys are consecutive: F1 is 0x70, F5 is 0x74 and F24 is 0x87.
      out.key = 0x70 + static_cast<unsigned>(n - 1);
      return true;
    }
  }
  static const std::map<std::string, unsigned> named = {
      {"ENTER", 0x0D}, {"ESC", 0x1B}, {"TAB", 0x09},   {"SPACE", 0x20}, {"DEL", 0x2E},  {"INS", 0x2D},
      {"HOME", 0x24},  {"END", 0x23}, {"PGUP", 0x21},  {"PGDN", 0x22},  {"LEFT", 0x25}, {"RIGHT", 0x27},
      {"UP", 0x26},    {"DOWN", 0x28}, {"BACK", 0x08},  {"NUMPLUS", 0x6B}, {"NUMMINUS", 0x6D}};
  auto it = named.find(key);
  if (it == named.end()) return false;
  out.key = it->second;
  return true;
}

void ResourceScript::Parse(const std::string& text) {
  std::istringstream in(text);
  std::string line;
  int lineNo = 0;
  enum Block { None, Menu, Accel, Dialog } block = None;
  unsigned blockId = 0;
  // Open popups of the menu being read: the item list new items go into.
  std::vector<std::vector<MenuResourceItem>*> menuStack;
  std::string blockName;
  auto DialogBlock = [&]() -> DialogResource& { return blockName.empty() ? dialogs[blockId] : namedDialogs[blockName]; };
  auto fail = [&](const std::string& what) { errors.push_back("line " + std::to_string(lineNo) + ": " + what); };

  while (std::getline(in, line)) {
    ++lineNo;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::vector<std::string> w;
    std::vector<bool> q;
    if (!Tokenize(line, w, q)) {
      fail("unclosed quote");
      continue;
    }
    if (w.empty() || (!q[0] && w[0][0] == '#')) continue;
    // A quoted first word gives an empty head, so it cannot be mistaken for a keyword.
    const std::string head = q[0] ? std::string() : ToUpperAscii(w[0]);

    // A block that starts before the last one ended: the last one misses its END. Read as a
    // statement it would swallow the new block whole (a dialog's line looks like a control's).
    if (block != None && (head == "MENU" || head == "ACCELERATORS" || head == "DIALOG")) {
      fail("missing END before " + w[0]);
      // With the state reset, this same line goes on to the header code below and can open its own
      // block.
      block = None;
      menuStack.clear();
    }

    if (block == None) {
      unsigned id = 0;
      // A dialog block may carry a name in place of a number: a page of a multi-page dialog.
      const bool named = head == "DIALOG" && w.size() >= 2 && !q[1] && IsBlockName(w[1]);
      // A refused header leaves block at None, so the statements of its body are reported too,
      // until the next good header.
      if (w.size() < 2 || (!named && !ToId(w[1], id))) {
        fail("expected MENU, ACCELERATORS or DIALOG with an id");
        continue;
      }
      blockId = id;
      blockName = named ? w[1] : std::string();
      if (head == "MENU") {
        block = Menu;
        menus[id] = {};
        menuStack = {&menus[id].items};
      } else if (head == "ACCELERATORS") {
        block = Accel;
        accelerators[id] = {};
      } else if (head == "DIALOG") {
        DialogResource d;
        if (w.size() >= 3) d.caption = w[2];
        // Geometry is read only when all four numbers are present; otherwise it stays zero. A bad
        // number is reported, but the block still opens so that its controls are kept.
        if (w.size() >= 7 && !(ToInt(w[3], d.x) && ToInt(w[4], d.y) && ToInt(w[5], d.cx) && ToInt(w[6], d.cy)))
          fail("bad dialog geometry");
        block = Dialog;
        // The assignment drops an earlier block of the same id or name together with its controls.
        DialogBlock() = d;
      } else {
        fail("unknown block " + w[0]);
      }
      continue;
    }

    if (head == "END") {
      // While a popup is open the stack holds more than the menu's own list, and END closes the
      // innermost popup. Only the END after that closes the menu.
      if (block == Menu && menuStack.size() > 1) {
        menuStack.pop_back();
        continue;
      }
      block = None;
      continue;
    }

    if (block == Menu) {
      MenuResourceItem item;
      if (head == "SEPARATOR") {
        item.kind = MenuResourceItem::Separator;
        menuStack.back()->push_back(item);
      } else if (head == "POPUP" && w.size() >= 2) {
        item.kind = MenuResourceItem::Popup;
        item.text = w[1];
        menuStack.back()->push_back(item);
        // The stack holds addresses inside vectors. They stay valid because only the innermost
        // open list grows: its parent gets no new item, and so cannot reallocate, until END has
        // taken the inner pointer off.
        menuStack.push_back(&menuStack.back()->back().items);
      } else if (head == "ITEM" && w.size() >= 3 && ToId(w[1], item.id)) {
        item.text = w[2];
        menuStack.back()->push_back(item);
      } else {
        fail("bad menu statement");
      }
    } else if (block == Accel) {
      AcceleratorEntry e;
      if (w.size() == 2 && ToId(w[0], e.command) && ParseAcceleratorKey(w[1], e))
        accelerators[blockId].push_back(e);
      else
        fail("bad accelerator");
    } else if (block == Dialog) {
      DialogControlResource c;
      c.kind = head;
      if (head == "DEFPUSHBUTTON") {
        c.kind = "PUSHBUTTON";
        c.isDefault = true;
      }
      // The control id goes through ToInt and not ToId, so a negative id such as -1 is accepted
      // here, unlike in menus and accelerators.
      if (w.size() < 7 || !ToInt(w[1], c.id) || !ToInt(w[3], c.x) || !ToInt(w[4], c.y) || !ToInt(w[5], c.cx) ||
          !ToInt(w[6], c.cy)) {
        fail("bad control: kind id \"text\" x y cx cy expected");
        continue;
      }
      c.text = w[2];
      for (size_t k = 7; k < w.size(); ++k) {
        const std::string flag = ToUpperAscii(w[k]);
        if (flag == "DISABLED")
          c.disabled = true;
        else if (flag == "HIDDEN")
          c.hidden = true;
        else if (flag == "DEFAULT")
          c.isDefault = true;
        else if (flag == "MULTILINE")
          c.multiline = true;
        else
          fail("unknown control flag " + w[k]);
      }
      DialogBlock().controls.push_back(c);
    }
  }
  // Reported with the number of the last line. What the open block has collected so far stays in
  // its map.
  if (block != None) fail("missing END");
}

DialogControlResource* FindDialogControl(DialogResource& res, int id) {
  // The pointer leads into the controls vector, so adding or removing controls can make it
  // invalid.
  for (auto& c : res.controls)
    if (c.id == id) return &c;
  return nullptr;
}

void ShiftDialogRows(DialogResource& res, int at, int dy) {
  // With at 50 and dy 10, a control at y 60 moves to 70, and a group box at y 10 with height 80
  // ends at 90, past 50, so it grows to 90. A control that ends at or above 50 keeps its place and
  // size.
  for (auto& c : res.controls) {
    if (c.y >= at) c.y += dy;
    else if (c.y + c.cy > at) c.cy += dy;
  }
  res.cy += dy;
}

void RemoveDialogRows(DialogResource& res, int top, int bottom) {
  // With top 40, bottom 60 and the next control at y 64, the controls from 40 up to 59 go and the
  // rest moves by -24, so 64 becomes 40. When nothing lies below, next stays the dialog's height
  // and the dialog shrinks to end at top.
  int next = res.cy;
  for (const auto& c : res.controls)
    if (c.y >= bottom) next = std::min(next, c.y);
  std::erase_if(res.controls, [&](const DialogControlResource& c) { return c.y >= top && c.y < bottom; });
  ShiftDialogRows(res, next, top - next);
}

}  // namespace kadro::platform
