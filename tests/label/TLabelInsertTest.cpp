// Inserting new objects: the default sizes by kind, the sizing state the view finishes, the
// wizards' answers, and the undo step of an added object.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

#include "label/TLabel.h"
#include "label/TLabelEditorHooks.h"
#include "objects/TObjectDefaults.h"
#include "objects/TRectangle.h"
#include "objects/TText.h"
#include "objects/TUndoData.h"
#include "platform/framework/TClipboard.h"
#include "platform/gdi/DibMetafiles.h"
#include "platform/gdi/TDC.h"
#include "platform/imaging/ImageLibrary.h"
#include "richobjects/TGraphics.h"
#include "richobjects/TParagraph.h"
#include "services/ErrorReport.h"
#include "services/TDeskTop.h"
#include "tests/objects/ObjectTestSupport.h"

namespace {

class InsertTest : public LabelTest {
 protected:
  void SetUp() override {
    LabelTest::SetUp();
    TLabelSettings& s = label->Settings;
    s.LabelSizeX = s.PhysPageSizeX = s.PageSizeX = s.PaperSizeX = 10000;
    s.LabelSizeY = s.PhysPageSizeY = s.PageSizeY = s.PaperSizeY = 6000;
    InitDeviceScale(label->ScreenScale, 96, 96);
    DeskTop.SnapToGrid = false;
    DeskTop.GuidelinesVisible = false;
  }
  void TearDown() override {
    SetLabelEditorHooks({});
    LabelTest::TearDown();
  }
  POINT At(int x, int y) const { return ToDevicePoint(label->ScreenScale, x, y); }
};

TEST_F(InsertTest, ShapesStartInTheSizingStateWithTheirDefaultSize) {
  struct Case {
    int kind;
    SIZE size;
    int handle;
  };
  // A fifth of the label each way; a line 1 mm high; an ellipse a circle of the smaller fifth.
  const Case cases[] = {
      {KindRectangle, {2000, 1200}, 8},
      {KindLine, {2000, 100}, 5},
      {KindInverseBox, {2000, 1200}, 8},
      {KindEllipse, {1200, 1200}, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    const int before = label->LastId;
    EXPECT_EQ(label->InsertNewObject(c.kind, At(3000, 2000), 0, 0), 0);
    EXPECT_EQ(label->LastId, before + 1);
    TObject* o = label->FindObjectById(static_cast<uint32_t>(label->LastId));
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->Kind, static_cast<uint32_t>(c.kind));
    EXPECT_NEAR(o->Width(), c.size.cx, 1);
    EXPECT_NEAR(o->Height(), c.size.cy, 1);
    EXPECT_NEAR(o->Rect.left, 3000, 30);
    EXPECT_EQ(o->ViewState, ViewResizing);
    EXPECT_EQ(o->DragHandle, c.handle);
    EXPECT_TRUE(label->SizingNewObject);
    // Only the new shape is selected.
    EXPECT_EQ(label->Selection.Size(), 1u);
    label->SizingNewObject = false;
    // A driver thickness is never taken above 1 mm.
    if (c.kind == KindRectangle) {
      EXPECT_LE(static_cast<TRectangle*>(o)->ThicknessX, 100);
    }
  }
}

TEST_F(InsertTest, KindsWithoutAToolMakeNothingButUseTheirNumber) {
  const int before = label->LastId;
  EXPECT_EQ(label->InsertNewObject(320, At(100, 100), 0, 0), 0);
  EXPECT_EQ(label->LastId, before + 1);
  EXPECT_TRUE(label->Objects.Empty());
}

TEST_F(InsertTest, AFinishedWizardAddsTheTextSelectedAsOneUndoStepAndACancelledOneNothing) {
  int answer = 2;
  TLabelEditorHooks hooks;
  hooks.TextWizard = [&](TLabel&, TObject& o, bool fromSource) {
    EXPECT_FALSE(fromSource);
    static_cast<TText&>(o).Contents = TKadroContents(std::string("Made"));
    return answer;
  };
  SetLabelEditorHooks(hooks);
  DeskTop.DefaultOSE = false;

  const int before = label->LastId;
  EXPECT_EQ(label->InsertNewObject(KindText, At(500, 500), 0, 0), 0);
  EXPECT_EQ(label->LastId, before);
  EXPECT_TRUE(label->Objects.Empty());

  answer = 1;
  EXPECT_EQ(label->InsertNewObject(KindText, At(500, 500), 0, 0), 0);
  ASSERT_EQ(label->Objects.Size(), 1u);
  TObject* text = label->Objects[0];
  EXPECT_TRUE(text->IsSelected());
  EXPECT_EQ(text->ID, static_cast<uint32_t>(before + 1));
  ASSERT_TRUE(label->UndoRedoStep(nullptr, true));
  EXPECT_TRUE(label->Objects.Empty());
  DeskTop.DefaultOSE = true;
}

TEST_F(InsertTest, TheInPlaceEditorTakesANewTextUnlessCtrlOrAContentsMaskSayOtherwise) {
  int editorCalls = 0, wizardCalls = 0;
  TLabelEditorHooks hooks;
  hooks.InPlaceEditor = [&](TLabel&, std::unique_ptr<TObject>) { ++editorCalls; };
  hooks.TextWizard = [&](TLabel&, TObject&, bool) {
    ++wizardCalls;
    return 2;
  };
  SetLabelEditorHooks(hooks);
  DeskTop.DefaultOSE = true;
  const int usage = DeskTop.WizardUsage;
  DeskTop.WizardUsage = usage & ~2;

  label->InsertNewObject(KindText, At(0, 0), 0, 0);
  EXPECT_EQ(editorCalls, 1);
  EXPECT_TRUE(label->Objects.Empty());
  // Ctrl reverses the preference.
  label->CtrlHeld = true;
  label->InsertNewObject(KindText, At(0, 0), 0, 0);
  EXPECT_EQ(wizardCalls, 1);
  // With the wizard bit on, Ctrl clears it and the preference decides.
  DeskTop.WizardUsage = usage | 2;
  label->InsertNewObject(KindText, At(0, 0), 0, 0);
  EXPECT_EQ(editorCalls, 2);
  label->CtrlHeld = false;
  // From a source never in place.
  label->InsertNewObject(KindText, At(0, 0), InsertFromSource, 0);
  EXPECT_EQ(wizardCalls, 2);
  DeskTop.WizardUsage = usage;
}

// A text being typed in place is finished, with what was typed, before a new text or paragraph
// comes; the new one is then placed as usual.
TEST_F(InsertTest, ANewTextOrParagraphFinishesTheTextBeingTypedFirst) {
  struct Editor : TInPlaceEditor {
    explicit Editor(int& ended) : ended(ended) {}
    ~Editor() override { ++ended; }
    int& ended;
  };
  TLabelEditorHooks hooks;
  hooks.TextWizard = [](TLabel&, TObject&, bool) { return 1; };
  SetLabelEditorHooks(hooks);
  DeskTop.DefaultOSE = false;
  int ended = 0;
  for (int kind : {KindText, KindParagraph}) {
    SCOPED_TRACE(kind);
    label->OpenInPlaceEditor(std::make_unique<Editor>(ended));
    EXPECT_EQ(label->InsertNewObject(kind, At(500, 500), 0, 0), 0);
    EXPECT_EQ(label->InPlaceEditor(), nullptr);
  }
  EXPECT_EQ(ended, 2);
  EXPECT_EQ(label->Objects.Size(), 2u);
  DeskTop.DefaultOSE = true;
}

// A new paragraph in a Hebrew or Arabic font hangs its lines from the right edge and reads from
// the right; any new paragraph is typed into once the drag that sizes it ends, and only then.
TEST_F(InsertTest, ANewParagraphReadsFromTheRightInHebrewAndIsTypedIntoWhenItsDragEnds) {
  TObject* typedInto = nullptr;
  TLabelEditorHooks hooks;
  hooks.NewParagraphEditor = [&](TLabel&, TObject& o) { typedInto = &o; };
  SetLabelEditorHooks(hooks);
  for (const int charset : {0, 177, 178}) {
    SCOPED_TRACE(charset);
    TParagraph prototype(label.get(), 0);
    prototype.Font.lfCharSet = static_cast<BYTE>(charset);
    // A face the system has: one it lacks stands in with the default character set.
    std::snprintf(prototype.Font.lfFaceName, sizeof prototype.Font.lfFaceName, "DejaVu Sans");
    SaveObjectDefaultsBlock(prototype);
    ASSERT_EQ(label->InsertNewObject(KindParagraph, At(1000, 1000), 0, 0), 0);
    auto* p = dynamic_cast<TParagraph*>(label->FindObjectById(static_cast<uint32_t>(label->LastId)));
    ASSERT_NE(p, nullptr);
    const bool fromRight = charset != 0;
    EXPECT_EQ(p->Font.lfCharSet, charset);
    EXPECT_EQ(p->Justification, fromRight ? 3 : 1);
    EXPECT_EQ(p->bRTL, fromRight);
    EXPECT_EQ(p->AnchorPoint, fromRight ? 2 : 0);
    EXPECT_EQ(p->EditAfterCreate, 1);
    EXPECT_EQ(typedInto, nullptr);
    TRecordingDC dc;
    label->FinishObjectDrag(dc);
    EXPECT_EQ(p->EditAfterCreate, 0);
    EXPECT_EQ(typedInto, p);
    // A later drag of it is a move, not a new paragraph.
    typedInto = nullptr;
    label->FinishObjectDrag(dc);
    EXPECT_EQ(typedInto, nullptr);
    label->DeleteSelection();
  }
  ClearKindDefaultsBlocks();
}

TEST_F(InsertTest, AFrameRectangleCoversTheSelectionUnselectedWithOneDotEdges) {
  InitDeviceScale(label->PrinterScale, 300, 300);
  auto* a = new TRectangle(label.get(), label->NewObjectId(), 1000, 1000, 500, 300, false, false, false);
  label->AddObject(std::unique_ptr<TObject>(a), false);
  label->SetObjectSelected(a, true);
  label->NoShapeWizard = true;
  label->InsertNewObject(KindRectangle, At(1000, 1000), InsertFromSource, 1);
  label->NoShapeWizard = false;
  TObject* frame = label->FindObjectById(static_cast<uint32_t>(label->LastId));
  ASSERT_NE(frame, nullptr);
  EXPECT_FALSE(frame->IsSelected());
  EXPECT_EQ(frame->Width(), 500);
  EXPECT_EQ(frame->Height(), 300);
  EXPECT_EQ(static_cast<TRectangle*>(frame)->ThicknessX, ToLogical(label->PrinterScale, 1, true));
}

TEST_F(InsertTest, APastedPictureIsAddedSelectedWithoutFitting) {
  TDib dib(40, 20, 24);
  {
    TClipboard clipboard;
    clipboard.EmptyClipboard();
    clipboard.SetClipboardData(CF_DIB, std::string(dib.Packed().begin(), dib.Packed().end()));
  }
  EXPECT_EQ(label->InsertNewObject(KindPicture, At(200, 300), InsertFromClipboard, 1), 0);
  ASSERT_EQ(label->Objects.Size(), 1u);
  auto* picture = dynamic_cast<TGraphics*>(label->Objects[0]);
  ASSERT_NE(picture, nullptr);
  ASSERT_NE(picture->GetDib(), nullptr);
  EXPECT_EQ(picture->GetDib()->Width(), 40);
  EXPECT_TRUE(picture->IsSelected());
  // Without a file dialog the clip-art tool is cancelled and gives its number back.
  const int before = label->LastId;
  EXPECT_EQ(label->InsertNewObject(KindPicture, At(0, 0), InsertClipArt, 0), 0);
  EXPECT_EQ(label->LastId, before);
}

// What the clipboard may hold when a picture is pasted: kadro's own bitmap or drawing, or the
// image file another program copied. Nothing usable adds no empty picture and says so (1014).
TEST_F(InsertTest, APastedPictureTakesWhatTheClipboardOffersOrIsRefused) {
  InitDeviceScale(label->PrinterScale, 300, 300);
  TDib dib(30, 12, 24);
  const std::vector<uint8_t> png = kadro::platform::imaging::EncodePng(dib);
  const std::vector<uint8_t> pict = kadro::platform::MakeMetafilePict(kadro::platform::MakeWindowsMetafileOfDib(dib),
                                                                      kadro::platform::kMapModeAnisotropic, 0, 0);
  const auto text = [](const auto& bytes) { return std::string(bytes.begin(), bytes.end()); };
  struct Case {
    const char* name;
    UINT format;
    std::string bytes;
    unsigned type;  // the picture type asked for
    int imageType;  // 0: refused
  };
  const Case cases[] = {
      {"bitmap", CF_DIB, text(dib.Packed()), 1, 1},
      {"another program's PNG, any type", CF_BITMAP, text(png), 0, 1},
      {"drawing", CF_METAFILEPICT, text(pict), 2, 2},
      {"drawing, any type", CF_METAFILEPICT, text(pict), 0, 2},
      {"a drawing where a bitmap is asked for", CF_METAFILEPICT, text(pict), 1, 0},
      {"bytes that are no picture", CF_BITMAP, "not a picture", 0, 0},
      {"only text", CF_UNICODETEXT, "Kadro", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const size_t objects = label->Objects.Size();
    {
      TClipboard clipboard;
      clipboard.EmptyClipboard();
      clipboard.SetClipboardData(c.format, c.bytes);
    }
    const int before = label->LastId;
    if (c.imageType == 0) {
      SilentMode = true;
      EXPECT_EQ(label->InsertNewObject(KindPicture, At(100, 100), InsertFromClipboard, c.type), -1);
      SilentMode = false;
      EXPECT_EQ(SilentError.ErrorID, 1014);
      SilentError = {};
      EXPECT_EQ(label->Objects.Size(), objects);
      EXPECT_EQ(label->LastId, before);
      continue;
    }
    EXPECT_EQ(label->InsertNewObject(KindPicture, At(100, 100), InsertFromClipboard, c.type), 0);
    ASSERT_EQ(label->Objects.Size(), objects + 1);
    auto* picture = dynamic_cast<TGraphics*>(label->FindObjectById(static_cast<uint32_t>(label->LastId)));
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->ImageType, c.imageType);
    EXPECT_TRUE(picture->FileName.empty());
    // It is pasted at its own size (it used to be a point nobody could see or pick).
    EXPECT_GT(picture->Rect.right - picture->Rect.left, 0);
    EXPECT_GT(picture->Rect.bottom - picture->Rect.top, 0);
    if (c.imageType == 1) {
      ASSERT_NE(picture->GetDib(), nullptr);
      EXPECT_EQ(picture->GetDib()->Width(), 30);
      EXPECT_EQ(picture->GetDib()->Height(), 12);
      const SIZE size = ToLogicalSize(label->PrinterScale, 30, 12);
      EXPECT_EQ(picture->Rect.right - picture->Rect.left, size.cx);
      EXPECT_EQ(picture->Rect.bottom - picture->Rect.top, size.cy);
    } else {
      EXPECT_NE(picture->GetMetafile(), nullptr);
    }
  }
}

// A replacement picture (the label reader asks for one) that cannot be read is refused with the
// reason the picture gave, and nothing is added; the number it would have taken is given back.
TEST_F(InsertTest, AnUnreadableReplacementPictureIsRefusedWithItsOwnReason) {
  const std::string file = WriteFile(InHome("broken.png"), "not a picture at all");
  TLabelEditorHooks hooks;
  hooks.PictureFileDialog = [&](TLabel&, bool, const std::string&) { return file; };
  SetLabelEditorHooks(hooks);
  const TGraphics probe(label.get(), 0, 0, 0, file);
  ASSERT_NE(probe.PendingMessage, 0u);
  SilentMode = true;
  SilentError = {};
  label->ReplacementMode = true;
  const int lastId = label->LastId;
  EXPECT_EQ(label->InsertNewObject(KindPicture, At(1000, 1000), 0, 0), 0);
  label->ReplacementMode = false;
  SilentMode = false;
  EXPECT_TRUE(label->Objects.Empty());
  EXPECT_EQ(label->LastId, lastId);
  EXPECT_EQ(SilentError.ErrorID % 10000, static_cast<int>(probe.PendingMessage));
  SilentError = {};
}

TEST_F(InsertTest, AClipArtPictureLargerThanThePageIsShrunkIntoTheLabelKeepingItsProportions) {
  // 30 pixels per inch: 354 x 118 pixels are a picture of about 300 x 100 mm.
  InitDeviceScale(label->PrinterScale, 30, 30);
  const std::string file = InHome("wide.png");
  {
    TDib dib(354, 118, 24);
    const std::vector<uint8_t> png = kadro::platform::imaging::EncodePng(dib);
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(png.data()),
                                                static_cast<std::streamsize>(png.size()));
  }
  TLabelEditorHooks hooks;
  hooks.PictureFileDialog = [&](TLabel&, bool clipArt, const std::string&) {
    EXPECT_TRUE(clipArt);
    return file;
  };
  SetLabelEditorHooks(hooks);
  label->CurrentScale = &label->ScreenScale;
  EXPECT_EQ(label->InsertNewObject(KindPicture, At(5000, 3000), InsertClipArt, 0), 0);
  ASSERT_EQ(label->Objects.Size(), 1u);
  const TObject* picture = label->Objects[0];
  EXPECT_TRUE(picture->IsSelected());
  // The full width less three pixels of the view, a third of it high; the box, centred
  // on the label, is then shifted by the point less the label's centre (its half size).
  EXPECT_NEAR(picture->Width(), 10000 - ToLogical(label->ScreenScale, 3, true), 2);
  EXPECT_NEAR(picture->Height(), 3333, 2);
  EXPECT_NEAR(picture->Rect.left, 5000, 2);
  // Down: the point plus a quarter of the height the picture leaves free.
  EXPECT_NEAR(picture->Rect.top, 3000 + (6000 - 3333) / 4, 12);
  ASSERT_TRUE(label->UndoRedoStep(nullptr, true));
  EXPECT_TRUE(label->Objects.Empty());
}

}  // namespace
