// The driver's page: object announcements, bitmap records in every format and the native
// shapes, drawn into the page or refused.
#include "platform/core/TextConv.h"
#include "platform/gdi/TBitmap.h"
#include "platform/gdi/TDib.h"
#include "platform/imaging/ImageLibrary.h"
#include "platform/print/RecordBytes.h"
#include "platform/print/labeldriver/LabelDriver.h"
#include "tests/support/KadroFixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>

namespace kadro::platform {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes Hex(const std::string& text) { return kadro::test::HexBytes(text); }

class LabelDriverPageTest : public kadro::test::KadroTest {
 protected:
  static LabelDriver Driver(const std::string& file) {
    std::string error;
    auto m = LoadLabelPrinterModel(file, &error);
    EXPECT_TRUE(m) << error;
    return LabelDriver(*m, LabelDriver::DefaultDevMode(*m, "P"));
  }
  // One record through the new way; the escape's result.
  static int Send(LabelDriver& d, int16_t code, const Bytes& payload) {
    Bytes frame(6 + payload.size(), 0);
    PutU16(frame, 0, static_cast<uint16_t>(std::min<size_t>(payload.size() + 4, 0xFFFF)));
    PutI16(frame, 2, code);
    std::copy(payload.begin(), payload.end(), frame.begin() + 6);
    Bytes answer(frame.size());
    return d.ExtEscape(PASSTHROUGH, frame, answer);
  }
  static Bytes Announcement(int number, RECT r, int kind, uint32_t colour = 0) {
    Bytes a(110, 0);
    PutU16(a, 0, 110);
    PutU16(a, 4, static_cast<uint16_t>(number));
    PutI16(a, 8, static_cast<int16_t>(r.left));
    PutI16(a, 10, static_cast<int16_t>(r.top));
    PutI16(a, 12, static_cast<int16_t>(r.right));
    PutI16(a, 14, static_cast<int16_t>(r.bottom));
    PutU16(a, 16, static_cast<uint16_t>(kind));
    PutU32(a, 20, colour);
    return a;
  }
  static Bytes BitmapRecord(int w, int h, int bytesPerRow, int format, const Bytes& data) {
    Bytes r(14 + std::max<size_t>(1, data.size()), 0);
    PutU16(r, 0, 15);
    PutU16(r, 2, static_cast<uint16_t>(w));
    PutU16(r, 4, static_cast<uint16_t>(h));
    PutU16(r, 6, static_cast<uint16_t>(bytesPerRow));
    PutU16(r, 8, static_cast<uint16_t>(format));
    PutU32(r, 10, static_cast<uint32_t>(data.size()));
    for (size_t i = 0; i < data.size(); ++i) r[14 + i] = data[i];
    return r;
  }
  static Bytes Box(int tx, int ty, uint32_t line, int radius, uint32_t fill) {
    Bytes b(16, 0);
    PutU16(b, 0, 16);
    PutI16(b, 2, static_cast<int16_t>(tx));
    PutI16(b, 4, static_cast<int16_t>(ty));
    PutU32(b, 6, line);
    PutI16(b, 10, static_cast<int16_t>(radius));
    PutU32(b, 12, fill);
    return b;
  }
  // A printer-font text record (6115) of a layout: 31 (below version 5), 47 or 113.
  static Bytes TextRecord(int layout, const std::string& face, int height, int rotation, uint16_t flags,
                          const Bytes& text) {
    const size_t header = layout == 113 ? 112 : layout == 47 ? 46 : 30;
    Bytes r(header + text.size(), 0);
    PutU16(r, 0, static_cast<uint16_t>(layout));
    PutText(r, 2, layout == 31 ? 16 : 32, face);
    const size_t at = layout == 31 ? 18 : 34;
    PutI16(r, at + 2, static_cast<int16_t>(height));
    PutU16(r, at + 6, static_cast<uint16_t>(rotation));
    if (layout != 31) PutU16(r, at + 8, flags);
    PutU16(r, header - 2, static_cast<uint16_t>(text.size()));
    std::copy(text.begin(), text.end(), r.begin() + static_cast<long>(header));
    return r;
  }
  // A barcode record (6097): Code 128 of `text`, bars across the run, quiet zones on.
  static Bytes BarcodeRecord(const std::string& text, uint32_t textPosition = 0) {
    Bytes r(25 + text.size(), 0);
    PutU16(r, 0, 1);
    PutU32(r, 2, 4);      // Code 128
    PutU32(r, 7, 25);     // module width
    PutU32(r, 11, 800);   // bar height
    PutU32(r, 15, textPosition);  // 0 no human-readable line, 1 below, 4 above
    r[19] = 1;
    PutU32(r, 21, static_cast<uint32_t>(text.size()));
    std::copy(text.begin(), text.end(), r.begin() + 25);
    return r;
  }
  static Bytes Narrow(const std::string& text) { return Bytes(text.begin(), text.end()); }
  static Bytes Utf16(const std::u16string& text) {
    Bytes b;
    for (char16_t c : text) b.push_back(static_cast<uint8_t>(c & 0xFF)), b.push_back(static_cast<uint8_t>(c >> 8));
    return b;
  }
  // The page after one announced text.
  static std::vector<uint32_t> TextPage(const std::string& model, RECT r, const Bytes& record, RECT* ink = nullptr) {
    LabelDriver d = Driver(model);
    EXPECT_GE(Send(d, 6095, Announcement(1, r, 301)), 0);
    EXPECT_GE(Send(d, 6115, record), 0);
    if (ink) *ink = InkBox(d.Page());
    return d.Page().Dots();
  }
  // The smallest rectangle holding every black dot (empty when none).
  static RECT InkBox(const LabelPage& page) {
    RECT box{page.Width(), page.Height(), 0, 0};
    for (int y = 0; y < page.Height(); ++y)
      for (int x = 0; x < page.Width(); ++x)
        if (page.IsBlack(x, y)) {
          box.left = std::min<LONG>(box.left, x), box.top = std::min<LONG>(box.top, y);
          box.right = std::max<LONG>(box.right, x + 1), box.bottom = std::max<LONG>(box.bottom, y + 1);
        }
    return box;
  }
  static std::string ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // The date so many days from today, DD.MM.YY.
  static std::string Day(int ahead) {
    std::tm at{};
    const std::time_t t = std::time(nullptr);
    localtime_r(&t, &at);
    at.tm_mday += ahead;
    at.tm_isdst = -1;
    std::mktime(&at);
    char text[32];
    std::strftime(text, sizeof text, "%d.%m.%y", &at);
    return std::string(text);
  }
  static int BlackIn(const LabelPage& page, RECT r) {
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) n += page.IsBlack(x, y);
    return n;
  }
};

