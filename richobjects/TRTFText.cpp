// The rich-text object: its record, layout through the off-screen rich-edit control, drawing of
// the kept picture in every quarter turn, printing and editing in the outside editor.
#include "richobjects/TRTFText.h"

#include <cstring>
#include "variables/TLabelCore.h"
#include "services/TIO.h"
#include "objects/TGroup.h"
#include "platform/framework/TWindow.h"
#include "platform/gdi/RichTextDocument.h"
#include "platform/gdi/RichTextLayout.h"
#include "platform/gdi/TDC.h"
#include "platform/utility/DeviceScale.h"
#include "printer/TKadroPrintDC.h"
#include "printer/TSVisor.h"
#include "richobjects/TKadroRichEdit.h"
#include "richobjects/WrapFrame.h"
#include "services/ErrorReport.h"
#include "services/LanguageCodes.h"
#include "services/RunLog.h"
#include "services/StringResources.h"
#include "services/TExtKadroError.h"
#include "services/TIRichEditorProxy.h"
#include "variables/TVar.h"
#include "variables/TVars.h"
#include "services/MessageIds.h"

namespace {
// These numbers mark the two sub-streams in a saved label. Save and Load have to use the same
// ones, or the values written by one are not found by the other and fall back to their defaults.
constexpr int kRichFitStream = 19;
constexpr int kRichHeightStream = 47;
// The text of this message does double duty: UpdateHint shows it as the hint, and SetContents
// compares the hint with it to recognise an overflow.
constexpr uint32_t kRichOverflowMessage = 15037;
}  // namespace

TRTFText::TRTFText(TLabelCore* label, uint32_t id) : TText(label, id) { InitRich(); }

TRTFText::TRTFText(TLabelCore* label, uint32_t id, int32_t x, int32_t y) : TText(label, id, x, y) { InitRich(); }

void TRTFText::InitRich() {
  Kind = KindRichText;
  // Rich text turns in quarter turns only.
  RotateFlag = 7;
  // The default size in twips: 10 points.
  Font.lfHeight = 200;
  Rect.right = Rect.left + 2000;
  Rect.bottom = Rect.top + 2000;
  MakeDefaultName(nullptr, false, nullptr);
}

// Metafile is not in the list, so a copy starts without a picture and Paint draws nothing for it
// until a layout has made one. The two axes are built for this object first and take the other's
// data through Assign in the body.
TRTFText::TRTFText(const TRTFText& other)
    : TText(other),
      MinFontSize(other.MinFontSize),
      MaxFontSize(other.MaxFontSize),
      TextFits(other.TextFits),
      VariableHeight(other.VariableHeight),
      BestFit(other.BestFit),
      NewlyPlaced(0),
      UniformFace(other.UniformFace),
      UniformSize(other.UniformSize),
      UniformBold(other.UniformBold),
      UniformItalic(other.UniformItalic),
      UniformUnderline(other.UniformUnderline),
      UniformAlignment(other.UniformAlignment),
      ParaFormatMask(other.ParaFormatMask),
      ParaFormatAlignment(other.ParaFormatAlignment),
      ParaFormatChanged(other.ParaFormatChanged),
      TextColor(other.TextColor),
      ColorChanged(other.ColorChanged) {
  HorzSizeAxis.Assign(other.HorzSizeAxis);
  VertSizeAxis.Assign(other.VertSizeAxis);
  Kind = KindRichText;
}

TRTFText::~TRTFText() = default;

void TRTFText::GetStatusText(std::string& text) {
  std::string base;
  TObject::GetStatusText(base);
  text = LoadResString(Msg::RichText) + " - " + base;
}

void TRTFText::AdjustDrag(POINT& delta) {
  TObject::AdjustDrag(delta);
  NeedsLayout = true;
}

// Load reads the three fit values by position, so their order here is part of the file format. The
// variable height has a stream of its own and can be absent without touching the fit.
void TRTFText::Save(TIO& io, bool defaultsOnly) {
  TText::Save(io, defaultsOnly);
  io.WriteSubStream(kRichFitStream, [&] {
    io.WriteBool(BestFit, nullptr);
    io.WriteInt(MinFontSize, nullptr);
    io.WriteInt(MaxFontSize, nullptr);
  });
  io.WriteSubStream(kRichHeightStream, [&] { io.WriteBool(VariableHeight, nullptr); });
}

