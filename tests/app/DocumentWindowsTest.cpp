// The document manager's file commands in the running application, the document windows it
// makes, dropped files and changes of the system's settings.
#include "app/JobLabelDocuments.h"
#include "app/TLangDialog.h"
#include "services/Help.h"
#include "app/ModuleRegistration.h"
#include "app/TOpenWizard.h"
#include "app/kadroApp.h"
#include "designwin/TRuler.h"
#include "designwin/TDimensionsDialog.h"
#include "designwin/TStockView.h"
#include "designwin/kadroChild.h"
#include "designwin/kadroClient.h"
#include "printrun/TPrintRunner.h"
#include "designwin/kadroView.h"
#include "platform/toolbars/ToolbarLibrary.h"
#include "platform/utility/TBitmapButton.h"
#include "label/TLabel.h"
#include "objects/TText.h"
#include "labelfile/TStockDocument.h"
#include "labelfile/kadroDocManager.h"
#include "labelfile/kadroDocument.h"
#include "platform/core/Folders.h"
#include "platform/framework/ModalResponder.h"
#include "platform/framework/TDropFiles.h"
#include "platform/framework/TMDIClient.h"
#include "platform/framework/TScroller.h"
#include "platform/utility/DeviceScale.h"
#include "platform/gdi/TBitmap.h"
#include "services/CommandIds.h"
#include "services/ErrorReport.h"
#include "services/StringResources.h"
#include "services/TDeskTop.h"
#include "services/TISessionProxy.h"
#include "services/JobState.h"
#include "services/TExtKadroError.h"
#include "tests/labelfile/SampleLabel.h"
#include "tests/printer/PrinterCatalog.h"
#include "tests/app/AppWindowFixture.h"
#include "tests/support/KadroFixture.h"

#include <chrono>
#include <filesystem>
#include <fstream>

