#include <gtest/gtest.h>

#include "platform/gdi/PrinterEscapes.h"
#include "platform/print/labeldriver/LabelPrinterModel.h"
#include "rfid/TRFIDTag.h"
#include "tests/printrun/PrintRunFixture.h"

namespace {

// The job's byte stream replayed into a fresh driver of the same model: what a printer that
// received this job would have taken.
std::unique_ptr<kadro::platform::LabelDriver> Replay(const std::string& stream, const std::string& modelFile) {
  std::string error;
  auto model = kadro::platform::LoadLabelPrinterModel(kadro::platform::LabelPrinterModelPath(modelFile), &error);
  EXPECT_TRUE(model) << error;
  if (!model) return nullptr;
  auto driver = std::make_unique<kadro::platform::LabelDriver>(
      *model, kadro::platform::LabelDriver::DefaultDevMode(*model, "Replay"));
  size_t at = 0;
  while (at + 6 <= stream.size()) {
    const auto* b = reinterpret_cast<const uint8_t*>(stream.data() + at);
    size_t size = 2 + (b[0] | (b[1] << 8));
    // A bitmap longer than the length word can count says its length in its own header.
    if (size == 2 + 0xFFFF && (b[2] | (b[3] << 8)) == 6116 && at + 20 <= stream.size())
      size = 6 + 14 + (static_cast<size_t>(b[16]) | static_cast<size_t>(b[17]) << 8 | static_cast<size_t>(b[18]) << 16 |
                       static_cast<size_t>(b[19]) << 24);
    if (at + size > stream.size()) break;
    std::vector<uint8_t> record(b, b + size), answer(size);
    EXPECT_GE(driver->ExtEscape(PASSTHROUGH, record, answer), 0)
        << "record " << (b[2] | (b[3] << 8)) << " at " << at << ": "
        << (driver->Records().empty() ? std::string() : driver->Records().back().Reason);
    at += size;
  }
  EXPECT_EQ(at, stream.size());
  return driver;
}

// A label whose RFID tag is in use writes, on every page, the tag's data with that label's
// values: a fixed text and the counter, each within one block of the tag.
TEST_F(PrintRunTest, ALabelWithItsTagInUseCarriesEachLabelsTagDataInItsPage) {
  MakeLabel("kadro-tl300r.model");
  counter->Length = 4;
  counter->Value = TKadroContents(std::string("0001"));
  label->RfidUseTag = true;
  TRFIDTag& tag = label->GetRFIDTag();
  tag.SetTagType(201, false);  // one field of 28 blocks of 4 bytes, sent in the short form
  ASSERT_FALSE(tag.DataFields.empty());
  TRFIDTagData& field = tag.DataFields[0];
  field.Blocks.resize(2);
  field.Blocks[0] = {0, 4, "KD", -1, nullptr, 0, 0, 0};
  field.Blocks[1] = {1, 4, "", counter->ID, counter, 0, 0, 0};

  ASSERT_TRUE(Print(3)) << lastError;
  EXPECT_EQ(options.PrintedCount, 3);
  const auto replayed = Replay(ReadFile(Port()), "kadro-tl300r.model");
  ASSERT_NE(replayed, nullptr);
  ASSERT_EQ(replayed->Encodings().size(), 6u);
  const int first = replayed->Encodings().front().Page;
  for (int n = 1; n <= 3; ++n)
    EXPECT_EQ(replayed->EncodingsOfPage(first + n - 1),
              "tag 201 part 1: 4B44\ntag 201 part 2: 3030303" + std::to_string(n) + "\n")
        << "label " << n;
}

// Without the tag in use, the same label sends no tag data at all.
TEST_F(PrintRunTest, ATagNotInUseSendsNoTagData) {
  MakeLabel("kadro-tl300r.model");
  label->GetRFIDTag().SetTagType(201, false);
  label->GetRFIDTag().DataFields[0].Blocks.resize(1);
  label->GetRFIDTag().DataFields[0].Blocks[0] = {0, 4, "KD", -1, nullptr, 0, 0, 0};
  ASSERT_TRUE(Print(2)) << lastError;
  const auto replayed = Replay(ReadFile(Port()), "kadro-tl300r.model");
  ASSERT_NE(replayed, nullptr);
  EXPECT_TRUE(replayed->Encodings().empty());
}

// A tag's data that cannot be written end the run before its first label, so no tag stays blank
// while its label prints, and the counter stays where it was.
class RFIDRunStopTest : public PrintRunTest {
 protected:
  void PrintWithCounterTag(const std::string& model, int length) {
    MakeLabel(model);
    counter->Length = length;
    const std::string first = std::string(static_cast<size_t>(length) - 1, '0') + "1";
    counter->Value = TKadroContents(first);
    label->RfidUseTag = true;
    label->GetRFIDTag().SetTagType(201, false);
    TRFIDTagData& field = label->GetRFIDTag().DataFields[0];
    field.Blocks.resize(1);
    field.Blocks[0] = {1, 4, "", counter->ID, counter, 0, 0, 0};
    EXPECT_FALSE(Print(3));
    EXPECT_EQ(options.PrintedCount, 0);
    EXPECT_EQ(counter->Value.Narrow(), first);
  }
};

TEST_F(RFIDRunStopTest, ACounterTooLongForItsBlock) { PrintWithCounterTag("kadro-tl300r.model", 6); }

TEST_F(RFIDRunStopTest, ADriverThatRefusesTheDataRecords) {
  PrintWithCounterTag(FaultyModel("kadro-tl300r.model", "Fail = 6126"), 4);
}

}  // namespace
