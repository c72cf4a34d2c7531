/*
 * Checks the encoding of 96-bit EPC tags at two levels, then the listing of a label's variables
 * for the RFID dialog. The codec functions take an encoding number and its parts as decimal text,
 * and give back hex, the bit width of each part, or an error text. The server tests send the same
 * values as one comma-separated string through Invoke, the way an automation client does, and read
 * the answer from a string passed by pointer. The listing is tested against fake automation
 * objects that answer members by name.
 */
#include "platform/core/TextConv.h"
#include "platform/servers/EpcCodec.h"
#include "platform/servers/RFIDDialogServer.h"
#include "tests/support/KadroFixture.h"

namespace {
using namespace kadro::platform;

// The worked examples of the GS1 EPC Tag Data Standard for the 96-bit schemes.
TEST(EpcCodecTest, TheStandardsWorkedExamplesEncode) {
  struct Case {
    int id;
    std::vector<std::string> parts;
    const char* hex;
    std::vector<int> bits;
  };
  // The widths leave out the 8-bit header and, except in the last row, the 3-bit partition: 8 + 3
  // + 3 + 24 + 20 + 38 = 96 for the first row. Its second byte, 74, is 011 101 00 in binary:
  // filter 3, partition 5 for a company prefix of 7 digits, then the prefix's first two bits. The
  // second row is filled up with 24 zero bits.
  const Case cases[] = {
      {1, {"3", "0614141", "812345", "6789"}, "3074257BF7194E4000001A85", {3, 24, 20, 38}},
      {2, {"3", "0614141", "1234567890"}, "3174257BF4499602D2000000", {3, 24, 34}},
      {3, {"3", "0614141", "12345", "400"}, "3274257BF460720000000190", {3, 24, 17, 41}},
      {4, {"3", "0614141", "12345", "400"}, "3374257BF40C0E4000000190", {3, 24, 20, 38}},
      {5, {"3", "0614141", "5678"}, "3474257BF40000000000162E", {3, 24, 58}},
      {6, {"952056", "2718", "1414"}, "3500E86F8000A9E000000586", {28, 24, 36}},
  };
  for (const Case& c : cases) {
    std::string hex, error;
    ASSERT_TRUE(EncodeEpc(c.id, c.parts, hex, error)) << c.id << ": " << error;
    EXPECT_EQ(hex, c.hex) << c.id;
    std::vector<int> bits;
    ASSERT_TRUE(EpcPartLengths(c.id, c.parts, bits, error)) << error;
    EXPECT_EQ(bits, c.bits) << c.id;
    EXPECT_EQ(EpcBitLength(c.id), 96);
    // The headers 0x30 to 0x35 belong to the encodings 1 to 6 in order; 0x36 is the first one past
    // them and gives 0.
    EXPECT_EQ(EpcEncodingOfHeader(0x2F + c.id), c.id);
  }
  EXPECT_EQ(EpcEncodingOfHeader(0x36), 0);
  EXPECT_EQ(EpcBitLength(9), 0);
}

TEST(EpcCodecTest, PartsThatDoNotFitAreRefused) {
  const std::vector<std::vector<std::string>> bad = {
      {"8", "0614141", "812345", "6789"},       // a filter of 3 bits
      {"3", "06141", "8123456", "6789"},        // a company prefix of 5 digits
      {"3", "0614141", "81234", "6789"},        // an item reference of the wrong length
      {"3", "0614141", "812345", "274877906944"},  // a serial of 39 bits
      {"3", "0614141", "8123x5", "6789"},
      {"3", "0614141", "812345"},
  };
  for (const auto& parts : bad) {
    std::string hex, error;
    EXPECT_FALSE(EncodeEpc(1, parts, hex, error)) << parts[2];
    EXPECT_FALSE(error.empty());
  }
}

TEST(EpcCodecTest, InputValuesAreSplitAtCommasOutsideQuotes) {
  // Inside quotes a comma is plain text and a doubled quote stands for one. The last comma closes
  // a value and opens no further one, so this gives four values, not five.
  EXPECT_EQ(SplitConversionInput("1,3,\"a,\"\"b\",,"), (std::vector<std::string>{"1", "3", "a,\"b", ""}));
  EXPECT_EQ(SplitConversionInput("4"), (std::vector<std::string>{"4"}));
}

// The server's conversion method as a client calls it.
TEST(RFIDDialogServerTest, ConversionsAnswerZeroOrKeepTheirError) {
  RFIDDialogServer server;
  // Keeps two answers apart: ok says that the server knows the member, while the returned number
  // says whether the conversion worked.
  auto call = [&](int mode, const std::string& input, std::u16string& out) {
    std::vector<TAutoVal> args{int32_t(mode), Utf8ToUtf16(input), &out};
    bool ok = false;
    const int32_t r = server.Invoke(3, TDispatchKind::Method, args, ok).AsLong();
    EXPECT_TRUE(ok);
    return r;
  };
  std::u16string out;
  EXPECT_EQ(call(1, "1,3,0614141,812345,6789,", out), 0);
  EXPECT_EQ(out, u"3074257BF7194E4000001A85");
  EXPECT_EQ(call(2, "1,3,0614141,812345,6789,", out), 0);
  EXPECT_EQ(out, u"3|24|20|38");
  // The header arrives in decimal: 48 is 0x30, which is encoding 1.
  EXPECT_EQ(call(3, "48", out), 0);
  EXPECT_EQ(out, u"1");
  EXPECT_EQ(call(4, "2", out), 0);
  EXPECT_EQ(out, u"96");
  // The serial is missing. The call must also empty out, which still holds the 96 of the call
  // before.
  EXPECT_EQ(call(1, "1,3,0614141,812345,", out), 1);
  EXPECT_TRUE(out.empty());
  bool ok = false;
  std::vector<TAutoVal> none;
  // Relies on the failed call just above: its error has to stay readable through later calls.
  EXPECT_NE(server.Invoke(4, TDispatchKind::PropertyGet, none, ok).AsLong(), 0);
  std::u16string text;
  std::vector<TAutoVal> ref{&text};
  server.Invoke(202, TDispatchKind::Method, ref, ok);
  EXPECT_FALSE(text.empty());
}

}  // namespace

