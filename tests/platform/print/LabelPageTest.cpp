// The driver's page drawn the quick ways (rows of bits a byte at a time, a symbol's bars a band at
// a time, a box as a few rectangles) against the same page drawn dot by dot, on pages whose dots
// were not white before.
#include "platform/gdi/GdiObjects.h"
#include "platform/gdi/TBitmap.h"
#include "platform/print/labeldriver/LabelPage.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

namespace kadro::platform {
namespace {

// A page's dots one by one, the way the quick paths must leave them.
struct DotModel {
  int Width, Height;
  bool Colour;
  std::vector<uint32_t> Dots;
  void Set(int x, int y, uint32_t dot) {
    if (x < 0 || y < 0 || x >= Width || y >= Height) return;
    Dots[static_cast<size_t>(y) * static_cast<size_t>(Width) + static_cast<size_t>(x)] = Colour ? dot & 0xFFFFFF : MonoPixel(dot);
  }
  void Fill(const RECT& r, uint32_t dot) {
    for (LONG y = r.top; y < r.bottom; ++y)
      for (LONG x = r.left; x < r.right; ++x) Set(static_cast<int>(x), static_cast<int>(y), dot);
  }
};

// A page and its model with the same scattered dots: black and white (and colours on a colour
// page) at random, so that a path that overwrites dots it should keep shows.
std::pair<LabelPage, DotModel> Scattered(int width, int height, bool colour, unsigned seed) {
  LabelPage page(width, height, colour);
  DotModel model{width, height, colour, page.Dots()};
  std::mt19937 random(seed);
  std::vector<uint32_t> dots(static_cast<size_t>(width) * static_cast<size_t>(height));
  for (uint32_t& dot : dots) dot = colour ? random() & 0xFFFFFF : (random() & 1 ? 0xFFFFFF : 0);
  page.Put(0, 0, width, height, dots.data(), RECT{0, 0, width, height});
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) model.Set(x, y, dots[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)]);
  return {std::move(page), std::move(model)};
}

void ExpectSameDots(const LabelPage& page, const DotModel& model) {
  ASSERT_EQ(page.Width(), model.Width);
  int differing = 0, first = -1;
  const std::vector<uint32_t> dots = page.Dots();
  for (size_t i = 0; i < dots.size(); ++i)
    if (dots[i] != model.Dots[i]) {
      if (first < 0) first = static_cast<int>(i);
      ++differing;
    }
  EXPECT_EQ(differing, 0) << "first at x " << first % model.Width << ", y " << first / model.Width;
}

constexpr uint32_t Black = 0, White = 0xFFFFFF;

