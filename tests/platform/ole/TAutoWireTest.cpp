/*
 * These tests hold the automation wire format to exact bytes and check that its encoders and
 * decoders undo each other. Requests go through EncodeAutoRequest and back through
 * DecodeAutoRequest; replies go through EncodeAutoReply and DecodeAutoReply, which need the same
 * TAutoOp because a reply does not carry the operation itself. A decoded request has two outcomes
 * to check: whether the body is well formed, and the refusal code of a call that is. The tests
 * share no state.
 */
#include "platform/ole/OleTypes.h"
#include "platform/ole/TAutoWire.h"
#include "tests/support/KadroFixture.h"

namespace {

using kadro::test::Hex;
using kadro::test::Unhex;

std::string Str(const std::vector<uint8_t>& v) { return std::string(v.begin(), v.end()); }
std::vector<uint8_t> Bytes(const std::string& hex) {
  const std::string s = Unhex(hex);
  return std::vector<uint8_t>(s.begin(), s.end());
}

TEST(TAutoWire, InvokeRequestFrameIsByteExact) {
  TAutoRequest r;
  r.Op = TAutoOp::Invoke;
  r.Handle = 1;
  r.DispId = 4;
  r.Kind = 1;
  // One argument per type, so that each wire form appears once. The body is 11 bytes of head
  // (operation 1, handle 4, DISPID 4, kind 1, count 1) and 6 + 8 + 4 + 4 + 6 + 2 = 30 bytes of
  // arguments, 41 in all. The length in front does not count its own four bytes.
  r.Args = {TAutoVal(int32_t{5}), TAutoVal(u"x"), TAutoVal(true), TAutoVal(int16_t{-2}), TAutoVal(TAutoHandle{3}),
            TAutoVal()};
  EXPECT_EQ(Hex(Str(FrameAutoBody(EncodeAutoRequest(r)))),
            "29000000"                // length 41
            "04" "01000000" "04000000" "01" "06"
            "0300" "05000000"         // I4 5
            "0800" "02000000" "7800"  // BSTR "x"
            "0b00" "ffff"             // BOOL true is -1
            "0200" "feff"             // I2 -2
            "0900" "03000000"         // DISPATCH handle 3
            "0000");                  // EMPTY
}

TEST(TAutoWire, RequestsOfEveryKindRoundTrip) {
  std::vector<TAutoRequest> cases(6);
  cases[0].Op = TAutoOp::CreateObject;
  cases[0].Text = u"Tessaly2.Application";
  cases[1].Op = TAutoOp::GetObject;
  cases[1].Text = u"/tmp/a label.lbl";
  cases[2].Op = TAutoOp::GetIdsOfNames;
  cases[2].Handle = 9;
  cases[2].Text = u"errorid";
  cases[3].Op = TAutoOp::Invoke;
  cases[3].Handle = 2;
  // Negative, so the round trip also shows that the sign of a DISPID survives.
  cases[3].DispId = -3;
  cases[3].Kind = 4;
  cases[3].Args = {TAutoVal(2.5), TAutoVal(u"Grüße 😀\u0000z")};
  cases[4].Op = TAutoOp::Release;
  // The largest 32-bit handle must come back unchanged.
  cases[4].Handle = 0xFFFFFFFF;
  cases[5].Op = TAutoOp::Describe;
  cases[5].Handle = 1;
  for (const TAutoRequest& r : cases) {
    const std::vector<uint8_t> body = EncodeAutoRequest(r);
    TAutoRequest back;
    // Starts at a value other than S_OK_, so a decoder that left it untouched would fail the check
    // below.
    HRESULT_T refusal = 1;
    ASSERT_TRUE(DecodeAutoRequest(body.data(), body.size(), back, refusal)) << static_cast<int>(r.Op);
    EXPECT_EQ(refusal, S_OK_);
    EXPECT_EQ(back.Op, r.Op);
    EXPECT_EQ(back.Text, r.Text);
    EXPECT_EQ(back.Handle, r.Handle);
    EXPECT_EQ(back.DispId, r.DispId);
    EXPECT_EQ(back.Kind, r.Kind);
    // Must stop the test on a mismatch, because the loop below indexes both lists by the length of
    // one.
    ASSERT_EQ(back.Args.size(), r.Args.size());
    for (size_t i = 0; i < r.Args.size(); ++i) EXPECT_TRUE(back.Args[i] == r.Args[i]);
  }
}

TEST(TAutoWire, RepliesAreByteExactAndKeepTheirTypes) {
  TAutoReply ok;
  ok.Value = TAutoVal(true);
  EXPECT_EQ(Hex(Str(EncodeAutoReply(TAutoOp::Invoke, ok))), "000000000b00ffff");
  ok.Value = TAutoVal(int32_t{1});
  EXPECT_EQ(Hex(Str(EncodeAutoReply(TAutoOp::Invoke, ok))), "00000000030001000000");
  TAutoReply failed;
  failed.Result = DISP_E_EXCEPTION;
  failed.ErrorText = u"no";
  // The code 0x80020009 goes out low byte first. The text length counts bytes, not characters: two
  // UTF-16 units give 4. No value follows a failed result.
  EXPECT_EQ(Hex(Str(EncodeAutoReply(TAutoOp::Invoke, failed))), "09000280" "04000000" "6e006f00");
  // The value left from the check above is still set, but the answer to GetIdsOfNames carries only
  // the DISPID, 19 = 0x13.
  ok.DispId = 19;
  EXPECT_EQ(Hex(Str(EncodeAutoReply(TAutoOp::GetIdsOfNames, ok))), "0000000013000000");

  // A boolean stays a boolean and a short a short on the way back.
  for (const TAutoVal& v : {TAutoVal(true), TAutoVal(int32_t{-1}), TAutoVal(int16_t{-1}), TAutoVal(u"")}) {
    TAutoReply r;
    r.Value = v;
    const auto body = EncodeAutoReply(TAutoOp::Invoke, r);
    TAutoReply back;
    ASSERT_TRUE(DecodeAutoReply(TAutoOp::Invoke, body.data(), body.size(), back));
    // The type is compared on its own, so the check does not depend on what operator== takes as
    // equal.
    EXPECT_EQ(back.Value.VarType(), v.VarType());
    EXPECT_TRUE(back.Value == v);
  }
}

TEST(TAutoWire, DescriptionRoundTrips) {
  TAutoReply r;
  r.Describe.Class = u"kadroApp";
  r.Describe.Description = u"KADRO Label Application Object";
  r.Describe.Flags = 323;
  r.Describe.Members.push_back({u"ErrorID", 19, 2, VT_I4, u"", {}});
  // This member has an argument and the one before has none, so both an empty and a filled inner
  // list pass through.
  r.Describe.Members.push_back({u"Print", 4, 1, VT_I4, u"", {{u"Quantity", VT_BSTR}}});
  const auto body = EncodeAutoReply(TAutoOp::Describe, r);
  TAutoReply back;
  ASSERT_TRUE(DecodeAutoReply(TAutoOp::Describe, body.data(), body.size(), back));
  EXPECT_EQ(back.Describe.Class, u"kadroApp");
  EXPECT_EQ(back.Describe.Flags, 323u);
  ASSERT_EQ(back.Describe.Members.size(), 2u);
  EXPECT_EQ(back.Describe.Members[1].Args[0].first, u"Quantity");
}

// Bodies that no decoder may take: each closes its connection. Refused calls keep it.
TEST(TAutoWire, MalformedBodiesAreRefused) {
  // The refusal is compared only where wellFormed is true; for the other rows its value is a
  // filler.
  struct Case {
    const char* hex;
    bool wellFormed;
    HRESULT_T refusal;
  } cases[] = {
      {"", false, 0},                                       // no operation
      {"07", false, 0},                                     // unknown operation
      {"0105000000610062", false, 0},                       // odd text length
      {"0110000000610062", false, 0},                       // text past the body
      {"05010000", false, 0},                               // handle cut short
      {"0501000000ff", false, 0},                           // bytes after the request
      {"04010000000100000001010b000100", false, 0},        // BOOL neither 0 nor -1
      {"040100000001000000010103000100", false, 0},        // I4 cut short
      {"040100000001000000012100", true, DISP_E_BADPARAMCOUNT},  // 33 arguments
      {"04010000000100000001011300", true, DISP_E_BADVARTYPE},   // VT_UI4: no wire form here
      {"040100000001000000010100200000", true, DISP_E_BADVARTYPE},  // arrays neither
  };
  for (const Case& c : cases) {
    const std::vector<uint8_t> body = Bytes(c.hex);
    TAutoRequest r;
    HRESULT_T refusal = S_OK_;
    // A refused call still counts as decoded. In the row with 33 arguments the count byte 21 is
    // followed by a single byte, yet the body is well formed, so the count must be judged before
    // any argument is read.
    EXPECT_EQ(DecodeAutoRequest(body.data(), body.size(), r, refusal), c.wellFormed) << c.hex;
    if (c.wellFormed) {
      EXPECT_EQ(refusal, c.refusal) << c.hex;
    }
  }
}

}  // namespace