// A text announced as a clock the printer keeps (its state word on, its variable marker date or
// time) carries the clock's picture: the printer prints its own date or time there, as it prints
// a fixed text of them. A picture it does not have, or a text that is no clock, prints as sent.
TEST_F(LabelDriverPageTest, APrinterKeptClockPrintsTheDateInItsPicture) {
  const RECT r{10, 10, 400, 60};
  const auto page = [&](const std::string& text, uint16_t marker) {
    LabelDriver d = Driver("kadro-tl203.model");
    Bytes a = Announcement(1, r, 301);
    if (marker != 0) {
      PutU16(a, 2, 1);
      PutU16(a, 6, 20001);
      PutU16(a, 18, marker);
    }
    EXPECT_GE(Send(d, 6095, a), 0);
    EXPECT_GE(Send(d, 6115, TextRecord(113, "Swiss 721", -28, 0, 0x1000, Utf16(Utf8ToUtf16(text)))), 0);
    return d.Page().Dots();
  };
  const auto now = [](const char* format) {
    const std::time_t t = std::time(nullptr);
    std::tm at{};
    localtime_r(&t, &at);
    char text[32];
    std::strftime(text, sizeof text, format, &at);
    return std::string(text);
  };
  const std::string day = now("%d.%m.%y");
  const auto clock = page("DD.MM.YY", 2);
  if (now("%d.%m.%y") != day) GTEST_SKIP() << "the day changed during the test";
  EXPECT_EQ(clock, page(day, 0));
  EXPECT_NE(clock, page("DD.MM.YY", 0));
  EXPECT_EQ(page("DD-MM", 2), page("DD-MM", 0));  // not one of the printer's pictures
}

// A kept date whose announcement carries an offset (here two days on) prints the moved date, as
// the label's own sample shows it; without an offset it prints today's.
TEST_F(LabelDriverPageTest, APrinterKeptClockPrintsItsOffsetDate) {
  const RECT r{10, 10, 400, 60};
  const auto page = [&](const std::string& text, bool kept, int16_t days) {
    LabelDriver d = Driver("kadro-tl203.model");
    Bytes a = Announcement(1, r, 301);
    if (kept) {
      PutU16(a, 2, 1);
      PutU16(a, 6, 20001);
      PutU16(a, 18, 2);
      PutI16(a, 36, days);
    }
    EXPECT_GE(Send(d, 6095, a), 0);
    EXPECT_GE(Send(d, 6115, TextRecord(113, "Swiss 721", -28, 0, 0x1000, Utf16(Utf8ToUtf16(text)))), 0);
    return d.Page().Dots();
  };
  const std::string today = Day(0);
  const auto moved = page("DD.MM.YY", true, 2);
  const auto plain = page("DD.MM.YY", true, 0);
  if (Day(0) != today) GTEST_SKIP() << "the day changed during the test";
  EXPECT_EQ(moved, page(Day(2), false, 0));
  EXPECT_EQ(plain, page(today, false, 0));
  EXPECT_NE(moved, plain);
}

// A label kept in the printer's store: its text names a join the printer computes (321, the
// definition following in a continuation record) of the printer's clock (317, two days on) and a
// value given for the label (318). The printer prints the join, framed by its prefix and suffix,
// with the separator decoded as the label stores it, as a plain text of that value prints.
TEST_F(LabelDriverPageTest, AJoinThePrinterComputesPrintsTheValuesItKeeps) {
  const RECT r{10, 10, 700, 60};
  const auto variable = [](uint16_t kind, uint16_t id, const std::string& value, const std::string& prefix,
                           const std::string& suffix) {
    Bytes v(363, 0);
    PutU16(v, 0, 363);
    PutU16(v, 4, kind);
    PutU16(v, 9, id);
    PutText(v, 43, 32, value);
    PutText(v, 107, 32, prefix);
    PutText(v, 139, 32, suffix);
    if (kind == 317) PutI16(v, 307, 2);
    return v;
  };
  const auto definition = [](uint16_t id, const std::string& text) {
    Bytes c(14 + text.size(), 0);
    PutU16(c, 0, 13);
    PutU16(c, 6, id);
    PutU16(c, 8, 4);
    PutU16(c, 10, static_cast<uint16_t>(text.size() + 1));
    std::copy(text.begin(), text.end(), c.begin() + 12);
    return c;
  };
  const std::string today = Day(0);
  LabelDriver d = Driver("kadro-tl300r.model");
  ASSERT_GE(Send(d, 6121, variable(317, 5, "DD.MM.YY", "", "")), 0);
  ASSERT_GE(Send(d, 6121, variable(318, 6, "L42", "", "")), 0);
  ASSERT_GE(Send(d, 6121, variable(321, 7, "", "<", ">")), 0);
  ASSERT_GE(Send(d, 6144, definition(7, "\x1b\x1b#003005#2D\x1b\x1b#003006")), 0);
  ASSERT_GE(Send(d, 6095, Announcement(1, r, 301)), 0);
  ASSERT_GE(Send(d, 6115, TextRecord(113, "Swiss 721", -28, 0, 0x1000, Utf16(u"\x1b\x1b#003007"))), 0);
  const std::vector<uint32_t> joined = d.Page().Dots();
  if (Day(0) != today) GTEST_SKIP() << "the day changed during the test";
  const std::string expected = "<" + Day(2) + "-L42>";
  EXPECT_EQ(joined, TextPage("kadro-tl300r.model", r, TextRecord(113, "Swiss 721", -28, 0, 0x1000, Utf16(Utf8ToUtf16(expected)))));
}

TEST_F(LabelDriverPageTest, ThePageIsTheHeadByTheLabelAndStartsWhite) {
  LabelDriver d = Driver("kadro-tl203.model");
  EXPECT_EQ(d.Page().Width(), 832);
  // 50 mm at 203 dpi is 399.6 dots: rounded as the program rounds the label it sends.
  EXPECT_EQ(d.Page().Height(), (500 * 203 + 127) / 254);
  EXPECT_EQ(BlackIn(d.Page(), RECT{0, 0, 832, d.Page().Height()}), 0);
}