namespace {

class DocumentWindowsTest : public kadro::test::AppWindowTest {
 protected:
  std::string WriteLabel(const std::string& name, const std::string& title) { return WriteLabelAt(InHome(name), title); }
  bool Enabled(UINT id) { return main->QueryCommand(id).Enabled; }
  // The shipped shelf label and its database copied into a folder, and the database engine's
  // session bound as the program binds it at start-up; the session ends with the answer.
  struct ShelfSession {
    ~ShelfSession() { SessionProxy.reset(); }
  };
  [[nodiscard]] std::unique_ptr<ShelfSession> CopyShelfExample(const std::string& folder) {
    namespace fs = std::filesystem;
    const fs::path examples = fs::path(kadro::platform::ProgramDataDir()) / "examples";
    fs::create_directories(folder);
    for (const char* file : {"shelf label.lbl", "shelf products.db"}) fs::copy_file(examples / file, fs::path(folder) / file);
    SessionProxy = std::make_unique<TISessionProxy>();
    EXPECT_TRUE(SessionProxy->Bind(TISessionProxy::ProgId));
    return std::make_unique<ShelfSession>();
  }
  void Drop(std::vector<std::string> files) {
    main->SendMessage(WM_DROPFILES, reinterpret_cast<WPARAM>(new TDropFiles{std::move(files), POINT{5, 5}}), 0);
    app.PumpWaitingMessages();
  }
};

TEST_F(DocumentWindowsTest, FileNewMakesUntitledLabelsInMaximisedChildrenAndCloseTakesThemAway) {
  Command(CM_FILENEW);
  ASSERT_EQ(manager->GetDocuments().size(), 1u);
  TDocument* first = manager->FirstDocument();
  EXPECT_EQ(first->GetTemplate(), manager->GetTemplates()[0]);
  EXPECT_TRUE(first->GetDocPath().empty());
  ASSERT_EQ(client->GetMDIChildren().size(), 1u);
  EXPECT_EQ(client->ChildCount, 1);
  EXPECT_TRUE(client->IsChildMaximized());
  EXPECT_EQ(manager->GetCurrentDoc(), first);
  // A new label asks for its set-up unless Shift is held.
  EXPECT_TRUE(dynamic_cast<kadroDocument&>(*first).GetLabel()->FirstSetup);

  // The first child is maximised, so the second is too; with Shift the set-up is skipped.
  kadro::platform::SetKeyState(VK_SHIFT, true);
  Command(CM_FILENEW);
  kadro::platform::SetKeyState(VK_SHIFT, false);
  ASSERT_EQ(manager->GetDocuments().size(), 2u);
  TDocument* second = manager->GetDocuments()[1].get();
  EXPECT_EQ(manager->GetCurrentDoc(), second);
  EXPECT_TRUE(client->IsChildMaximized());
  EXPECT_FALSE(dynamic_cast<kadroDocument&>(*second).GetLabel()->FirstSetup);
  EXPECT_NE(first->GetTitle(), second->GetTitle());
  EXPECT_EQ(client->ChildCount, 2);

  Command(CM_FILECLOSE);
  EXPECT_EQ(manager->GetDocuments().size(), 1u);
  EXPECT_EQ(manager->FirstDocument(), first);
  EXPECT_EQ(client->GetMDIChildren().size(), 1u);
  EXPECT_EQ(client->ChildCount, 1);
  EXPECT_EQ(manager->GetCurrentDoc(), first);
}

// Once the windows are arranged (not maximised), a new label's window takes the next place of
// the cascade: a window of a real size inside the client, not one of no size at its corner.
TEST_F(DocumentWindowsTest, ANewLabelAfterCascadeGetsAWindowOfItsOwnPlaceAndSize) {
  main->MoveWindow(0, 0, 1000, 800, true);
  kadro::platform::SetKeyState(VK_SHIFT, true);
  Command(CM_FILENEW);
  client->SendMessage(WM_COMMAND, Cmd::CascadeChildren, 0);
  ASSERT_FALSE(client->IsChildMaximized());
  TMDIChild* first = client->GetActiveMDIChild();
  Command(CM_FILENEW);
  kadro::platform::SetKeyState(VK_SHIFT, false);
  TMDIChild* second = client->GetActiveMDIChild();
  ASSERT_NE(second, first);
  const RECT area = client->GetClientRect();
  const RECT r = second->GetWindowRect();
  EXPECT_GT(r.Width(), area.Width() / 2);
  EXPECT_GT(r.Height(), area.Height() / 2);
  EXPECT_GE(r.left, area.left);
  EXPECT_LE(r.right, area.right);
  EXPECT_LE(r.bottom, area.bottom);
  EXPECT_NE(r.left, first->GetWindowRect().left) << "the new window lies exactly over the first";
  EXPECT_FALSE(second->IsZoomed());
}

// A label window and a stock window each show a picture of their own in their captions: the
// small one, shipped in the program's pictures.
TEST_F(DocumentWindowsTest, LabelAndStockWindowsShowPicturesOfTheirOwn) {
  kadro::platform::SetKeyState(VK_SHIFT, true);
  Command(CM_FILENEW);
  kadro::platform::SetKeyState(VK_SHIFT, false);
  const std::shared_ptr<const TBitmap> label = client->GetActiveMDIChild()->GetIconPicture();
  Command(Cmd::FileNewStock);
  const std::shared_ptr<const TBitmap> stock = client->GetActiveMDIChild()->GetIconPicture();
  ASSERT_TRUE(label && stock);
  EXPECT_EQ(label->Width(), 16);
  EXPECT_EQ(stock->Width(), 16);
  EXPECT_NE(label->GetBitmapBits(), stock->GetBitmapBits());
}

// The window menu reaches every window, a stock's too (one may lie exactly over another).
TEST_F(DocumentWindowsTest, TheWindowMenuListsStockWindowsToo) {
  namespace tb = kadro::platform::toolbars;
  tb::KBarsReset();
  tb::KBarsInit(6, 9, "", 0, "", "");
  kadro::platform::SetKeyState(VK_SHIFT, true);
  Command(CM_FILENEW);
  kadro::platform::SetKeyState(VK_SHIFT, false);
  const HWND label = client->GetActiveMDIChild()->GetHandle();
  Command(Cmd::FileNewStock);
  TMDIChild* stock = client->GetActiveMDIChild();
  ASSERT_NE(stock->GetHandle(), label);
  ASSERT_EQ(tb::KBarsState().windowMenu.size(), 2u);
  EXPECT_EQ(tb::KBarsState().windowMenu[0].first, label);
  EXPECT_EQ(tb::KBarsState().windowMenu[1].first, stock->GetHandle());
  EXPECT_EQ(tb::KBarsState().windowMenu[1].second, stock->GetCaption());
  Command(CM_FILECLOSE);
  ASSERT_EQ(tb::KBarsState().windowMenu.size(), 1u);
  EXPECT_EQ(tb::KBarsState().windowMenu[0].first, label);
}

TEST_F(DocumentWindowsTest, ALabelOpensInALabelWindowWhoseViewDesignsIt) {
  namespace tb = kadro::platform::toolbars;
  tb::KBarsReset();
  tb::KBarsInit(6, 9, "", 0, "", "");
  Command(CM_FILENEW);
  auto* doc = dynamic_cast<kadroDocument*>(manager->FirstDocument());
  ASSERT_NE(doc, nullptr);
  auto* child = dynamic_cast<kadroChild*>(client->GetActiveMDIChild());
  ASSERT_NE(child, nullptr);
  auto* view = dynamic_cast<kadroView*>(child->GetClientWindow());
  ASSERT_NE(view, nullptr);
  // The window, its view, its rulers and its label know each other.
  EXPECT_EQ(view->Child, child);
  EXPECT_EQ(&view->GetDocument(), doc);
  EXPECT_EQ(view->Label(), doc->GetLabel());
  EXPECT_EQ(child->Label, doc->GetLabel());
  EXPECT_EQ(child->HorizontalRuler->GetLabel(), doc->GetLabel());
  EXPECT_TRUE(child->HasLabelView());
  EXPECT_TRUE(child->CornerButton->IsWindowEnabled());
  EXPECT_EQ(view->Unit, doc->GetLabel()->GetUnit());
  EXPECT_EQ(manager->GetCurrentDoc(), doc);
  // The label window's own icons; its set-up is over, so it may close.
  EXPECT_EQ(child->GetIconId(true), 1002u);
  EXPECT_EQ(child->GetIconId(false), 1005u);
  EXPECT_FALSE(view->Creating);
  // The toolbar library knows the window and lists it.
  EXPECT_EQ(tb::KBarsState().activeChild, child->GetHandle());
  ASSERT_EQ(tb::KBarsState().windowMenu.size(), 1u);
  EXPECT_EQ(tb::KBarsState().windowMenu[0].first, child->GetHandle());
  EXPECT_EQ(tb::KBarsState().windowMenu[0].second, child->GetCaption());
  // A second window joins the list; closing it takes it off again.
  Command(CM_FILENEW);
  auto* second = dynamic_cast<kadroChild*>(client->GetActiveMDIChild());
  ASSERT_NE(second, nullptr);
  ASSERT_NE(second, child);
  EXPECT_EQ(tb::KBarsState().windowMenu.size(), 2u);
  Command(CM_FILECLOSE);
  ASSERT_EQ(tb::KBarsState().windowMenu.size(), 1u);
  EXPECT_EQ(tb::KBarsState().windowMenu[0].first, child->GetHandle());
  tb::KBarsReset();

  // A command of the view reaches it through the frame, and marks the document.
  DeskTop.GuidelinesVisible = true;
  SetDialogResponder([](TWindow&) { return IDOK; });
  main->SendMessage(WM_COMMAND, 809, 0);
  SetDialogResponder(nullptr);
  EXPECT_EQ(doc->GetLabel()->Settings.GuideLines.size(), 1u);
  EXPECT_TRUE(doc->IsDirty());

  // Closing the document takes its window and view away.
  dynamic_cast<kadroDocument&>(*doc).SetDirty(false);
  Command(CM_FILECLOSE);
  EXPECT_TRUE(client->GetMDIChildren().empty());
  EXPECT_EQ(client->ChildCount, 0);
}

// The shipped shelf label looks its product up by its counter: opened, its view shows what the
// View menu asks for at once, the looked-up texts or the variables' placeholders, and follows
// each switch between the two.
TEST_F(DocumentWindowsTest, AnOpenedLabelShowsItsLookedUpTextsOrPlaceholdersAsTheViewModeSays) {
  const auto session = CopyShelfExample(InHome(""));
  DeskTop.VariableViewMode = 1;
  auto* doc = dynamic_cast<kadroDocument*>(manager->OpenDocument(InHome("shelf label.lbl")));
  ASSERT_NE(doc, nullptr);
  TLabel& label = *doc->GetLabel();
  auto shown = [&](const char* name) {
    auto* text = dynamic_cast<TText*>(label.FindObjectByName(name));
    return text != nullptr ? text->Contents.Narrow() : std::string("(no text)");
  };
  EXPECT_EQ(shown("Product"), "Apples");
  EXPECT_EQ(shown("Price"), "2.49");
  EXPECT_EQ(shown("Code"), "000001");

  auto* child = dynamic_cast<kadroChild*>(client->GetActiveMDIChild());
  ASSERT_NE(child, nullptr);
  TWindow* view = child->GetClientWindow();
  ASSERT_NE(view, nullptr);
  // The menu's command reaches the frame; the view is to draw again before the next message.
  view->ValidateRect(nullptr);
  main->SendMessage(WM_COMMAND, Cmd::ShowVariableNames, 0);
  EXPECT_TRUE(view->IsInvalid()) << "the view does not draw the switched texts";
  app.PumpWaitingMessages();
  EXPECT_EQ(DeskTop.VariableViewMode, 0);
  const std::string placeholder = shown("Product");
  EXPECT_FALSE(placeholder.empty());
  EXPECT_EQ(placeholder.find_first_not_of('?'), std::string::npos) << placeholder;
  // A field's placeholder is as long as its column; the price's stays on the label.
  EXPECT_EQ(placeholder.size(), 30u);
  EXPECT_EQ(shown("Price"), std::string(10, '?'));
  TObject* price = label.FindObjectByName("Price");
  ASSERT_NE(price, nullptr);
  EXPECT_LE(price->Rect.right, label.GetSettings().LabelSizeX);

  Command(Cmd::ShowVariableValues);
  EXPECT_EQ(shown("Product"), "Apples");

  doc->SetDirty(false);
}

// A label handed on without its table beside it finds the table in the "database" folder next to
// its own folder, or in the preferences' database folder; found nowhere, the lookup shows nothing.
TEST_F(DocumentWindowsTest, AnOpenedLabelFindsItsMovedDatabaseWhereTheDatabaseFoldersAre) {
  namespace fs = std::filesystem;
  const struct {
    const char* tableFolder;  // where the table is moved to, under the home
    const char* preference;   // the preferences' database folder, under the home
    const char* product;      // what the looked-up text shows
  } cases[] = {
      {"labels/database", "elsewhere", "Apples"},
      {"tables", "tables", "Apples"},
      {"hidden", "elsewhere", ""},
  };
  const auto session = CopyShelfExample(InHome("labels/shop"));
  DeskTop.VariableViewMode = 1;
  std::string at = InHome("labels/shop/shelf products.db");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tableFolder);
    fs::create_directories(InHome(c.tableFolder));
    const std::string to = InHome(std::string(c.tableFolder) + "/shelf products.db");
    fs::rename(at, to);
    at = to;
    DeskTop.DatabaseDir = InHome(c.preference);
    auto* doc = dynamic_cast<kadroDocument*>(manager->OpenDocument(InHome("labels/shop/shelf label.lbl")));
    ASSERT_NE(doc, nullptr);
    auto* product = dynamic_cast<TText*>(doc->GetLabel()->FindObjectByName("Product"));
    ASSERT_NE(product, nullptr);
    EXPECT_EQ(product->Contents.Narrow(), c.product);
    doc->SetDirty(false);
    Command(CM_FILECLOSE);
  }
}

