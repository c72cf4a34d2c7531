// The label's preview pictures: the label painted without design aids into a bitmap, fitted
// into a rectangle of pixels, as the label file, automation and the dialogs show it.
#include <algorithm>
#include <cmath>

#include "label/TLabel.h"
#include "platform/framework/SysColors.h"
#include "services/TIO.h"
#include "services/TDeskTop.h"
#include "objects/TObject.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/gdi/TBitmap.h"
#include "platform/gdi/TDC.h"
#include "platform/gdi/TDib.h"
#include "variables/TPicture.h"

namespace {

constexpr int kPreviewSide = 100;
constexpr int kLargePreviewSide = 300;

// The sixteen colours of a preview picture kept in the label file.
const std::vector<RGBQUAD>& PreviewPalette() {
  static const std::vector<RGBQUAD> palette = [] {
    const uint8_t rgb[16][3] = {{0, 0, 0},       {128, 0, 0},   {0, 128, 0},   {128, 128, 0},
                                {0, 0, 128},     {128, 0, 128}, {0, 128, 128}, {128, 128, 128},
                                {192, 192, 192}, {255, 0, 0},   {0, 255, 0},   {255, 255, 0},
                                {0, 0, 255},     {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};
    std::vector<RGBQUAD> colours;
    for (const auto& c : rgb) colours.push_back(RGBQUAD{c[2], c[1], c[0], 0});
    return colours;
  }();
  return palette;
}

}  // namespace

std::optional<TDib> TLabel::MakePreviewDib(int width, int height, bool sampleValues, bool exactSize) {
  // A client's picture (the label renders a preview for automation) is in full colour; the
  // label alone lies on the face colour of the client's windows. The pictures of the file and of
  // the dialogs keep their sixteen colours on black.
  const bool client = RenderingPreview;
  const COLORREF background = client && !exactSize ? GetSysColor(COLOR_3DFACE) : RGB(0, 0, 0);
  // Dates, times and numbers show real current values in a preview picture, not their pictures'
  // texts; the flag is put back however the drawing ends.
  struct PreviewFlag {
    bool was = LabelPreviewRendering;
    PreviewFlag() { LabelPreviewRendering = true; }
    ~PreviewFlag() { LabelPreviewRendering = was; }
  } flag;
  // With sample values the objects take them for the picture, and show again what they showed
  // before once it is made.
  class SampleValues {
   public:
    SampleValues(TLabel& label, bool on) : label_(label), on_(on) {
      if (on_) label_.ShowSampleValues(true, state_);
    }
    ~SampleValues() {
      if (on_) label_.ShowSampleValues(false, state_);
    }

   private:
    TLabel& label_;
    bool on_;
    SampleState state_;
  } samples(*this, sampleValues);
  return DrawPreview(width, height, exactSize, !client, background);
}

void TLabel::ShowSampleValues(bool on, SampleState& state) {
  const bool rendering = LabelPreviewRendering;
  if (on) {
    state = SampleState{FillingPreview, SampleDisplayMode, MakingPreviewDib};
    MakingPreviewDib = true;
    FillingPreview = true;
    SampleDisplayMode = 1;
  } else {
    // What the objects showed before came from outside the picture.
    LabelPreviewRendering = false;
    FillingPreview = state.filling;
    SampleDisplayMode = state.sampleMode;
  }
  // The functions compute from the inputs' values first, then every object takes its variable's.
  PropagateVariable();
  for (TVar* v : Vars) ShowVariable(v);
  LabelPreviewRendering = rendering;
  if (!on) MakingPreviewDib = state.making;
}

std::optional<TDib> TLabel::DrawPreview(int width, int height, bool exactSize,
                                        bool sixteenColours, COLORREF backgroundColour) {
  if (width <= 0 || height <= 0) return std::nullopt;
  // The source: the whole page when the label shows it, else the label.
  const long sourceX = PageView ? Settings.PaperSizeX : Settings.LabelSizeX;
  const long sourceY = PageView ? Settings.PaperSizeY : Settings.LabelSizeY;
  if (sourceX <= 0 || sourceY <= 0) return std::nullopt;

  // Fit the source into the target keeping its proportions, centred across the other axis.
  RECT fitted{0, 0, width, height};
  if (static_cast<double>(sourceX) / width > static_cast<double>(sourceY) / height) {
    const int h = std::max(1, static_cast<int>(std::lround(static_cast<double>(sourceY) * width / sourceX)));
    fitted.top = (height - h) / 2;
    fitted.bottom = fitted.top + h;
  } else {
    const int w = std::max(1, static_cast<int>(std::lround(static_cast<double>(sourceX) * height / sourceY)));
    fitted.left = (width - w) / 2;
    fitted.right = fitted.left + w;
  }
  const int bitmapW = exactSize ? width : std::max(1, static_cast<int>(fitted.right - fitted.left) - 1);
  const int bitmapH = exactSize ? height : std::max(1, static_cast<int>(fitted.bottom - fitted.top) - 1);
  if (!exactSize) fitted = RECT{0, 0, fitted.right - fitted.left, fitted.bottom - fitted.top};

  TMemoryDC dc;
  TBitmap bitmap(bitmapW, bitmapH);
  dc.SelectObject(bitmap);
  const RECT background{0, 0, exactSize ? width + 1 : bitmapW, exactSize ? height + 1 : bitmapH};
  dc.FillRect(background, TBrush(backgroundColour));

  // A preview scale of one pixel per millimetre whose zoom fits the source into the bitmap.
  const int scaleW = exactSize ? width : bitmapW;
  const int scaleH = exactSize ? height : bitmapH;
  long zoom = 10000L * scaleW / sourceX;
  zoom = std::min(zoom, 10000L * scaleH / sourceY);
  PaintFitted(dc, fitted, zoom, SIZE{bitmapW, bitmapH});
  dc.RestoreBitmap();

  TDib dib(bitmap, 24);
  if (sixteenColours) {
    TDib mapped(bitmapW, bitmapH, 4, PreviewPalette());
    for (int y = 0; y < bitmapH; ++y)
      for (int x = 0; x < bitmapW; ++x) mapped.SetPixel(x, y, dib.GetPixel(x, y));
    dib = std::move(mapped);
  }
  return dib;
}

void TLabel::PaintFitted(TDC& dc, const RECT& fitted, long zoom, SIZE picture) {
  TXY* const previousScale = CurrentScale;
  const TXY previousPreview = PreviewScale;
  const POINT previousOrigin = DrawOrigin;
  const bool previousRendering = RenderingPreview;
  const bool previousDecorations = NoDecorations;
  const bool previousPlain = Painter.PlainRendering;
  PreviewScale.zoom = static_cast<int>(std::max(1L, zoom));
  PreviewScale.ppmX = PreviewScale.ppmY = 1.0;
  PreviewScale.dpiX = PreviewScale.dpiY = 25;
  CurrentScale = &PreviewScale;
  DrawOrigin = POINT{fitted.left, fitted.top};
  // A page view shows the label at its place on the page.
  if (PageView) {
    const POINT at = ToDevicePoint(PreviewScale, Settings.LabelOffsetX, Settings.LabelOffsetY);
    DrawOrigin.x += at.x;
    DrawOrigin.y += at.y;
  }
  RenderingPreview = true;
  NoDecorations = true;
  Painter.PlainRendering = true;
  Painter.Paint(dc, RECT{0, 0, picture.cx, picture.cy});
  Painter.PlainRendering = previousPlain;
  NoDecorations = previousDecorations;
  RenderingPreview = previousRendering;
  DrawOrigin = previousOrigin;
  PreviewScale = previousPreview;
  CurrentScale = previousScale;
}

std::optional<TDib> TLabel::RenderPreview(int side) {
  // The label alone, fitted into the square: a picture of exactly the fitted size, in full colour.
  const long lw = Settings.LabelSizeX, lh = Settings.LabelSizeY;
  if (side <= 0 || lw <= 0 || lh <= 0) return std::nullopt;
  const double scale = std::min(static_cast<double>(side) / lw, static_cast<double>(side) / lh);
  const int w = std::clamp(static_cast<int>(std::lround(lw * scale)), 1, side);
  const int h = std::clamp(static_cast<int>(std::lround(lh * scale)), 1, side);
  const bool pageView = PageView;
  PageView = false;
  std::optional<TDib> dib = DrawPreview(w, h, true, false, GetSysColor(COLOR_3DFACE));
  PageView = pageView;
  return dib;
}

void TLabel::WritePreviewBlock(TIO& io, int side) {
  // The user's preference "Save preview", and a label that keeps none (the document's choice).
  const bool wanted = SavePreviews && DeskTop.SavePreview;
  std::optional<TDib> dib = wanted ? MakePreviewDib(side, side, false, true) : std::nullopt;
  if (!dib) {
    io.WriteULong(0);
    return;
  }
  const auto& bytes = dib->Packed();
  io.WriteULong(static_cast<unsigned long>(bytes.size()));
  io.WriteHugeBytes(bytes.data(), static_cast<long>(bytes.size()));
}

void TLabel::SkipPreviewBlock(TIO& io) {
  unsigned long n = 0;
  io.ReadULong(n);
  if (n == 0) return;
  std::string preview;
  io.ReadBlock(preview);
  if (preview.size() != n) throw TXIO("the preview block does not match its size");
}

void TLabel::WritePreviewPicture(TIO& io) { WritePreviewBlock(io, kPreviewSide); }
void TLabel::WriteLargePreview(TIO& io) { WritePreviewBlock(io, kLargePreviewSide); }
