#include "labelsetup/TLabelPreview.h"

#include "label/TLabel.h"
#include "platform/framework/SysColors.h"
#include "platform/framework/TApplication.h"
#include "platform/framework/TModule.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/gdi/TBitmap.h"
#include "platform/gdi/TDC.h"

namespace {

// Destination AND NOT source: clears the pixels the mask marks.
constexpr DWORD kRopAndNotSource = 0x00220326;

RECT ClientOf(const TWindow& w) { return w.GetClientRect(); }

void DrawButtonFace(TDC& dc, const RECT& item) {
  dc.FillRect(item, TBrush(GetSysColor(COLOR_BTNFACE)));
  dc.FrameRect(item, TBrush(GetSysColor(COLOR_BTNSHADOW)));
}

// The system's question icon: a blue disc with a white question mark, 32 pixels.
void DrawQuestionIcon(TDC& dc, int x, int y) {
  const TBrush blue(RGB(0, 64, 192));
  const TPen none(RGB(0, 64, 192));
  dc.SelectObject(blue);
  dc.SelectObject(none);
  dc.Ellipse(x + 1, y + 1, x + 31, y + 31);
  dc.RestoreBrush();
  dc.RestorePen();
  const TBrush white(RGB(255, 255, 255));
  for (const RECT& r : {RECT{x + 11, y + 7, x + 21, y + 10}, RECT{x + 18, y + 10, x + 21, y + 16},
                        RECT{x + 14, y + 15, x + 21, y + 18}, RECT{x + 14, y + 18, x + 17, y + 21},
                        RECT{x + 14, y + 23, x + 17, y + 26}})
    dc.FillRect(r, white);
}

}  // namespace

void DrawTransparentPicture(TDC& dc, const TBitmap& picture, int x, int y) {
  const int w = picture.Width(), h = picture.Height();
  if (w < 2 || h < 2) return;
  const COLORREF transparent = picture.GetPixel(1, 1);

  // The picture copied into a bitmap like the screen's.
  TBitmap copy(dc, w, h);
  TMemoryDC copyDC(dc);
  copyDC.SelectObject(copy);
  for (int row = 0; row < h; ++row)
    for (int col = 0; col < w; ++col) copy.SetPixel(col, row, picture.GetPixel(col, row));
  copy.Touch();

  // The mask: white where the transparent colour is, black elsewhere.
  TBitmap mask(w, h, 1, 1);
  TMemoryDC maskDC(dc);
  maskDC.SelectObject(mask);
  copyDC.SetBkColor(transparent);
  maskDC.BitBlt(0, 0, w, h, copyDC, 0, 0, SRCCOPY);

  // The transparent pixels of the copy blacked out.
  copyDC.SetBkColor(RGB(255, 255, 255));
  copyDC.SetTextColor(RGB(0, 0, 0));
  copyDC.BitBlt(0, 0, w, h, maskDC, 0, 0, kRopAndNotSource);

  // Onto the screen: AND with the mask keeps what lies under the transparent pixels, OR with the
  // copy puts the picture in.
  const COLORREF oldBk = dc.SetBkColor(RGB(255, 255, 255));
  const COLORREF oldText = dc.SetTextColor(RGB(0, 0, 0));
  dc.BitBlt(x, y, w, h, maskDC, 0, 0, SRCAND);
  dc.BitBlt(x, y, w, h, copyDC, 0, 0, SRCPAINT);
  dc.SetBkColor(oldBk);
  dc.SetTextColor(oldText);
  maskDC.RestoreBitmap();
  copyDC.RestoreBitmap();
}

// --- TLabelButton ---------------------------------------------------------------------------

void TLabelButton::DrawItem(TDC& dc, const RECT& item) {
  DrawButtonFace(dc, item);
  if (source_)
    dc.StretchBlt(item.left, item.top, item.right - item.left, item.bottom - item.top, *source_, 0, 0, size_.cx,
                  size_.cy, SRCCOPY);
}

void TLabelButton::Paint(TDC& dc, bool, const RECT&) { DrawItem(dc, ClientOf(*this)); }

// --- TPrinterLayout -------------------------------------------------------------------------

TPrinterLayout::TPrinterLayout(TWindow* parent, int id, unsigned firstBitmapId, TLabel* label, TModule* module)
    : TControl(parent, id, std::string(), module), firstBitmapId_(firstBitmapId), label_(label) {}

int TPrinterLayout::ChoosePicture() const {
  // The driver's rotation only counts when the output is rotated and the rotation is known;
  // then it turns the choice the other way round.
  const bool rotated = rotated_ != 0 && driverRotation_ != -1;
  const bool driverTurns = driverRotation_ == 1;
  const int across = landscape_ ? 1 : 0;
  if (!rotated) return across + (driverTurns ? 2 : 0);
  return across + (driverTurns ? 0 : 2);
}

