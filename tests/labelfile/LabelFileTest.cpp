// Whole labels through their files: the compound file, the text label and the stock stream.
#include <signal.h>
#include <unistd.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>

#include "services/StringResources.h"
#include "services/TDeskTop.h"
#include "label/TLabel.h"
#include "services/TIO.h"
#include "labelfile/TCommonDocData.h"
#include "services/TProfileIO.h"
#include "labelfile/kadroDocManager.h"
#include "labelfile/kadroDocument.h"
#include "objects/TGroup.h"
#include "objects/TOleObject.h"
#include "rfid/TRFIDTag.h"
#include "rfid/TRFIDTagInfo.h"
#include "rfid/TRFIDTagManager.h"
#include "platform/framework/Messages.h"
#include "platform/framework/ModalResponder.h"
#include "platform/framework/SysColors.h"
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
    kadro::test::DeclareDefaultLabelPrinter(InHome("dock.prn"));
  }
  void TearDown() override {
    kadro::test::ForgetLabelPrinters();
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
  if (a->Label != nullptr && !AsLabel(a->Label)->IsStockLabel()) {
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
  }
  EXPECT_EQ(a.Orientation, b.Orientation);
  EXPECT_EQ(a.BackgroundClipping, b.BackgroundClipping);
  EXPECT_EQ(a.RfidUseTag, b.RfidUseTag);
  EXPECT_EQ(a.RfidData, b.RfidData);
  if (form == Form::Compound) {
    EXPECT_EQ(s.Revisions, t.Revisions);
    EXPECT_EQ(s.ProgramHistory, t.ProgramHistory);
    for (int i = 0; i < 7; ++i) EXPECT_EQ(s.SummaryTexts[i], t.SummaryTexts[i]) << i;
  }
  EXPECT_EQ(a.Binding.NoPrinter, b.Binding.NoPrinter);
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
    EXPECT_TRUE(b.AspectRatio);
  }
  // A stock file leaves the rich texts out, so the outputs of their outside editor are shown by
  // nothing there and the reader drops them.
  size_t expectedVars = 0;
  for (TVar* v : a.Vars)
    if (form != Form::Stock || v->InputType != VarExternalOutput) ++expectedVars;
  ASSERT_EQ(b.Vars.Size(), expectedVars);
  // The file keeps the variables by family: the counter comes back by its name and number.
  TVar* counter = FindVarByName(a.Vars, "Counter", -1);
  ASSERT_NE(counter, nullptr);
  TVar* counterBack = FindVarByID(b.Vars, counter->ID);
  ASSERT_NE(counterBack, nullptr);
  EXPECT_EQ(counter->LongName, counterBack->LongName);
  EXPECT_EQ(counter->VarIncrement, counterBack->VarIncrement);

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
  // A save stamps its time into the file's summary information: the saves here happen at once.
  PinClock(2026, 12, 15, 10, 0, 0, 0);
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
    TDocumentParts parts(saved->GetOcDocument());
    saved->GetLabel()->ConnectOleParts(parts, 0);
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

