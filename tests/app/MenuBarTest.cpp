// The menu bar as the toolbar library keeps it: the recent files and the open label windows
// appear in their menus and choosing one reaches the program's handlers; the menu's commands
// are greyed by their enablers.
#include "app/GlobalObjects.h"
#include "app/TOpenWizard.h"
#include "app/ToolbarCalls.h"
#include "designwin/kadroChild.h"
#include "labelfile/TStockDocument.h"
#include "platform/framework/TControl.h"
#include "platform/framework/TDialog.h"
#include "platform/framework/TMenu.h"
#include "platform/toolbars/KBarsMenu.h"
#include "platform/toolbars/ToolbarLibrary.h"
#include "platform/core/Folders.h"
#include "platform/registry/Registry.h"
#include "services/CommandIds.h"
#include "services/TRegProfile.h"
#include "tests/app/AppWindowFixture.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace {

namespace bars = kadro::platform::toolbars;

class MenuBarTest : public kadro::test::AppWindowTest {
 protected:
  void SetUp() override {
    AppWindowTest::SetUp();
    StartToolbarLibrary();
    const kadro::platform::MenuResource* menu = ResModule->LoadMenu(100);
    ASSERT_NE(menu, nullptr);
    main->SetMenu(TMenu::FromResource(*menu));
    bars::KBarsAttachMenu(main->GetHandle());
  }
  void TearDown() override {
    ToolbarLibraryReady = false;
    bars::KBarsReset();
    AppWindowTest::TearDown();
  }
  // The texts of a top-level menu's items (separators as "-").
  std::vector<std::string> Texts(size_t popup) {
    std::vector<std::string> texts;
    for (const TMenu::TItem& item : main->GetMenu()->Items()[popup].popup->Items())
      texts.push_back(item.kind == TMenu::TItem::Separator ? "-" : item.text);
    return texts;
  }
  bool Contains(size_t popup, const std::string& text) {
    const std::vector<std::string> texts = Texts(popup);
    return std::find(texts.begin(), texts.end(), text) != texts.end();
  }
  void Choose(UINT id) {
    ASSERT_TRUE(bars::KBarsMenuCommand(id));
    app.PumpWaitingMessages();
  }
};

TEST_F(MenuBarTest, TheRecentFilesShowInTheFileMenuAndOpenWhenChosen) {
  constexpr size_t kFile = 0;
  // With no recent file the place-holder shows, greyed.
  ASSERT_TRUE(Contains(kFile, "(recent files)"));
  EXPECT_FALSE(main->GetMenu()->FindItem(bars::KBarsMruItem)->enabled);
  const std::string older = WriteLabelAt(InHome("older.lbl"), "Older");
  const std::string newer = WriteLabelAt(InHome("newer.lbl"), "Newer");
  AddToRecentFiles(older);
  AddToRecentFiles(newer);
  EXPECT_FALSE(Contains(kFile, "(recent files)"));
  EXPECT_TRUE(Contains(kFile, "&1 " + newer));
  EXPECT_TRUE(Contains(kFile, "&2 " + older));
  // Idle processing keeps them offered although no handler lists their ids.
  main->IdleAction(0);
  EXPECT_TRUE(main->GetMenu()->FindItem(bars::KBarsMruItem + 1)->enabled);
  // The second one opens.
  Choose(bars::KBarsMruItem + 1);
  ASSERT_EQ(manager->GetDocuments().size(), 1u);
  EXPECT_EQ(TitleOf(manager->FirstDocument()), "Older");
  // A place with no file behind it opens nothing.
  Choose(bars::KBarsMruItem + 5);
  EXPECT_EQ(manager->GetDocuments().size(), 1u);
  // Exit stays where it was, after the list.
  EXPECT_EQ(Texts(kFile).back(), "E&xit");
}