TEST_F(LabelDriverPageTest, AMonochromePageKeepsEveryDotOfItsRectanglesAndPictures) {
  // One bit a dot: rectangles and grey pictures starting and ending on every place in a byte,
  // black on white and white on black, must touch their own dots and no other; the rows go to
  // the picture with the bits past the last dot left 0.
  for (const bool blackOnWhite : {true, false}) {
    for (int x0 = 0; x0 < 18; ++x0)
      for (int x1 = x0 + 1; x1 <= 27; ++x1) {
        SCOPED_TRACE(std::to_string(x0) + ".." + std::to_string(x1) + (blackOnWhite ? " black" : " white"));
        LabelPage page(29, 4, false);
        if (!blackOnWhite) page.Fill(RECT{0, 0, 29, 4}, 0);
        page.Fill(RECT{x0, 1, x1, 3}, blackOnWhite ? 0 : 0xFFFFFF);
        int wrong = 0;
        for (int y = 0; y < 4; ++y)
          for (int x = 0; x < 29; ++x) {
            const bool inside = y >= 1 && y < 3 && x >= x0 && x < x1;
            wrong += page.IsBlack(x, y) != (inside == blackOnWhite);
          }
        EXPECT_EQ(wrong, 0);
        EXPECT_EQ(page.MonoRow(0)[3] & 0x07, 0) << "bits past the last dot";
        // The same span as a grey picture: dark dots in the ink, light ones white.
        std::vector<uint8_t> grey(static_cast<size_t>(x1 - x0), 0);
        for (size_t i = 1; i < grey.size(); i += 2) grey[i] = 200;
        LabelPage put(29, 1, false);
        put.PutGray(x0, 0, x1 - x0, 1, grey.data(), 0, RECT{0, 0, 29, 1});
        for (int x = 0; x < 29; ++x) EXPECT_EQ(put.IsBlack(x, 0), x >= x0 && x < x1 && (x - x0) % 2 == 0) << x;
      }
  }
}

// A picture of one bit a dot goes on a page a byte at a time (eight bytes at a time where it
// is wide): at every offset against the page's bytes, cut by the clip and by the page's edges,
// over a page that is not blank, it sets exactly the dots the same picture set as words does, on
// monochrome and colour pages alike.
TEST_F(LabelDriverPageTest, BitRowsGoOnThePageAsTheirWordsDo) {
  const struct {
    int w, h;
    size_t bytesPerRow;  // padded to 16 bits, with stray bits past the last dot
    int pageWidth;
    std::vector<RECT> clips;
  } cases[] = {
      {37, 3, 6, 60, {{0, 0, 60, 6}, {3, 1, 41, 4}, {11, 0, 12, 6}, {0, 0, 60, 2}}},
      {203, 3, 26, 250, {{0, 0, 250, 6}, {5, 1, 171, 4}, {0, 0, 97, 6}, {70, 0, 250, 6}}},
  };
  for (const auto& c : cases) {
    const int w = c.w, h = c.h;
    std::vector<uint8_t> rows(c.bytesPerRow * h);
    uint32_t seed = 7;
    for (uint8_t& b : rows) b = static_cast<uint8_t>((seed = seed * 1103515245u + 12345u) >> 16);
    std::vector<uint32_t> words(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        words[static_cast<size_t>(y) * w + x] = (rows[static_cast<size_t>(y) * c.bytesPerRow + x / 8] & (0x80 >> (x & 7))) ? 0xFFFFFF : 0;
    for (const bool colour : {false, true})
      for (const RECT& clip : c.clips)
        for (int x = -9; x < 30; ++x) {
          SCOPED_TRACE(testing::Message() << w << " wide, " << (colour ? "colour" : "mono") << " x " << x << " clip "
                                          << clip.left << ".." << clip.right);
          LabelPage bits(c.pageWidth, 6, colour), dots(c.pageWidth, 6, colour);
          for (LabelPage* page : {&bits, &dots}) page->Fill(RECT{0, 2, c.pageWidth, 3}, 0);  // a black row under it
          bits.PutBits(x, 1, w, h, rows.data(), c.bytesPerRow, clip);
          dots.Put(x, 1, w, h, words.data(), clip);
          ASSERT_EQ(bits.Dots(), dots.Dots());
          if (!colour && c.pageWidth % 8 != 0) {
            EXPECT_EQ(bits.MonoRow(1)[c.pageWidth / 8] & (0xFF >> (c.pageWidth % 8)), 0) << "bits past the last dot";
          }
        }
  }
}

TEST_F(LabelDriverPageTest, MonochromeRowsLandAtTheAnnouncedPlace) {
  LabelDriver d = Driver("kadro-tl203.model");
  ASSERT_GE(Send(d, 6095, Announcement(7, RECT{100, 50, 110, 52}, 303)), 0);
  // 10 dots a row, padded to 16 bits: 1 = white. Row 0: dots 0-3 black; row 1: dot 9 black.
  ASSERT_GE(Send(d, 6116, BitmapRecord(10, 2, 2, 0, Hex("0F FF FF 80"))), 0);
  const LabelPage& p = d.Page();
  for (int x = 100; x < 110; ++x) {
    EXPECT_EQ(p.IsBlack(x, 50), x < 104) << x;
    EXPECT_EQ(p.IsBlack(x, 51), x == 109) << x;
  }
  EXPECT_EQ(BlackIn(p, RECT{0, 0, 832, 300}), 5);
}

TEST_F(LabelDriverPageTest, PackedRowsUnpackOnlyOnAPrinterThatTakesThem) {
  // Escape byte 00 (the least frequent), literals, then 00 len 6 dist 2: the two-byte row again.
  const Bytes packed = Hex("00 0F FF 00 06 02");
  {
    LabelDriver d = Driver("kadro-tl203.model");  // output mode 2
    ASSERT_GE(Send(d, 6095, Announcement(1, RECT{0, 0, 10, 4}, 303)), 0);
    ASSERT_GE(Send(d, 6116, BitmapRecord(10, 4, 2, 1, packed)), 0);
    EXPECT_EQ(BlackIn(d.Page(), RECT{0, 0, 10, 4}), 16);
  }
  {
    LabelDriver d = Driver("kadro-tl300r.model");  // object mode: no packed rows
    ASSERT_GE(Send(d, 6095, Announcement(1, RECT{0, 0, 10, 4}, 303)), 0);
    EXPECT_EQ(Send(d, 6116, BitmapRecord(10, 4, 2, 1, packed)), -1);
    EXPECT_TRUE(d.Records().back().Refused);
    EXPECT_EQ(d.Records().back().Reason, "packed bitmaps are not taken by this printer");
  }
}

TEST_F(LabelDriverPageTest, ColourRowsPcxAndTheOneWhiteDot) {
  LabelDriver d = Driver("kadro-tl300r.model");  // a colour printer
  // Format 4 at 32 bits: blue, green, red, 0.
  ASSERT_GE(Send(d, 6095, Announcement(2, RECT{10, 10, 12, 11}, 303)), 0);
  ASSERT_GE(Send(d, 6116, BitmapRecord(2, 1, 8, 4, Hex("00 00 FF 00  FF 00 00 00"))), 0);
  EXPECT_EQ(d.Page().At(10, 10), 0xFF0000u);
  EXPECT_EQ(d.Page().At(11, 10), 0x0000FFu);
  // Format 2: a 24-bit PCX image.
  TDib dib(3, 2, 24);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) dib.SetPixel(x, y, x == 1 ? RGB(0, 128, 0) : RGB(255, 255, 255));
  const Bytes pcx = imaging::EncodePcx24(dib);
  ASSERT_GE(Send(d, 6095, Announcement(3, RECT{20, 20, 23, 22}, 303)), 0);
  ASSERT_GE(Send(d, 6116, BitmapRecord(3, 2, 12, 2, pcx)), 0);
  EXPECT_EQ(d.Page().At(21, 21), 0x008000u);
  EXPECT_EQ(d.Page().At(20, 21), 0xFFFFFFu);
  // An empty object: one white dot, 4 bytes a row, which draws nothing.
  ASSERT_GE(Send(d, 6095, Announcement(4, RECT{30, 30, 30, 30}, 303)), 0);
  EXPECT_GE(Send(d, 6116, BitmapRecord(1, 1, 4, 4, Hex("FF FF FF 00"))), 0);
}