// Rectangles filled in turn: each dot ends as the last rectangle over it says, whether the
// rectangles go together (FillEach) or one by one (Fill); the dots no rectangle covers keep
// what they were. Widths of 77 and 80 dots: rows with and without spare bits in their last byte;
// of 333, rows whose stretches of whole bytes are longer than a few words.
TEST(LabelPageTest, RectanglesFilledTogetherGiveTheDotsOfEachFilledInTurn) {
  using Rects = std::vector<std::pair<RECT, uint32_t>>;
  // A two-dimensional symbol's dark modules, 2 dots wide and 1 high, column by column: dozens of
  // bands, their edges coming again and out of order, each row with modules of its own.
  const auto modules = [] {
    Rects rects;
    for (int column = 0; column < 24; ++column)
      for (int row = 0; row < 40; ++row)
        if ((column * 7 + row * 3) % 5 < 2) rects.push_back({RECT{2 + 3 * column, 1 + row, 4 + 3 * column, 2 + row}, Black});
    return rects;
  };
  const struct {
    const char* name;
    Rects rects;
  } cases[] = {
      {"bars of one height on a white area",
       {{RECT{3, 4, 70, 30}, White}, {RECT{5, 6, 7, 28}, Black}, {RECT{9, 6, 12, 28}, Black}, {RECT{15, 6, 16, 28}, Black},
        {RECT{17, 6, 33, 28}, Black}, {RECT{60, 6, 69, 28}, Black}}},
      {"guard bars reaching lower", {{RECT{0, 0, 77, 40}, White}, {RECT{8, 2, 10, 30}, Black}, {RECT{12, 2, 14, 36}, Black},
                                     {RECT{40, 2, 41, 30}, Black}, {RECT{44, 2, 46, 36}, Black}}},
      {"later rectangles over earlier ones, white over black",
       {{RECT{10, 10, 50, 20}, Black}, {RECT{20, 5, 30, 25}, White}, {RECT{25, 12, 60, 14}, Black}, {RECT{0, 13, 77, 14}, White}}},
      {"inside one byte and across the last", {{RECT{9, 1, 11, 9}, Black}, {RECT{13, 1, 15, 9}, Black}, {RECT{70, 0, 77, 9}, Black},
                                               {RECT{72, 3, 90, 5}, White}}},
      {"clipped at every side of the page", {{RECT{-5, -3, 4, 50}, Black}, {RECT{-2, 40, 100, 45}, Black}, {RECT{60, -9, 200, 2}, White}}},
      {"empty rectangles among others", {{RECT{5, 5, 5, 20}, Black}, {RECT{6, 5, 30, 20}, Black}, {RECT{8, 9, 20, 9}, White},
                                         {RECT{31, 30, 30, 31}, Black}, {RECT{40, 5, 41, 20}, Black}}},
      {"one rectangle", {{RECT{1, 1, 76, 41}, Black}}},
      {"modules of a two-dimensional symbol, column by column", modules()},
      {"wider than a few words", {{RECT{2, 1, 330, 20}, Black}, {RECT{9, 3, 300, 18}, White}, {RECT{17, 5, 95, 16}, Black},
                                  {RECT{200, 22, 333, 40}, Black}}},
  };
  for (const int width : {77, 80, 333})
    for (const bool colour : {false, true})
      for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (colour ? ", colour" : ", monochrome") + ", width " + std::to_string(width));
        auto [together, model] = Scattered(width, 42, colour, 7);
        auto [oneByOne, unused] = Scattered(width, 42, colour, 7);
        for (const auto& [r, dot] : c.rects) model.Fill(r, dot), oneByOne.Fill(r, dot);
        together.FillEach(c.rects);
        ExpectSameDots(together, model);
        ExpectSameDots(oneByOne, model);
      }
}

// A grey picture puts the ink where a level is below half and white elsewhere, inside its clip:
// dots at every offset within a byte, pictures narrower than a byte, and levels right at half.
TEST(LabelPageTest, GreyPicturesPutInkBelowHalfAndWhiteElsewhere) {
  const struct {
    int x, y, w, h;
    RECT clip;
  } cases[] = {
      {0, 0, 64, 5, RECT{0, 0, 77, 42}},    {3, 2, 40, 7, RECT{0, 0, 77, 42}}, {13, 9, 5, 4, RECT{0, 0, 77, 42}},
      {9, 30, 61, 12, RECT{12, 33, 66, 40}}, {-4, -2, 90, 50, RECT{-9, -9, 99, 99}}, {70, 1, 7, 3, RECT{0, 0, 77, 42}},
  };
  std::mt19937 random(5);
  for (const bool colour : {false, true})
    for (const auto& c : cases) {
      SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y) + " " + std::to_string(c.w) + "x" + std::to_string(c.h) +
                   (colour ? " colour" : " monochrome"));
      std::vector<uint8_t> grey(static_cast<size_t>(c.w) * static_cast<size_t>(c.h));
      for (uint8_t& level : grey) {
        const unsigned r = random() % 4;
        level = static_cast<uint8_t>(r == 0 ? 127 : r == 1 ? 128 : random() & 0xFF);
      }
      const uint32_t ink = colour ? 0x2040C0 : 0;
      auto [page, model] = Scattered(77, 42, colour, 3);
      page.PutGray(c.x, c.y, c.w, c.h, grey.data(), ink, c.clip);
      for (int y = 0; y < c.h; ++y)
        for (int x = 0; x < c.w; ++x) {
          const int px = c.x + x, py = c.y + y;
          if (px < c.clip.left || px >= c.clip.right || py < c.clip.top || py >= c.clip.bottom) continue;
          model.Set(px, py, grey[static_cast<size_t>(y) * static_cast<size_t>(c.w) + static_cast<size_t>(x)] < 128 ? ink : White);
        }
      ExpectSameDots(page, model);
    }
}

