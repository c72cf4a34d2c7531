// Whole labels through their files: the compound file, the text label and the stock stream.
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>

#include "services/StringResources.h"
#include "label/TLabel.h"
#include "labelfile/TIO.h"
#include "labelfile/TProfileIO.h"
#include "labelfile/kadroDocManager.h"
#include "labelfile/kadroDocument.h"
#include "objects/TGroup.h"
#include "objects/TOleObject.h"
#include "platform/gdi/TDib.h"
#include "platform/ole/TOcStorage.h"
#include "tests/labelfile/SampleLabel.h"
#include "tests/support/KadroFixture.h"
#include "variables/TFormat.h"
#include "variables/TVar.h"

namespace {

using kadro::test::FillSampleLabel;

enum class Form { Compound, Text, Stock };

class LabelFileTest : public kadro::test::KadroTest {
 protected:
  void SetUp() override {
    KadroTest::SetUp();
    static const TResourceModule english("ENG");
    ResModule = &english;
  }
  void TearDown() override {
    ResModule = nullptr;
    KadroTest::TearDown();
  }

  // A new document on a path, as the document manager makes one for Save As.
  std::unique_ptr<kadroDocument> NewDocument(const std::string& path, bool text) {
    auto doc = std::make_unique<kadroDocument>(nullptr, &manager);
    doc->SetDocPath(path);
    doc->TextLabel = text;
    return doc;
  }
  std::unique_ptr<kadroDocument> OpenDocument(const std::string& path) {
    auto doc = std::make_unique<kadroDocument>(nullptr, &manager);
    doc->SetDocPath(path);
    if (!doc->InitDoc() || !doc->Open(0)) return nullptr;
    return doc;
  }
  // Saves a label in a form; answers the bytes of the file (or stream) written.
  std::string Save(TLabel& label, Form form, const std::string& path) {
    if (form == Form::Stock) {
      std::stringstream out;
      label.AttachOutStream(&out, 0);
      EXPECT_TRUE(label.Write());
      label.AttachOutStream(nullptr, 0);
      return out.str();
    }
    return ReadFile(path);
  }