namespace {

std::string StreamBytes(const std::string& path, const std::string& name) {
  auto storage = TOcStorage::Open(path, STGM_READ | STGM_SHARE_EXCLUSIVE | STGM_TRANSACTED);
  if (!storage) return "<no file>";
  auto stream = storage->OpenStream(name, STGM_READ | STGM_SHARE_EXCLUSIVE);
  if (!stream) return "<no stream>";
  return std::string(std::istreambuf_iterator<char>(*stream), {});
}

// The message boxes shown while the object lives.
struct ShownMessages {
  std::vector<std::string> texts;
  ShownMessages() {
    SetMessageBoxResponder([this](const TMessageBoxInfo& box) {
      texts.push_back(box.text);
      return IDOK;
    });
  }
  ~ShownMessages() { SetMessageBoxResponder(nullptr); }
  bool Saw(const std::string& part) const {
    for (const std::string& t : texts)
      if (t.find(part) != std::string::npos) return true;
    return false;
  }
};

// A label's RFID tag goes through the whole file in both forms, beside the label's own values in
// the sub-streams they share, and the reopened label saves the same bytes again.
TEST_F(LabelFileTest, ALabelsRfidTagComesBackWholeFromBothForms) {
  for (const bool text : {false, true}) {
    SCOPED_TRACE(text ? "text" : "compound");
    PinClock(2026, 12, 15, 10, 0, 0, 0);
    const std::string path = InHome(text ? "tag.lbt" : "tag.lbl");
    auto saved = NewDocument(path, text);
    TLabel& a = *saved->GetLabel();
    a.RfidUseTag = true;
    TRFIDTag& tag = a.GetRFIDTag();
    tag.TagType = 101;
    tag.TagInfo = std::make_unique<TRFIDTagInfo>(-1, &a);
    tag.TagInfo->Set("TagID", 101);
    tag.TagInfo->Set("NumberOfBlocks", 8);
    tag.TagInfo->SetText("TagName", "UHF Gen2");
    tag.TagInfo->SetLockItem(3, 5);
    tag.PrinterSettings.AntennaOffset = 12;
    tag.PrinterSettings.NumberOfRetries = 4;
    tag.PrinterSettings.MaxTagsToStop = 2;
    tag.PrinterSettings.PowerAttenuation = -3;
    tag.DataFields.assign(2, TRFIDTagData());
    tag.DataFields[0].IsEPC = true;
    tag.DataFields[0].EPCHeader = 48;
    tag.DataFields[0].EPCEncodingID = 1;
    tag.DataFields[0].FieldTypeID = 1;
    tag.DataFields[0].Blocks = {{1, 4, "3", -1, nullptr, 1, 11, 3}, {2, 4, "0614141", -1, nullptr, 0, 12, 24}};
    tag.DataFields[1].FieldTypeID = 2;
    tag.DataFields[1].Blocks = {{1, 128, "4142", -1, nullptr, 0, 0, 0}};
    tag.PluginData.PluginClassName = TKadroContents("Maker.Plugin");
    saved->SetDirty(true);
    ASSERT_TRUE(saved->Commit(true));
    const std::string first = ReadFile(path);

    auto opened = OpenDocument(path);
    ASSERT_TRUE(opened);
    TLabel& b = *opened->GetLabel();
    EXPECT_TRUE(b.RfidUseTag);
    TRFIDTag& read = b.GetRFIDTag();
    TRFIDTagManager ma(&tag, &a, nullptr), mb(&read, &b, nullptr);
    EXPECT_EQ(mb.SettingsText(), ma.SettingsText());
    EXPECT_EQ(mb.DataFieldsText(), ma.DataFieldsText());
    EXPECT_EQ(mb.TagInfoText(), ma.TagInfoText());
    EXPECT_EQ(mb.PluginText(), ma.PluginText());
    const std::string again = InHome(text ? "again.lbt" : "again.lbl");
    opened->SetDocPath(again);
    ASSERT_TRUE(opened->Commit(true));
    EXPECT_TRUE(ReadFile(again) == first) << "the reopened label saves differently";
  }
}

TEST_F(LabelFileTest, PartListIsTheCounterTheCountAndTheNames) {
  const std::string path = InHome("parts.lbl");
  auto doc = NewDocument(path, false);
  ASSERT_TRUE(doc->Commit(true));
  EXPECT_EQ(kadro::test::Hex(StreamBytes(path, "OcDocument")), "000000000000");

  TOcDocument& oc = doc->GetOcDocument();
  for (int i = 0; i < 3; ++i) oc.MakePart(oc.NewPartName());
  oc.RemovePart(oc.GetParts()[1].get());
  ASSERT_TRUE(doc->Commit(true));
  EXPECT_EQ(kadro::test::Hex(StreamBytes(path, "OcDocument")),
            "0300" "02000000" "0800" + kadro::test::Hex("OcPart.1") + "0800" + kadro::test::Hex("OcPart.3"));

  auto opened = OpenDocument(path);
  ASSERT_TRUE(opened);
  ASSERT_EQ(opened->GetOcDocument().GetParts().size(), 2u);
  EXPECT_EQ(opened->GetOcDocument().GetParts()[1]->GetName(), "OcPart.3");
  EXPECT_EQ(opened->GetOcDocument().NewPartName(), "OcPart.4");
}

TEST_F(LabelFileTest, PartNamesLongerThan32CharactersAreRefused) {
  for (int length : {32, 33}) {
    SCOPED_TRACE(length);
    const std::string path = InHome("long" + std::to_string(length) + ".lbl");
    auto doc = NewDocument(path, false);
    FillSampleLabel(*doc->GetLabel(), 3, false);
    ASSERT_TRUE(doc->Commit(true));
    {
      auto storage = TOcStorage::Open(path, kadroDocument::ReadWriteMode);
      auto stream = storage->CreateStream("OcDocument", STGM_READWRITE | STGM_SHARE_EXCLUSIVE);
      const std::string name(static_cast<size_t>(length), 'p');
      *stream << kadro::test::Unhex("0100" "01000000") << static_cast<char>(length) << '\0' << name;
      stream.reset();
      ASSERT_TRUE(storage->Commit());
    }
    auto opened = OpenDocument(path);
    EXPECT_EQ(opened != nullptr, length == 32);
  }
}

// Every element under a storage, in order, with the bytes of its streams.
std::string StorageDump(TOcStorage& storage, const std::string& prefix = "") {
  std::string out;
  for (const STATSTG& e : storage.EnumElements()) {
    if (e.type == STGTY_STORAGE) {
      out += prefix + e.name + "/\n";
      if (auto sub = storage.OpenStorage(e.name, STGM_READ | STGM_SHARE_EXCLUSIVE))
        out += StorageDump(*sub, prefix + e.name + "/");
    } else if (auto s = storage.OpenStream(e.name, STGM_READ | STGM_SHARE_EXCLUSIVE)) {
      out += prefix + e.name + "=" + kadro::test::Hex(std::string(std::istreambuf_iterator<char>(*s), {})) + "\n";
    }
  }
  return out;
}

std::string PartDump(const std::string& path, const std::string& part) {
  auto storage = TOcStorage::Open(path, STGM_READ | STGM_SHARE_EXCLUSIVE | STGM_TRANSACTED);
  if (!storage) return "<no file>";
  auto sub = storage->OpenStorage(part, STGM_READ | STGM_SHARE_EXCLUSIVE);
  return sub ? StorageDump(*sub) : "<no part>";
}

TEST_F(LabelFileTest, OlePartsAreSavedBackByteForByte) {
  const std::string path = InHome("ole.lbl"), other = InHome("ole-other.lbl");
  {
    auto doc = NewDocument(path, false);
    FillSampleLabel(*doc->GetLabel(), 24, true);
    for (TObject* o : doc->GetLabel()->GetObjects())
      if (o->Kind == KindOle) doc->GetOcDocument().MakePart(static_cast<TOleObject*>(o)->PartName);
    TDocumentParts parts(doc->GetOcDocument());
    doc->GetLabel()->ConnectOleParts(parts, 0);
    ASSERT_FALSE(doc->GetOcDocument().GetParts().empty());
    ASSERT_TRUE(doc->Commit(true));
  }
  const std::string name = [&] {
    auto opened = OpenDocument(path);
    return opened ? opened->GetOcDocument().Part(0)->GetName() : std::string();
  }();
  ASSERT_FALSE(name.empty());
  // What a server would have left: native data with every byte value, a presentation and a
  // nested storage.
  {
    auto storage = TOcStorage::Open(path, kadroDocument::ReadWriteMode);
    ASSERT_TRUE(storage);
    auto part = storage->CreateStorage(name, STGM_READWRITE | STGM_SHARE_EXCLUSIVE);
    ASSERT_TRUE(part);
    std::string native;
    for (int i = 0; i < 5000; ++i) native += static_cast<char>(i * 7);
    *part->CreateStream("CONTENTS", STGM_READWRITE | STGM_SHARE_EXCLUSIVE) << native;
    *part->CreateStream("\x02OlePres000", STGM_READWRITE | STGM_SHARE_EXCLUSIVE) << std::string("\xff\xff\xff\xff", 4);
    auto inner = part->CreateStorage("Inner", STGM_READWRITE | STGM_SHARE_EXCLUSIVE);
    *inner->CreateStream("Deep", STGM_READWRITE | STGM_SHARE_EXCLUSIVE) << std::string("d\0p", 3);
    inner.reset();
    part.reset();
    ASSERT_TRUE(storage->Commit());
  }
  const std::string stored = PartDump(path, name);
  ASSERT_NE(stored.find("Inner/Deep=640070"), std::string::npos) << stored;

  // Saved into the file it came from, and under a new name: the part is the same in both.
  auto opened = OpenDocument(path);
  ASSERT_TRUE(opened);
  ASSERT_TRUE(opened->GetOcDocument().Part(0)->IsLoaded());
  ASSERT_TRUE(opened->Commit(true));
  EXPECT_EQ(PartDump(path, name), stored);
  opened->SetDocPath(other);
  ASSERT_TRUE(opened->Commit(true));
  EXPECT_EQ(PartDump(other, name), stored);
  EXPECT_EQ(StreamBytes(other, "OcDocument"), StreamBytes(path, "OcDocument"));
  // A part listed without a storage of its own gains none.
  for (const auto& p : opened->GetOcDocument().GetParts()) {
    if (p->GetName() != name) {
      EXPECT_EQ(PartDump(other, p->GetName()), "<no part>");
    }
  }
}

TEST_F(LabelFileTest, AGroupWhoseMemberIsMissingLoadsWithTheOthers) {
  const std::string path = InHome("group.lbt");
  {
    auto doc = NewDocument(path, true);
    FillSampleLabel(*doc->GetLabel(), 5, false);
    ASSERT_TRUE(doc->Commit(true));
  }
  // The group's second member name becomes one that no object has.
  std::string text = ReadFile(path);
  const size_t at = text.find("group2_2_1=");
  ASSERT_NE(at, std::string::npos);
  const size_t end = text.find_first_of("\r\n", at);
  text.replace(at, end - at, "group2_2_1=Nobody");
  WriteFile(path, text);

  auto opened = OpenDocument(path);
  ASSERT_TRUE(opened);
  TGroup* group = nullptr;
  for (TObject* o : opened->GetLabel()->GetObjects())
    if (o->Kind == KindGroup) group = static_cast<TGroup*>(o);
  ASSERT_NE(group, nullptr);
  ASSERT_EQ(group->Members.size(), 1u);
  EXPECT_EQ(group->Members[0]->Group, group);
  EXPECT_EQ(group->MemberNames.back(), "Nobody") << "kept until the group is saved again";
  opened->SetDirty(true);
  ASSERT_TRUE(opened->Commit(true));
  const std::string again = ReadFile(path);
  EXPECT_NE(again.find("group1=1\r\n"), std::string::npos);
  EXPECT_EQ(again.find("Nobody"), std::string::npos);
}

TEST_F(LabelFileTest, PreviewsFitTheLabelIntoTheirSquare) {
  DeskTop.SavePreview = true;
  const std::string path = InHome("preview.lbl");
  auto doc = NewDocument(path, false);
  FillSampleLabel(*doc->GetLabel(), 5, false);  // 100 mm x 50 mm
  ASSERT_TRUE(doc->Commit(true));
  for (const auto& [name, side] : {std::pair<std::string, int>{"KADRO Preview", 100}, {"KADRO Preview Big", 300}}) {
    SCOPED_TRACE(name);
    std::istringstream in(StreamBytes(path, name));
    TIO io;
    io.AttachInStream(0, &in);
    unsigned long n = 0;
    io.ReadULong(n);
    std::string packed;
    io.ReadBlock(packed);
    ASSERT_EQ(packed.size(), n);
    auto dib = TDib::FromPacked(reinterpret_cast<const uint8_t*>(packed.data()), packed.size());
    ASSERT_TRUE(dib);
    // The square itself, in sixteen colours, with the 100 mm x 50 mm label across its middle
    // half on black.
    EXPECT_EQ(dib->Width(), side);
    EXPECT_EQ(dib->Height(), side);
    EXPECT_EQ(dib->BitsPerPixel(), 4);
    EXPECT_EQ(dib->GetColor(8).rgbRed, 192);
    EXPECT_EQ(dib->GetPixel(side / 2, 2), RGB(0, 0, 0));
    EXPECT_EQ(dib->GetPixel(side / 2, side - 3), RGB(0, 0, 0));
    // The label is white where no object stands (inside its outline).
    EXPECT_EQ(dib->GetPixel(side - 5, side * 3 / 4 - 5), RGB(255, 255, 255));
    EXPECT_EQ(dib->GetPixel(side - 5, side / 4 + 4), RGB(255, 255, 255));
  }
  // The user's preference "Save preview" off: both blocks are empty.
  DeskTop.SavePreview = false;
  ASSERT_TRUE(doc->Commit(true));
  EXPECT_EQ(kadro::test::Hex(StreamBytes(path, "KADRO Preview")), "0700000000");
  EXPECT_EQ(kadro::test::Hex(StreamBytes(path, "KADRO Preview Big")), "0700000000");
}

TEST_F(LabelFileTest, PreviewPicturesComeFittedOrInTheirExactSize) {
  TLabel label(false);
  FillSampleLabel(label, 0, false);  // 100 mm x 50 mm, no objects
  struct Case {
    int width, height;
    bool exact;
    int wantW, wantH, bpp;
  } cases[] = {
      {100, 100, true, 100, 100, 4},  // the square, the label across its middle
      {100, 100, false, 99, 49, 4},   // the fitted label less one pixel
      {40, 200, false, 39, 19, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + (c.exact ? " exact" : ""));
    auto dib = label.MakePreviewDib(c.width, c.height, false, c.exact);
    ASSERT_TRUE(dib);
    EXPECT_EQ(dib->Width(), c.wantW);
    EXPECT_EQ(dib->Height(), c.wantH);
    EXPECT_EQ(dib->BitsPerPixel(), c.bpp);
    // The label's cream in the nearest of the sixteen colours.
    EXPECT_EQ(dib->GetPixel(c.wantW / 2, c.wantH / 2), RGB(255, 255, 255));
  }
  // The full-colour picture of the label alone, as automation asks for it.
  auto alone = label.RenderPreview(200);
  ASSERT_TRUE(alone);
  EXPECT_EQ(alone->Width(), 200);
  EXPECT_EQ(alone->Height(), 100);
  EXPECT_EQ(alone->GetPixel(4, 4), RGB(250, 240, 200));
  // Outside the label's rounded corner: the face colour for automation, black in the file.
  EXPECT_EQ(alone->GetPixel(0, 0), GetSysColor(COLOR_3DFACE));
  EXPECT_EQ(label.MakePreviewDib(200, 100, false, true)->GetPixel(0, 0), RGB(0, 0, 0));
  // A label without a size has no preview.
  label.GetSettings().LabelSizeX = 0;
  EXPECT_FALSE(label.MakePreviewDib(100, 100, false, true));
}

TEST_F(LabelFileTest, AFileWithoutTheMagicIsReadAsVersionZero) {
  TLabel written(false);
  written.Version = 0;
  written.GetSettings().LabelSizeX = 4000;
  written.GetSettings().LabelSizeY = 3000;
  std::stringstream out;
  TIO& io = written.GetIO();
  io.AttachOutStream(0, &out);
  // The layout of the oldest files: settings, printer, objects without pictures and barcodes.
  written.GetSettings().Write(&io, &written);
  io.WriteText("drv");
  io.WriteText("Old printer");
  io.WriteText("LPT1:");
  io.WriteInt(300);
  io.WriteInt(300);
  // The object counts of the main stream: shapes, texts, OLE objects (the other families stand in
  // numbered streams, and a version-0 file has no pictures or barcodes).
  for (int i = 0; i < 3; ++i) io.WriteInt(0);
  io.AttachOutStream(0, nullptr);
  const std::string bytes = out.str();

  // A file without the colour takes the colour the user set for labels.
  const COLORREF preferred = DeskTop.LabelColor;
  DeskTop.LabelColor = RGB(250, 240, 200);
  TLabel read(false);
  std::istringstream in(bytes);
  read.AttachInStream(&in, 0);
  ASSERT_TRUE(read.Read());
  EXPECT_EQ(read.LabelColor, RGB(250, 240, 200));
  DeskTop.LabelColor = preferred;
  EXPECT_EQ(read.Version, 29);
  EXPECT_EQ(read.StoredDeviceName, "Old printer");
  EXPECT_EQ(read.GetSettings().LabelSizeX, 4000);
  // Version 7 and below: the shown values come from the integers, in the label's unit (the
  // preferences' unit for a file this old).
  const TUnit& shown = read.GetSettings().ULabelSizeX;
  EXPECT_DOUBLE_EQ(shown.GetValue(), 4000 / TUnit::LogicalPerUnit(shown.GetUnit(), shown.GetRes()));
  EXPECT_EQ(read.GetObjects().Size(), 0u);
  EXPECT_FALSE(read.Binding.NoPrinter);
}

// The text form cannot tell a label colour of 0 from none: it reads as the preferred colour.
TEST_F(LabelFileTest, ATextLabelWithoutAColourTakesThePreferredOne) {
  const std::string path = InHome("colour.lbt");
  auto saved = NewDocument(path, true);
  saved->GetLabel()->LabelColor = 0;
  saved->SetDirty(true);
  ASSERT_TRUE(saved->Commit(true));
  const COLORREF preferred = DeskTop.LabelColor;
  DeskTop.LabelColor = RGB(250, 240, 200);
  auto opened = OpenDocument(path);
  DeskTop.LabelColor = preferred;
  ASSERT_TRUE(opened);
  EXPECT_EQ(opened->GetLabel()->LabelColor, RGB(250, 240, 200));
}

// What the preferences say of every label wins over what a label kept: a form file named there
// goes with each label opened, and a label with colour planes opens on the plane they name.
TEST_F(LabelFileTest, AnOpenedLabelTakesTheFormFileAndThePlaneOfThePreferences) {
  const std::string path = InHome("planes.lbl");
  {
    auto saved = NewDocument(path, false);
    TLabelSettings& s = saved->GetLabel()->GetSettings();
    s.FormFileOption = true;
    s.FormFileName = "kept.frm";
    s.PlaneCount = 3;
    s.Plane2 = s.Plane3 = true;
    saved->SetDirty(true);
    ASSERT_TRUE(saved->Commit(true));
  }
  struct Case {
    const char* form;
    int openOn;
    const char* expectedForm;
    int expectedPlane;
  };
  const Case cases[] = {
      {"", 0, "kept.frm", 1}, {"", 1, "kept.frm", 2}, {"", 2, "kept.frm", 3}, {"order.frm", 0, "order.frm", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.form) + " " + std::to_string(c.openOn));
    DeskTop.UseFormOnLabelCreate = c.form;
    DeskTop.OpenOnPlane = c.openOn;
    auto opened = OpenDocument(path);
    ASSERT_TRUE(opened);
    const TLabelSettings& t = opened->GetLabel()->GetSettings();
    EXPECT_EQ(t.FormFileName, c.expectedForm);
    EXPECT_TRUE(t.FormFileOption);
    EXPECT_EQ(t.CurrentPlane, c.expectedPlane);
  }
  DeskTop.UseFormOnLabelCreate.clear();
  DeskTop.OpenOnPlane = 0;
}