TEST_F(LabelDriverPageTest, ARepeatDrawsWhatTheDriverHoldsForTheObject) {
  LabelDriver d = Driver("kadro-tl203.model");
  ASSERT_GE(Send(d, 6095, Announcement(9, RECT{0, 0, 8, 1}, 303)), 0);
  ASSERT_GE(Send(d, 6116, BitmapRecord(8, 1, 2, 0, Hex("0F FF"))), 0);
  ASSERT_GE(Send(d, 6095, Announcement(9, RECT{100, 100, 108, 101}, 303)), 0);
  ASSERT_GE(Send(d, 6116, BitmapRecord(8, 1, 0, 2, {})), 0);
  EXPECT_EQ(BlackIn(d.Page(), RECT{100, 100, 108, 101}), 4);
  // Another object has nothing held.
  ASSERT_GE(Send(d, 6095, Announcement(10, RECT{0, 10, 8, 11}, 303)), 0);
  EXPECT_EQ(Send(d, 6116, BitmapRecord(8, 1, 0, 2, {})), -1);
}

TEST_F(LabelDriverPageTest, ABitmapLongerThanTheLengthWordStillArrivesWhole) {
  LabelDriver d = Driver("kadro-tl300r.model");
  const int w = 1248, h = 700;  // 156 bytes a row: 109200 bytes
  Bytes rows(static_cast<size_t>(156 * h), 0xFF);
  rows.back() = 0xFE;  // the last dot of the page's last row black
  ASSERT_GE(Send(d, 6095, Announcement(1, RECT{0, 0, w, h}, 303)), 0);
  ASSERT_GE(Send(d, 6116, BitmapRecord(w, h, 156, 0, rows)), 0);
  EXPECT_TRUE(d.Page().IsBlack(1247, 699));
  EXPECT_EQ(BlackIn(d.Page(), RECT{0, 0, w, h}), 1);
}

TEST_F(LabelDriverPageTest, RecordsTheDriverCannotTakeAreRefusedAndLeaveThePage) {
  struct Case {
    const char* model;
    Bytes announcement;  // empty: none
    int16_t code;
    Bytes record;
    const char* reason;
  };
  const RECT r{10, 10, 60, 40};
  const Case cases[] = {
      {"kadro-tl203.model", {}, 6116, BitmapRecord(1, 1, 2, 0, Hex("00 00")), "bitmap without an announced object"},
      {"kadro-tl203.model", Announcement(1, RECT{800, 0, 900, 10}, 303), 0, {}, "object rectangle outside the label"},
      {"kadro-tl203.model", Announcement(1, r, 303), 6116, BitmapRecord(50, 30, 6, 0, Bytes(240, 0)), "bytes per row do not match the width"},
      {"kadro-tl203.model", Announcement(1, r, 303), 6116, BitmapRecord(50, 30, 8, 0, Bytes(100, 0)), "bitmap length does not match its rows"},
      {"kadro-tl203.model", Announcement(1, r, 303), 6116, BitmapRecord(40, 30, 6, 0, Bytes(180, 0)), "bitmap size differs from the object's rectangle"},
      {"kadro-tl203.model", Announcement(1, r, 303), 6116, BitmapRecord(50, 30, 8, 3, Bytes(240, 0)), "unknown bitmap format"},
      {"kadro-tl203.model", Announcement(1, r, 303), 6116, BitmapRecord(50, 30, 8, 0, Bytes(10, 0)), "bitmap length does not match its rows"},
      {"kadro-tl203.model", Announcement(1, r, 302), 6096, Box(4, 4, 1, 0, 4), "box outside the printer's limits"},  // no hatches
      {"kadro-tl203.model", Announcement(1, r, 302), 6096, Box(4, 4, 1, 8, 0), "box outside the printer's limits"},  // no rounding
      {"kadro-tl203.model", Announcement(1, r, 313), 6130, Hex("14 00 04 00 01 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"), "the printer does not draw this shape"},
      {"kadro-tl300r.model", Announcement(1, r, 313), 6130, Hex("14 00 F4 01 01 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"), "ellipse outside the printer's limits"},
      {"kadro-tl203.model", Announcement(1, r, 305), 6096, Box(4, 4, 1, 0, 0), "shape record for an object of another kind"},
      {"kadro-tl203.model", Announcement(1, r, 302), 6096, Hex("10 00 04 00"), "shape record of a wrong size"},
      {"kadro-tl203.model", Announcement(1, RECT{10, 10, 11, 40}, 302), 6096, Box(1, 1, 1, 0, 0), "shape size outside the printer's limits"},
      {"kadro-tl203.model", Announcement(1, r, 306), 6131, Hex("0C 00 02 00 00 00 00 00 00 00 00 00"), "inverse box of an unknown variant"},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    LabelDriver d = Driver(c.model);
    int result = 0;
    if (!c.announcement.empty()) result = Send(d, 6095, c.announcement);
    if (c.code != 0) {
      ASSERT_GE(result, 0) << i;
      result = Send(d, c.code, c.record);
    }
    EXPECT_EQ(result, -1) << i;
    ASSERT_FALSE(d.Records().empty()) << i;
    EXPECT_TRUE(d.Records().back().Refused) << i;
    EXPECT_EQ(d.Records().back().Reason, c.reason) << i;
    EXPECT_EQ(BlackIn(d.Page(), RECT{0, 0, d.Page().Width(), d.Page().Height()}), 0) << i;
  }
}