void TRTFText::Load(TIO& io, bool defaultsOnly, bool keepNames) {
  TText::Load(io, defaultsOnly, keepNames);
  Kind = KindRichText;
  // Each value falls back to its own default: reading stops at the first that fails.
  bool fit = false;
  // The counter read moves on only after a value has come in. If the third read does not complete,
  // read stays at 2: MinFontSize takes the stored value and MaxFontSize becomes 48.
  int low = 4, high = 48, read = 0;
  io.ReadSubStream(kRichFitStream, [&] {
    io.ReadBool(fit);
    read = 1;
    io.ReadInt(low);
    read = 2;
    io.ReadInt(high);
    read = 3;
  });
  BestFit = read >= 1 && fit;
  MinFontSize = read >= 2 ? low : 4;
  MaxFontSize = read >= 3 ? high : 48;
  bool grow = false;
  VariableHeight = io.ReadSubStream(kRichHeightStream, [&] { io.ReadBool(grow); }) && grow;
}

// VarExternalOutput is the kind LinkRtfVariable gives the variables it makes, so those are refused
// here whatever the base answers.
bool TRTFText::TakesNameOfVariable(const TVar* variable) const {
  return TText::TakesNameOfVariable(variable) && variable->InputType != VarExternalOutput;
}

void TRTFText::LinkRtfVariable() {
  TVars* vars = Label->GetVars();
  if (vars == nullptr) return;
  // An object without a variable gets a new one only if its VariableID is below 10000. With a
  // higher id and no variable, neither branch applies and the object stays as it is.
  if (Variable == nullptr && VariableID < 10000) {
    auto* var = new TVar(Label, NextFreeVarID(*vars, 0));
    const std::string name = MakeUniqueVarName(*vars, "RTF");
    var->LongName = name;
    std::strncpy(var->Name, name.c_str(), sizeof var->Name - 1);
    var->InputType = VarExternalOutput;
    var->FormatID = 0;
    // The free id and the unique name were worked out against the list as it stood, so the
    // variable must be in the list before another one is made, or both could be given out twice.
    vars->Add(var);
    LinkVariable(var, false);
  } else if (Variable != nullptr && Variable->LongName.empty()) {
    const std::string name = MakeUniqueVarName(*vars, "RTF");
    Variable->LongName = name;
    std::strncpy(Variable->Name, name.c_str(), sizeof Variable->Name - 1);
  }
}

void TRTFText::RecalcContents() {
  // The face and styles of plain-text contents: the font resolution of the text object, without
  // its sizing (the height field holds twips here).
  const LONG twips = Font.lfHeight;
  TText::RecalcContents();
  Font.lfHeight = twips;
  // A RotateFlag of 255 means Rotation is still in degrees. It is brought into 0 to 359 and
  // rounded to the nearest quarter turn: -90 becomes 270 and then 3, while 350 becomes 0.
  if (RotateFlag == 255) {
    const int a = ((Rotation % 360) + 360) % 360;
    Rotation = a < 45 ? 0 : a < 135 ? 1 : a < 225 ? 2 : a < 315 ? 3 : 0;
  }
  // This also keeps the conversion above from running twice: a Rotation of 1, already a quarter
  // turn, would be taken for one degree and become 0.
  RotateFlag = 7;
  NeedsLayout = true;
}

void TRTFText::SyncSizeSteps(bool skip) {
  if (skip) return;
  const TXY font = FontScale();
  const bool isH = IsHorizontal();
  const int32_t height = ToLogical(font, PtSizeY, !isH);
  const int32_t width = ToLogical(font, PtSizeX, isH);
  // At least one line is counted, since zero lines would make the height below a negative gap.
  // Without steps, three lines of 40 with a SpacingY of 5 give 3 * 40 + 2 * 5 = 130; with steps,
  // the line count plays no part.
  const int32_t lines = std::max(NumberOfLines, 1);
  VertSizeAxis.Current = VertSizeAxis.HasSteps() ? VertSizeAxis.NearestStep(height) : height * lines + (lines - 1) * SpacingY;
  HorzSizeAxis.Current = HorzSizeAxis.HasSteps() ? HorzSizeAxis.NearestStep(width) : width;
}