TEST_F(LabelFileTest, AFileOfANewerVersionIsRefusedWithItsMessage) {
  const std::string path = InHome("newer.lbl");
  {
    auto doc = NewDocument(path, false);
    FillSampleLabel(*doc->GetLabel(), 3, false);
    doc->GetLabel()->Version = 30;
    ASSERT_TRUE(doc->Commit(true));
  }
  ShownMessages shown;
  EXPECT_EQ(OpenDocument(path), nullptr);
  EXPECT_TRUE(shown.Saw(LoadResString(1160)));

  // Version 29 itself opens.
  {
    auto doc = NewDocument(path, false);
    ASSERT_TRUE(doc->Commit(true));
  }
  EXPECT_NE(OpenDocument(path), nullptr);
}

TEST_F(LabelFileTest, RichTextReadWithoutAVariableGetsTheEditorsOutputVariable) {
  const std::string path = InHome("rich.lbt");
  auto saved = NewDocument(path, true);
  TLabel& label = *saved->GetLabel();
  // The label's own variable named "RTF" stays the user's: the new one takes the next name.
  auto* own = new TPromptVar(&label);
  own->ID = 10001;
  own->LongName = "RTF";
  own->InputType = VarPrompted;
  own->Value = TKadroContents("x");
  own->SetFormatID(0);
  label.Vars.Add(own);
  TObject* bare = kadro::test::AddSampleObject(label, KindRichText, 0);
  TObject* linked = kadro::test::AddSampleObject(label, KindRichText, 1);
  ASSERT_TRUE(linked->LinkVariable(own, false));
  linked->Name = "RTF";
  saved->SetDirty(true);
  ASSERT_TRUE(saved->Commit(true));

  auto opened = OpenDocument(path);
  ASSERT_TRUE(opened);
  TLabel& read = *opened->GetLabel();
  ASSERT_EQ(read.Vars.Size(), 2);
  TObject* first = FindByRect(read, bare->Rect);
  TObject* second = FindByRect(read, linked->Rect);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  ASSERT_NE(first->Variable, nullptr);
  EXPECT_EQ(first->Variable->LongName, "RTF2");
  EXPECT_EQ(first->Variable->InputType, VarExternalOutput);
  EXPECT_EQ(second->Variable->ID, 10001);
  // Saved and read again, the label keeps exactly these two variables.
  opened->SetDirty(true);
  ASSERT_TRUE(opened->Commit(true));
  auto again = OpenDocument(path);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->GetLabel()->Vars.Size(), 2);
  EXPECT_EQ(FindByRect(*again->GetLabel(), bare->Rect)->Variable->LongName, "RTF2");
}