TEST_F(LabelDriverPageTest, ABoxHasItsEdgesAndItsFill) {
  LabelDriver d = Driver("kadro-tl300r.model");
  const RECT r{100, 100, 200, 160};
  ASSERT_GE(Send(d, 6095, Announcement(1, r, 302)), 0);
  ASSERT_GE(Send(d, 6096, Box(5, 3, 1, 0, 0)), 0);
  const LabelPage& p = d.Page();
  EXPECT_TRUE(p.IsBlack(100, 130) && p.IsBlack(102, 130) && !p.IsBlack(103, 130));  // left edge, 3 dots
  EXPECT_TRUE(p.IsBlack(150, 104) && !p.IsBlack(150, 105));                        // top edge, 5 dots
  EXPECT_TRUE(p.IsBlack(199, 159) && !p.IsBlack(200, 159) && !p.IsBlack(199, 160));
  EXPECT_EQ(BlackIn(p, RECT{103, 105, 197, 155}), 0);
  // A horizontal hatch over the inside: every eighth row black.
  ASSERT_GE(Send(d, 6095, Announcement(2, RECT{300, 96, 340, 136}, 302)), 0);
  ASSERT_GE(Send(d, 6096, Box(1, 1, 0, 0, 32)), 0);
  // The page is drawn when asked for: ask again after more records.
  const LabelPage& hatched = d.Page();
  int blackRows = 0;
  for (int y = 96; y < 136; ++y) {
    const int n = BlackIn(hatched, RECT{300, y, 340, y + 1});
    EXPECT_TRUE(n == 0 || n == 40) << y;
    blackRows += n == 40;
  }
  EXPECT_EQ(blackRows, 5);
}

TEST_F(LabelDriverPageTest, AnInverseBoxTwiceGivesThePageBack) {
  LabelDriver d = Driver("kadro-tl203.model");
  ASSERT_GE(Send(d, 6095, Announcement(1, RECT{0, 0, 8, 2}, 303)), 0);
  ASSERT_GE(Send(d, 6116, BitmapRecord(8, 2, 2, 0, Hex("0F FF F0 FF"))), 0);
  const std::vector<uint32_t> before = d.Page().Dots();
  const Bytes inverse = Hex("0C 00 00 00 00 00 00 00 00 00 00 00");
  ASSERT_GE(Send(d, 6095, Announcement(2, RECT{2, 0, 6, 2}, 306)), 0);
  ASSERT_GE(Send(d, 6131, inverse), 0);
  EXPECT_FALSE(d.Page().IsBlack(2, 0));
  EXPECT_TRUE(d.Page().IsBlack(4, 0));
  ASSERT_GE(Send(d, 6131, inverse), 0);
  EXPECT_EQ(d.Page().Dots(), before);
  // The clearing variant whitens.
  ASSERT_GE(Send(d, 6131, Hex("0C 00 01 00 00 00 00 00 00 00 00 00")), 0);
  EXPECT_EQ(BlackIn(d.Page(), RECT{2, 0, 6, 2}), 0);
}

TEST_F(LabelDriverPageTest, AnEllipseStaysInsideItsRectangle) {
  LabelDriver d = Driver("kadro-tl300r.model");
  const RECT r{200, 200, 300, 260};
  ASSERT_GE(Send(d, 6095, Announcement(1, r, 313)), 0);
  ASSERT_GE(Send(d, 6130, Hex("14 00 04 00 01 00 00 00 02 00 00 00 00 00 00 00 00 00 00 00")), 0);
  const LabelPage& p = d.Page();
  const int all = BlackIn(p, RECT{0, 0, p.Width(), p.Height()});
  EXPECT_EQ(BlackIn(p, r), all);
  EXPECT_FALSE(p.IsBlack(200, 200));  // corners stay white
  EXPECT_TRUE(p.IsBlack(250, 230));   // solid fill
  EXPECT_TRUE(p.IsBlack(200, 230) && p.IsBlack(299, 230) && p.IsBlack(250, 200) && p.IsBlack(250, 259));
}

TEST_F(LabelDriverPageTest, ANewPageStartsWhite) {
  LabelDriver d = Driver("kadro-tl203.model");
  ASSERT_GE(Send(d, 6095, Announcement(1, RECT{0, 0, 10, 10}, 305)), 0);
  ASSERT_GE(Send(d, 6129, Hex("12 00 05 00 01 00 00 00 00 00 00 00 00 00 00 00 00 00")), 0);
  EXPECT_EQ(BlackIn(d.Page(), RECT{0, 0, 10, 10}), 100);
  Send(d, 6120, Bytes(8, 0));
  EXPECT_EQ(BlackIn(d.Page(), RECT{0, 0, 10, 10}), 0);
}


