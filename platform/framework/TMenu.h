// Menus and accelerator tables of a frame, loaded from a module's resources. Idle processing
// keeps each item's enabled and checked state (and text) as the command enablers answer.
#pragma once

#include "platform/core/WinTypes.h"
#include "platform/resources/ResourceScript.h"

#include <memory>
#include <string>
#include <vector>

class TModule;
class TWindow;
struct TMsg;

class TMenu {
 public:
  struct TItem {
    enum Kind { Command, Popup, Separator };
    Kind kind = Command;
    UINT id = 0;
    std::string text;
    bool enabled = true;
    int checked = 0;
    std::unique_ptr<TMenu> popup;
  };

  TMenu() = default;
  // Null when the module has no such menu.
  static std::unique_ptr<TMenu> Load(const TModule& module, unsigned resId);
  static std::unique_ptr<TMenu> FromResource(const kadro::platform::MenuResource& res);

  std::vector<TItem>& Items() { return items_; }
  const std::vector<TItem>& Items() const { return items_; }
  void AppendItem(UINT id, const std::string& text);
  // The item of a command anywhere in the menu, or null.
  TItem* FindItem(UINT id);
  // Every command id of the menu, popups included, in menu order.
  std::vector<UINT> CommandIds() const;

  // Shows the menu as a popup at a screen point and waits until it closes. The owner hears
  // WM_INITMENUPOPUP first (and may change the items); the chosen command is answered with
  // TPM_RETURNCMD, else posted to the owner as WM_COMMAND. 0: nothing chosen (always so without
  // a display, unless a test chooses with SetPopupMenuResponder).
  UINT TrackPopupMenu(UINT flags, POINT screen, TWindow& owner);
  using TPopupResponder = UINT (*)(const TMenu& menu);
  static void SetPopupMenuResponder(TPopupResponder responder);

 private:
  static void Fill(TMenu& menu, const std::vector<kadro::platform::MenuResourceItem>& items);
  std::vector<TItem> items_;
};

class TAccelerators {
 public:
  static std::unique_ptr<TAccelerators> Load(const TModule& module, unsigned resId);
  explicit TAccelerators(std::vector<kadro::platform::AcceleratorEntry> entries) : entries_(std::move(entries)) {}
  // The command of a key press with the current Ctrl, Shift and Alt states, or 0.
  UINT CommandOf(UINT virtualKey, bool ctrl, bool shift, bool alt) const;
  const std::vector<kadro::platform::AcceleratorEntry>& Entries() const { return entries_; }

 private:
  std::vector<kadro::platform::AcceleratorEntry> entries_;
};