// Clamps the box first, then sets the RTF in an off-screen control of the box's size in printer
// dots, records the picture and fits or grows the text. The box must be settled before the control
// is made, because the control takes its width and height from it.
void TRTFText::RecalcLayout() {
  if (Status != StatusHidden) Status = StatusNormal;
  // The box keeps within the sizes the text's axes allow, about its anchor point.
  // The text's axis data is in printer dots.
  ResizeData.HSizes.Recalc(ResizeData.HLayout, 2);
  ResizeData.VSizes.Recalc(ResizeData.VLayout, 2);
  HorzSizeAxis.Recalc(ResizeData.HLayout, 2);
  VertSizeAxis.Recalc(ResizeData.VLayout, 2);
  AlignToAnchorPoint(SIZE{HorzSizeAxis.Clamp(Width()), VertSizeAxis.Clamp(Height())});
  NeedsLayout = false;
  // The layout runs without a window too: labels printed without a display need their picture.
  if (Label == nullptr) return;
  std::unique_ptr<TDC> own;
  TDC* dc = Label->PrintDC != nullptr && Label->PrintDC->IsValid() ? Label->PrintDC.get() : nullptr;
  if (dc == nullptr) {
    const TXY& s = PrinterScaleOf();
    own = std::make_unique<TRecordingDC>(TDeviceCaps::Printer(8, 8, s.dpiX, s.dpiY));
    dc = own.get();
  }
  const TXY& printer = PrinterScaleOf();
  // Text is laid out upright, so a box on its side swaps its measures: one 500 wide and 2000 high,
  // turned once, is laid out 2000 wide and 500 high.
  const bool odd = GetQuarterTurns() % 2 != 0;
  const int w = ToDevice(printer, odd ? Height() : Width(), true);
  const int h = ToDevice(printer, odd ? Width() : Height(), false);
  TKadroRichEdit edit(Label->Window, this, dc, w, h);
  edit.SetRTF(Contents.Narrow());
  const auto block4 = Label->GetVisor().GetInfoBlock4();
  // The picture is opaque only when bytes 2 and 3, low byte first, make 2 and the visor has driver
  // data. Bytes 2 and 0 give 2, but 2 and 1 give 258, which is transparent.
  const bool transparent = !((block4[2] | block4[3] << 8) == 2 && Label->GetVisor().HasDriverData());
  edit.CreateMetafile(transparent);
  // Made even when best fit is off, because AllFits is asked below in every case and its answer
  // decides the overflow hint.
  RTFBestFit fit(&edit, this);
  fit.SetText(Contents.Narrow());
  // Best fit wins when both settings are on; the box then does not grow.
  if (BestFit) {
    fit.Fit(MinFontSize, MaxFontSize);
  } else if (VariableHeight) {
    RTFVariableHeight grow(&edit, this);
    grow.SetText(Contents.Narrow());
    grow.Apply(RECT{0, 0, w, h});
    // The first picture was recorded before the text's height was applied, so it is made again.
    edit.CreateMetafile(transparent);
  }
  TextFits = fit.AllFits() ? 1 : 0;
  NeedsLayout = false;
  if (Group != nullptr && (Group->ViewState == ViewNormal || Group->ViewState == ViewSelected)) Group->RecalcLayout();
}

TTextFitting TRTFText::GetFitting() const {
  TTextFitting f;
  f.BestFit = BestFit;
  // Points become tenths here, so 48 is handed out as 480. Fields not set here keep the defaults
  // of TTextFitting.
  f.MinSize = MinFontSize * 10;
  f.MaxSize = MaxFontSize * 10;
  f.GrowToText = VariableHeight;
  return f;
}

void TRTFText::SetFitting(const TTextFitting& f) {
  BestFit = f.BestFit;
  // The fit rewrites the sizes in whole points.
  MinFontSize = f.MinSize / 10;
  MaxFontSize = f.MaxSize / 10;
  VariableHeight = f.GrowToText;
  NeedsLayout = true;
}

void TRTFText::SetTextColor(COLORREF color) {
  TextColor = color;
  ColorChanged = 1;
  const std::string rtf = Contents.Narrow();
  if (kadro::platform::HasRealSizeWord(rtf)) {
    kadro::platform::RichDocument doc = kadro::platform::ReadRtf(rtf);
    doc.ForEachRun([color](kadro::platform::RichRun& r) { r.color = color; });
    Contents = TKadroContents(kadro::platform::WriteRtf(doc));
  }
  NeedsLayout = true;
}