// The page is drawn only when asked for, and pictures or shapes that later records redraw are
// skipped: asking after every record (nothing can be skipped) and once at the end must give the
// same dots, through pictures over pictures, inversions between them, repeated boxes and repeats.
TEST_F(LabelDriverPageTest, ThePageAskedOnceEqualsThePageAskedAfterEveryRecord) {
  const Bytes inverse = Hex("0C 00 00 00 00 00 00 00 00 00 00 00");
  const std::vector<std::pair<int16_t, Bytes>> records = {
      {6095, Announcement(1, RECT{0, 0, 16, 2}, 303)},  {6116, BitmapRecord(16, 2, 2, 0, Hex("0F 3C F0 FF"))},
      {6095, Announcement(2, RECT{0, 0, 40, 20}, 302)}, {6096, Box(1, 1, 1, 0, 0)},
      {6095, Announcement(3, RECT{4, 0, 12, 2}, 306)},  {6131, inverse},
      {6095, Announcement(1, RECT{0, 0, 16, 2}, 303)},  {6116, BitmapRecord(16, 2, 2, 0, Hex("AA 55 00 FF"))},
      {6095, Announcement(2, RECT{0, 0, 40, 20}, 302)}, {6096, Box(1, 1, 1, 0, 0)},
      {6095, Announcement(4, RECT{2, 0, 10, 1}, 303)},  {6116, BitmapRecord(8, 1, 2, 0, Hex("00 00"))},
      {6095, Announcement(3, RECT{4, 0, 12, 2}, 306)},  {6131, inverse},
      {6095, Announcement(5, RECT{8, 1, 24, 3}, 303)},  {6116, BitmapRecord(16, 2, 2, 0, Hex("F0 0F 0F F0"))},
      {6095, Announcement(1, RECT{20, 10, 36, 12}, 303)}, {6116, BitmapRecord(16, 2, 0, 2, {})},
      {6095, Announcement(6, RECT{0, 0, 40, 20}, 302)}, {6096, Box(2, 2, 1, 0, 32)},
      {6095, Announcement(7, RECT{30, 5, 32, 6}, 303)}, {6116, BitmapRecord(2, 1, 8, 4, Hex("00 00 00 00 FF FF FF 00"))},
  };
  LabelDriver eager = Driver("kadro-tl300r.model");
  LabelDriver lazy = Driver("kadro-tl300r.model");
  for (size_t i = 0; i < records.size(); ++i) {
    ASSERT_GE(Send(eager, records[i].first, records[i].second), 0) << i;
    ASSERT_GE(Send(lazy, records[i].first, records[i].second), 0) << i;
    (void)eager.Page();
  }
  EXPECT_EQ(lazy.Page().Dots(), eager.Page().Dots());
  EXPECT_GT(BlackIn(lazy.Page(), RECT{0, 0, 40, 20}), 0);
  EXPECT_TRUE(lazy.Page().IsBlack(30, 5) && !lazy.Page().IsBlack(31, 5));
  // Records beyond what waits at most are drawn on the way, with the same result.
  LabelDriver many = Driver("kadro-tl300r.model");
  for (int n = 0; n < 2500; ++n)
    for (size_t i = 0; i < records.size(); ++i) ASSERT_GE(Send(many, records[i].first, records[i].second), 0) << n;
  EXPECT_EQ(many.Page().Dots(), eager.Page().Dots());
}

// A printer-font text prints: every layout of the record draws the same line in the model's
// font inside the cell the program announced for it, and nothing outside.
TEST_F(LabelDriverPageTest, APrinterFontTextDrawsTheSameLineInEveryLayout) {
  const RECT cell{100, 50, 500, 90};
  RECT ink{};
  const std::vector<uint32_t> v9 = TextPage("kadro-tl203.model", cell, TextRecord(113, "Font A", -30, 0, 0, Narrow("Hello 42")), &ink);
  EXPECT_GT(ink.right - ink.left, 60);
  EXPECT_GT(ink.bottom - ink.top, 12);
  EXPECT_TRUE(ink.left >= cell.left && ink.top >= cell.top && ink.right <= cell.right && ink.bottom <= cell.bottom);
  EXPECT_LT(ink.left, cell.left + 10);  // left-aligned by default
  const struct {
    const char* name;
    Bytes record;
  } same[] = {
      {"layout 47", TextRecord(47, "Font A", -30, 0, 0, Narrow("Hello 42"))},
      {"layout 31", TextRecord(31, "Font A", -30, 0, 0, Narrow("Hello 42"))},
      {"UTF-16", TextRecord(113, "Font A", -30, 0, 0x1000, Utf16(u"Hello 42"))},
  };
  for (const auto& c : same) EXPECT_EQ(TextPage("kadro-tl203.model", cell, c.record), v9) << c.name;
  // Code page 1252 is the printer's 8-bit text: E9 is the same "é" as UTF-16 00E9.
  EXPECT_EQ(TextPage("kadro-tl203.model", cell, TextRecord(113, "Font A", -30, 0, 0, Bytes{'c', 'a', 'f', 0xE9})),
            TextPage("kadro-tl203.model", cell, TextRecord(113, "Font A", -30, 0, 0x1000, Utf16(u"caf\u00e9"))));
  // A different text draws differently.
  EXPECT_NE(TextPage("kadro-tl203.model", cell, TextRecord(113, "Font A", -30, 0, 0, Narrow("Hello 43"))), v9);
}

TEST_F(LabelDriverPageTest, AlignmentRotationInverseAndMirrorOfAPrinterFontText) {
  const RECT cell{100, 50, 500, 90};
  const Bytes text = Narrow("Kadro");
  RECT left{}, centre{}, right{};
  TextPage("kadro-tl203.model", cell, TextRecord(113, "Font A", -30, 0, 0, text), &left);
  TextPage("kadro-tl203.model", cell, TextRecord(113, "Font A", -30, 0, 0x4000, text), &centre);
  TextPage("kadro-tl203.model", cell, TextRecord(113, "Font A", -30, 0, 0x8000, text), &right);
  EXPECT_NEAR((centre.left + centre.right) / 2, (cell.left + cell.right) / 2, 3);
  EXPECT_GT(right.right, cell.right - 6);
  EXPECT_EQ(right.right - right.left, left.right - left.left);

  // Half a turn puts every dot at the opposite corner of the cell.
  const std::vector<uint32_t> up = TextPage("kadro-tl203.model", cell, TextRecord(113, "Font A", -30, 0, 0, text));
  const std::vector<uint32_t> down = TextPage("kadro-tl203.model", cell, TextRecord(113, "Font A", -30, 2, 0, text));
  LabelDriver probe = Driver("kadro-tl203.model");
  const int w = probe.Page().Width();
  int differ = 0;
  for (int y = cell.top; y < cell.bottom; ++y)
    for (int x = cell.left; x < cell.right; ++x) {
      const int tx = cell.left + cell.right - 1 - x, ty = cell.top + cell.bottom - 1 - y;
      differ += up[static_cast<size_t>(y * w + x)] != down[static_cast<size_t>(ty * w + tx)];
    }
  EXPECT_EQ(differ, 0);

  // A quarter turn runs up a tall cell.
  RECT tall{};
  TextPage("kadro-tl203.model", RECT{200, 20, 240, 300}, TextRecord(113, "Font A", -30, 1, 0, text), &tall);
  EXPECT_GT(tall.bottom - tall.top, 2 * (tall.right - tall.left));
  EXPECT_GT(tall.bottom, 300 - 10);  // starting at the bottom edge

  // Inverse: the cell is ink, the letters are left white.
  LabelDriver inverse = Driver("kadro-tl203.model");
  ASSERT_GE(Send(inverse, 6095, Announcement(1, cell, 301)), 0);
  ASSERT_GE(Send(inverse, 6115, TextRecord(113, "Font A", -30, 0, 0x0008, text)), 0);
  LabelDriver plain = Driver("kadro-tl203.model");
  ASSERT_GE(Send(plain, 6095, Announcement(1, cell, 301)), 0);
  ASSERT_GE(Send(plain, 6115, TextRecord(113, "Font A", -30, 0, 0, text)), 0);
  const int area = (cell.right - cell.left) * (cell.bottom - cell.top);
  EXPECT_EQ(BlackIn(inverse.Page(), cell), area - BlackIn(plain.Page(), cell));

  // Mirror: read backwards, the ink of a left-aligned line goes to the cell's right.
  RECT mirrored{};
  TextPage("kadro-tl203.model", cell, TextRecord(113, "Font A", -30, 0, 0x0100, text), &mirrored);
  EXPECT_GT(mirrored.right, cell.right - 6);
}