namespace {
using namespace kadro::platform;

// An automation object answering the members the dialog asks by name.
class FakeObject : public TAutoDispatch {
 public:
  std::map<std::string, std::function<TAutoVal(std::vector<TAutoVal>&)>> members;
  TAutoVal Invoke(int32_t dispId, TDispatchKind, std::vector<TAutoVal>& args, bool& ok) override {
    ok = dispId >= 0 && dispId < static_cast<int32_t>(order.size());
    return ok ? members[order[static_cast<size_t>(dispId)]](args) : TAutoVal();
  }
  int32_t GetIdOfName(const std::string& name) const override {
    for (size_t i = 0; i < order.size(); ++i)
      if (order[i] == name) return static_cast<int32_t>(i);
    return -1;
  }
  void Add(const std::string& name, std::function<TAutoVal(std::vector<TAutoVal>&)> f) {
    order.push_back(name);
    members[name] = std::move(f);
  }
  std::vector<std::string> order;
};

TEST(RFIDDialogServerTest, TheDialogListsTheLabelsVariablesByNameWithTheirIds) {
  auto list = std::make_shared<FakeObject>();
  std::vector<std::shared_ptr<FakeObject>> vars;
  // Starts at 7 so that an id cannot be mistaken for a position, which would be 1 or 2.
  int32_t id = 7;
  for (const char16_t* name : {u"Serial", u"Batch"}) {
    auto v = std::make_shared<FakeObject>();
    // The name is captured by value, as is the id below, because both change with each turn and
    // the functions are called after the loop.
    v->Add("Name", [name](std::vector<TAutoVal>&) { return TAutoVal(name); });
    v->Add("ID", [id](std::vector<TAutoVal>&) { return TAutoVal(id); });
    ++id;
    vars.push_back(v);
  }
  list->Add("Count", [](std::vector<TAutoVal>&) { return TAutoVal(int32_t{2}); });
  list->Add("Item", [&](std::vector<TAutoVal>& a) {
    // Item counts from 1, so argument 1 gives vars[0].
    return TAutoVal(std::shared_ptr<TAutoDispatch>(vars[static_cast<size_t>(a[0].AsLong() - 1)]));
  });
  auto label = std::make_shared<FakeObject>();
  label->Add("Variables", [&](std::vector<TAutoVal>&) { return TAutoVal(std::shared_ptr<TAutoDispatch>(list)); });
  // By name, with the ID a tag block binds.
  std::vector<std::pair<std::string, int32_t>> listed;
  for (const TLabelVariableEntry& v : ListLabelVariables(label)) listed.emplace_back(v.Name, v.Id);
  EXPECT_EQ(listed, (std::vector<std::pair<std::string, int32_t>>{{"Serial", 7}, {"Batch", 8}}));
  EXPECT_TRUE(ListLabelVariables(nullptr).empty());
}

}  // namespace
