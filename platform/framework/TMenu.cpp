/*
 * Builds menu trees from a module's resources, searches them by command id, and runs them as
 * popups whose answer is checked before it is acted on. Each popup item owns a nested TMenu, so
 * filling, finding and listing all recurse down the same tree. Accelerator lookup stands apart and
 * maps a key with its modifiers to a command id, with 0 meaning none.
 */
#include "platform/framework/TMenu.h"

#include "platform/framework/Messages.h"
#include "platform/framework/TModule.h"
#include "platform/framework/TWindow.h"
#include "platform/framework/TWindowBackend.h"

namespace {
TMenu::TPopupResponder popupResponder = nullptr;
}  // namespace

void TMenu::SetPopupMenuResponder(TPopupResponder responder) { popupResponder = responder; }

UINT TMenu::TrackPopupMenu(UINT flags, POINT screen, TWindow& owner) {
  // Sent before the menu is shown, so items the owner enables, disables or adds here count both
  // for the display and for the check of the answer below.
  owner.SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(this), 0);
  UINT chosen = 0;
  // An engaged result of 0 means no choice and does not fall through to the responder; only an
  // empty optional does.
  if (auto shown = GetWindowBackend().TrackPopupMenu(*this, screen, owner))
    chosen = *shown;
  else if (popupResponder)
    chosen = popupResponder(*this);
  // Only an offered, enabled command of this menu can be the answer.
  const TItem* item = chosen ? FindItem(chosen) : nullptr;
  if (!item || !item->enabled) return 0;
  if (flags & TPM_RETURNCMD) return chosen;
  owner.PostMessage(WM_COMMAND, chosen, 0);
  return chosen;
}

std::unique_ptr<TMenu> TMenu::Load(const TModule& module, unsigned resId) {
  const auto* res = module.LoadMenu(resId);
  return res ? FromResource(*res) : nullptr;
}

std::unique_ptr<TMenu> TMenu::FromResource(const kadro::platform::MenuResource& res) {
  auto menu = std::make_unique<TMenu>();
  Fill(*menu, res.items);
  return menu;
}

void TMenu::Fill(TMenu& menu, const std::vector<kadro::platform::MenuResourceItem>& items) {
  using kadro::platform::MenuResourceItem;
  for (const auto& r : items) {
    TItem item;
    item.id = r.id;
    item.text = r.text;
    if (r.kind == MenuResourceItem::Separator) item.kind = TItem::Separator;
    if (r.kind == MenuResourceItem::Popup) {
      item.kind = TItem::Popup;
      item.popup = std::make_unique<TMenu>();
      Fill(*item.popup, r.items);
    }
    menu.items_.push_back(std::move(item));
  }
}

void TMenu::AppendItem(UINT id, const std::string& text) {
  TItem item;
  item.id = id;
  item.text = text;
  items_.push_back(std::move(item));
}

TMenu::TItem* TMenu::FindItem(UINT id) {
  for (auto& item : items_) {
    // Popups and separators do not match, even with the same id; the first command in menu order
    // wins when an id occurs twice.
    if (item.kind == TItem::Command && item.id == id) return &item;
    if (item.popup)
      if (TItem* found = item.popup->FindItem(id)) return found;
  }
  return nullptr;
}

std::vector<UINT> TMenu::CommandIds() const {
  std::vector<UINT> ids;
  for (const auto& item : items_) {
    if (item.kind == TItem::Command) ids.push_back(item.id);
    if (item.popup)
      for (UINT id : item.popup->CommandIds()) ids.push_back(id);
  }
  return ids;
}

std::unique_ptr<TAccelerators> TAccelerators::Load(const TModule& module, unsigned resId) {
  const auto* entries = module.LoadAccelerators(resId);
  return entries ? std::make_unique<TAccelerators>(*entries) : nullptr;
}

UINT TAccelerators::CommandOf(UINT virtualKey, bool ctrl, bool shift, bool alt) const {
  // Modifiers must match exactly: an entry for Ctrl+S does not answer Ctrl+Shift+S.
  for (const auto& e : entries_)
    if (e.key == virtualKey && e.ctrl == ctrl && e.shift == shift && e.alt == alt) return e.command;
  return 0;
}