// A right-to-left text comes in the order it is typed. A printer that announces text direction
// draws it in the order it is seen; one that does not draws the characters as they come.
TEST_F(LabelDriverPageTest, ARightToLeftTextReadsRightOnAPrinterThatKnowsTheDirection) {
  const RECT cell{100, 50, 500, 100};
  const Bytes typed = Utf16(u"\u05E9\u05DC\u05D5\u05DD 12"), seen = Utf16(u"12 \u05DD\u05D5\u05DC\u05E9");
  const auto page = [&](const char* model, uint16_t flags, const Bytes& text) {
    return TextPage(model, cell, TextRecord(113, "Swiss 721", -30, 0, static_cast<uint16_t>(0x1000 | flags), text));
  };
  const std::vector<uint32_t> readable = page("kadro-tl300r.model", 0, seen);
  EXPECT_NE(page("kadro-tl300r.model", 0, typed), readable);
  EXPECT_EQ(page("kadro-tl300r.model", 0x0800, typed), readable);
  // A text going left to right is drawn as it comes.
  EXPECT_EQ(page("kadro-tl300r.model", 0x0400, Utf16(u"Kadro")), page("kadro-tl300r.model", 0, Utf16(u"Kadro")));
  // Without the capability the flag means nothing to the printer.
  EXPECT_EQ(page("kadro-tl203.model", 0x0800, typed), page("kadro-tl203.model", 0, typed));
}

// A text's letters go over what lies under them: the box under a text shows between them.
TEST_F(LabelDriverPageTest, ATextOverABoxKeepsTheBox) {
  LabelDriver d = Driver("kadro-tl203.model");
  const RECT r{100, 50, 500, 90};
  ASSERT_GE(Send(d, 6095, Announcement(1, r, 302)), 0);
  ASSERT_GE(Send(d, 6096, Box(2, 2, 1, 0, 0)), 0);
  const int frame = BlackIn(d.Page(), r);
  ASSERT_GE(Send(d, 6095, Announcement(2, r, 301)), 0);
  ASSERT_GE(Send(d, 6115, TextRecord(113, "Font A", -30, 0, 0, Narrow("Kadro"))), 0);
  EXPECT_TRUE(d.Page().IsBlack(r.left, r.top) && d.Page().IsBlack(r.right - 1, r.bottom - 1));
  EXPECT_GT(BlackIn(d.Page(), r), frame);
}