TEST_F(MenuBarTest, TheWindowMenuListsTheLabelWindowsAndBringsTheChosenOneToTheFront) {
  constexpr size_t kWindow = 5;
  ASSERT_EQ(main->GetMenu()->Items()[kWindow].text, "&Window");
  // The arrangements, then the label windows.
  const std::vector<std::string> arrangements{"&Cascade", "&Tile side by side", "Tile &stacked", "-"};
  const auto windows = [&] {
    std::vector<std::string> texts = Texts(kWindow);
    EXPECT_TRUE(texts.size() >= arrangements.size() &&
                std::equal(arrangements.begin(), arrangements.end(), texts.begin()));
    return std::vector<std::string>(texts.begin() + static_cast<long>(std::min(texts.size(), arrangements.size())),
                                    texts.end());
  };
  EXPECT_EQ(windows(), (std::vector<std::string>{"(label windows)"}));
  TDocument* first = manager->OpenDocument(WriteLabelAt(InHome("first.lbl"), "First"));
  TDocument* second = manager->OpenDocument(WriteLabelAt(InHome("second.lbl"), "Second"));
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  ASSERT_EQ(windows().size(), 2u);
  EXPECT_NE(windows()[0].find("first.lbl"), std::string::npos) << windows()[0];
  EXPECT_NE(windows()[1].find("second.lbl"), std::string::npos) << windows()[1];
  EXPECT_EQ(manager->GetCurrentDoc(), second);
  Choose(bars::KBarsWindowItem);
  EXPECT_EQ(manager->GetCurrentDoc(), first);
  // A closed window leaves the menu.
  Command(CM_FILECLOSE);
  EXPECT_EQ(windows().size(), 1u);
  EXPECT_NE(windows()[0].find("second.lbl"), std::string::npos);
}

TEST_F(MenuBarTest, TheEnablersDecideWhatTheMenuOffers) {
  // The library puts a new menu in when its lists change: the item is looked up each time.
  auto offered = [&](UINT id) {
    main->IdleAction(0);
    const TMenu::TItem* item = main->GetMenu()->FindItem(id);
    EXPECT_NE(item, nullptr) << id;
    return item != nullptr && item->enabled;
  };
  // Without a label: New and Open are offered, Save, Close and Print are not.
  EXPECT_TRUE(offered(CM_FILENEW));
  EXPECT_TRUE(offered(CM_FILEOPEN));
  EXPECT_FALSE(offered(CM_FILESAVE));
  EXPECT_FALSE(offered(CM_FILECLOSE));
  EXPECT_FALSE(offered(24337));
  TDocument* doc = manager->OpenDocument(WriteLabelAt(InHome("shelf.lbl"), "Shelf"));
  ASSERT_NE(doc, nullptr);
  dynamic_cast<kadroDocument&>(*doc).SetDirty(true);
  EXPECT_TRUE(offered(CM_FILESAVE));
  EXPECT_TRUE(offered(CM_FILECLOSE));
  EXPECT_TRUE(offered(24337));
  EXPECT_TRUE(offered(115));  // the view's zoom commands
  dynamic_cast<kadroDocument&>(*doc).SetDirty(false);
}

TEST_F(MenuBarTest, NewStockInTheFileMenuStartsAnEmptySheetOfStock) {
  ASSERT_TRUE(Contains(0, "New stoc&k"));
  main->IdleAction(0);
  const TMenu::TItem* item = main->GetMenu()->FindItem(129);
  ASSERT_NE(item, nullptr);
  EXPECT_TRUE(item->enabled);
  Command(129);
  ASSERT_EQ(manager->GetDocuments().size(), 1u);
  auto* stock = dynamic_cast<TStockDocument*>(manager->FirstDocument());
  ASSERT_NE(stock, nullptr);
  EXPECT_TRUE(stock->GetLabel()->IsStockLabel());
  EXPECT_TRUE(stock->GetDocPath().empty());
}

TEST_F(MenuBarTest, TheAcceleratorsSaveAndCloseTheLabelWindow) {
  const auto* entries = ResModule->LoadAccelerators(100);
  ASSERT_NE(entries, nullptr);
  const TAccelerators keys(*entries);
  EXPECT_EQ(keys.CommandOf('S', true, false, false), CM_FILESAVE);
  EXPECT_EQ(keys.CommandOf('W', true, false, false), CM_FILECLOSE);
  EXPECT_EQ(keys.CommandOf(VK_F1 + 3, true, false, false), CM_FILECLOSE);  // Ctrl+F4
  EXPECT_EQ(keys.CommandOf('S', false, false, false), 0u);
  TDocument* doc = manager->OpenDocument(WriteLabelAt(InHome("shelf.lbl"), "Shelf"));
  ASSERT_NE(doc, nullptr);
  dynamic_cast<kadroDocument&>(*doc).GetLabel()->GetSettings().Title = "Shelf, saved by key";
  dynamic_cast<kadroDocument&>(*doc).SetDirty(true);
  Command(keys.CommandOf('S', true, false, false));
  EXPECT_FALSE(doc->IsDirty());
  Command(keys.CommandOf('W', true, false, false));
  EXPECT_TRUE(manager->GetDocuments().empty());
  TDocument* reopened = manager->OpenDocument(InHome("shelf.lbl"));
  ASSERT_NE(reopened, nullptr);
  EXPECT_EQ(TitleOf(reopened), "Shelf, saved by key");
}