TEST_F(LabelFileTest, AStockFileKeepsNoneOfTheLabelFileOnlyItems) {
  TLabel stock(true);
  FillSampleLabel(stock, 3, false);
  std::stringstream out;
  stock.AttachOutStream(&out, 0);
  ASSERT_TRUE(stock.Write());
  stock.AttachOutStream(nullptr, 0);
  TLabel read(true);
  read.LabelTexts[0] = "kept default";
  std::istringstream in(out.str());
  read.AttachInStream(&in, 0);
  ASSERT_TRUE(read.Read());
  // Two texts, colour and store state, the format level and the RFID state are not in it.
  EXPECT_EQ(read.LabelTexts[0], "");
  EXPECT_EQ(read.LabelColor, RGB(255, 255, 255));
  EXPECT_EQ(read.SavedStoreLocation, -1);
  // What the layout keeps inline for stock labels is there.
  EXPECT_EQ(read.Orientation, 2);
  EXPECT_FALSE(read.BackgroundClipping);
  EXPECT_EQ(read.RfidData, stock.RfidData);
  EXPECT_EQ(read.BackgroundPictureData, stock.BackgroundPictureData);
  // The whole sheet layout is the stock's substance.
  const TLabelSettings& s = stock.GetSettings();
  const TLabelSettings& t = read.GetSettings();
  EXPECT_EQ(t.LabelSizeX, s.LabelSizeX);
  EXPECT_EQ(t.LabelSizeY, s.LabelSizeY);
  EXPECT_EQ(t.LabelOffsetX, s.LabelOffsetX);
  EXPECT_EQ(t.LabelOffsetY, s.LabelOffsetY);
  EXPECT_EQ(t.GapX, s.GapX);
  EXPECT_EQ(t.GapY, s.GapY);
  EXPECT_EQ(t.WebX, s.WebX);
  EXPECT_EQ(t.WebY, s.WebY);
  EXPECT_EQ(t.RadiusX, s.RadiusX);
  EXPECT_EQ(t.RadiusY, s.RadiusY);
}

