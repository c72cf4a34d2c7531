/*
 * These tests check what happens to a label's RFID tag when the label moves to another printer.
 * The tag goes over to a tag type the new printer offers, or it is set aside in the label's
 * ExtraRFIDTag until a printer that fits returns. Most tests bind a ModelPrinter built from tag
 * type text, fill the tag and call AdaptToPrinter themselves; the last one changes between
 * declared printers by name and lets the change do that work. The label, the recorded message ids
 * in shown and the reply in answer are shared state, so tests reset them between steps.
 */
#include "tests/rfid/RFIDFixture.h"

#include "objects/TObject.h"
#include "platform/print/Printers.h"
#include "printer/TKadroPrinters.h"
#include "services/JobState.h"

using namespace rfidtest;

namespace {

// Tag types by name: the label's own type and what other printers offer.
const char* const kGen2Fields =
    "[TagType]\nTagID = 101\nTagName = UHF Gen2\nFlags = 0x10\nNumberOfBlocks = 8\nBlockSize = 2\nMaxRetryNumber = 2\nSetupFlags = 0x3\nVersion = 1\n"
    "DefRetryNumber = 1\nSupportedDataFields = 3\n";
// These subtypes are appended to a tag type's text. With them, type 101 gives the tag two data
// fields, which the parking test counts after the tag comes back.
const char* const kFieldTypes =
    "[TagSubtype]\nnBlocks = 6\nnBlockSize = 2\nFieldTypeID = 1\nFieldName = EPC\nOptionsFlags = 2\n"
    "[TagSubtype]\nnBlocks = 32\nnBlockSize = 2\nFieldTypeID = 2\nFieldName = User memory\n";

class AdaptToPrinterTest : public RFIDTest {
 protected:
  // Binding and adapting are separate steps here: after the second Use a test still has to call
  // AdaptToPrinter.
  void Use(const std::string& types) {
    printers.push_back(std::make_unique<ModelPrinter>(Model(types)));
    Bind(*printers.back());
  }
  // The tag of the first printer, with data, settings and a plug-in, and an object bound to it.
  void FillTag(int type) {
    TRFIDTag& tag = Tag();
    // The type has to be set first, because the data field filled below exists only once the tag
    // has a type.
    tag.SetTagType(type, false);
    ASSERT_GE(tag.GetDataFieldCount(), 1);
    TRFIDTagData& f = tag.DataFields[0];
    f.IsEPC = true;
    f.EPCHeader = 48;
    f.EPCEncodingID = 1;
    f.Blocks.resize(2);
    f.Blocks[0].Data = "3";
    f.Blocks[1].Data = "0614141";
    // 5 is above type 101's MaxRetryNumber of 2, so a later value of 2 shows that the setting was
    // cut down and 5 that it was carried over.
    tag.PrinterSettings.NumberOfRetries = 5;
    tag.PluginData.PluginClassName = TKadroContents("Plug");
    // The label owns the object; this pointer is good only while that label lives, so each new
    // label needs another FillTag.
    object = label->AddObject(std::make_unique<TObject>(label.get(), 1u, 0, 0, 1000, 500), false);
    object->RfidRole = 450;
    object->RfidFieldType = 2;
    label->RfidUseTag = true;
    label->RfidHasUniqueRF = true;
  }
  // Held by pointer so that the printers stay at the same address when the vector grows.
  std::vector<std::unique_ptr<ModelPrinter>> printers;
  TObject* object = nullptr;
};

TEST_F(AdaptToPrinterTest, EachKindOfMatchKeepsWhatItShould) {
  struct Case {
    const char* what;
    std::string first, second;
    int type;          // the tag's type on the first printer
    int expectedType;  // after the change
    bool dataKept, pluginKept;
    int retries;
  };
  const std::string gen2Plain =
      "[TagType]\nTagID = 401\nTagName = Class 1 gen2 plain\nNumberOfBlocks = 6\nBlockSize = 2\n";
  // "compatible" offers at least what type 101 has: 16 blocks of 4 against 8 of 2, flags 0x30
  // containing 0x10, and setup flags 0x7 containing 0x3. "data fit" declares no Flags at all, and
  // there the retries drop from 5 to 2, its MaxRetryNumber.
  const Case cases[] = {
      {"exact", std::string(kGen2Fields) + kFieldTypes, std::string(kGen2Fields) + kFieldTypes, 101, 101, true, true, 5},
      {"compatible",
       std::string(kGen2Fields) + kFieldTypes,
       "[TagType]\nTagID = 301\nTagName = Bigger\nFlags = 0x30\nNumberOfBlocks = 16\nBlockSize = 4\nMaxRetryNumber = 9\nSetupFlags = 0x7\n"
       "SupportedDataFields = 7\n" +
           std::string(kFieldTypes),
       101, 301, true, false, 5},
      {"gen2", gen2Plain, std::string(kGen2Fields) + kFieldTypes, 401, 101, true, false, 5},
      {"data fit", std::string(kGen2Fields) + kFieldTypes,
       "[TagType]\nTagID = 501\nTagName = Fewer flags\nMaxRetryNumber = 2\nSetupFlags = 0x3\n"
       "SupportedDataFields = 3\n" +
           std::string(kFieldTypes),
       101, 501, true, true, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh label for each case keeps a parked tag or a notice from carrying over into the next
    // one.
    label = std::make_unique<TLabel>(false);
    Use(c.first);
    FillTag(c.type);
    Use(c.second);
    Tag().AdaptToPrinter();
    EXPECT_EQ(Tag().GetTagType(), c.expectedType);
    // The target types here declare 3 or 7, so the lookup uses 1, the FieldTypeID of the EPC
    // field.
    const TRFIDTagData* epc = Tag().FindDataField(Tag().TagInfo->SupportedDataFields() ? 1 : 0);
    ASSERT_NE(epc, nullptr);
    EXPECT_EQ(epc->Blocks.size(), c.dataKept ? 2u : 0u);
    if (c.dataKept) {
      EXPECT_EQ(epc->Blocks[1].Data, "0614141");
      EXPECT_TRUE(epc->IsEPC);
    }
    EXPECT_EQ(Tag().PluginData.PluginClassName.Narrow(), c.pluginKept ? "Plug" : "");
    EXPECT_EQ(Tag().PrinterSettings.NumberOfRetries, c.retries);
    EXPECT_EQ(object->RfidRole, 450);
    EXPECT_EQ(label->ExtraRFIDTag, nullptr);
    EXPECT_TRUE(label->PrinterChangeNotices.empty());
  }
}

// A job file or a client's call (nobody to ask; 0 below) takes the tag back as a yes would,
// without a question.
TEST_F(AdaptToPrinterTest, WithoutAFittingTypeTheTagIsParkedAndComesBackWhenTheUserAgrees) {
  const std::string first = std::string(kGen2Fields) + kFieldTypes;
  // 4 accepts the offer to take the tag back and 7 declines it.
  for (const int reply : {4, 7, 0}) {
    SCOPED_TRACE(reply);
    label = std::make_unique<TLabel>(false);
    Use(first);
    FillTag(101);
    // A printer whose only type holds too few blocks and lacks flags.
    Use("[TagType]\nTagID = 9\nTagName = Tiny\nNumberOfBlocks = 1\nBlockSize = 1\n");
    Tag().AdaptToPrinter();
    EXPECT_EQ(Tag().GetTagType(), -1);
    ASSERT_NE(label->ExtraRFIDTag, nullptr);
    EXPECT_EQ(label->ExtraRFIDTag->GetTagType(), 101);
    EXPECT_EQ(object->RfidRole, 100);
    EXPECT_EQ(object->RfidFieldType, 0);
    EXPECT_FALSE(label->RfidUseTag);
    EXPECT_FALSE(label->RfidHasUniqueRF);
    EXPECT_EQ(label->PrinterChangeNotices, (std::vector<int>{5511, 5512, 5513, 1367}));

    // Another printer that does not fit either keeps the parked tag as it was.
    label->PrinterChangeNotices.clear();
    Use("[TagType]\nTagID = 8\nTagName = Tiny too\nNumberOfBlocks = 1\nBlockSize = 1\n");
    Tag().AdaptToPrinter();
    // The current tag is already empty at this point; it must not replace the parked one, and
    // nothing new is reported.
    ASSERT_NE(label->ExtraRFIDTag, nullptr);
    EXPECT_EQ(label->ExtraRFIDTag->DataFields[0].Blocks.size(), 2u);
    EXPECT_TRUE(label->PrinterChangeNotices.empty());

    // Back to the first printer: the user is asked.
    shown.clear();
    // Unattended, the stored reply is a refusal, so the tag's return proves that the reply was not
    // consulted.
    answer = reply == 0 ? 7 : reply;
    const bool unattended = reply == 0;
    JobFileRunning = unattended;
    Use(first);
    Tag().AdaptToPrinter();
    // Cleared before an ASSERT below can leave the test with the flag still set for others.
    JobFileRunning = false;
    EXPECT_EQ(shown, unattended ? std::vector<int>{} : std::vector<int>{6527});
    if (reply != 7) {
      EXPECT_EQ(Tag().GetTagType(), 101);
      ASSERT_EQ(Tag().GetDataFieldCount(), 2);
      EXPECT_EQ(Tag().DataFields[0].Blocks[1].Data, "0614141");
      EXPECT_TRUE(label->RfidUseTag);
    } else {
      EXPECT_EQ(Tag().GetTagType(), -1);
      EXPECT_EQ(Tag().TagInfo, nullptr);
      EXPECT_FALSE(label->RfidUseTag);
    }
  }
}

TEST_F(AdaptToPrinterTest, ReservedBlocksMoveDataPastTheNewRangeOnlyWithinTheField) {
  Use("[TagType]\nTagID = 1\nTagName = Plain\nNumberOfBlocks = 4\nBlockSize = 4\n");
  Tag().SetTagType(1, false);
  TRFIDTagData& f = Tag().DataFields[0];
  f.Blocks.resize(4);
  for (int i = 0; i < 4; ++i) f.Blocks[static_cast<size_t>(i)].Data = std::string(1, static_cast<char>('a' + i));
  TagTypeRecord reserving = Tag().TagInfo->Bytes;
  TRFIDTagInfo r(reserving, label.get());
  r.Set("NumberOfReservedBlocks", 2);
  // Two reserved blocks shift a, b, c, d to empty, empty, a, b; c and d fall off the end, since
  // the field stays at four blocks.
  Tag().AdaptReservedBlocks(r.Bytes);
  ASSERT_EQ(f.Blocks.size(), 4u);
  EXPECT_EQ(f.Blocks[0].Data, "");
  EXPECT_EQ(f.Blocks[1].Data, "");
  EXPECT_EQ(f.Blocks[2].Data, "a");
  EXPECT_EQ(f.Blocks[3].Data, "b");
  EXPECT_EQ(f.Blocks[3].nNum, 4);

  // A field shorter than the reserved range: only its own blocks are looked at.
  f.Blocks.resize(1);
  f.Blocks[0].Data = "x";
  r.Set("ReservedBlocksStartingPosition", 1);
  r.Set("NumberOfReservedBlocks", 5);
  Tag().AdaptReservedBlocks(r.Bytes);
  EXPECT_EQ(f.Blocks.size(), 1u);
  EXPECT_EQ(f.Blocks[0].Data, "x");
}

}  // namespace

// The label moved to a printer of declared printers that cannot write its tag: the change's
// summary says the tag was set aside and the label prints without RFID data until it returns;
// moved back, the tag is the label's again.
TEST_F(AdaptToPrinterTest, APrinterChangeThatSetsTheTagAsideSaysSoInItsSummary) {
  for (const auto& [name, model] : {std::pair<std::string, std::string>{"Dock", "kadro-tl300r.model"},
                                    {"Shelf", "kadro-tl203.model"}}) {
    kadro::platform::PrinterInfo p;
    p.Name = name;
    p.Driver = kadro::platform::LabelDriverName;
    p.Model = kadro::platform::LabelPrinterModelPath(model);
    p.Port = InHome(name + ".prn");
    ASSERT_EQ(kadro::platform::AddPrinter(p), ERROR_SUCCESS);
  }
  VerifyPrinters(nullptr, false);
  ASSERT_TRUE(label->Binding.SetPrinterByName("Dock"));
  Tag().SetTagType(201, false);
  ASSERT_FALSE(Tag().DataFields.empty());
  Tag().DataFields[0].Blocks.resize(1);
  Tag().DataFields[0].Blocks[0].Data = "KD";
  label->RfidUseTag = true;

  std::vector<std::pair<int32_t, std::string>> details;
  // Records ids and replies from answer, and also keeps the entries of message 5510, which the id
  // alone would not show.
  kadro::platform::SetErrorDisplay([&](const kadro::platform::ShownError& e) {
    shown.push_back(e.id);
    if (e.id == 5510) details = e.entries;
    return answer;
  });
  ASSERT_TRUE(label->Binding.SetPrinterByName("Shelf"));
  EXPECT_EQ(Tag().GetTagType(), -1);
  EXPECT_EQ(shown, std::vector<int>{5510});
  std::vector<int> ids;
  for (const auto& d : details) ids.push_back(d.first);
  // The notices arrive as entries of the single message 5510, not as messages of their own. 1367
  // is not among them; unlike FillTag, this test binds no object and does not set RfidHasUniqueRF.
  EXPECT_EQ(ids, (std::vector<int>{5511, 5512, 5513}));

  shown.clear();
  answer = 4;
  ASSERT_TRUE(label->Binding.SetPrinterByName("Dock"));
  EXPECT_EQ(shown, std::vector<int>{6527});
  EXPECT_EQ(Tag().GetTagType(), 201);
  ASSERT_FALSE(Tag().DataFields.empty());
  EXPECT_EQ(Tag().DataFields[0].Blocks[0].Data, "KD");
  EXPECT_TRUE(label->RfidUseTag);
  KadroPrinters.Flush();
}