// A modal dialog over a label (an object's properties take the object out of the label while
// they run) keeps the label open: Ctrl+W typed into the dialog is the dialog's, and neither File
// Close, the window's close button nor Exit closes the label under it. Once the dialog is
// answered, the same key closes the label.
TEST_F(MenuBarTest, AModalDialogKeepsItsLabelOpenWhateverAsksToCloseIt) {
  main->SetAcceleratorTable(std::make_unique<TAccelerators>(*ResModule->LoadAccelerators(100)));
  TDocument* doc = manager->OpenDocument(WriteLabelAt(InHome("shelf.lbl"), "Shelf"));
  ASSERT_NE(doc, nullptr);
  TView* view = doc->GetFirstView();
  ASSERT_NE(view, nullptr);
  auto* child = dynamic_cast<TMDIChild*>(view->GetWindow()->GetParent());
  ASSERT_NE(child, nullptr);
  const auto ctrlW = [&](TWindow& to) {
    kadro::platform::SetKeyState(VK_CONTROL, true);
    app.Post(TMsg{to.GetHandle(), WM_KEYDOWN, 'W', 1});
    app.PumpWaitingMessages();
    kadro::platform::SetKeyState(VK_CONTROL, false);
  };
  std::vector<std::string> stillOpen;
  SetDialogResponder([&](TWindow& dialog) {
    const auto open = [&](const char* road) {
      if (manager->GetDocuments().size() == 1) stillOpen.push_back(road);
    };
    ctrlW(dialog);
    open("Ctrl+W");
    Command(CM_FILECLOSE);
    open("File Close");
    child->SendMessage(WM_CLOSE);
    app.PumpWaitingMessages();
    open("close button");
    EXPECT_FALSE(app.CanClose());
    open("Exit");
    return IDCANCEL;
  });
  TDialog dialog(main, 26);
  dialog.Execute();
  SetDialogResponder(nullptr);
  EXPECT_EQ(stillOpen, (std::vector<std::string>{"Ctrl+W", "File Close", "close button", "Exit"}));
  ASSERT_EQ(manager->GetDocuments().size(), 1u);
  ctrlW(*view->GetWindow());
  EXPECT_TRUE(manager->GetDocuments().empty()) << "Ctrl+W closes the label once no dialog is up";
}

}  // namespace

namespace {

// Every key of the frame's table, as its language module gives it, names its command.
TEST_F(MenuBarTest, EveryKeyOfTheFrameNamesItsCommand) {
  const auto* entries = ResModule->LoadAccelerators(100);
  ASSERT_NE(entries, nullptr);
  const TAccelerators keys(*entries);
  struct Row {
    UINT key;
    bool ctrl, shift, alt;
    UINT command;
  };
  const Row rows[] = {
      {VK_DELETE, false, false, false, 24325}, {VK_DELETE, false, true, false, 24322},
      {VK_INSERT, true, false, false, 24323},  {VK_INSERT, false, true, false, 24324},
      {VK_DELETE, true, false, false, 24326},  {VK_BACK, false, false, true, 24321},
      {VK_F1 + 2, false, false, false, 24353}, {0x6B, false, false, false, 103},
      {0x6D, false, false, false, 121},        {VK_BACK, false, true, true, 24329},
      {'T', true, false, false, 107},          {'A', true, false, false, 601},
      {'G', true, false, false, 122},          {'H', true, false, false, 813},
      {VK_PRIOR, false, false, false, 124},    {VK_NEXT, false, false, false, 125},
      {VK_PRIOR, true, false, false, 126},     {VK_NEXT, true, false, false, 127},
      {'X', true, false, false, 24322},        {'C', true, false, false, 24323},
      {'V', true, false, false, 24324},        {'Z', true, false, false, 24321},
      {'Y', true, false, false, 24329},        {'N', true, false, false, 24331},
      {'O', true, false, false, 24332},        {'S', true, false, false, 24333},
      {'P', true, false, false, 24337},        {'R', true, false, false, 24340},
      {'0', false, false, true, 201},          {'1', false, false, true, 204},
      {'2', false, false, true, 202},          {'3', false, false, true, 203},
      {'4', false, false, true, 207},          {'5', false, false, true, 206},
      {'6', false, false, true, 214},          {'7', false, false, true, 205},
      {'S', true, true, false, 24334},         {'T', true, false, true, 706},
      {'0', true, true, false, 716},
  };
  for (const Row& r : rows)
    EXPECT_EQ(keys.CommandOf(r.key, r.ctrl, r.shift, r.alt), r.command) << "key " << r.key;
  // A key the table does not name does nothing.
  EXPECT_EQ(keys.CommandOf('C', false, false, false), 0u);
  EXPECT_EQ(keys.CommandOf('C', true, true, false), 0u);
}

// Delete and the clipboard keys edit a text field that has the focus, in the frame or a dialog:
// only elsewhere do they reach the frame's commands.
TEST_F(MenuBarTest, KeysThatEditAFieldStayWithTheField) {
  main->SetAcceleratorTable(std::make_unique<TAccelerators>(*ResModule->LoadAccelerators(100)));
  auto* field = new TEdit(main, 4711);
  field->Create();
  auto* dialog = new TDialog(main, 26);
  dialog->Create();
  auto* dialogField = new TEdit(dialog, 4712);
  dialogField->Create();
  const auto key = [](TWindow* to, UINT vk) { return TMsg{to->GetHandle(), WM_KEYDOWN, vk, 1}; };
  EXPECT_TRUE(main->TranslateAccelerator(key(main, VK_DELETE)));
  EXPECT_FALSE(main->TranslateAccelerator(key(field, VK_DELETE)));
  EXPECT_FALSE(main->TranslateAccelerator(key(dialogField, VK_DELETE)));
  // Elsewhere in a dialog the frame's keys still work (while no modal dialog holds the keys).
  EXPECT_TRUE(main->TranslateAccelerator(key(dialog, VK_F1 + 2)));
  // A key no field edits keeps its command in a field too.
  EXPECT_TRUE(main->TranslateAccelerator(key(field, VK_F1 + 2)));
  kadro::platform::SetKeyState(VK_CONTROL, true);
  EXPECT_FALSE(main->TranslateAccelerator(key(field, 'C')));
  EXPECT_TRUE(main->TranslateAccelerator(key(main, 'C')));
  EXPECT_TRUE(main->TranslateAccelerator(key(field, 'S')));
  kadro::platform::SetKeyState(VK_CONTROL, false);
  dialog->Destroy(IDCANCEL);
}

}  // namespace