// A label the session's end kept in a copy comes back as the label it was: its window is set up
// under the label's own path, so that the lookup finds its database beside the label (not beside
// the copy), the window's title is the label's name and Save writes the label, not the copy.
TEST_F(DocumentWindowsTest, ARecoveredLabelsWindowIsSetUpUnderTheLabelsOwnPath) {
  namespace fs = std::filesystem;
  fs::create_directories(InHome("tmp"));
  const auto session = CopyShelfExample(InHome("labels"));
  const std::string own = InHome("labels/shelf label.lbl"), copy = InHome("tmp/kept copy.lbl");
  fs::copy_file(own, copy);
  const auto ownWritten = fs::last_write_time(own);
  DeskTop.VariableViewMode = 1;

  kadroDocument* doc = OpenRecoveredLabelDocument(*manager, copy, own, true);
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(doc->GetDocPath(), own);
  EXPECT_TRUE(doc->IsDirty());
  auto* product = dynamic_cast<TText*>(doc->GetLabel()->FindObjectByName("Product"));
  ASSERT_NE(product, nullptr);
  EXPECT_EQ(product->Contents.Narrow(), "Apples") << "the lookup did not find the database beside the label";
  auto* child = dynamic_cast<kadroChild*>(client->GetActiveMDIChild());
  ASSERT_NE(child, nullptr);
  EXPECT_EQ(child->GetCaption().rfind("shelf label.lbl", 0), 0u) << child->GetCaption();

  const std::string copyBytes = ReadFile(copy);
  fs::last_write_time(own, ownWritten - std::chrono::hours(1));
  Command(CM_FILESAVE);
  EXPECT_FALSE(doc->IsDirty());
  EXPECT_GT(fs::last_write_time(own), ownWritten - std::chrono::hours(1)) << "Save did not write the label";
  EXPECT_EQ(ReadFile(copy), copyBytes) << "Save wrote the copy";
}

// A label never saved comes back unnamed and changed, and is not taken for a new label: no
// set-up starts for it.
TEST_F(DocumentWindowsTest, ARecoveredLabelNeverSavedStaysUnnamedWithoutANewLabelsSetUp) {
  const std::string copy = WriteLabelAt(InHome("tmp/unnamed copy.lbl"), "Kept");
  int setups = 0;
  SetDialogResponder([&](TWindow&) {
    ++setups;
    return IDCANCEL;
  });
  kadroDocument* doc = OpenRecoveredLabelDocument(*manager, copy, std::string(), true);
  ASSERT_NE(doc, nullptr);
  app.PumpWaitingMessages();
  EXPECT_EQ(setups, 0);
  EXPECT_EQ(doc->GetDocPath(), "");
  EXPECT_TRUE(doc->IsDirty());
  EXPECT_EQ(TitleOf(doc), "Kept");
  doc->SetDirty(false);
}

// The shelf label's lookup fetches the one record its counter names: printed from its window it
// prints the quantity typed, not every product until a code finds none.
TEST_F(DocumentWindowsTest, TheShelfLabelPrintsTheQuantityTypedFromItsWindow) {
  namespace fs = std::filesystem;
  const auto session = CopyShelfExample(InHome(""));
  JobFileRunning = false;  // someone is there to be asked
  auto* doc = dynamic_cast<kadroDocument*>(manager->OpenDocument(InHome("shelf label.lbl")));
  ASSERT_NE(doc, nullptr);
  std::vector<std::string> boxes;
  SetMessageBoxResponder([&](const TMessageBoxInfo& box) {
    boxes.push_back(box.text);
    return IDOK;
  });
  int dialogs = 0;
  SetDialogResponder([&](TWindow& dialog) {
    if (++dialogs > 1) return IDCANCEL;
    EXPECT_EQ(dialog.ChildWithId(123), nullptr) << "no end of data to print to";
    static_cast<TEdit*>(dialog.ChildWithId(110))->SetText("2");
    return IDOK;
  });
  DeskTop.QuickPrintBits = 0;
  Command(Cmd::Print);
  SetDialogResponder(nullptr);
  SetMessageBoxResponder(nullptr);
  EXPECT_EQ(dialogs, 2) << "the dialog opens again after the print";
  EXPECT_TRUE(boxes.empty()) << boxes.front();
  EXPECT_TRUE(fs::exists(InHome("dock-0002.png")));
  EXPECT_FALSE(fs::exists(InHome("dock-0003.png"))) << "more labels than typed";
  doc->SetDirty(false);
}