// A box with square corners: edges of their thickness in the outline's dot (or white for the
// white line style), the inside in the fill's, and nothing where neither draws. Solid fills and
// outlines go as rectangles, hatches dot by dot: both against the dots a printer would set.
TEST(LabelPageTest, SquareBoxesSetTheDotsOfTheirEdgesAndFill) {
  const struct {
    const char* name;
    RECT r;
    int tx, ty;
    uint32_t line, fill;
  } cases[] = {
      {"outline only", RECT{5, 4, 60, 30}, 2, 3, 1, 0},
      {"outline and white fill", RECT{5, 4, 60, 30}, 1, 1, 1, 1},
      {"outline and black fill", RECT{9, 2, 70, 37}, 4, 2, 1, 2},
      {"fill without an outline", RECT{9, 2, 70, 37}, 4, 2, 0, 2},
      {"white line style", RECT{3, 3, 50, 20}, 2, 2, 32, 0},
      {"edges meeting in the middle", RECT{10, 10, 20, 16}, 4, 6, 1, 0},
      {"sides of a byte, of two and of more", RECT{8, 1, 77, 41}, 2, 8, 1, 0},
      {"sides across three bytes", RECT{3, 3, 75, 40}, 3, 14, 1, 0},
      {"edges of no thickness", RECT{10, 10, 40, 30}, 0, 0, 1, 2},
      {"past the page's edges", RECT{-6, -4, 90, 50}, 7, 9, 1, 1},
      {"grey fill", RECT{2, 2, 75, 40}, 1, 1, 1, 512},
      {"hatched inside", RECT{4, 4, 70, 38}, 2, 2, 1, 64},
      {"hatched without an outline", RECT{4, 4, 70, 38}, 2, 2, 0, 4},
  };
  for (const bool colour : {false, true})
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (colour ? ", colour" : ", monochrome"));
      const uint32_t ink = colour ? 0x2040C0 : 0;
      auto [page, model] = Scattered(77, 42, colour, 11);
      page.Box(c.r, c.tx, c.ty, 0, c.line, c.fill, ink);
      // The model: edges tx rows deep at the top and bottom, ty dots wide at the sides.
      const RECT inner{c.r.left + c.ty, c.r.top + c.tx, c.r.right - c.ty, c.r.bottom - c.tx};
      const bool hasInner = inner.right > inner.left && inner.bottom > inner.top;
      const auto fillDot = [&](int x, int y, uint32_t& dot) {
        switch (c.fill) {
          case 1: dot = White; return true;
          case 2: dot = ink; return true;
          case 512: {
            auto lighter = [&](int shift) { return std::min<uint32_t>(255, ((ink >> shift) & 0xFF) + 127) << shift; };
            dot = lighter(16) | lighter(8) | lighter(0);
            return true;
          }
          case 4:
          case 64: {  // hatches anchored at the page's corner
            const BYTE* bits = HatchPattern(c.fill == 4 ? HS_BDIAGONAL : HS_CROSS);
            dot = ink;
            return (bits[y & 7] & (0x80 >> (x & 7))) != 0;
          }
          default: return false;
        }
      };
      for (LONG y = c.r.top; y < c.r.bottom; ++y)
        for (LONG x = c.r.left; x < c.r.right; ++x) {
          const bool in = hasInner && x >= inner.left && x < inner.right && y >= inner.top && y < inner.bottom;
          uint32_t dot = 0;
          if (!in && c.line != 0) model.Set(static_cast<int>(x), static_cast<int>(y), c.line == 32 ? White : ink);
          else if (fillDot(static_cast<int>(x), static_cast<int>(y), dot)) model.Set(static_cast<int>(x), static_cast<int>(y), dot);
        }
      ExpectSameDots(page, model);
    }
}

}  // namespace
}  // namespace kadro::platform