TEST_F(LabelFileTest, TextLabelsAreRecognisedByTheirMagicAfterFiveLineEnds) {
  const std::string lines = "[GENERAL]\r\nMagic=KadroLabel\r\nVersion=29\r\n\r\n";
  struct Case {
    std::string text;
    bool textLabel;
  } cases[] = {
      {lines + "[X]\r\n", true},
      {lines, false},  // four line ends only
      {"[GENERAL]\r\nMagic=kadrolabel\r\nVersion=29\r\n\r\n[X]\r\n", false},
      {std::string("\xD0\xCF\x11\xE0\0\r\n\r\n\r\n\r\n\r\n", 15), false},
  };
  int n = 0;
  for (const Case& c : cases) {
    const std::string path = WriteFile(InHome("t" + std::to_string(++n) + ".lbt"), c.text);
    EXPECT_EQ(kadroDocument::IsTextLabelFile(path), c.textLabel) << c.text;
  }
}

// A save that fails midway (the disk fills up) leaves the old file and the document's changes.
TEST_F(LabelFileTest, AFailedSaveLeavesTheOldFileAndTheDocumentModified) {
  for (bool text : {false, true}) {
    SCOPED_TRACE(text ? "text" : "compound");
    const std::string path = InHome(text ? "full.lbt" : "full.lbl");
    auto doc = NewDocument(path, text);
    FillSampleLabel(*doc->GetLabel(), 40, !text);
    ASSERT_TRUE(doc->Commit(true));
    const std::string before = ReadFile(path);
    doc->GetLabel()->GetSettings().Title = "changed";
    doc->SetDirty(true);

    struct rlimit old {};
    getrlimit(RLIMIT_FSIZE, &old);
    auto previous = signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    small.rlim_cur = 4096;
    setrlimit(RLIMIT_FSIZE, &small);
    bool saved = true;
    {
      ShownMessages shown;
      saved = doc->Commit(true);
    }
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, previous);

    EXPECT_FALSE(saved);
    EXPECT_TRUE(doc->IsDirty());
    EXPECT_TRUE(ReadFile(path) == before);
    // The next save, with room again, goes through.
    EXPECT_TRUE(doc->Commit(true));
    EXPECT_FALSE(doc->IsDirty());
    auto opened = OpenDocument(path);
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->GetLabel()->GetSettings().Title, "changed");
  }
}

