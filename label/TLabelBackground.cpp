// The background picture of a label as a picture object: made from what the label file or the
// stock keeps (an embedded bitmap or drawing, or the path of a linked file), turned, and placed
// over the label by its placement mode, so that the view, previews and every printer show it.
#include <algorithm>
#include <cmath>
#include <vector>

#include "label/TLabel.h"
#include "platform/gdi/TDib.h"
#include "platform/imaging/ImageLibrary.h"
#include "richobjects/TGraphics.h"
#include "services/ErrorReport.h"
#include "services/RunLog.h"
#include "services/TExtKadroError.h"
#include "services/MessageIds.h"

namespace {

// The object id every background picture carries.
constexpr uint32_t kBackgroundPictureId = 9876;
// Placement modes of the stored settings.
constexpr int kPlaceCentred = 1;
constexpr int kPlaceStretched = 3;
constexpr int kPlaceFitted = 4;

// The picture an embedded background keeps: a PNG or a packed DIB (kinds 1 and 3), or the bits
// of a drawing (kind 2). False when the bytes hold no such picture.
bool TakeEmbeddedBackground(TGraphics& g, int kind, bool png, const std::string& data) {
  std::vector<uint8_t> bytes(data.begin(), data.end());
  if (kind == 2) return g.TakePictureData(bytes, true);
  if (kind != 1 && kind != 3) return false;
  if (!png) return g.TakePictureData(bytes, false);
  std::optional<TDib> dib = kadro::platform::imaging::ReadPng(bytes.data(), bytes.size(), nullptr);
  if (!dib) return false;
  const std::vector<uint8_t>& packed = dib->Packed();
  return g.TakePictureData(std::vector<uint8_t>(packed.begin(), packed.end()), false);
}

}  // namespace

void TLabel::RebuildBackgroundPicture(bool report) {
  BackgroundPicture.reset();
  BackgroundPlacement = -1;
  if (!BackgroundPictureHas) return;
  std::unique_ptr<TGraphics> g;
  if (BackgroundPictureEmbedded) {
    g = std::make_unique<TGraphics>(this, kBackgroundPictureId);
    g->Rect = RECT{0, 0, 0, 0};
    if (!TakeEmbeddedBackground(*g, BackgroundPictureKind, BackgroundPicturePng, BackgroundPictureData)) return;
    if (!BackgroundPicturePath.empty()) g->OriginalFileName = BackgroundPicturePath;
  } else {
    g = std::make_unique<TGraphics>(this, kBackgroundPictureId, 0, 0, BackgroundPicturePath);
    if (g->GetDib() == nullptr && g->GetMetafile() == nullptr) {
      if (report) {
        ExtKadroError().AddEntry(15030, TKadroContents("FileName=" + BackgroundPicturePath));
        ReportError(Window, Msg::StockBackgroundNotRead);
      }
      return;
    }
  }
  const SIZE own = ToLogicalSize(PrinterScale, g->PictureSize.cx, g->PictureSize.cy);
  g->Rect = RECT{0, 0, own.cx, own.cy};
  // The stored turn is in degrees; a drawing turns by quarter turns only.
  const int degrees = ((BackgroundPictureRotation % 360) + 360) % 360;
  if (g->RotateFlag == 255) {
    g->Rotation = degrees;
  } else {
    g->RotateFlag = 7;
    g->Rotation = degrees / 90;
  }
  if (g->GetQuarterTurns() % 2 == 1) g->Rect = RECT{0, 0, own.cy, own.cx};
  BackgroundPicture = std::move(g);
  PrepareBackgroundForPrint();
}

void TLabel::PrepareBackgroundForPrint() {
  if (!BackgroundPicture) return;
  WriteRunLog("...before BgPic\r\n");
  TGraphics& g = *BackgroundPicture;
  const LONG lx = static_cast<LONG>(Settings.LabelSizeX), ly = static_cast<LONG>(Settings.LabelSizeY);
  SIZE s = ToLogicalSize(PrinterScale, g.PictureSize.cx, g.PictureSize.cy);
  if (g.GetQuarterTurns() % 2 == 1) std::swap(s.cx, s.cy);
  switch (BackgroundPictureMode) {
    case kPlaceCentred:
      // A picture larger than the label reaches beyond it on every side (clipping decides).
      g.Rect.left = (lx - s.cx) / 2;
      g.Rect.top = (ly - s.cy) / 2;
      g.Rect.right = g.Rect.left + s.cx;
      g.Rect.bottom = g.Rect.top + s.cy;
      BackgroundPlacement = 2;
      break;
    case kPlaceStretched:
      g.Rect = RECT{0, 0, lx, ly};
      BackgroundPlacement = 0;
      break;
    case kPlaceFitted: {
      if (s.cx <= 0 || s.cy <= 0) return;
      const double f = std::min(static_cast<double>(lx) / s.cx, static_cast<double>(ly) / s.cy);
      const LONG w = static_cast<LONG>(std::lround(s.cx * f)), h = static_cast<LONG>(std::lround(s.cy * f));
      // One printer dot in label units keeps the picture's edge off the label's edge.
      const int dpi = GetResX() > 0 ? GetResX() : 300;
      const LONG dot = static_cast<LONG>(std::lround(2540.0 / dpi));
      const LONG left = (lx - w) / 2, top = (ly - h) / 2;
      g.Rect = RECT{left + dot, top + dot, left + w - dot, top + h - dot};
      BackgroundPlacement = 1;
      break;
    }
    default:
      BackgroundPlacement = -1;
      return;
  }
  g.NeedsLayout = true;
  g.RecalcLayout();
}

bool TLabel::PrintsBackgroundPicture() const {
  if (!BackgroundPictureHas || !BackgroundPicture || !BackgroundPictureFlag) return false;
  // Only the first side carries it, and only the first colour pass.
  if (GetCurrentPage() >= 2 && Settings.PlaneCount >= GetCurrentPage()) return false;
  return !(ColourPlaneCount() > 1 && Settings.TwoColourBackSide != 0);
}
