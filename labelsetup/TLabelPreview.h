// The small owner-drawn controls that show a label or its page in the set-up and properties
// dialogs. Each draws in its paint handler through the device context; Draw / DrawItem take
// the rectangle to draw into, so the owner (or a test) can draw one onto any context.
//
//  - TLabelButton: a button showing a picture its owner painted into a device context.
//  - TPrinterLayout: one of four pictures of how the label leaves the printer, drawn with the
//    colour of its pixel (1, 1) transparent.
//  - TLabelPreview: the paper as a rounded rectangle, upright or lying, with a picture on it.
//  - TLabelPreviewButton: a preview of the label, rendered at the first drawing and kept.
//  - TLabelIconButton: the label document icon (a question mark when the program has none).
#pragma once

#include "platform/framework/TControl.h"
#include "platform/gdi/TDib.h"

#include <array>
#include <memory>
#include <optional>

class TBitmap;
class TLabel;

class TLabelButton : public TButton {
 public:
  TLabelButton(TWindow* parent, int id, TModule* module = nullptr) : TButton(parent, id, std::string(), false, module) {}
  const char* Kind() const override { return "OWNERBUTTON"; }
  // The part (0, 0, size) of a device context the owner painted; shown at the next drawing.
  // Null shows the face alone.
  void SetPicture(TDC* source, SIZE size) {
    source_ = source;
    size_ = size;
  }
  void DrawItem(TDC& dc, const RECT& item);
  void Paint(TDC& dc, bool erase, const RECT& rect) override;

 private:
  TDC* source_ = nullptr;
  SIZE size_{0, 0};
};

class TPrinterLayout : public TControl {
 public:
  static constexpr int PictureCount = 4;

  // Pictures firstBitmapId to firstBitmapId + 3 of the module (the parent's when none given).
  TPrinterLayout(TWindow* parent, int id, unsigned firstBitmapId, TLabel* label, TModule* module = nullptr);

  void SetState(int rotated, bool landscape) {
    rotated_ = rotated;
    landscape_ = landscape;
  }
  void SetLandscape(bool landscape) { landscape_ = landscape; }
  void SetDriverRotation(int rotation) { driverRotation_ = rotation; }
  void SetRotated(int rotated) { rotated_ = rotated; }

  // The picture the inputs choose (0 to 3).
  int ChoosePicture() const;
  // The picture drawn last.
  int GetChosenPicture() const { return chosen_; }
  void Draw(TDC& dc, const RECT& client);
  void Paint(TDC& dc, bool erase, const RECT& rect) override;

 private:
  unsigned firstBitmapId_;
  TLabel* label_;
  int rotated_ = 0;
  bool landscape_ = false;
  int driverRotation_ = -1;
  int chosen_ = 0;
};

class TLabelPreview : public TControl {
 public:
  static constexpr unsigned PictureId = 1582;

  TLabelPreview(TWindow* parent, int id, TLabel* label, TModule* module = nullptr);

  // Stores the pair (only its proportion matters) and redraws.
  void SetPaperSize(long width, long height);
  // A changed flag turns the paper: width and height change places; redraws.
  void SetLandscape(bool landscape);
  bool IsLandscape() const { return landscape_; }
  long PaperWidth() const { return paperWidth_; }
  long PaperHeight() const { return paperHeight_; }
  // The paper's rectangle in a client area of the size given: lying when it is wider than high.
  RECT PaperRect(int width, int height) const;
  void Draw(TDC& dc, const RECT& client);
  void Paint(TDC& dc, bool erase, const RECT& rect) override;

 private:
  void Redraw();

  TLabel* label_;
  bool landscape_;
  long paperWidth_, paperHeight_;
};

class TLabelPreviewButton : public TButton {
 public:
  TLabelPreviewButton(TWindow* parent, TLabel* label, int id, TModule* module = nullptr)
      : TButton(parent, id, std::string(), false, module), label_(label) {}
  const char* Kind() const override { return "OWNERBUTTON"; }
  void DrawItem(TDC& dc, const RECT& item);
  void Paint(TDC& dc, bool erase, const RECT& rect) override;
  // The preview made at the first drawing (none before, or without a label).
  const std::optional<TDib>& Preview() const { return preview_; }

 private:
  TLabel* label_;
  std::optional<TDib> preview_;
};

class TLabelIconButton : public TButton {
 public:
  static constexpr unsigned IconId = 1002;

  TLabelIconButton(TWindow* parent, int id, TModule* module = nullptr) : TButton(parent, id, std::string(), false, module) {}
  const char* Kind() const override { return "OWNERBUTTON"; }
  void DrawItem(TDC& dc, const RECT& item);
  void Paint(TDC& dc, bool erase, const RECT& rect) override;
};

// Draws a picture at (x, y) with the colour of its pixel (1, 1) left out: a mask of that colour
// keeps what is under it.
void DrawTransparentPicture(TDC& dc, const TBitmap& picture, int x, int y);