TEST_F(LabelFileTest, AReadOnlyFileOpensReadOnlyAndCannotBeSavedOver) {
  if (geteuid() == 0) GTEST_SKIP() << "file permissions do not bind the superuser";
  const std::string folder = InHome("locked");
  const std::string path = folder + "/label.lbl";
  {
    ::mkdir(folder.c_str(), 0755);
    auto doc = NewDocument(path, false);
    FillSampleLabel(*doc->GetLabel(), 3, false);
    ASSERT_TRUE(doc->Commit(true));
  }
  const std::string before = ReadFile(path);
  ::chmod(folder.c_str(), 0555);
  auto doc = OpenDocument(path);
  ASSERT_TRUE(doc);
  EXPECT_TRUE(doc->IsReadOnly());
  doc->SetDirty(true);
  EXPECT_FALSE(doc->Commit(true));
  EXPECT_TRUE(doc->IsDirty());
  ::chmod(folder.c_str(), 0755);
  EXPECT_TRUE(ReadFile(path) == before);
}

}  // namespace

namespace {

TEST_F(LabelFileTest, TheManagersReadOnlyOpenKeepsTheFileAsItIs) {
  const std::string path = InHome("shared.lbl");
  {
    auto doc = NewDocument(path, false);
    FillSampleLabel(*doc->GetLabel(), 3, false);
    ASSERT_TRUE(doc->Commit(true));
  }
  const std::string before = ReadFile(path);
  manager.bReadOnlyOpen = true;
  auto doc = OpenDocument(path);
  ASSERT_TRUE(doc);
  EXPECT_TRUE(doc->IsReadOnly());
  EXPECT_EQ(doc->GetTitle(), "shared.lbl - " + LoadResString(9095));
  doc->SetDirty(true);
  EXPECT_FALSE(doc->Commit(true));
  EXPECT_TRUE(doc->IsDirty());
  EXPECT_TRUE(ReadFile(path) == before);
}

// Damaged and hostile files: every one gives an answer, none a crash or an allocation from a
// length that was not checked against the bytes that are there.
class DamagedFiles : public LabelFileTest {
 protected:
  // Reads a stock stream; answers whether it was read.
  static bool ReadStock(const std::string& bytes) {
    TLabel label(true);
    std::istringstream in(bytes);
    label.AttachInStream(&in, 0);
    bool ok = false;
    try {
      ok = label.Read();
    } catch (const TXOwl&) {
      ok = false;
    }
    label.AttachInStream(nullptr, 0);
    return ok;
  }
  bool OpenFile(const std::string& bytes, const std::string& name) {
    const std::string path = WriteFile(InHome(name), bytes);
    auto doc = OpenDocument(path);
    return doc != nullptr;
  }
  std::string StockSeed() {
    TLabel label(true);
    FillSampleLabel(label, 12, true);
    std::stringstream out;
    label.AttachOutStream(&out, 0);
    EXPECT_TRUE(label.Write());
    label.AttachOutStream(nullptr, 0);
    return out.str();
  }
  std::string FileSeed(bool text) {
    const std::string path = InHome(text ? "seed.lbt" : "seed.lbl");
    auto doc = NewDocument(path, text);
    FillSampleLabel(*doc->GetLabel(), 12, !text);
    EXPECT_TRUE(doc->Commit(true));
    return ReadFile(path);
  }
  ShownMessages shown;
};

TEST_F(DamagedFiles, TruncatedStreamsAndHugeLengthsGiveAnError) {
  const std::string seed = StockSeed();
  ASSERT_TRUE(ReadStock(seed));
  // The trailing items have defaults of their own; a file cut before them fails.
  for (size_t cut = 0; cut < seed.size(); cut += 13) {
    const bool ok = ReadStock(seed.substr(0, cut));
    if (cut < seed.size() / 2) {
      EXPECT_FALSE(ok) << cut;
    }
  }

  // Every length-prefixed value and every count made as large as it goes.
  int hostile = 0;
  for (size_t at = 0; at + 5 <= seed.size(); ++at) {
    const auto tag = static_cast<unsigned char>(seed[at]);
    if (tag != 0x01 && tag != 0x0A && tag != 0x06) continue;
    std::string bytes = seed;
    bytes.replace(at + 1, 4, tag == 0x06 ? std::string("\xFF\xFF\xFF\x7F", 4) : std::string("\xF0\xFF\xFF\xFF", 4));
    ReadStock(bytes);
    ++hostile;
  }
  EXPECT_GT(hostile, 100);

  // A compound file cut short, and one whose label data is missing.
  const std::string file = FileSeed(false);
  EXPECT_FALSE(OpenFile(file.substr(0, file.size() / 2), "half.lbl"));
  {
    const std::string path = WriteFile(InHome("nodata.lbl"), file);
    auto storage = TOcStorage::Open(path, kadroDocument::ReadWriteMode);
    ASSERT_TRUE(storage->DestroyElement("Contents"));
    ASSERT_TRUE(storage->Commit());
    shown.texts.clear();
    EXPECT_EQ(OpenDocument(path), nullptr);
    EXPECT_TRUE(shown.Saw(LoadResString(10001)));
  }
}

// A stream of the file that lost bytes at its end (its size shrunk in the directory by a tool, a
// copy cut short) is refused with its name, whichever stream it is: reading on with the defaults
// of the values that were lost would print another label than the one saved. The main stream is
// also cut in its middle.
TEST_F(DamagedFiles, AShrunkStreamIsRefusedWithItsName) {
  const std::string file = FileSeed(false);
  const std::string seedPath = WriteFile(InHome("streams.lbl"), file);
  std::vector<std::pair<std::string, std::string>> streams;  // name, bytes
  {
    auto storage = TOcStorage::Open(seedPath, STGM_READ);
    ASSERT_TRUE(storage);
    for (const STATSTG& e : storage->EnumElements()) {
      bool label = e.name == "Contents";
      for (const char* name : kadroDocument::StreamNames()) label = label || e.name == name;
      if (!label || e.type != STGTY_STREAM || e.size == 0) continue;
      auto stream = storage->OpenStream(e.name, STGM_READ);
      ASSERT_TRUE(stream);
      streams.emplace_back(e.name, std::string(std::istreambuf_iterator<char>(*stream), {}));
    }
  }
  ASSERT_GT(streams.size(), 10u);
  int refused = 0;
  for (const auto& [name, bytes] : streams) {
    std::vector<size_t> cuts = {bytes.size() - 1};
    if (name == "Contents") cuts.push_back(bytes.size() / 2);
    for (const size_t keep : cuts) {
      SCOPED_TRACE(name + " cut to " + std::to_string(keep) + " of " + std::to_string(bytes.size()));
      const std::string path = WriteFile(InHome("shrunk.lbl"), file);
      {
        auto storage = TOcStorage::Open(path, kadroDocument::ReadWriteMode);
        ASSERT_TRUE(storage);
        auto stream = storage->CreateStream(name, kadroDocument::ReadWriteMode);
        ASSERT_TRUE(stream);
        stream->write(bytes.data(), static_cast<std::streamsize>(keep));
        stream.reset();
        ASSERT_TRUE(storage->Commit());
      }
      shown.texts.clear();
      EXPECT_EQ(OpenDocument(path), nullptr);
      EXPECT_TRUE(shown.Saw("\"" + name + "\"")) << (shown.texts.empty() ? "nothing shown" : shown.texts.back());
      ++refused;
    }
  }
  EXPECT_EQ(refused, static_cast<int>(streams.size() + 1));
}

// A file of a gigabyte named as a label (sparse: it costs no disk) is refused by its size, as a
// text label and as a compound file, without being read into memory first.
TEST_F(DamagedFiles, AHugeSparseFileIsRefusedByItsSize) {
  const std::string text = FileSeed(true);
  const std::string compound = FileSeed(false);
  for (const std::string* head : {&text, &compound}) {
    const std::string path = WriteFile(InHome("huge.lbl"), *head);
    ASSERT_EQ(::truncate(path.c_str(), off_t{1000} << 20), 0);
    EXPECT_EQ(OpenDocument(path), nullptr);
  }
}

// A bounded mutation run over the reader, seeded with the three round-trip forms. The run is
// short by default; KADRO_FUZZ_ITERATIONS asks for a longer one.
TEST_F(DamagedFiles, MutatedFilesNeverCrashTheReader) {
  int iterations = 300;
  if (const char* env = std::getenv("KADRO_FUZZ_ITERATIONS")) iterations = std::max(1, std::atoi(env));
  const std::string seeds[3] = {StockSeed(), FileSeed(false), FileSeed(true)};
  std::mt19937 random(20261214);
  int read = 0;
  for (int i = 0; i < iterations; ++i) {
    const int form = i % 3;
    std::string bytes = seeds[form];
    const int edits = 1 + static_cast<int>(random() % 8);
    for (int e = 0; e < edits && !bytes.empty(); ++e) {
      const size_t at = random() % bytes.size();
      switch (random() % 4) {
        case 0: bytes[at] = static_cast<char>(random()); break;
        case 1: bytes.resize(at); break;
        case 2: bytes.insert(at, 1 + random() % 8, static_cast<char>(random())); break;
        default:
          if (at + 4 <= bytes.size()) bytes.replace(at, 4, std::string("\xFF\xFF\xFF\x7F", 4));
      }
    }
    bool ok = false;
    if (form == 0) {
      ok = ReadStock(bytes);
    } else {
      ok = OpenFile(bytes, form == 1 ? "fuzz.lbl" : "fuzz.lbt");
    }
    read += ok ? 1 : 0;
  }
  // Some mutations land where they change a value only: those files still open.
  EXPECT_GT(read, 0);
}

}  // namespace