// A job's pictures are written by a pool of workers while the job goes on: whatever the number
// of workers, every page's PNG holds the very bytes one thread writes, the pictures are listed in
// page order, and each shows its own page (a mark that moves from page to page).
TEST_F(LabelDriverPageTest, PicturesWrittenByManyWorkersEqualThoseWrittenByOne) {
  for (const char* model : {"kadro-tl203.model", "kadro-tl300r.model"}) {
    SCOPED_TRACE(model);
    constexpr int kPages = 13;
    std::vector<std::vector<std::string>> written;
    std::vector<std::vector<uint32_t>> pages;
    for (const unsigned workers : {1u, 4u}) {
      LabelDriver d = Driver(model);
      d.SetPictureWorkers(workers);
      const std::string port = InHome(std::string("job") + std::to_string(workers) + ".prn");
      ASSERT_TRUE(d.BeginJob(port));
      for (int page = 0; page < kPages; ++page) {
        d.BeginJobPage();
        ASSERT_GE(Send(d, 6095, Announcement(1, RECT{0, 0, 60, 40}, 302)), 0);
        ASSERT_GE(Send(d, 6096, Box(2, 2, 1, 0, 0)), 0);
        const RECT mark{10 + 8 * page, 10 + page, 18 + 8 * page, 12 + page};
        ASSERT_GE(Send(d, 6095, Announcement(2, mark, 303)), 0);
        ASSERT_GE(Send(d, 6116, BitmapRecord(8, 2, 2, 0, Hex("00 FF 0F FF"))), 0);
        // What the workers draw on their own: a held picture repeated from the first page, a
        // printer-font text and a barcode with its human-readable line (set by the text
        // libraries) that change from page to page.
        const RECT logo{140, 10, 156, 14};
        ASSERT_GE(Send(d, 6095, Announcement(3, logo, 303)), 0);
        ASSERT_GE(Send(d, 6116, page == 0 ? BitmapRecord(16, 4, 2, 0, Hex("F0 0F 0F F0 FF 00 00 FF"))
                                          : BitmapRecord(16, 4, 0, 0, {})),
                  0)
            << d.Records().back().Reason;
        const std::string counter = "No " + std::to_string(1000 + page);
        ASSERT_GE(Send(d, 6095, Announcement(4, RECT{10, 70, 300, 100}, 301)), 0);
        ASSERT_GE(Send(d, 6115, TextRecord(113, "Font A", -24, 0, 0, Narrow(counter))), 0);
        ASSERT_GE(Send(d, 6095, Announcement(5, RECT{20, 110, 320, 190}, 304)), 0);
        ASSERT_GE(Send(d, 6097, BarcodeRecord(counter, 1)), 0);
        // One worker: the page is looked at first, so the job's thread draws it, as before.
        if (workers == 1) {
          pages.push_back(d.Page().Dots());
          EXPECT_GT(BlackIn(d.Page(), RECT{10, 70, 300, 100}), 20);
          EXPECT_GT(BlackIn(d.Page(), RECT{20, 110, 320, 190}), 500);
          EXPECT_EQ(BlackIn(d.Page(), logo), 32);
        }
        ASSERT_TRUE(d.EndJobPage());
        Send(d, 6120, Bytes(8, 0));
      }
      ASSERT_TRUE(d.EndJob());
      ASSERT_EQ(d.JobPictures().size(), size_t(kPages));
      written.push_back(d.JobPictures());
    }
    for (int page = 0; page < kPages; ++page) {
      SCOPED_TRACE(page);
      char suffix[24];
      std::snprintf(suffix, sizeof suffix, "-%04d.png", page + 1);
      EXPECT_EQ(written[1][page], InHome(std::string("job4") + suffix));
      const std::string one = ReadFileBytes(written[0][page]), many = ReadFileBytes(written[1][page]);
      ASSERT_FALSE(one.empty());
      EXPECT_TRUE(one == many);
      // The picture is the page: decoded, every dot is the page's dot.
      auto dib = imaging::ReadPng(reinterpret_cast<const uint8_t*>(many.data()), many.size(), nullptr);
      ASSERT_TRUE(dib);
      auto&& driver = Driver(model);  // the page lives as long as its driver
      const LabelPage& size = driver.Page();
      ASSERT_EQ(dib->Width(), size.Width());
      ASSERT_EQ(dib->Height(), size.Height());
      int differing = 0;
      for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 330; ++x) {
          const uint32_t dot = pages[page][static_cast<size_t>(y) * size.Width() + x];
          const COLORREF c = dib->GetPixel(x, y);
          differing += (dot == 0) != (c == RGB(0, 0, 0));
        }
      EXPECT_EQ(differing, 0);
    }
  }
}

}  // namespace
// A page the printer prints several times (a label that does not change, asked for more than
// once) comes once with its count in the page's print parameters: each time it is printed is a
// picture of its own, numbered on, whatever the number of workers.
TEST_F(LabelDriverPageTest, APagePrintedSeveralTimesGivesAPictureForEachTime) {
  auto parameters = [](uint32_t copies) {
    Bytes p(22, 0);
    PutU16(p, 0, 22);
    PutU32(p, 2, copies);
    return p;
  };
  for (const unsigned workers : {1u, 4u}) {
    SCOPED_TRACE(workers);
    LabelDriver d = Driver("kadro-tl203.model");
    d.SetPictureWorkers(workers);
    const std::string port = InHome("copies" + std::to_string(workers) + ".prn");
    ASSERT_TRUE(d.BeginJob(port));
    const struct {
      uint32_t copies;
      RECT box;
    } pages[] = {{3, RECT{0, 0, 60, 40}}, {1, RECT{0, 0, 90, 40}}, {0, RECT{0, 0, 120, 40}}};
    for (const auto& page : pages) {
      d.BeginJobPage();
      ASSERT_GE(Send(d, 6098, parameters(page.copies)), 0);
      ASSERT_GE(Send(d, 6095, Announcement(1, page.box, 302)), 0);
      ASSERT_GE(Send(d, 6096, Box(2, 2, 1, 0, 0)), 0);
      ASSERT_TRUE(d.EndJobPage());
    }
    ASSERT_TRUE(d.EndJob());
    const std::vector<std::string>& pictures = d.JobPictures();
    ASSERT_EQ(pictures.size(), 5u);
    const std::string stem = InHome("copies" + std::to_string(workers));
    for (size_t i = 0; i < pictures.size(); ++i) EXPECT_EQ(pictures[i], stem + "-000" + std::to_string(i + 1) + ".png");
    const std::string first = ReadFileBytes(pictures[0]);
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(ReadFileBytes(pictures[1]), first);
    EXPECT_EQ(ReadFileBytes(pictures[2]), first);
    EXPECT_NE(ReadFileBytes(pictures[3]), first);
    // A count of none prints the page once.
    EXPECT_NE(ReadFileBytes(pictures[4]), ReadFileBytes(pictures[3]));
    EXPECT_FALSE(std::filesystem::exists(stem + "-0006.png"));
  }
}

// The port holds the last job only, and so do its pictures: a shorter job after a longer one
// leaves none of the longer one's last pages beside its own, whether it ends or is aborted.
TEST_F(LabelDriverPageTest, AShorterJobLeavesNoPictureOfAnEarlierLongerOne) {
  const std::string stem = InHome("again");
  const auto job = [&](int pages, bool abort) {
    LabelDriver d = Driver("kadro-tl203.model");
    d.SetPictureWorkers(2);
    ASSERT_TRUE(d.BeginJob(stem + ".prn"));
    for (int page = 0; page < pages; ++page) {
      d.BeginJobPage();
      ASSERT_GE(Send(d, 6095, Announcement(1, RECT{0, 0, 60 + 10 * page, 40}, 302)), 0);
      ASSERT_GE(Send(d, 6096, Box(2, 2, 1, 0, 0)), 0);
      ASSERT_TRUE(d.EndJobPage());
    }
    if (abort) d.AbortJob();
    else ASSERT_TRUE(d.EndJob());
  };
  const auto there = [&](int n) { return std::filesystem::exists(stem + "-000" + std::to_string(n) + ".png"); };
  // Not one of the port's pictures: stays.
  { std::ofstream(stem + "-notes.png") << "mine"; }
  job(4, false);
  for (int n = 1; n <= 4; ++n) EXPECT_TRUE(there(n)) << n;
  job(2, false);
  EXPECT_TRUE(there(1) && there(2));
  EXPECT_FALSE(there(3) || there(4));
  job(3, false);
  job(1, true);
  EXPECT_TRUE(there(1));
  EXPECT_FALSE(there(2) || there(3));
  EXPECT_TRUE(std::filesystem::exists(stem + "-notes.png"));
}

}  // namespace kadro::platform