TEST_F(DocumentWindowsTest, NewStockMakesAStockInItsOwnWindowThatSavesAndReadsBack) {
  Command(129);
  ASSERT_EQ(manager->GetDocuments().size(), 1u);
  auto* stock = dynamic_cast<TStockDocument*>(manager->FirstDocument());
  ASSERT_NE(stock, nullptr);
  EXPECT_TRUE(stock->GetLabel()->IsStockLabel());
  EXPECT_EQ(stock->GetTemplate(), GetStockTemplate());
  EXPECT_EQ(manager->GetCurrentDoc(), stock);
  EXPECT_EQ(client->ChildCount, 1);
  // The stock's window: its icons, its sheet in the stock's unit, its dimensions beside it.
  auto* child = dynamic_cast<kadroChild*>(client->GetActiveMDIChild());
  ASSERT_NE(child, nullptr);
  EXPECT_EQ(child->GetIconId(true), 1003u);
  EXPECT_EQ(child->GetIconId(false), 1006u);
  auto* view = dynamic_cast<TStockView*>(child->GetClientWindow());
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->GetPositionUnit(), stock->GetLabel()->GetUnit());
  ASSERT_NE(child->DimensionsPanel, nullptr);
  EXPECT_TRUE(child->DimensionsPanel->IsWindowVisible());

  // Untitled, it counts on from the labels' names; named (Save As), its window shows the name.
  const std::string untitled = child->GetCaption();
  EXPECT_NE(untitled.find_first_of("123456789"), std::string::npos) << untitled;
  const std::string path = InHome("sheet.stk");
  stock->SetDocPath(path);
  EXPECT_EQ(child->GetCaption(), "sheet.stk");
  TLabelSettings& s = stock->GetLabel()->GetSettings();
  s.LabelSizeX = 6200;
  s.LabelSizeY = 2900;
  s.Title = "A4 sheet";
  stock->SetDirty(true);
  Command(CM_FILESAVE);
  EXPECT_FALSE(stock->IsDirty());

  TDocument* again = manager->CreateDoc(GetStockTemplate(), path, nullptr, dtNoAutoView);
  ASSERT_NE(again, nullptr);
  const TLabelSettings& t = dynamic_cast<TStockDocument&>(*again).GetLabel()->GetSettings();
  EXPECT_EQ(t.LabelSizeX, 6200);
  EXPECT_EQ(t.LabelSizeY, 2900);
  EXPECT_EQ(t.Title, "A4 sheet");
  // A stock is not a label: nothing of it goes into the recent files.
  EXPECT_TRUE(ReadRecentFiles().empty());
}

// A new stock or label takes its printer's margins as its own and fits the printable area;
// saved and opened again, its sheet lies as it was saved, the margins included, and so does a
// sheet of several labels laid out by hand: on a sheet printer and on a label printer.
TEST_F(DocumentWindowsTest, StocksAndLabelsOpenAgainWithTheWholeSheetLayoutTheyWereSavedWith) {
  kadro::platform::PrinterInfo pdf;
  pdf.Name = "Office";
  pdf.Driver = kadro::platform::PdfFileDriverName;
  pdf.Port = InHome("office.pdf");
  ASSERT_EQ(kadro::platform::AddPrinter(pdf), ERROR_SUCCESS);
  struct Layout {
    long sizeX, sizeY, offsetX, offsetY, gapX, gapY, radiusX, radiusY;
    int across, down;
    bool operator==(const Layout&) const = default;
  };
  const auto layoutOf = [](const TLabel& label) {
    const TLabelSettings& s = label.Settings;
    return Layout{s.LabelSizeX, s.LabelSizeY, s.LabelOffsetX, s.LabelOffsetY, s.GapX, s.GapY, s.RadiusX, s.RadiusY, s.WebX, s.WebY};
  };
  const auto print = [](const Layout& l) {
    return std::to_string(l.sizeX) + "x" + std::to_string(l.sizeY) + " at " + std::to_string(l.offsetX) + "," +
           std::to_string(l.offsetY) + " gaps " + std::to_string(l.gapX) + "," + std::to_string(l.gapY) + " corners " +
           std::to_string(l.radiusX) + "," + std::to_string(l.radiusY) + " " + std::to_string(l.across) + "x" +
           std::to_string(l.down);
  };
  struct Case {
    const char* printer;
    long margin;    // the printer's unprintable edge
    Layout byHand;  // a sheet that fits its page
  } cases[] = {
      {"Office", 635, {6350, 3810, 720, 1070, 250, 120, 300, 200, 3, 7}},
      {"Dock 203", 0, {4000, 2500, 300, 200, 250, 0, 300, 200, 2, 1}},
  };
  int n = 0;
  for (const Case& c : cases)
    for (const bool stockFile : {true, false})
      for (const bool byHand : {false, true}) {
        SCOPED_TRACE(std::string(c.printer) + (stockFile ? ", stock" : ", label") + (byHand ? ", laid out by hand" : ", as made"));
        ASSERT_EQ(kadro::platform::SetDefaultPrinter(c.printer), ERROR_SUCCESS);
        VerifyPrinters(nullptr, false);
        kadro::platform::SetKeyState(VK_SHIFT, true);  // no set-up of a new label
        Command(stockFile ? Cmd::FileNewStock : CM_FILENEW);
        kadro::platform::SetKeyState(VK_SHIFT, false);
        TDocument* doc = manager->GetCurrentDoc();
        ASSERT_NE(doc, nullptr);
        TLabel& label = stockFile ? *dynamic_cast<TStockDocument&>(*doc).GetLabel() : *dynamic_cast<kadroDocument&>(*doc).GetLabel();
        ASSERT_EQ(label.Printer.GetDevice(), c.printer);
        TLabelSettings& s = label.Settings;
        EXPECT_EQ(s.LabelOffsetX, c.margin);
        EXPECT_EQ(s.LabelOffsetY, c.margin);
        EXPECT_LE(s.LabelOffsetX + s.LabelSizeX, s.PhysPageSizeX) << "the label hangs off the page";
        EXPECT_LE(s.LabelOffsetY + s.LabelSizeY, s.PhysPageSizeY) << "the label hangs off the page";
        if (byHand) {
          const Layout& l = c.byHand;
          s.LabelSizeX = l.sizeX, s.LabelSizeY = l.sizeY, s.LabelOffsetX = l.offsetX, s.LabelOffsetY = l.offsetY;
          s.GapX = l.gapX, s.GapY = l.gapY, s.RadiusX = l.radiusX, s.RadiusY = l.radiusY, s.WebX = l.across, s.WebY = l.down;
          s.SetupUnitValues(&label);
        }
        const Layout saved = layoutOf(label);
        const short orientation = label.Orientation;
        const std::string path = InHome("layout" + std::to_string(++n) + (stockFile ? ".stk" : ".lbl"));
        doc->SetDocPath(path);
        doc->SetDirty(true);
        Command(CM_FILESAVE);
        ASSERT_FALSE(doc->IsDirty());
        Command(CM_FILECLOSE);
        ASSERT_EQ(manager->FindDocument(path), nullptr);

        TDocument* again = manager->OpenFile(path, 0);
        ASSERT_NE(again, nullptr);
        const TLabel& read = stockFile ? *dynamic_cast<TStockDocument&>(*again).GetLabel() : *dynamic_cast<kadroDocument&>(*again).GetLabel();
        const Layout opened = layoutOf(read);
        EXPECT_TRUE(opened == saved) << "saved " << print(saved) << ", opened " << print(opened);
        EXPECT_EQ(read.Orientation, orientation);
        EXPECT_FALSE(again->IsDirty());
        Command(CM_FILECLOSE);
        ASSERT_TRUE(manager->GetDocuments().empty());
      }
}