void TPrinterLayout::Draw(TDC& dc, const RECT& client) {
  chosen_ = ChoosePicture();
  TModule* module = GetModule();
  const std::shared_ptr<const TBitmap> picture =
      module ? module->LoadBitmap(firstBitmapId_ + static_cast<unsigned>(chosen_)) : nullptr;
  if (!picture) return;
  const int x = client.left + (client.right - client.left - picture->Width()) / 2;
  const int y = client.top + (client.bottom - client.top - picture->Height()) / 2;
  DrawTransparentPicture(dc, *picture, x, y);
}

void TPrinterLayout::Paint(TDC& dc, bool, const RECT&) { Draw(dc, ClientOf(*this)); }

// --- TLabelPreview --------------------------------------------------------------------------

TLabelPreview::TLabelPreview(TWindow* parent, int id, TLabel* label, TModule* module)
    : TControl(parent, id, std::string(), module), label_(label),
      landscape_(label && label->GetOrientation() == DMORIENT_LANDSCAPE),
      paperWidth_(label ? label->Settings.PageSizeX : 0), paperHeight_(label ? label->Settings.PageSizeY : 0) {}

void TLabelPreview::SetPaperSize(long width, long height) {
  paperWidth_ = width;
  paperHeight_ = height;
  Redraw();
}

void TLabelPreview::SetLandscape(bool landscape) {
  if (landscape == landscape_) return;
  landscape_ = landscape;
  std::swap(paperWidth_, paperHeight_);
  Redraw();
}

void TLabelPreview::Redraw() {
  if (!IsWindow()) return;
  if (TWindow* parent = GetParent()) {
    const RECT client = GetClientRect();
    const POINT origin = parent->ScreenToClient(ClientToScreen(POINT{client.left, client.top}));
    parent->InvalidateRect(RECT{origin.x, origin.y, origin.x + client.right - client.left,
                                origin.y + client.bottom - client.top},
                           true);
  }
  Invalidate(true);
}

RECT TLabelPreview::PaperRect(int w, int h) const {
  if (paperHeight_ < paperWidth_) return RECT{0, h / 6, w, h - h / 6};
  return RECT{w / 6, 0, w - w / 6, h};
}

void TLabelPreview::Draw(TDC& dc, const RECT& client) {
  const int w = client.right - client.left, h = client.bottom - client.top;
  const TPen white(RGB(255, 255, 255), 1);
  dc.SelectObject(white);
  RECT paper = PaperRect(w, h);
  paper.left += client.left;
  paper.right += client.left;
  paper.top += client.top;
  paper.bottom += client.top;
  dc.RoundRect(paper.left, paper.top, paper.right, paper.bottom, w / 6, h / 6);
  dc.RestorePen();
  TModule* module = GetModule();
  if (const std::shared_ptr<const TBitmap> picture = module ? module->LoadBitmap(PictureId) : nullptr) {
    TBitmap copy = *picture;
    TMemoryDC memory(dc);
    memory.SelectObject(copy);
    dc.BitBlt(client.left + (w - copy.Width()) / 2, client.top + (h - copy.Height()) / 2, copy.Width(), copy.Height(),
              memory, 0, 0, SRCCOPY);
    memory.RestoreBitmap();
  }
}

void TLabelPreview::Paint(TDC& dc, bool, const RECT&) {
  // The paper is white on the dialog's face, centred in the control as the dialog laid it out.
  const RECT client = ClientOf(*this);
  dc.FillRect(client, TBrush(GetSysColor(COLOR_BTNFACE)));
  Draw(dc, client);
}

// --- TLabelPreviewButton --------------------------------------------------------------------

void TLabelPreviewButton::DrawItem(TDC& dc, const RECT& item) {
  if (!label_) return;
  const int w = item.right - item.left, h = item.bottom - item.top;
  // Made once, at the size of the first drawing: a resized button stretches it.
  if (!preview_) preview_ = label_->MakePreviewDib(w, h, true, true);
  dc.SelectStockObject(BLACK_BRUSH);
  dc.Rectangle(0, 0, w, h);
  dc.RestoreBrush();
  if (preview_)
    dc.StretchDIBits(item.left, item.top, w, h, 0, 0, preview_->Width(), preview_->Height(), *preview_, SRCCOPY);
}

void TLabelPreviewButton::Paint(TDC& dc, bool, const RECT&) { DrawItem(dc, ClientOf(*this)); }

// --- TLabelIconButton -----------------------------------------------------------------------

void TLabelIconButton::DrawItem(TDC& dc, const RECT& item) {
  // The label document's icon is one of the program's own pictures.
  const std::shared_ptr<const TBitmap> icon = TModule::ProgramPictures().LoadBitmap(IconId);
  if (icon)
    DrawTransparentPicture(dc, *icon, item.left, item.top);
  else
    DrawQuestionIcon(dc, item.left, item.top);
}

void TLabelIconButton::Paint(TDC& dc, bool, const RECT&) { DrawItem(dc, ClientOf(*this)); }
