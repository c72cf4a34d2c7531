// Every command the design window answers has a way in for a person: an item of the menu bar or
// of a context menu, a key, a toolbar button, or one of the few other roads named below. A
// handler that none of them reaches is work nobody can use.
#include <map>
#include <set>
#include <string>

#include "designwin/TControlBars.h"
#include "designwin/TKadroFrame.h"
#include "designwin/TStockView.h"
#include "designwin/TTextControlBar.h"
#include "designwin/kadroChild.h"
#include "designwin/kadroClient.h"
#include "designwin/kadroView.h"
#include "platform/resources/ResourceModule.h"
#include "services/StringResources.h"
#include "platform/toolbars/TKBarWindow.h"
#include "platform/toolbars/ToolbarLibrary.h"
#include "tests/support/KadroFixture.h"

namespace {

using kadro::platform::MenuResourceItem;

void CollectItems(const std::vector<MenuResourceItem>& items, std::set<unsigned>& ids) {
  for (const MenuResourceItem& item : items) {
    if (item.kind == MenuResourceItem::Item) ids.insert(item.id);
    CollectItems(item.items, ids);
  }
}

// The commands a person reaches by the menus, the context menus, the keys and the toolbars.
std::set<unsigned> CommandsWithARoad() {
  static const TResourceModule english("RESENG.DLL");
  std::set<unsigned> ids;
  // The menu bar, the view's context menus (object, label, barcode, guide line, paragraph and rich
  // text, embedded object) and the contents edit's own menu.
  for (unsigned menu : {100u, 650u, 651u, 652u, 655u, 656u, 32405u, 654u}) {
    const kadro::platform::MenuResource* resource = english.LoadMenu(menu);
    EXPECT_NE(resource, nullptr) << "menu " << menu;
    if (resource != nullptr) CollectItems(resource->items, ids);
  }
  const auto* keys = english.LoadAccelerators(100);
  EXPECT_NE(keys, nullptr);
  if (keys != nullptr)
    for (const auto& key : *keys) ids.insert(key.command);
  using TKBarWindow = kadro::platform::toolbars::TKBarWindow;
  for (int position = 0; position < 4; ++position)
    for (const TKBarWindow::TButton& button : TKBarWindow::ButtonsAt(position))
      if (button.Action == TKBarWindow::TButton::Command || button.Action == TKBarWindow::TButton::TextCommand)
        ids.insert(static_cast<unsigned>(button.Id));
      else if (button.Action == TKBarWindow::TButton::Justify)
        ids.insert(kadro::platform::toolbars::KBarsJustifyCommand);
  return ids;
}

template <typename T>
void CollectCommands(const char* owner, std::map<unsigned, std::string>& commands) {
  for (const TResponseEntry& row : T::ResponseRows())
    if (row.Kind == TResponseEntry::Command) commands.emplace(row.Id, owner);
}

TEST(CommandRoadsTest, EveryCommandOfTheDesignWindowHasAWayIn) {
  std::map<unsigned, std::string> commands;
  CollectCommands<kadroView>("label view", commands);
  CollectCommands<kadroClient>("label windows' client", commands);
  CollectCommands<kadroChild>("label window", commands);
  CollectCommands<TKadroFrame>("main window", commands);
  CollectCommands<TStockView>("stock view", commands);
  CollectCommands<TTextControlBar>("text bar", commands);
  CollectCommands<TAlignControlBar>("align bar", commands);
  CollectCommands<TDBControlBar>("database bar", commands);

  // Commands reached by another road, each with it, and the few that have nothing to reach.
  const std::map<unsigned, const char*> elsewhere = {
      {197, "a double click on the status bar's page text"},
      {309, "the text bar's font list"},
      {310, "the text bar's size list"},
      {311, "the text bar's bold button while it is down"},
      {312, "the text bar's italic button while it is down"},
      {315, "the text bar's underline button while it is down"},
      {743, "the same label set-up as command 113 of the Edit menu"},
      {5000, "a program that changed the preferences' wizard and dialog modes asks the window to read them"},
      // Nothing to reach: the commands answer help mode only, or their rows stop them here.
      {178, "help mode only"},
      {432, "stops here"},
      {433, "stops here"},
      {745, "stops here"},
      {748, "stops here"},
      // Linking and inserting objects of other programs need an outside object server, which a
      // label window on Linux never has: their enablers keep them off.
      {24312, "no object server"},
      {24313, "no object server"},
  };
  const std::set<unsigned> roads = CommandsWithARoad();
  for (const auto& [id, owner] : commands) {
    if (roads.count(id) != 0 || elsewhere.count(id) != 0) continue;
    ADD_FAILURE() << "command " << id << " of the " << owner << " has no way in";
  }
  // A road named here that the program lost is found too.
  for (const auto& [id, road] : elsewhere)
    EXPECT_EQ(roads.count(id), 0u) << id << " has a menu item, a key or a button now: drop it from the list";
}

}  // namespace