// Dragging the width marker of a new stock by its square below the sheet: the dimensions panel
// beside the sheet follows the drag, not only its end.
TEST_F(DocumentWindowsTest, TheStockDimensionsPanelFollowsAWidthDrag) {
  Command(129);
  auto* stock = dynamic_cast<TStockDocument*>(manager->FirstDocument());
  ASSERT_NE(stock, nullptr);
  auto* child = dynamic_cast<kadroChild*>(client->GetActiveMDIChild());
  ASSERT_NE(child, nullptr);
  auto* view = dynamic_cast<TStockView*>(child->GetClientWindow());
  ASSERT_NE(view, nullptr);
  ASSERT_NE(child->DimensionsPanel, nullptr);
  TLabel* label = stock->GetLabel();
  const TLabelSettings& s = label->GetSettings();
  // The square below the sheet's bottom marker band, on the label's right edge.
  const POINT edge = ToDevicePoint(label->ScreenScale, s.LabelSizeX, static_cast<int32_t>(s.PhysPageSizeY - s.LabelOffsetY + 1000));
  const POINT below{edge.x, edge.y + 5};
  ASSERT_EQ(label->HitTestLayoutMarkers(below), 3);
  const POINT o = view->GetScrollOffset();
  const POINT at{below.x - o.x, below.y - o.y};
  const auto mouse = [&](UINT msg, POINT p) {
    view->SendMessage(msg, 0, static_cast<LPARAM>(MAKELONG(static_cast<WORD>(p.x), static_cast<WORD>(p.y))));
  };
  TWindow* widthEdit = child->DimensionsPanel->ChildWithId(108);
  ASSERT_NE(widthEdit, nullptr);
  const long width = s.LabelSizeX;
  const std::string shown = widthEdit->GetWindowText();
  mouse(WM_LBUTTONDOWN, at);
  EXPECT_EQ(view->GetDragMarker(), 3);
  mouse(WM_MOUSEMOVE, POINT{at.x - 40, at.y});
  EXPECT_LT(s.LabelSizeX, width);
  TUnit expected = s.ULabelSizeX;
  expected.ConvertTo(label->GetUnit());
  EXPECT_DOUBLE_EQ(TDimensionsDialog::Transfer.LabelWidth.GetValue(), expected.GetValue()) << "while dragging";
  EXPECT_NE(widthEdit->GetWindowText(), shown) << "while dragging";
  mouse(WM_LBUTTONUP, POINT{at.x - 40, at.y});
  EXPECT_EQ(view->GetDragMarker(), 0);
  expected = s.ULabelSizeX;
  expected.ConvertTo(label->GetUnit());
  EXPECT_DOUBLE_EQ(TDimensionsDialog::Transfer.LabelWidth.GetValue(), expected.GetValue());
  stock->SetDirty(false);
}

TEST_F(DocumentWindowsTest, NewSaveAndCloseWaitWhilePrintRunsAreUnderWay) {
  Command(CM_FILENEW);
  dynamic_cast<kadroDocument*>(manager->FirstDocument())->SetDirty(true);
  EXPECT_TRUE(Enabled(CM_FILENEW));
  EXPECT_TRUE(Enabled(CM_FILESAVE));
  TPrintRunner::PrintRuns = 1;
  EXPECT_FALSE(Enabled(CM_FILENEW));
  EXPECT_FALSE(Enabled(CM_FILESAVE));
  EXPECT_FALSE(Enabled(CM_FILESAVEAS));
  Command(CM_FILENEW);
  TPrintRunner::PrintRuns = 0;
  EXPECT_EQ(manager->GetDocuments().size(), 1u);
}

TEST_F(DocumentWindowsTest, SaveWritesTheCurrentLabelAndAModifiedOneAsksBeforeItCloses) {
  const std::string path = WriteLabel("shelf.lbl", "Shelf");
  TDocument* doc = manager->OpenDocument(path);
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(manager->OpenDocument(path), doc);  // open already: the same document
  EXPECT_EQ(manager->FindDocument(path), doc);
  EXPECT_FALSE(Enabled(CM_FILESAVE));  // nothing changed yet

  auto& label = dynamic_cast<kadroDocument&>(*doc);
  label.GetLabel()->GetSettings().Title = "Shelf, changed";
  label.SetDirty(true);
  EXPECT_TRUE(Enabled(CM_FILESAVE));
  Command(CM_FILESAVE);
  EXPECT_FALSE(doc->IsDirty());

  // Cancel keeps a modified document open; No lets it go unsaved.
  label.GetLabel()->GetSettings().Title = "never saved";
  label.SetDirty(true);
  std::vector<TMessageBoxInfo> boxes;
  int answer = IDCANCEL;
  SetMessageBoxResponder([&](const TMessageBoxInfo& box) {
    boxes.push_back(box);
    return answer;
  });
  Command(CM_FILECLOSE);
  EXPECT_EQ(manager->GetDocuments().size(), 1u);
  answer = IDNO;
  Command(CM_FILECLOSE);
  EXPECT_TRUE(manager->GetDocuments().empty());
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].text, LoadResString(kMsgSaveChanges));
  EXPECT_EQ(boxes[0].caption, "kadro - shelf.lbl");
  EXPECT_EQ(boxes[0].type, MB_YESNOCANCEL | MB_ICONQUESTION);
  EXPECT_TRUE(client->GetMDIChildren().empty());

  // In a silent call nobody is asked: the changes are dropped.
  doc = manager->OpenDocument(path);
  ASSERT_NE(doc, nullptr);
  dynamic_cast<kadroDocument&>(*doc).SetDirty(true);
  SilentMode = true;
  Command(CM_FILECLOSE);
  SilentMode = false;
  EXPECT_TRUE(manager->GetDocuments().empty());
  EXPECT_EQ(boxes.size(), 2u);

  // Yes saves before the document goes.
  doc = manager->OpenDocument(path);
  ASSERT_NE(doc, nullptr);
  dynamic_cast<kadroDocument&>(*doc).GetLabel()->GetSettings().Title = "Shelf, closed";
  dynamic_cast<kadroDocument&>(*doc).SetDirty(true);
  answer = IDYES;
  Command(CM_FILECLOSE);
  EXPECT_TRUE(manager->GetDocuments().empty());

  TDocument* reopened = manager->OpenDocument(path);
  ASSERT_NE(reopened, nullptr);
  EXPECT_EQ(TitleOf(reopened), "Shelf, closed");
}

