// The barcode face through the dispatcher: contents outside the BMP, an engine refusal with its
// pending details, the option flags with their undo entries and the mask's conditions.
#include <gtest/gtest.h>

#include "automation/AutomationServer.h"
#include "automation/TObjectAutomation.h"
#include "automation/TPictureAutomation.h"
#include "label/TLabel.h"
#include "objects/TUndoData.h"
#include "platform/barcode/BarcodeTypes.h"
#include "platform/barcode/TBarServerBase.h"
#include "platform/barcode/TLabelBarServer.h"
#include "richobjects/TBarcode.h"
#include "services/ErrorReport.h"
#include "services/StringResources.h"
#include "services/TExtKadroError.h"
#include "tests/automation/LabelAutomationTest.h"
#include "tests/support/KadroFixture.h"

namespace bc = kadro::platform::barcode;

namespace {

// Each test puts a barcode on the inherited label, drives it by member name the way a client
// would, then compares the answer with the object's own fields and with the label's undo history.
class BarcodeAutomationTest : public kadro::test::LabelAutomationTest {
 protected:
  void SetUp() override {
    LabelAutomationTest::SetUp();
    // Must be in place before Barcode() runs, which sets the type through this server. It only
    // points at the fixture's engine, so a replacement label can share that engine.
    label->BarServer = std::make_unique<TLabelBarServer>(&engine);
    ExtKadroError().Clear();
  }
  // The constructor takes no type, so the type is set as the server's default first. The label
  // owns the barcode and the returned pointer is borrowed. The contents are set directly on the
  // object, and the later undo counts of 1 rely on this leaving no entry.
  TBarcode* Barcode(int32_t type, const TKadroContents& text) {
    label->BarServer->SetDefaultBarcode(type, 0);
    auto* b = new TBarcode(label.get(), label->NewObjectId(), 500, 500);
    label->AddObject(std::unique_ptr<TObject>(b), false);
    EXPECT_TRUE(b->SetContents(text, -1, 0));
    return b;
  }
  // An unknown name fails the expectation but the call still goes on with id -1. The result is
  // copied to out whatever the HRESULT, so check that before trusting the value.
  HRESULT_T Call(TObject* o, const char* member, uint16_t kind, std::vector<TAutoVal> args, TAutoVal* out = nullptr) {
    const TAutoDescriptor d = TObjectAutomation::Describe(o);
    TAutoVal result;
    std::string why;
    const int32_t id = d.Class->FindName(member);
    EXPECT_NE(id, -1) << member;
    const HRESULT_T hr = d.Class->Call(d.Object, id, kind, args, result, why);
    if (out) *out = result;
    return hr;
  }
  TBarServerBase engine{1, "", false, nullptr, false, 12};
};

TEST_F(BarcodeAutomationTest, ContentsOutsideTheBmpRoundTripAndOneUndoRestoresTheOld) {
  TBarcode* b = Barcode(bc::TypeQrCode, TKadroContents(u"old"));
  ASSERT_EQ(TObjectAutomation::Describe(b).Class, kadroBarcodeClass);
  // Three characters but four UTF-16 units: U+1F600 needs a surrogate pair, the other two one unit
  // each.
  const std::u16string value = u"\u00e9\U0001F600\u4e2d";
  TAutoVal r;
  ASSERT_EQ(Call(b, "SetContents", akMethod, {TAutoVal(value)}, &r), S_OK_);
  EXPECT_EQ(r.AsLong(), 0);
  TAutoVal back;
  Call(b, "Contents", akGet, {}, &back);
  EXPECT_TRUE(back == TAutoVal(value));
  ASSERT_EQ(label->UndoHistory.Count(), 1);
  // Slots can be null, hence the check. The slot's first object carries the state from before the
  // change.
  for (const auto& slot : label->UndoHistory.Entries()) {
    if (slot) {
      EXPECT_EQ(static_cast<const TBarcode&>(*slot->Objects.at(0)).Contents.Wide(), u"old");
    }
  }
}

TEST_F(BarcodeAutomationTest, AnEngineRefusalAnswersMinusOneAndLeavesTheReasonPending) {
  TBarcode* b = Barcode(bc::TypeEan13, TKadroContents("400638133393"));
  // Twelve digits are one short of a full EAN-13, so the stored text is read back instead of
  // assumed.
  const std::u16string before = b->Contents.Wide();
  TAutoVal r;
  ASSERT_EQ(Call(b, "SetContents", akMethod, {TAutoVal(u"letters")}, &r), S_OK_);
  EXPECT_EQ(r.AsLong(), -1);
  EXPECT_EQ(b->Contents.Wide(), before);
  // The refusal shows in the answer -1 and the pending entries; the last error stays untouched.
  EXPECT_EQ(SilentError.ErrorID, 0);
  bool found = false;
  // Id and text must match within one entry; its position and other entries do not matter. SetUp
  // cleared the list, so a match comes from this test.
  for (int i = 0; i < ExtKadroError().GetEntryCount(); ++i) {
    long id = 0;
    TKadroContents text;
    ExtKadroError().GetEntry(i, id, text);
    found |= id == 15016 && text.Narrow() == "Contents=letters";
  }
  EXPECT_TRUE(found);
}

TEST_F(BarcodeAutomationTest, FlagsReadAsLongsAndEachChangeIsUndoable) {
  struct Case {
    const char* member;
    bool TBarcodeData::*field;
  } cases[] = {{"PrintAsGraphics", &TBarcodeData::ForcePicture},
               {"HasQuietZone", &TBarcodeData::QuietZone},
               {"IncludeCD", &TBarcodeData::IncludeCD},
               {"AutoCDCalculation", &TBarcodeData::AutoCD}};
  for (const Case& c : cases) {
    // A fresh label per case starts the undo count at zero; it needs its own bar server again.
    label = std::make_unique<TLabel>(false);
    label->BarServer = std::make_unique<TLabelBarServer>(&engine);
    TBarcode* b = Barcode(bc::TypeCode128, TKadroContents("ABC"));
    const bool before = b->Description.*c.field;
    // Writes the opposite of the current state. A false flag gets 2, not 1, to show that a nonzero
    // value is stored as true and reads back as 1.
    ASSERT_EQ(Call(b, c.member, akPut, {TAutoVal(int32_t{before ? 0 : 2})}), S_OK_) << c.member;
    TAutoVal v;
    Call(b, c.member, akGet, {}, &v);
    EXPECT_EQ(v.VarType(), VT_I4);
    EXPECT_EQ(v.AsLong(), before ? 0 : 1) << c.member;
    ASSERT_EQ(label->UndoHistory.Count(), 1) << c.member;
    for (const auto& slot : label->UndoHistory.Entries()) {
      if (slot) {
        EXPECT_EQ(static_cast<const TBarcode&>(*slot->Objects.at(0)).Description.*c.field, before) << c.member;
      }
    }
  }
}

TEST_F(BarcodeAutomationTest, TheMaskNeedsATypeThatTakesOneAndColorRecordsNothing) {
  TBarcode* b = Barcode(bc::TypeCode128, TKadroContents("ABC"));
  // Without the flag the put is dropped and the mask stays empty.
  b->Description.MaskFlag = false;
  Call(b, "ContentsMask", akPut, {TAutoVal(u"##-##")});
  EXPECT_EQ(b->Description.ContentsMask, "");
  b->Description.MaskFlag = true;
  b->Description.TextPosition = 0;
  Call(b, "ContentsMask", akPut, {TAutoVal(u"##-##")});
  EXPECT_EQ(b->Description.ContentsMask, "##-##");
  // One entry for two puts: the dropped one recorded nothing.
  EXPECT_EQ(label->UndoHistory.Count(), 1);
  ASSERT_EQ(Call(b, "Color", akPut, {TAutoVal(int32_t{0x0000FF})}), S_OK_);
  TAutoVal v;
  Call(b, "Color", akGet, {}, &v);
  EXPECT_EQ(v.AsLong(), 0x0000FF);
  EXPECT_EQ(label->UndoHistory.Count(), 1);
  // A question to the engine changes nothing.
  Call(b, "GetProperty", akMethod, {TAutoVal(u"TypeName")}, &v);
  EXPECT_TRUE(v == TAutoVal(std::u16string(u"Code 128")));
  EXPECT_EQ(label->UndoHistory.Count(), 1);
}

}  // namespace