namespace {

// A stock label kept as text leaves the places of what it does not store, so that the values
// after them are read from where they were written.
TEST_F(LabelFileTest, AStockLabelAsTextKeepsItsPositions) {
  const std::string path = InHome("stock.lbt");
  TCommonDocData::SetPendingLabel(new TLabel(true));
  auto doc = NewDocument(path, true);
  ASSERT_TRUE(doc->GetLabel()->IsStockLabel());
  FillSampleLabel(*doc->GetLabel(), 12, false);
  ASSERT_TRUE(doc->Commit(true));
  TCommonDocData::SetPendingLabel(new TLabel(true));
  auto opened = OpenDocument(path);
  ASSERT_TRUE(opened);
  TLabel& a = *doc->GetLabel();
  TLabel& b = *opened->GetLabel();
  EXPECT_EQ(b.GetObjects().Size(), a.GetObjects().Size() - 2);  // no paragraphs, no rich texts
  EXPECT_EQ(b.Orientation, a.Orientation);
  EXPECT_EQ(b.BackgroundPicturePath, a.BackgroundPicturePath);
  EXPECT_EQ(b.RfidData, a.RfidData);
  EXPECT_EQ(b.LabelTexts[1], a.LabelTexts[1]);
  EXPECT_EQ(b.SavedStoreLocationName, a.SavedStoreLocationName);
}

}  // namespace