// A modified text label saves into its own file in its own form, as automation's Save does,
// whatever the setting that decides whether Save As offers the text form.
TEST_F(DocumentWindowsTest, AModifiedTextLabelSavesIntoItsOwnFile) {
  const std::string path = InHome("plain.lbt");
  {
    kadroDocManager other(dmMDI, nullptr, {});
    kadroDocument doc(nullptr, &other);
    doc.SetDocPath(path);
    doc.TextLabel = true;
    doc.GetLabel()->GetSettings().Title = "Plain";
    ASSERT_TRUE(doc.Commit(true));
  }
  EXPECT_EQ(manager->OpenDocument(path), nullptr);  // the text-label template starts hidden
  manager->ShowTextLabelTemplate();
  TDocument* doc = manager->OpenDocument(path);
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(doc->GetTemplate(), GetAltLabelTemplate());
  EXPECT_EQ(TitleOf(doc), "Plain");
  EXPECT_FALSE(Enabled(CM_FILESAVE));  // nothing changed yet
  dynamic_cast<kadroDocument&>(*doc).GetLabel()->GetSettings().Title = "Changed";
  dynamic_cast<kadroDocument&>(*doc).SetDirty(true);
  // Save keeps the text form only while text labels are enabled (else Save As saves a label).
  ASSERT_FALSE(DeskTop.EnableLBTFiles);
  EXPECT_FALSE(Enabled(CM_FILESAVE));
  DeskTop.EnableLBTFiles = true;
  ASSERT_TRUE(Enabled(CM_FILESAVE));
  Command(CM_FILESAVE);
  DeskTop.EnableLBTFiles = false;
  EXPECT_FALSE(doc->IsDirty());
  EXPECT_TRUE(kadroDocument::IsTextLabelFile(path));
  EXPECT_NE(ReadFile(path).find("Changed"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(InHome("plain.lbl")));
}

TEST_F(DocumentWindowsTest, SavingALabelOpenedReadOnlyAsksAndNoLeavesItAsItWas) {
  const std::string path = WriteLabel("locked.lbl", "Locked");
  manager->bReadOnlyOpen = true;
  TDocument* doc = manager->OpenDocument(path);
  manager->bReadOnlyOpen = false;
  ASSERT_NE(doc, nullptr);
  auto& label = dynamic_cast<kadroDocument&>(*doc);
  ASSERT_TRUE(label.IsReadOnly());
  label.GetLabel()->GetSettings().Title = "changed";
  label.SetDirty(true);

  TMessageBoxInfo asked;
  bool textTemplateHidden = false;
  SetMessageBoxResponder([&](const TMessageBoxInfo& box) {
    asked = box;
    textTemplateHidden = !manager->GetTemplates()[2]->IsVisible();
    return IDNO;
  });
  Command(CM_FILESAVE);
  EXPECT_EQ(asked.text, LoadResString(6520) + LoadResString(6521));
  EXPECT_EQ(asked.caption, LoadResString(7557));
  EXPECT_EQ(asked.type, MB_YESNO);
  // Text labels are off: their template is hidden while the save runs, and only then.
  EXPECT_TRUE(textTemplateHidden);
  EXPECT_TRUE(manager->GetTemplates()[2]->IsVisible());
  EXPECT_EQ(manager->GetTemplates()[2]->GetFileFilter(), "*.lbt");
  EXPECT_TRUE(doc->IsDirty());
  manager->DeleteDocument(doc);
  TDocument* reopened = manager->OpenDocument(path);
  ASSERT_NE(reopened, nullptr);
  EXPECT_EQ(TitleOf(reopened), "Locked");
}

TEST_F(DocumentWindowsTest, DroppedFilesOpenInOrderUntilOneCannotBeOpened) {
  const std::string a = WriteLabel("a.lbl", "A"), c = WriteLabel("c.lbl", "C");
  { std::ofstream(InHome("notes.txt")) << "not a label"; }
  SilentMode = true;
  Drop({InHome("notes.txt"), a, InHome("missing.lbl"), c});
  ASSERT_EQ(manager->GetDocuments().size(), 1u);
  EXPECT_EQ(TitleOf(manager->FirstDocument()), "A");
  EXPECT_EQ(SilentError.ErrorID, 180123);
  // The message names the file as the user dropped it, in the user's words.
  EXPECT_NE(SilentError.detailedMessage.find(InHome("missing.lbl")), std::string::npos) << SilentError.detailedMessage;
  EXPECT_EQ(SilentError.detailedMessage.find("LabelName="), std::string::npos) << SilentError.detailedMessage;
  EXPECT_EQ(manager->FindDocument(c), nullptr);
  EXPECT_EQ(dynamic_cast<kadroDocument&>(*manager->FirstDocument()).OpenedFilePath().Narrow(), a);
  EXPECT_EQ(ReadRecentFiles().front(), a);
  EXPECT_EQ(client->ChildCount, 1);

  // A file already open is activated, not opened again.
  SilentError = TSilentError{};
  Drop({c});
  TMDIChild* childOfC = client->GetActiveMDIChild();
  Drop({a});
  EXPECT_EQ(manager->GetDocuments().size(), 2u);
  EXPECT_EQ(client->GetMDIChildren().size(), 2u);
  EXPECT_NE(client->GetActiveMDIChild(), childOfC);
  EXPECT_EQ(manager->GetCurrentDoc(), manager->FindDocument(a));
  EXPECT_EQ(ReadRecentFiles(), (std::vector<std::string>{c, a}));
  EXPECT_EQ(SilentError.ErrorID, 0);
}

TEST_F(DocumentWindowsTest, AFileThatIsNoLabelLeavesOneMessageUnlessTheReaderAlreadySpoke) {
  const std::string path = InHome("broken.lbl");
  { std::ofstream(path) << "this is not a compound file"; }
  SilentMode = true;
  EXPECT_EQ(manager->OpenDocument(path), nullptr);
  EXPECT_TRUE(manager->GetDocuments().empty());
  EXPECT_TRUE(client->GetMDIChildren().empty());
  EXPECT_EQ(SilentError.ErrorID, 32504);
  EXPECT_EQ(SilentError.message, LoadResString(32504));
  EXPECT_EQ(SilentError.detailedMessage, path);

  SilentError = TSilentError{};
  SuppressOpenFailureMessage = true;
  EXPECT_EQ(manager->OpenDocument(path), nullptr);
  EXPECT_EQ(SilentError.ErrorID, 0);
  EXPECT_FALSE(SuppressOpenFailureMessage);
}

TEST_F(DocumentWindowsTest, ALabelWhosePrinterTheUserDoesNotReplaceOpensWithoutAFurtherMessage) {
  kadro::platform::AddPrinter(kadro::test::LabelPrinter("Shelf 300", "kadro-tl203.model", InHome("shelf.prn")));
  VerifyPrinters(nullptr, false);
  const std::string path = InHome("gone.lbl");
  {
    kadroDocManager other(dmMDI, nullptr, {});
    kadroDocument doc(nullptr, &other);
    doc.SetDocPath(path);
    ASSERT_TRUE(doc.GetLabel()->Binding.SetPrinterByName("Shelf 300"));
    ASSERT_TRUE(doc.Commit(true));
  }
  kadro::platform::DeletePrinter("Shelf 300", true);
  KadroPrinters.Flush();
  JobFileRunning = false;  // someone is there to be asked
  std::vector<std::string> boxes;
  int dialogs = 0;
  SetMessageBoxResponder([&](const TMessageBoxInfo& box) {
    boxes.push_back(box.text);
    return IDOK;
  });
  SetDialogResponder([&](TWindow&) { return ++dialogs, IDCANCEL; });
  EXPECT_EQ(manager->OpenDocument(path), nullptr);
  SetDialogResponder(nullptr);
  EXPECT_EQ(dialogs, 1);
  EXPECT_TRUE(boxes.empty()) << boxes.front();
  EXPECT_FALSE(SuppressOpenFailureMessage);  // used up
}

// A label that follows the default printer takes another default once the printers' change has
// settled (the refresh timer), and then offers that printer's colours; other sections reach the
// views at once and leave the printer alone.
TEST_F(DocumentWindowsTest, ALabelFollowsTheDefaultPrinterWhenTheSystemSaysItChanged) {
  namespace tb = kadro::platform::toolbars;
  tb::KBarsReset();
  tb::KBarsInit(6, 9, "", 0, "", "");
  kadro::platform::AddPrinter(kadro::test::LabelPrinter("Shelf 300", "kadro-tl203.model", InHome("shelf.prn")));
  kadro::platform::AddPrinter(kadro::test::LabelPrinter("Shelf red", "kadro-tl300r.model", InHome("red.prn")));
  ASSERT_EQ(kadro::platform::SetDefaultPrinter("Shelf 300"), ERROR_SUCCESS);
  VerifyPrinters(nullptr, false);
  kadro::platform::SetKeyState(VK_SHIFT, true);
  Command(CM_FILENEW);
  kadro::platform::SetKeyState(VK_SHIFT, false);
  auto* doc = dynamic_cast<kadroDocument*>(manager->FirstDocument());
  ASSERT_NE(doc, nullptr);
  TLabel* label = doc->GetLabel();
  ASSERT_TRUE(label->Binding.SetPrinterByName("Shelf 300"));
  label->GetSettings().UseDefaultPrinter = true;
  auto* view = dynamic_cast<kadroView*>(dynamic_cast<kadroChild*>(client->GetActiveMDIChild())->GetClientWindow());
  ASSERT_NE(view, nullptr);
  view->UpdateColourPrinter(true);
  EXPECT_FALSE(view->ColourPrinter);
  EXPECT_TRUE(tb::KBarsState().customColours.empty());

  ASSERT_EQ(kadro::platform::SetDefaultPrinter("Shelf red"), ERROR_SUCCESS);
  const std::string intl = "intl";
  main->SendMessage(WM_WININICHANGE, 0, reinterpret_cast<LPARAM>(intl.c_str()));
  EXPECT_FALSE(client->PrinterRefreshPending);
  EXPECT_EQ(label->GetPrinter().GetDevice(), "Shelf 300");

  const std::string windows = "Windows";
  main->SendMessage(WM_WININICHANGE, 0, reinterpret_cast<LPARAM>(windows.c_str()));
  EXPECT_TRUE(client->PrinterRefreshPending);
  EXPECT_TRUE(app.HasTimer(client->GetHandle(), 1));
  EXPECT_EQ(label->GetPrinter().GetDevice(), "Shelf 300") << "not before the change settles";
  client->SendMessage(WM_TIMER, 1, 0);
  EXPECT_FALSE(client->PrinterRefreshPending);
  EXPECT_FALSE(app.HasTimer(client->GetHandle(), 1));
  EXPECT_EQ(label->GetPrinter().GetDevice(), "Shelf red");

  view->UpdateColourPrinter(false);
  EXPECT_TRUE(view->ColourPrinter);
  EXPECT_EQ(tb::KBarsState().customColours, (std::vector<COLORREF>{0x000000, 0x0000FF}));
  // A label that keeps its printer stays where it is.
  label->GetSettings().UseDefaultPrinter = false;
  ASSERT_EQ(kadro::platform::SetDefaultPrinter("Shelf 300"), ERROR_SUCCESS);
  client->NotifySettingChanged("devices");
  EXPECT_EQ(label->GetPrinter().GetDevice(), "Shelf red");
  tb::KBarsReset();
}

}  // namespace