void TRTFText::Paint(TDC& dc, const RECT& clip) {
  if (Label == nullptr) return;
  if (ViewState == ViewMoving || ViewState == ViewResizing) {
    TObject::Paint(dc, clip);
    return;
  }
  if (!Metafile) return;
  const TXY& scale = Label->CurrentScale ? *Label->CurrentScale : Label->ScreenScale;
  const POINT origin = Label->GetOrigin();
  const int q = GetQuarterTurns();
  const RECT device = ToDeviceRect(scale, Rect);
  const RECT clipRect{device.left - origin.x, device.top - origin.y, device.right - origin.x, device.bottom - origin.y};
  // The size of the upright picture: on an odd quarter turn its width is the height of the box on
  // the device.
  const int fw = (q % 2 ? device.bottom - device.top : device.right - device.left);
  const int fh = (q % 2 ? device.right - device.left : device.bottom - device.top);
  dc.SaveDC();
  dc.IntersectClipRect(clipRect);
  if (q == 0) {
    Metafile->Play(dc, RECT{clipRect.left, clipRect.top, clipRect.left + fw, clipRect.top + fh});
  } else {
    // The picture is laid out upright and turned about the pivot corner of the box.
    POINT pivot{clipRect.left, clipRect.top + fw};
    // For a box 100 wide and 300 high at the origin, one turn pivots about (0, 300), two about
    // (100, 300) and three about (100, 0).
    if (q == 2) pivot = POINT{clipRect.left + fw, clipRect.top + fh};
    else if (q == 3) pivot = POINT{clipRect.left + fh, clipRect.top};
    Metafile->Play(dc, RECT{pivot.x, pivot.y, pivot.x + fw, pivot.y + fh}, q);
  }
  // Ends the clipping to the box before the marks are drawn; the warning frame lies one unit
  // outside and would be cut away.
  dc.RestoreDC();
  TObject::Paint(dc, clip);
  PaintWrapFrame(*this, dc, false);
  if (Status == StatusWarning && !Label->DrawsForPrinter() && (ViewState == ViewNormal || ViewState == ViewSelected)) {
    dc.SaveDC();
    dc.SelectObject(TPen(RGB(255, 128, 128), 1, PS_SOLID));
    dc.SelectStockObject(NULL_BRUSH);
    dc.Rectangle(clipRect.left - 1, clipRect.top - 1, clipRect.right + 1, clipRect.bottom + 1);
    dc.RestoreDC();
  }
}

void TRTFText::PaintOutline(TDC& dc, const RECT& clip) { TText::PaintOutline(dc, clip); }

int TRTFText::Print(TDC& dc, const RECT& rect, int packetIndex) {
  (void)packetIndex;
  if (Label != nullptr && Label->GetVisor().GetDriverVersion() >= 3) return PrintAsBitmap(dc, rect, GetPlaneColor(0));
  Paint(dc, Rect);
  return 0;
}

bool TRTFText::UpdateHint() {
  if (TObject::UpdateHint()) return true;
  // The base's own hint comes first, and the overflow is reported only when there is none.
  // TextFits is as the last layout left it.
  if (TextFits == 0 && !GetOptionFlag56()) {
    HintText = LoadResString(kRichOverflowMessage);
    return true;
  }
  return false;
}

void TRTFText::RestoreContents() {
  Contents = ContentsBackup;
  RecalcLayout();
  if (Status != StatusHidden) Status = StatusNormal;
  BackupValid = false;
}

// The answer is false when the text overflows, although the contents have been taken by then.
bool TRTFText::SetContents(const TKadroContents& text, int valueNumber, int slot) {
  bool ok = TText::SetContents(text, valueNumber, slot);
  // What the label does with the hint after a change of contents.
  if (ok && Status != StatusHidden && UpdateHint()) Status = StatusWarning;
  if (Status == StatusWarning && HintText == LoadResString(kRichOverflowMessage)) {
    ExtKadroError().AddEntry(kRichOverflowMessage, TKadroContents("name_of_the_RTF_object=" + Name));
    ok = false;
  }
  return ok;
}

bool TRTFText::HasOwnWords() const {
  return Variable == nullptr || (Variable->InputType == VarExternalOutput && Variable->GetSourceFunction() == nullptr);
}

bool TRTFText::EditInEditor() {
  TIRichEditorProxy editor;
  if (!editor.Bind(TIRichEditorProxy::ProgId))
    WriteRunLog(".....Bind error for %s: %s\n", TIRichEditorProxy::ProgId, editor.LastBindError().c_str());
  // The editor speaks the user's language, opens its help in ours and sits over the label's
  // window.
  editor.Initialize(6, static_cast<int16_t>(CurrentLanguageId()), HelpFilePath);
  std::string text = Contents.Narrow();
  const HWND owner = Label != nullptr && Label->Window != nullptr ? Label->Window->GetHandle() : 0;
  const bool accepted = editor.EditText(static_cast<long>(owner), text);
  if (!accepted && Contents.IsEmpty()) return false;
  // The answer is not passed on: a text too large for its box still counts as edited.
  SetContents(TKadroContents(text), -1, -1);
  if (Label != nullptr) Label->DocumentModified = true;
  return true;
}