namespace {

// The Help menu after the start's menu preparation, separators as "-".
std::vector<std::string> PreparedHelpMenu(kadroApp& app) {
  const kadro::platform::MenuResource* res = ResModule->LoadMenu(100);
  std::unique_ptr<TMenu> bar = TMenu::FromResource(*res);
  app.PreProcessMenu(*bar);
  std::vector<std::string> texts;
  for (const TMenu::TItem& item : bar->Items().back().popup->Items())
    texts.push_back(item.kind == TMenu::TItem::Separator ? "-" : item.text);
  return texts;
}

void SetMachineValue(const char* name, const std::string& value) {
  HKEY key = 0;
  const std::string path = std::string(ProductRegistryKey) + "\\Special";
  ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, path.c_str(), KEY_WRITE, &key), ERROR_SUCCESS);
  RegSetValueEx(key, name, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()), static_cast<DWORD>(value.size() + 1));
  RegCloseKey(key);
}

}  // namespace

TEST_F(MenuBarTest, TheHelpMenuOffersTheWebPagesOnlyOnceTheirAddressIsSet) {
  using Texts = std::vector<std::string>;
  // Nothing set: no web item and no separator left alone.
  EXPECT_EQ(PreparedHelpMenu(app), (Texts{"&Contents\tF1", "&Index", "-", "&About..."}));
  // The upgrade page alone.
  TRegProfile("Special", true, false).SetString("UpgradeAddress", "https://labels.example/upgrade");
  EXPECT_EQ(PreparedHelpMenu(app), (Texts{"&Contents\tF1", "&Index", "-", "Check for &upgrades", "-", "&About..."}));
  // An address the machine sets for every user brings the home and support pages, the latter
  // under the program's name.
  SetMachineValue("WebAddress", "https://labels.example/");
  EXPECT_EQ(PreparedHelpMenu(app), (Texts{"&Contents\tF1", "&Index", "-", "&Home page", "kadro &Support on the web",
                                          "Check for &upgrades", "-", "&About..."}));

  // Chosen, each item hands its page to the desktop's opener.
  const std::string bin = ProgramsOnlyFromHome();
  WriteProgram(bin + "/xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$*\" >> \"$KADRO_HOME/opened\"\n");
  for (UINT id : {Cmd::OemLink, Cmd::WebSupport}) Command(id);
  std::string opened;
  for (int i = 0; i < 500 && std::count(opened.begin(), opened.end(), '\n') < 2; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    opened = kadro::platform::FileExists(InHome("opened")) ? ReadFile(InHome("opened")) : std::string();
  }
  EXPECT_NE(opened.find("https://labels.example/upgrade\n"), std::string::npos) << opened;
  EXPECT_NE(opened.find("https://labels.example/Redirect?Id=7&Link=\n"), std::string::npos) << opened;
}