namespace {

class ClosingTheProgramTest : public DocumentWindowsTest {
 protected:
  // The program's close as its frame hears it from the close button, a window manager or Exit.
  void CloseProgram() {
    main->SendMessage(WM_CLOSE, 0, 0);
    app.PumpWaitingMessages();
  }
};

TEST_F(ClosingTheProgramTest, AChangedLabelAsksAndCancelKeepsEverythingOpen) {
  const std::string path = WriteLabel("shelf.lbl", "Shelf");
  TDocument* untouched = manager->OpenDocument(WriteLabel("other.lbl", "Other"));
  TDocument* doc = manager->OpenDocument(path);
  ASSERT_NE(doc, nullptr);
  ASSERT_NE(untouched, nullptr);
  dynamic_cast<kadroDocument&>(*doc).GetLabel()->GetSettings().Title = "Shelf, changed";
  dynamic_cast<kadroDocument&>(*doc).SetDirty(true);
  std::vector<TMessageBoxInfo> boxes;
  SetMessageBoxResponder([&](const TMessageBoxInfo& box) {
    boxes.push_back(box);
    return IDCANCEL;
  });
  CloseProgram();
  // One question, for the changed label only; the answer keeps the program and both labels.
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, LoadResString(kMsgSaveChanges));
  EXPECT_EQ(boxes[0].caption, "kadro - shelf.lbl");
  EXPECT_TRUE(main->IsWindow());
  EXPECT_EQ(manager->GetDocuments().size(), 2u);
  EXPECT_TRUE(doc->IsDirty());
  EXPECT_EQ(client->GetMDIChildren().size(), 2u);
}

