// The off-screen rich-edit control of one rich-text layout: it holds the object's RTF (or plain
// text), lays it out in a box of printer pixels on the label printer's device context, measures
// how much fits and records the drawing of that part as the object's kept picture. It lives only
// for one layout. It is a rich-edit control of the framework, so the same control serves typing
// when it is shown over its object.
#pragma once

#include <memory>
#include <string>

#include "platform/gdi/RichTextDocument.h"
#include "platform/gdi/RichTextLayout.h"
#include "platform/framework/TRichEdit.h"

class TDC;
class TRTFText;

class TKadroRichEdit : public TRichEdit {
  DECLARE_RESPONSE_TABLE(TKadroRichEdit);

 public:
  static constexpr int ControlId = 2345;
  // Hidden and borderless, at (0, 0) and the given size in the reference's pixels; parent may be
  // null (a label without a window).
  TKadroRichEdit(TWindow* parent, TRTFText* owner, TDC* reference, int width, int height);
  // The window's creation; the layout needs no window, so the answer is always true.
  bool Create() override;

  // Loads a text: RTF when it holds a real \fs, else plain text in the control's current format.
  void SetRTF(const std::string& text);
  // Formats, measures and (with RenderPass) records the drawing into the owner's picture.
  void CreateMetafile(bool transparent);
  // Gives all text one size in points, then measures again.
  void SetAllSize(int points);
  // Colours all text (the "does not fit" red), then measures again.
  void SetAllColor(COLORREF color);
  // Resizes the control without repainting.
  void MoveWindow(int width, int height);
  using TWindow::MoveWindow;
  // Shows the control over its object in the label's view: at the current scale and zoom.
  void FitToView();
  int TextLength() const { return Document.Length(); }
  int ClientWidth() const { return Width; }
  int ClientHeight() const { return Height; }

  std::string ContentsRTF;
  TRTFText* Owner;
  TDC* ReferenceDC;
  int32_t FitCount = 0;
  int32_t InputMode = 2;
  uint8_t RenderPass = 1;
  int Width, Height;

 protected:
  // Ctrl+I (the italic key, which arrives as a tab) and Ctrl+Tab never become text.
  LRESULT EvChar(WPARAM ch, LPARAM flags);

 public:
  kadro::platform::RichDocument Document;
  // The format plain text takes when it is loaded.
  kadro::platform::RichRun PlainFormat;
  // Height in pixels the whole text needed at the last measurement.
  int TextHeight = 0;
};

// Scales the \fs sizes of an RTF text until it fills the control's box.
class RTFBestFit {
 public:
  RTFBestFit(TKadroRichEdit* edit, TRTFText* owner) : Edit(edit), Owner(owner) {}
  void SetText(const std::string& text);
  bool Fit(int minSize, int maxSize);
  bool AllFits();
  // Rewrites every scalable size (public for the tests of the rewriting rules).
  void RewriteSizes(int delta);

  int32_t PrevFitCount = 0;
  uint8_t AddMode = 0;
  std::vector<int32_t> LockedSizes;
  uint8_t Empty = 0;
  TKadroRichEdit* Edit;
  TRTFText* Owner;
  std::string Work;
  int32_t MaxFound = 0, MinFound = 0;
  int32_t MaxAllowed = 0, MinAllowed = 0;
  uint8_t Growing = 0;
  int32_t PlainSize = 72;

 private:
  bool Step();
  bool End();
};

// Searches the height of the box at which the text just fits, and sizes the object to it.
class RTFVariableHeight {
 public:
  RTFVariableHeight(TKadroRichEdit* edit, TRTFText* owner) : Edit(edit), Owner(owner) {}
  void SetText(const std::string& text);
  void Apply(const RECT& box);

  TKadroRichEdit* Edit;
  TRTFText* Owner;
  std::string Text;
  int32_t MaxSize = 0, MinSize = 0, LineHeight = 0;
};
