// The label view's commands through its response table: tools, enablers by edit state,
// grouping, locking, layout mode, the OLE container events and the view's own services.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "designwin/TOnScreenEdit.h"
#include "designwin/kadroClient.h"
#include "label/TLabelEditorHooks.h"
#include "printrun/TPrintRunner.h"
#include "objects/TGroup.h"
#include "platform/framework/TClipboard.h"
#include "platform/imaging/ImageLibrary.h"
#include "richobjects/TGraphics.h"
#include "platform/framework/TApplication.h"
#include "services/CommandIds.h"
#include "services/ErrorReport.h"
#include "services/Help.h"
#include "services/StartState.h"
#include "tests/designwin/ViewFixture.h"
#include "labelfile/kadroDocManager.h"
#include "platform/print/PrinterDriverAdapter.h"
#include "platform/print/Printers.h"
#include "printer/TKadroPrinters.h"
#include "platform/servers/OutsideServers.h"
#include "automation/AutomationServer.h"
#include "platform/core/Folders.h"
#include "platform/framework/ModalResponder.h"
#include "platform/framework/TControl.h"
#include "variables/TVar.h"

namespace {

class CommandsTest : public ViewTest {
 protected:
  void Command(UINT id) { view->HandleMessage(WM_COMMAND, id, 0); }
  // Enabled, checked: as the view's enabler answers.
  std::pair<bool, int> Enabler(UINT id) {
    TCommandEnabler ce(id);
    EXPECT_TRUE(view->DispatchCommandEnable(ce)) << id;
    return {ce.Enabled, ce.Checked};
  }
};

TEST_F(CommandsTest, EnablersFollowTheEditStateOfTheView) {
  TRectangle* a = Box(1000, 1000, 1000, 1000);
  label->SetObjectSelected(a, true);
  view->Tool = ToolSelected;
  struct Case {
    const char* name;
    std::function<void()> set;
    bool canEdit, canEditForced;
    bool tool204, ungroupable, deleteEnabled;
  };
  auto* group = new TGroup(label, label->NewObjectId());
  label->AddObject(std::unique_ptr<TObject>(group), false);
  label->SetObjectSelected(group, true);
  const Case cases[] = {
      {"free", [] {}, true, true, true, true, true},
      // Forcing passes over the editor only: ungrouping stays possible, deleting objects not.
      {"in-place editing", [&] { view->Tool = ToolEditing; }, false, true, false, true, false},
      {"layout mode", [&] { view->LayoutMode = 1; }, false, false, false, false, false},
      {"edit lock", [&] { label->Settings.Locked = true; }, false, false, false, false, false},
      {"print run", [] { TPrintRunner::PrintRuns = 1; }, false, false, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    view->Tool = ToolSelected;
    view->LayoutMode = 0;
    label->Settings.Locked = false;
    TPrintRunner::PrintRuns = 0;
    c.set();
    EXPECT_EQ(view->CanEdit(false, false), c.canEdit);
    EXPECT_EQ(view->CanEdit(true, false), c.canEditForced);
    EXPECT_EQ(Enabler(204).first, c.tool204);
    EXPECT_EQ(Enabler(738).first, c.ungroupable);
    EXPECT_EQ(Enabler(24325).first, c.deleteEnabled);
    // The frames go round the selection.
    EXPECT_EQ(Enabler(142).first, c.deleteEnabled);
    EXPECT_EQ(Enabler(186).first, c.deleteEnabled);
  }
  TPrintRunner::PrintRuns = 0;
  label->DeselectAll();
  EXPECT_FALSE(Enabler(142).first);
  EXPECT_FALSE(Enabler(186).first);
  // No OLE server: inserting objects and pasting links stay off.
  EXPECT_FALSE(Enabler(24313).first);
  EXPECT_FALSE(Enabler(24312).first);
}

TEST_F(CommandsTest, ToolCommandsSetToolStickyToolButtonAndSource) {
  Keys(true, false);
  Command(204);
  EXPECT_EQ(view->Tool, ToolText);
  EXPECT_EQ(view->StickyTool, ToolText);
  Keys(false, false);
  Command(204);
  EXPECT_EQ(view->StickyTool, 0);
  EXPECT_EQ(view->PreviousTool, ToolText);
  // 822 shows the text button and asks for help on 204.
  Command(822);
  EXPECT_EQ(view->Tool, ToolText2);
  EXPECT_EQ(view->LastToolboxButton, 204u);
  ContextHelpArmed = true;
  Command(207);
  EXPECT_FALSE(ContextHelpArmed);
  EXPECT_EQ(view->Tool, ToolText2);  // help instead of the tool
  // The source sub-commands preset the wizards' source; the plain command leaves it.
  Command(446);
  EXPECT_EQ(view->Tool, ToolDataBarcode);
  EXPECT_EQ(kadroView::NextObjectSource, 8);
  Command(209);
  EXPECT_EQ(kadroView::NextObjectSource, 8);
  // The pointer with a selection: tool 3, the previous tool untouched.
  label->SetObjectSelected(Box(1000, 1000, 500, 500), true);
  const int previous = view->PreviousTool;
  Command(201);
  EXPECT_EQ(view->Tool, ToolSelected);
  EXPECT_EQ(view->PreviousTool, previous);
  EXPECT_EQ(view->LastToolboxButton, 201u);
  // The zoom tool changes neither the sticky tool nor the toolbox.
  view->StickyTool = ToolRectangle;
  Command(120);
  EXPECT_EQ(view->Tool, ToolZoom);
  EXPECT_EQ(view->StickyTool, ToolRectangle);
  EXPECT_EQ(view->LastToolboxButton, 201u);
}

TEST_F(CommandsTest, GroupTakesInTheObjectsAnchoredToTheSelection) {
  TRectangle* a = Box(1000, 1000, 500, 500);
  TRectangle* b = Box(2000, 1000, 500, 500);
  TRectangle* c = Box(3000, 1000, 500, 500);
  // c hangs on b: grouping a and b takes c along.
  b->Name = "B";
  c->Anchor.HMode = AnchorToObject;
  c->Anchor.HTarget = "B";
  label->SetObjectSelected(a, true);
  label->SetObjectSelected(b, true);
  Command(737);
  ASSERT_NE(a->Group, nullptr);
  EXPECT_EQ(a->Group, b->Group);
  EXPECT_EQ(c->Group, a->Group);
}

TEST_F(CommandsTest, GroupOfOneObjectMakesNoGroupAndLockedObjectsAreRefused) {
  TRectangle* a = Box(1000, 1000, 500, 500);
  label->SetObjectSelected(a, true);
  Command(737);
  EXPECT_EQ(a->Group, nullptr);
  TRectangle* b = Box(2000, 1000, 500, 500);
  b->bLocked = true;
  label->SetObjectSelected(b, true);
  Command(737);
  EXPECT_EQ(a->Group, nullptr);
}

TEST_F(CommandsTest, UngroupDissolvesTwoGroupsInOneCommand) {
  std::vector<TRectangle*> boxes;
  for (int i = 0; i < 4; ++i) boxes.push_back(Box(1000 + i * 1000, 1000, 500, 500));
  for (int g = 0; g < 2; ++g) {
    label->DeselectAll();
    label->SetObjectSelected(boxes[static_cast<size_t>(2 * g)], true);
    label->SetObjectSelected(boxes[static_cast<size_t>(2 * g + 1)], true);
    Command(737);
    ASSERT_NE(boxes[static_cast<size_t>(2 * g)]->Group, nullptr);
  }
  label->DeselectAll();
  label->SetObjectSelected(boxes[0]->Group, true);
  label->SetObjectSelected(boxes[2]->Group, true);
  EXPECT_TRUE(Enabler(738).first);
  Command(738);
  for (TRectangle* b : boxes) EXPECT_EQ(b->Group, nullptr);
  EXPECT_FALSE(label->HasObjectOfKind(KindGroup));
}

TEST_F(CommandsTest, LockToggleLocksAMixedSelectionAndMarksTheDocumentModified) {
  TRectangle* a = Box(1000, 1000, 500, 500);
  TRectangle* b = Box(2000, 1000, 500, 500);
  b->bLocked = true;
  label->SetObjectSelected(a, true);
  label->SetObjectSelected(b, true);
  EXPECT_EQ(Enabler(141).second, BF_UNCHECKED);
  doc->SetDirty(false);
  Command(141);
  EXPECT_TRUE(a->bLocked);
  EXPECT_TRUE(b->bLocked);
  EXPECT_TRUE(doc->IsDirty());  // the lock is saved with the label
  EXPECT_EQ(Enabler(141).second, BF_CHECKED);
  Command(141);
  EXPECT_FALSE(a->bLocked);
  EXPECT_FALSE(b->bLocked);
}

TEST_F(CommandsTest, SelectionByKindAndContextSelection) {
  TRectangle* a = Box(1000, 1000, 500, 500);
  TText* t = Text(3000, 1000, u"t");
  EXPECT_FALSE(Enabler(709).first);  // no rich text on the label
  Command(712);
  EXPECT_TRUE(a->IsSelected());
  EXPECT_FALSE(t->IsSelected());
  EXPECT_EQ(view->Tool, ToolSelected);
  Command(602);
  EXPECT_FALSE(a->IsSelected());
  EXPECT_EQ(view->Tool, ToolSelect);
  view->ContextObject = t;
  Command(603);
  EXPECT_TRUE(t->IsSelected());
  EXPECT_EQ(view->ContextObject, nullptr);
  Command(601);
  EXPECT_TRUE(a->IsSelected());
}

TEST_F(CommandsTest, LayoutModeCommandTogglesThePageView) {
  Command(105);
  EXPECT_EQ(view->LayoutMode, 1);
  EXPECT_TRUE(label->PageView);
  EXPECT_EQ(Enabler(105).second, BF_CHECKED);
  EXPECT_FALSE(Enabler(120).first);
  Command(105);
  EXPECT_EQ(view->LayoutMode, 0);
  EXPECT_FALSE(label->PageView);
}

TEST_F(CommandsTest, OleSiteRectanglesConvertBetweenPartUnitsAndViewPixels) {
  RECT zero{};
  EXPECT_TRUE(view->EvOcViewGetSiteRect(zero));
  EXPECT_EQ(zero, RECT{});
  RECT part{100, 100, 300, 200};  // 10 mm in, 20 x 10 mm
  ASSERT_TRUE(view->EvOcViewSetSiteRect(part));
  const POINT corner = ToDevicePoint(label->ScreenScale, 1000, 1000);
  EXPECT_EQ(part.left, corner.x - label->GetOrigin().x);
  RECT back = part;
  ASSERT_TRUE(view->EvOcViewGetSiteRect(back));
  EXPECT_NEAR(back.left, 100, 1);
  EXPECT_NEAR(back.right, 300, 1);
  int site = 0, partSize = 0;
  label->Zoom = 150;
  EXPECT_TRUE(view->EvOcViewGetScale(site, partSize));
  EXPECT_EQ(site, 150);
  EXPECT_EQ(partSize, 100);
}

TEST_F(CommandsTest, UnitsDimensionsAndTheWindowClass) {
  view->Unit = 3;
  view->SetUnit(-1);
  EXPECT_EQ(view->Unit, 0);
  // A 100 mm wide selection while sizing shows 3.937 inches.
  label->SetObjectSelected(Box(1000, 1000, 10000, 500), true);
  view->Tool = ToolSizing;
  view->Unit = 1;
  const kadroView::TDimensions d = view->ComputeDimensions();
  EXPECT_NEAR(d.width, 3.937, 0.001);
  EXPECT_NEAR(d.x, 0.3937, 0.0001);
  view->Unit = 3;
  EXPECT_NEAR(view->ComputeDimensions().width, 100.0, 1e-9);
  view->Tool = ToolGuideH;
  EXPECT_EQ(view->ComputeDimensions().guideKind, 2);
  EXPECT_STREQ(kadroView::GetClassName(), "KadroView_Window");
  EXPECT_STREQ(kadroView::GetClassName(15), "KadroView_Window:F");
}

TEST_F(CommandsTest, CursorFollowsToolHitCodeAndDropMode) {
  // The program's own pictures, the I-beam from the system.
  for (int entry = 0; entry < CurCount; ++entry)
    if (entry == CurIBeam) EXPECT_EQ(view->CursorOf(entry).StandardId(), IDC_IBEAM);
    else EXPECT_NE(view->CursorOf(entry).Picture(), nullptr) << entry;
  const auto shown = [&] {
    view->EvSetCursor();
    return TCursor::Current();
  };
  view->Tool = ToolZoom;
  EXPECT_EQ(shown().Picture(), view->CursorOf(CurZoom).Picture());
  EXPECT_EQ(shown().StandardId(), view->CursorOf(CurZoom).StandardId());
  view->Tool = ToolSelected;
  view->HitCode = 11;
  EXPECT_EQ(shown().StandardId(), IDC_SIZENWSE);
  view->HitCode = 1;
  for (int mode = DropNone; mode <= DropRefused; ++mode) {
    view->DropMode = mode;
    const TCursor c = shown();
    const int entry = mode == 0 ? CurMove : CurDDMove + mode - 1;
    EXPECT_EQ(c.Picture(), view->CursorOf(entry).Picture()) << mode;
    EXPECT_EQ(c.StandardId(), view->CursorOf(entry).StandardId()) << mode;
  }
}

TEST_F(CommandsTest, CopyAndPasteObjectsAndText) {
  TRectangle* a = Box(1000, 1000, 1000, 500);
  label->SetObjectSelected(a, true);
  EXPECT_TRUE(Enabler(24323).first);
  Command(24323);
  EXPECT_TRUE(Enabler(24324).first);
  Command(24324);
  EXPECT_EQ(label->GetObjects().Size(), 2u);
  EXPECT_EQ(view->Tool, ToolSelected);
  TObject* pasted = label->GetSelection()[0];
  EXPECT_NE(pasted, a);
  EXPECT_EQ(pasted->Rect.Width(), 1000);
  // Cut leaves the clipboard filled and nothing selected.
  Command(24322);
  EXPECT_EQ(label->GetObjects().Size(), 1u);
  EXPECT_EQ(view->Tool, ToolSelect);
  EXPECT_FALSE(Enabler(24322).first);  // nothing left to cut
  // Text on the clipboard becomes a text at the context menu's point.
  {
    TClipboard clipboard;
    clipboard.EmptyClipboard();
    clipboard.SetClipboardData(CF_UNICODETEXT, "pasted");
  }
  view->ContextPoint = At(5000, 3000);
  Command(137);
  ASSERT_EQ(label->GetSelection().Size(), 1u);
  TObject* text = label->GetSelection()[0];
  EXPECT_EQ(text->Kind, static_cast<uint32_t>(KindText));
  EXPECT_EQ(static_cast<TText*>(text)->Contents.Narrow(), "pasted");
  EXPECT_NEAR(text->Rect.left, 5000, 30);
  EXPECT_TRUE(doc->IsDirty());
}

// A picture copied in another program (its image file's bytes) is pasted as a picture object;
// bytes that are no picture are reported and leave the label as it was.
TEST_F(CommandsTest, PasteMakesAPictureOfAnImageCopiedElsewhere) {
  const auto offer = [](const std::string& bytes) {
    TClipboard clipboard;
    clipboard.EmptyClipboard();
    clipboard.SetClipboardData(CF_BITMAP, bytes);
  };
  const std::vector<uint8_t> png = kadro::platform::imaging::EncodePng(TDib(24, 10, 24));
  offer(std::string(png.begin(), png.end()));
  EXPECT_TRUE(Enabler(24324).first);
  Command(24324);
  ASSERT_EQ(label->GetSelection().Size(), 1u);
  auto* picture = dynamic_cast<TGraphics*>(label->GetSelection()[0]);
  ASSERT_NE(picture, nullptr);
  ASSERT_NE(picture->GetDib(), nullptr);
  EXPECT_EQ(picture->GetDib()->Width(), 24);
  EXPECT_TRUE(doc->IsDirty());

  const size_t objects = label->GetObjects().Size();
  offer("no picture");
  SilentMode = true;
  Command(24324);
  SilentMode = false;
  EXPECT_EQ(SilentError.ErrorID, 1014);
  SilentError = {};
  EXPECT_EQ(label->GetObjects().Size(), objects);
}

TEST_F(CommandsTest, FitCommandsFollowTheDefaultZoomMode) {
  const int saved = DeskTop.DefaultZoom;
  DeskTop.DefaultZoom = 2;
  view->Tool = ToolZoom;
  Command(716);
  EXPECT_EQ(label->ZoomMode, 2);
  EXPECT_EQ(view->Tool, ToolSelect);
  DeskTop.DefaultZoom = 1;
  Command(716);
  EXPECT_EQ(label->ZoomMode, 1);
  DeskTop.DefaultZoom = saved;
  EXPECT_FALSE(Enabler(117).first);  // no objects to fit
  Box(1000, 1000, 500, 500);
  EXPECT_TRUE(Enabler(117).first);
}

TEST_F(CommandsTest, FrameEachObjectReplacesFramesAndFramesTheRest) {
  struct Case {
    int rectangles, texts;
    size_t objectsAfter;
  } cases[] = {{3, 0, 0}, {1, 1, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rectangles);
    label->DeselectAll();
    for (TObject* o : std::vector<TObject*>(label->GetObjects().begin(), label->GetObjects().end()))
      label->RemoveObject(o, true);
    for (int i = 0; i < c.rectangles; ++i) label->SetObjectSelected(Box(1000 + 1500 * i, 1000, 1000, 500), true);
    for (int i = 0; i < c.texts; ++i) label->SetObjectSelected(Text(1000, 2500, u"framed"), true);
    view->SetFocus();
    Command(186);
    EXPECT_EQ(label->GetObjects().Size(), c.objectsAfter);
    EXPECT_EQ(view->Tool, ToolSelect);
    EXPECT_FALSE(label->GridSnapSuspended);
  }
  // The text's frame has the text's bounds.
  TObject* frame = nullptr;
  TObject* text = nullptr;
  for (TObject* o : label->GetObjects()) (o->Kind == KindRectangle ? frame : text) = o;
  ASSERT_NE(frame, nullptr);
  ASSERT_NE(text, nullptr);
  EXPECT_NEAR(frame->Rect.left, text->Rect.left, 30);
  EXPECT_NEAR(frame->Rect.Width(), text->Rect.Width(), 30);
}

TEST_F(CommandsTest, SidesSwitchOnlyOnTwoSidedOrTwoColourLabels) {
  TRectangle* a = Box(1000, 1000, 500, 500);
  label->SetObjectSelected(a, true);
  Command(721);  // a one-sided label: nothing
  EXPECT_TRUE(a->IsSelected());
  EXPECT_FALSE(Enabler(721).first);
  label->Settings.TwoColourMode = true;
  label->Settings.TwoColourBackSide = 0;
  doc->SetDirty(false);
  Command(720);  // already on the front: nothing at all
  EXPECT_TRUE(a->IsSelected());
  EXPECT_FALSE(doc->IsDirty());
  Command(721);
  EXPECT_EQ(label->Settings.TwoColourBackSide, 1);
  EXPECT_FALSE(a->IsSelected());
  EXPECT_TRUE(doc->IsDirty());
  label->Settings.TwoColourMode = false;
  label->Settings.TwoSided = true;
  Command(721);
  EXPECT_EQ(label->Settings.CurrentSide, 1);
  Command(720);
  EXPECT_EQ(label->Settings.CurrentSide, 0);
}

TEST_F(CommandsTest, PrinterModelEnablersAndClientCommandsWithoutAClient) {
  EXPECT_TRUE(Enabler(734).first);
  EXPECT_FALSE(Enabler(726).first);
  EXPECT_TRUE(Enabler(736).first);
  // A view not framed by an MDI client has nobody to answer the client's commands.
  EXPECT_FALSE(Enabler(122).first);
  // A printer without RFID tag types offers no tag lock, and the command finds no type to lock.
  EXPECT_FALSE(Enabler(800).first);
  EXPECT_FALSE(Enabler(195).first);
  doc->SetDirty(false);
  Command(800);
  EXPECT_EQ(label->GetRFIDTag().GetTagType(), -1);
  EXPECT_FALSE(doc->IsDirty());
}

// Edit > RFID tag...: the tag type and the variable the user picks in the dialog become the
// label's tag (put to use, the variable's value in its first block), one Undo takes them back and
// Redo brings them again, and the label file keeps them.
TEST_F(CommandsTest, TheRfidDialogsChoicesReachTheLabelItsUndoAndItsFile) {
  kadro::platform::RegisterOutsideServers();
  MakeAutomationClasses();
  kadro::platform::InstallPrintDriverFactory();
  kadro::platform::PrinterInfo dock;
  dock.Name = "Dock";
  dock.Driver = kadro::platform::LabelDriverName;
  dock.Model = "kadro-tl300r.model";
  dock.Port = InHome("dock.prn");
  ASSERT_EQ(kadro::platform::AddPrinter(dock), ERROR_SUCCESS);
  VerifyPrinters(nullptr, false);
  ASSERT_TRUE(label->Binding.SetPrinterByName("Dock"));
  ASSERT_TRUE(label->GetVisor().SupportsRfid());
  auto* serial = new TVar(label, 3);
  serial->LongName = "Serial";
  serial->Length = 12;
  label->GetVars()->Add(serial);
  const auto pick = [](TWindow& dialog, int id, const std::string& entry) {
    auto* list = dynamic_cast<TListBox*>(dialog.ChildWithId(id));
    ASSERT_NE(list, nullptr) << id;
    for (int row = 0; row < list->GetCount(); ++row)
      if (list->GetString(row) == entry) return list->Pick(row);
    ADD_FAILURE() << entry;
  };
  SetDialogResponder([&](TWindow& w) {
    pick(w, 101, "HF ISO 15693");
    pick(w, 102, "Serial");
    return IDOK;
  });
  doc->SetDirty(false);
  Command(195);
  SetDialogResponder(nullptr);
  TRFIDTag& tag = label->GetRFIDTag();
  const auto chosen = [&] {
    // The tag's 28 blocks of 4 bytes as one, so that a value longer than a block fits.
    return label->RfidUseTag && tag.GetTagType() == 201 && tag.GetDataFieldCount() == 1 &&
           tag.DataFields[0].GetBlockCount() == 28 && tag.DataFields[0].bHasUnifiedBlocks &&
           tag.DataFields[0].Blocks[0].Var == serial;
  };
  EXPECT_TRUE(chosen());
  EXPECT_TRUE(doc->IsDirty());
  ASSERT_TRUE(label->UndoRedoStep(nullptr, true));
  EXPECT_EQ(tag.GetTagType(), -1);
  EXPECT_FALSE(label->RfidUseTag);
  ASSERT_TRUE(label->Redo(nullptr));
  EXPECT_TRUE(chosen());
  // The printer gets the variable's value for the tag, though it is longer than one block.
  ASSERT_EQ(serial->SetValue(TKadroContents("SN-0042-XY")), 0);
  const std::string prn = InHome("tag.prn");
  TPrintRunner::Program().PrintWithOptions(1, 0, 1, 1, prn.c_str(), 1, doc.get(), std::string());
  EXPECT_NE(ReadFile(prn).find("SN-0042-XY"), std::string::npos);

  const std::string path = InHome("tagged.lbl");
  ASSERT_TRUE(doc->SetDocPath(path));
  ASSERT_TRUE(doc->Commit(true));
  // Read from a copy: the view's document keeps its own file open.
  const std::string copy = InHome("tagged copy.lbl");
  std::filesystem::copy_file(path, copy);
  kadroDocManager manager(dmMDI, nullptr, {});
  kadroDocument again(nullptr, &manager);
  again.SetDocPath(copy);
  ASSERT_TRUE(again.InitDoc());
  ASSERT_TRUE(again.Open(0));
  const TRFIDTag& read = again.GetLabel()->GetRFIDTag();
  EXPECT_EQ(read.GetTagType(), 201);
  EXPECT_TRUE(again.GetLabel()->RfidUseTag);
  ASSERT_EQ(read.GetDataFieldCount(), 1);
  ASSERT_EQ(read.DataFields[0].GetBlockCount(), 28);
  EXPECT_EQ(read.DataFields[0].Blocks[0].VarID, 3);
  DestroyAutomationClasses();
}

TEST_F(CommandsTest, FocusShowsTheEditorsCaretUnlessTheViewIsGoing) {
  TText* t = Text(1000, 1000, u"abc");
  label->OpenInPlaceEditor(std::make_unique<TOnScreenEdit>(label, t, false));
  EditorOn(label)->HideCaret();
  view->HandleMessage(WM_SETFOCUS, 0, 0);
  EXPECT_TRUE(kadro::platform::Caret().Visible());
  view->HandleMessage(WM_KILLFOCUS, 0, 0);
  EXPECT_FALSE(kadro::platform::Caret().Visible());
  view->StickyTool = -999;
  view->HandleMessage(WM_SETFOCUS, 0, 0);
  EXPECT_FALSE(kadro::platform::Caret().Visible());
  view->StickyTool = 0;
  view->EndInPlaceEditing();
}

TEST_F(CommandsTest, InsertingAnObjectWithoutItsServerIsReported) {
  EXPECT_FALSE(Enabler(24313).first);
  SilentMode = true;
  Command(24313);
  SilentMode = false;
  EXPECT_EQ(SilentError.ErrorID, 1149);
  SilentError = {};
}

// A deletion or cut the label refuses (another object is anchored to the selected one) leaves
// the label unchanged: no save question for it later.
TEST_F(CommandsTest, ARefusedDeleteOrCutLeavesTheLabelUnchanged) {
  TRectangle* base = Box(1000, 1000, 500, 500);
  base->Name = "Base";
  TRectangle* anchored = Box(2000, 1000, 500, 500);
  anchored->Anchor.HMode = AnchorToObject;
  anchored->Anchor.HTarget = "Base";
  for (UINT command : {Cmd::Delete, Cmd::Cut}) {
    label->SetObjectSelected(base, true);
    doc->SetDirty(false);
    SilentMode = true;
    Command(command);
    SilentMode = false;
    EXPECT_EQ(SilentError.ErrorID % 10000, 1596) << command;
    EXPECT_EQ(label->GetObjects().Size(), 2u) << command;
    EXPECT_FALSE(doc->IsDirty()) << command;
    SilentError = {};
    label->SetObjectSelected(base, false);
    label->SetObjectSelected(anchored, false);
  }
}

TEST_F(CommandsTest, GroupingLockedObjectsIsReportedWithTheirNames) {
  TRectangle* a = Box(1000, 1000, 500, 500);
  TRectangle* b = Box(2000, 1000, 500, 500);
  b->Name = "Locked box";
  b->bLocked = true;
  label->SetObjectSelected(a, true);
  label->SetObjectSelected(b, true);
  SilentMode = true;
  Command(737);
  SilentMode = false;
  EXPECT_EQ(SilentError.ErrorID, 9183);
  EXPECT_NE(SilentError.detailedMessage.find("LockedObject=Locked box"), std::string::npos) << SilentError.detailedMessage;
  EXPECT_EQ(a->Group, nullptr);
  SilentError = {};
}

TEST_F(CommandsTest, SettingChangesRebindThePrinterOnlyForTheirSections) {
  SilentMode = true;
  SilentError = {};
  view->SettingChanged("intl");
  EXPECT_EQ(SilentError.ErrorID, 0);
  // Without any printer the binding fails; the failure is reported, not thrown.
  EXPECT_NO_THROW(view->SettingChanged("clear cache"));
  EXPECT_NO_THROW(view->SettingChanged("WINDOWS"));
  SilentMode = false;
  SilentError = {};
}

TEST_F(CommandsTest, CloseIsRefusedDuringPrintRunsAndWhileCreating) {
  TPrintRunner::PrintRuns = 1;
  EXPECT_FALSE(view->CanClose());
  TPrintRunner::PrintRuns = 0;
  view->Creating = true;
  EXPECT_FALSE(view->CanClose());
  view->Creating = false;
  EXPECT_TRUE(view->CanClose());
}

// The requests automation makes of the label's window reach the view: an object's properties
// open its editor, a delete removes it as the Delete command does, before it answers, whichever
// window has the keyboard; an unknown id does nothing and answers false.
TEST_F(CommandsTest, AutomationObjectRequestsReachTheView) {
  TApplication app{"test"};
  const TLabelEditorHooks saved = LabelEditorHooks();
  static uint32_t editedId;
  editedId = 0;
  TLabelEditorHooks hooks = saved;
  hooks.RectWizard = [](TLabel&, TObject& o) {
    editedId = o.ID;
    return 2;
  };
  SetLabelEditorHooks(hooks);
  TRectangle* first = Box(1000, 1000, 1000, 1000);
  TRectangle* second = Box(5000, 1000, 1000, 1000);
  const uint32_t firstId = first->ID, secondId = second->ID;
  label->SetObjectSelected(first, true);

  ASSERT_TRUE(label->PostEditRequest(EditRequest::ObjectProperties, static_cast<int32_t>(secondId)));
  app.PumpWaitingMessages();
  EXPECT_EQ(editedId, secondId) << "the object named by the request, not the selected one";

  EXPECT_FALSE(label->PostEditRequest(EditRequest::ObjectProperties, 999999));

  TWindow elsewhere(nullptr, "elsewhere");
  elsewhere.Create();
  elsewhere.SetFocus();
  EXPECT_TRUE(label->PostEditRequest(EditRequest::DeleteObject, static_cast<int32_t>(firstId)));
  EXPECT_EQ(label->FindObjectById(firstId), nullptr);
  EXPECT_FALSE(label->PostEditRequest(EditRequest::DeleteObject, 999999));
  EXPECT_FALSE(label->PostEditRequest(EditRequest::DeleteObject, static_cast<int32_t>(firstId)));
  app.PumpWaitingMessages();
  EXPECT_NE(label->FindObjectById(secondId), nullptr);
  EXPECT_EQ(label->GetObjects().Size(), 1u);
  EXPECT_TRUE(doc->IsDirty());
  // The deletion is one undo step, like the user's.
  ASSERT_TRUE(label->CanUndo());
  label->UndoRedoStep(nullptr, true);
  EXPECT_NE(label->FindObjectById(firstId), nullptr);
  SetLabelEditorHooks(saved);
}

// The object menu's "Variable..." opens the editor of the object the menu was opened on (its
// wizard starts on the variable's page when the object has one); the menu's object is used once.
TEST_F(CommandsTest, TheContextVariableCommandOpensTheObjectsEditor) {
  const TLabelEditorHooks saved = LabelEditorHooks();
  static std::vector<uint32_t> edited;
  edited.clear();
  TLabelEditorHooks hooks = saved;
  hooks.TextWizard = [](TLabel&, TObject& o, bool) {
    edited.push_back(o.ID);
    return 2;
  };
  SetLabelEditorHooks(hooks);
  TText* plain = Text(1000, 1000, u"plain");
  TText* shown = Text(5000, 1000, u"shown");
  auto* variable = new TVar(label, 1);
  label->GetVars()->Add(variable);
  shown->LinkVariable(variable, false);

  view->ContextObject = plain;
  label->SetObjectSelected(plain, true);
  EXPECT_FALSE(Enabler(408).first) << "an object without a variable";
  label->DeselectAll();
  view->ContextObject = shown;
  EXPECT_FALSE(Enabler(408).first) << "the object is not selected";
  label->SetObjectSelected(shown, true);
  EXPECT_TRUE(Enabler(408).first);
  Command(408);
  EXPECT_EQ(edited, (std::vector<uint32_t>{shown->ID}));
  EXPECT_TRUE(shown->IsSelected());
  EXPECT_EQ(view->ContextObject, nullptr);
  Command(408);
  EXPECT_EQ(edited.size(), 1u) << "no menu object: nothing";
  SetLabelEditorHooks(saved);
}

}  // namespace