// The changed label lies under another one: its window comes to the front for its question, so
// that the question is asked over the label it is about.
TEST_F(ClosingTheProgramTest, TheQuestionIsAskedOverTheLabelItIsAbout) {
  TDocument* changed = manager->OpenDocument(WriteLabel("shelf.lbl", "Shelf"));
  TDocument* front = manager->OpenDocument(WriteLabel("other.lbl", "Other"));
  ASSERT_NE(changed, nullptr);
  ASSERT_NE(front, nullptr);
  dynamic_cast<kadroDocument&>(*changed).SetDirty(true);
  const auto windowOf = [](TDocument* doc) { return doc->GetFirstView()->GetWindow()->GetParent(); };
  ASSERT_EQ(client->GetActiveMDIChild(), windowOf(front));
  TWindow* activeWhenAsked = nullptr;
  SetMessageBoxResponder([&](const TMessageBoxInfo&) {
    activeWhenAsked = client->GetActiveMDIChild();
    return IDCANCEL;
  });
  CloseProgram();
  EXPECT_EQ(activeWhenAsked, windowOf(changed));
}

TEST_F(ClosingTheProgramTest, SaveWritesTheChangedLabelBeforeTheProgramEnds) {
  const std::string path = WriteLabel("shelf.lbl", "Shelf");
  TDocument* doc = manager->OpenDocument(path);
  ASSERT_NE(doc, nullptr);
  dynamic_cast<kadroDocument&>(*doc).GetLabel()->GetSettings().Title = "Shelf, kept";
  dynamic_cast<kadroDocument&>(*doc).SetDirty(true);
  int asked = 0;
  SetMessageBoxResponder([&](const TMessageBoxInfo&) {
    ++asked;
    return IDYES;
  });
  CloseProgram();
  EXPECT_EQ(asked, 1);
  EXPECT_FALSE(main->IsWindow());
  EXPECT_TRUE(manager->GetDocuments().empty());
  SetMessageBoxResponder(nullptr);
  TDocument* reopened = manager->OpenDocument(path);
  ASSERT_NE(reopened, nullptr);
  EXPECT_EQ(TitleOf(reopened), "Shelf, kept");
}

// Exit from the menu reaches the active label's frame before the main frame: it must still end
// the program after the one question, not close only that label window.
TEST_F(ClosingTheProgramTest, ExitWithALabelWindowActiveEndsTheProgram) {
  const std::string path = WriteLabel("shelf.lbl", "Shelf");
  TDocument* doc = manager->OpenDocument(path);
  ASSERT_NE(doc, nullptr);
  ASSERT_EQ(client->GetMDIChildren().size(), 1u);
  dynamic_cast<kadroDocument&>(*doc).SetDirty(true);
  int asked = 0;
  SetMessageBoxResponder([&](const TMessageBoxInfo&) {
    ++asked;
    return IDYES;
  });
  Command(24310);
  app.PumpWaitingMessages();
  EXPECT_EQ(asked, 1);
  EXPECT_FALSE(main->IsWindow()) << "Exit closed the label window only";
  SetMessageBoxResponder(nullptr);
}

TEST_F(ClosingTheProgramTest, DontSaveDropsTheChangesAndUnchangedLabelsAreNotAsked) {
  const std::string path = WriteLabel("shelf.lbl", "Shelf");
  TDocument* doc = manager->OpenDocument(path);
  manager->OpenDocument(WriteLabel("other.lbl", "Other"));
  ASSERT_NE(doc, nullptr);
  dynamic_cast<kadroDocument&>(*doc).GetLabel()->GetSettings().Title = "never saved";
  dynamic_cast<kadroDocument&>(*doc).SetDirty(true);
  int asked = 0;
  SetMessageBoxResponder([&](const TMessageBoxInfo&) {
    ++asked;
    return IDNO;
  });
  CloseProgram();
  EXPECT_EQ(asked, 1);
  EXPECT_FALSE(main->IsWindow());
  SetMessageBoxResponder(nullptr);
  TDocument* reopened = manager->OpenDocument(path);
  ASSERT_NE(reopened, nullptr);
  EXPECT_EQ(TitleOf(reopened), "Shelf");
}

TEST_F(DocumentWindowsTest, ASavedLabelOpensBoundToItsPrinterAndFittedInItsWindow) {
  main->MoveWindow(0, 0, 1000, 800, true);
  TDocument* doc = manager->OpenDocument(WriteLabel("shelf.lbl", "Shelf"));
  ASSERT_NE(doc, nullptr);
  TLabel* label = dynamic_cast<kadroDocument&>(*doc).GetLabel();
  auto* view = dynamic_cast<kadroView*>(label->Window);
  ASSERT_NE(view, nullptr);
  // The printer's paper is known before the view fits: the label fills its window instead of
  // being blown up to the largest zoom around an empty page.
  EXPECT_GT(label->GetSettings().PhysPageSizeX, 0);
  EXPECT_GT(label->GetSettings().PhysPageSizeY, 0);
  EXPECT_TRUE(label->ZoomInitialised);
  EXPECT_GT(label->Zoom, 10);
  EXPECT_LT(label->Zoom, 3000);
  // The label's centre lies inside the window, and the canvas scrolls around it.
  const RECT client = view->GetClientRect();
  ASSERT_GT(client.Width(), 100);
  const TScroller* scroller = view->GetScroller();
  ASSERT_NE(scroller, nullptr);
  EXPECT_GT(scroller->XRange, 0);
  EXPECT_GT(scroller->YRange, 0);
  const auto& s = label->GetSettings();
  const POINT device = ToDevicePoint(label->ScreenScale, static_cast<int32_t>(s.LabelSizeX / 2),
                                     static_cast<int32_t>(s.LabelSizeY / 2));
  const POINT offset = view->GetScrollOffset();
  const POINT centre{device.x - offset.x, device.y - offset.y};
  EXPECT_GT(centre.x, 0);
  EXPECT_LT(centre.x, client.Width());
  EXPECT_GT(centre.y, 0);
  EXPECT_LT(centre.y, client.Height());
}

// The Language menu item's command reaches the language dialog from the main window; with context
// help armed it opens the help topic instead.
TEST_F(DocumentWindowsTest, TheLanguageCommandOpensTheLanguageDialog) {
  int shown = 0;
  SetDialogResponder([&](TWindow& w) {
    if (dynamic_cast<TLangDialog*>(&w) != nullptr) ++shown;
    return IDCANCEL;
  });
  Command(118);
  EXPECT_EQ(shown, 1);
  ContextHelpArmed = true;
  Command(118);
  EXPECT_EQ(shown, 1);
  EXPECT_FALSE(ContextHelpArmed) << "the help topic was asked for instead";
  SetDialogResponder(nullptr);
}

}  // namespace