  kadroDocManager manager{dmMDI, nullptr, {}};
};

void ExpectSameObject(TObject* a, TObject* b) {
  SCOPED_TRACE(a->Name);
  EXPECT_EQ(a->Kind, b->Kind);
  EXPECT_EQ(a->Rect, b->Rect);
  EXPECT_EQ(a->Color, b->Color);
  EXPECT_EQ(a->Rotation, b->Rotation);
  EXPECT_EQ(a->Name, b->Name);
  if (a->Label != nullptr && !a->Label->IsStockLabel()) {
    EXPECT_EQ(a->PageNumber, b->PageNumber);
  }
  EXPECT_EQ(a->ZOrder, b->ZOrder);
  EXPECT_DOUBLE_EQ(a->XUnit.GetValue(), b->XUnit.GetValue());
  EXPECT_DOUBLE_EQ(a->HeightUnit.GetValue(), b->HeightUnit.GetValue());
  if (a->Kind == KindOle) {
    EXPECT_EQ(static_cast<TOleObject*>(a)->PartName, static_cast<TOleObject*>(b)->PartName);
  }
  if (a->Kind == KindGroup) {
    auto* ga = static_cast<TGroup*>(a);
    auto* gb = static_cast<TGroup*>(b);
    ASSERT_EQ(ga->Members.size(), gb->Members.size());
    for (size_t i = 0; i < ga->Members.size(); ++i) {
      EXPECT_EQ(ga->Members[i]->Name, gb->Members[i]->Name);
      EXPECT_EQ(gb->Members[i]->Group, gb);
    }
  }
}

TObject* FindByRect(TLabel& label, const RECT& rect) {
  for (TObject* o : label.GetObjects())
    if (o->Rect == rect) return o;
  return nullptr;
}

TObject* FindByName(TLabel& label, const std::string& name) {
  for (TObject* o : label.GetObjects())
    if (o->Name == name) return o;
  return nullptr;
}

// Every field the file carries, compared one by one.
void ExpectSameLabel(TLabel& a, TLabel& b, Form form) {
  const TLabelSettings& s = a.GetSettings();
  const TLabelSettings& t = b.GetSettings();
  EXPECT_EQ(s.Title, t.Title);
  EXPECT_EQ(s.Description, t.Description);
  EXPECT_EQ(s.Author, t.Author);
  EXPECT_EQ(s.PageSizeX, t.PageSizeX);
  EXPECT_EQ(s.PageSizeY, t.PageSizeY);
  EXPECT_EQ(s.LabelSizeX, t.LabelSizeX);
  EXPECT_EQ(s.LabelSizeY, t.LabelSizeY);
  EXPECT_EQ(s.LabelOffsetX, t.LabelOffsetX);
  EXPECT_EQ(s.LabelOffsetY, t.LabelOffsetY);
  EXPECT_EQ(s.WebX, t.WebX);
  EXPECT_EQ(s.WebY, t.WebY);
  EXPECT_EQ(s.GapX, t.GapX);
  EXPECT_EQ(s.GapY, t.GapY);
  EXPECT_EQ(s.RadiusX, t.RadiusX);
  EXPECT_EQ(s.PaperFormat, t.PaperFormat);
  EXPECT_EQ(s.PaperSizeX, t.PaperSizeX);
  EXPECT_DOUBLE_EQ(s.ULabelSizeX.GetValue(), t.ULabelSizeX.GetValue());
  EXPECT_DOUBLE_EQ(s.UGapY.GetValue(), t.UGapY.GetValue());
  EXPECT_EQ(s.DefaultQuantity, t.DefaultQuantity);
  EXPECT_EQ(s.PrintPages, t.PrintPages);
  EXPECT_EQ(s.SheetPaper, t.SheetPaper);
  if (form != Form::Stock) {
    // A stock file is one stream: what the layout puts into numbered streams is not stored.
    EXPECT_EQ(s.QuantityOption, t.QuantityOption);
    EXPECT_EQ(s.GuideLinesOption, t.GuideLinesOption);
    EXPECT_EQ(s.GuideLines.size(), t.GuideLines.size());
    if (!t.GuideLines.empty()) {
      EXPECT_EQ(s.GuideLines[0].x, t.GuideLines[0].x);
      EXPECT_EQ(s.GuideLines[0].Horizontal, t.GuideLines[0].Horizontal);
    }
    EXPECT_EQ(s.FormFileName, t.FormFileName);
    EXPECT_EQ(s.FormFileOption, t.FormFileOption);
    EXPECT_EQ(s.PlaneCount, t.PlaneCount);
    EXPECT_EQ(s.Locked, t.Locked);
    EXPECT_EQ(s.LabelProcessingOrder, t.LabelProcessingOrder);
    EXPECT_EQ(s.PasswordSet, t.PasswordSet);
    EXPECT_EQ(s.Password, t.Password);
    EXPECT_EQ(s.ProdMode, t.ProdMode);
    EXPECT_EQ(s.ProdText, t.ProdText);
    EXPECT_EQ(s.ProdValue2, t.ProdValue2);
    EXPECT_EQ(s.Plane2, t.Plane2);
    EXPECT_EQ(s.NumberOfBands, t.NumberOfBands);
    EXPECT_EQ(s.StockType, t.StockType);
    EXPECT_EQ(s.StockName, t.StockName);
    EXPECT_EQ(s.TwoSided, t.TwoSided);
    EXPECT_EQ(s.CurrentSide, t.CurrentSide);
    EXPECT_EQ(s.MergeGraphics, t.MergeGraphics);
    EXPECT_EQ(s.DriverText, t.DriverText);
    EXPECT_EQ(s.VariableSizing, t.VariableSizing);
    EXPECT_FALSE(t.OldFile);
    EXPECT_EQ(a.Orientation, b.Orientation);
    EXPECT_EQ(a.BackgroundClipping, b.BackgroundClipping);
    EXPECT_EQ(a.RfidUseTag, b.RfidUseTag);
    EXPECT_EQ(a.RfidData, b.RfidData);
  }
  if (form == Form::Compound) {
    EXPECT_EQ(s.Revisions, t.Revisions);
    EXPECT_EQ(s.ProgramHistory, t.ProgramHistory);
    for (int i = 0; i < 7; ++i) EXPECT_EQ(s.SummaryTexts[i], t.SummaryTexts[i]) << i;
  }
  EXPECT_EQ(a.NoPrinter, b.NoPrinter);
  EXPECT_EQ(a.GetUnit(), b.GetUnit());
  EXPECT_EQ(a.PrinterScale.dpiX, b.PrinterScale.dpiX);
  EXPECT_EQ(a.BackgroundPictureHas, b.BackgroundPictureHas);
  EXPECT_EQ(a.BackgroundPictureEmbedded, b.BackgroundPictureEmbedded);
  EXPECT_EQ(a.BackgroundPicturePath, b.BackgroundPicturePath);
  EXPECT_EQ(a.BackgroundPictureRotation, b.BackgroundPictureRotation);
  if (form != Form::Text) {
    EXPECT_EQ(a.BackgroundPictureData, b.BackgroundPictureData);
  }
  if (form != Form::Stock) {
    EXPECT_EQ(a.LabelTexts[0], b.LabelTexts[0]);
    EXPECT_EQ(a.LabelTexts[1], b.LabelTexts[1]);
    EXPECT_EQ(a.LabelColor, b.LabelColor);
    EXPECT_EQ(a.SavedStoreMode, b.SavedStoreMode);
    EXPECT_EQ(a.SavedStoreLocationName, b.SavedStoreLocationName);
    EXPECT_EQ(a.SavedStoreLocation, b.SavedStoreLocation);
    EXPECT_EQ(a.SynchronizedPrinting, b.SynchronizedPrinting);
  }
  ASSERT_EQ(a.Vars.Size(), b.Vars.Size());
  EXPECT_EQ(a.Vars[0]->LongName, b.Vars[0]->LongName);
  EXPECT_EQ(a.Vars[0]->VarIncrement, b.Vars[0]->VarIncrement);

  size_t expected = 0;
  for (TObject* o : a.GetObjects()) {
    const bool dropped = (o->Kind == KindOle && form == Form::Text) ||
                         (o->Kind == KindGroup && form == Form::Stock) ||
                         ((o->Kind == KindParagraph || o->Kind == KindRichText) && form == Form::Stock);
    if (dropped) continue;
    ++expected;
    // A group's record is its members' names: it comes back with a name of its own.
    if (o->Kind == KindGroup) continue;
    TObject* other = FindByRect(b, o->Rect);
    ASSERT_NE(other, nullptr) << o->Name;
    // A stock file has no names: they are made anew when it is read.
    if (form == Form::Stock) other->Name = o->Name;
    ExpectSameObject(o, other);
  }
  EXPECT_EQ(b.GetObjects().Size(), expected);
  if (form == Form::Stock) return;  // groups stand in a numbered stream
  TObject* group = FindByName(a, "Group1");
  ASSERT_NE(group, nullptr);
  TObject* readGroup = nullptr;
  for (TObject* o : b.GetObjects())
    if (o->Kind == KindGroup) readGroup = o;
  ASSERT_NE(readGroup, nullptr);
  readGroup->Name = group->Name;
  ExpectSameObject(group, readGroup);
}

class LabelFileRoundTrip : public LabelFileTest, public ::testing::WithParamInterface<Form> {};

TEST_P(LabelFileRoundTrip, EveryFieldComesBackAndASecondSaveIsByteIdentical) {
  const Form form = GetParam();
  const std::string path = InHome(form == Form::Text ? "sample.lbt" : "sample.lbl");
  const std::string again = InHome(form == Form::Text ? "again.lbt" : "again.lbl");
  std::string first, second;
  std::unique_ptr<TLabel> stockA, stockB;
  std::unique_ptr<kadroDocument> saved, opened;
  if (form == Form::Stock) {
    stockA = std::make_unique<TLabel>(true);
    FillSampleLabel(*stockA, 24, true);
    first = Save(*stockA, form, "");
    stockB = std::make_unique<TLabel>(true);
    std::istringstream in(first);
    stockB->AttachInStream(&in, 0);
    ASSERT_TRUE(stockB->Read());
    stockB->AttachInStream(nullptr, 0);
    ExpectSameLabel(*stockA, *stockB, form);
    // The first file leaves out what a stock file cannot hold, so the read label saves the same
    // from its own file on.
    first = Save(*stockB, form, "");
    EXPECT_TRUE(Save(*stockB, form, "") == first) << "saving twice";
    auto stockC = std::make_unique<TLabel>(true);
    std::istringstream again(first);
    stockC->AttachInStream(&again, 0);
    ASSERT_TRUE(stockC->Read());
    stockC->AttachInStream(nullptr, 0);
    second = Save(*stockC, form, "");
  } else {
    saved = NewDocument(path, form == Form::Text);
    FillSampleLabel(*saved->GetLabel(), 24, form == Form::Compound);
    for (TObject* o : saved->GetLabel()->GetObjects())
      if (o->Kind == KindOle) saved->GetOcDocument().MakePart(static_cast<TOleObject*>(o)->PartName);
    saved->GetOcDocument().SetPartCounter(30);
    saved->SetDirty(true);
    ASSERT_TRUE(saved->Commit(true));
    EXPECT_FALSE(saved->IsDirty());
    first = ReadFile(path);
    ASSERT_TRUE(saved->Commit(true));
    EXPECT_TRUE(ReadFile(path) == first) << "saving twice";
    opened = OpenDocument(path);
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->TextLabel, form == Form::Text);
    ExpectSameLabel(*saved->GetLabel(), *opened->GetLabel(), form);
    opened->SetDocPath(again);
    ASSERT_TRUE(opened->Commit(true));
    second = ReadFile(again);
  }
  EXPECT_EQ(first.size(), second.size());
  EXPECT_TRUE(first == second) << "the reopened label saves differently";
}

INSTANTIATE_TEST_SUITE_P(Forms, LabelFileRoundTrip, ::testing::Values(Form::Compound, Form::Text, Form::Stock),
                         [](const auto& info) {
                           return info.param == Form::Compound ? "Compound" : info.param == Form::Text ? "Text" : "Stock";
                         });

}  // namespace
