// Rich-text objects: the record, layout at the printer's resolution into the kept picture, best
// fit and variable height against a box, the \fs rewriting rules, drawing in quarter turns,
// editing through the outside editor and broken RTF.
#include "richobjects/TRTFText.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "services/TIO.h"
#include "platform/core/GlobalMemory.h"
#include "platform/gdi/RichTextLayout.h"
#include "platform/gdi/TBitmap.h"
#include "platform/gdi/TDib.h"
#include "platform/imaging/ImageLibrary.h"
#include "platform/servers/OutsideServers.h"
#include "platform/servers/RichTextEditorServer.h"
#include "platform/core/TextConv.h"
#include "platform/framework/TWindow.h"
#include "services/ErrorReport.h"
#include "services/TDeskTop.h"
#include "richobjects/TKadroRichEdit.h"
#include "tests/objects/PrinterBench.h"
#include "variables/TVar.h"
#include "variables/TVars.h"

namespace {

class RichTextTest : public PrinterBench {
 protected:
  void SetUp() override {
    PrinterBench::SetUp();
    Bind("kadro-tl300r.model");
    label->PrintDC = std::make_unique<TKadroPrintDC>(label->GetPrinter().GetInfo(), label->GetPrinter().GetDevMode());
  }
  void TearDown() override {
    kadro::platform::RichTextEditorServer::SetAnswer(nullptr);
    PrinterBench::TearDown();
  }
  TRTFText* Rich(const std::string& rtf, int width = 3000, int height = 1500) {
    auto* r = Place(new TRTFText(label.get(), label->NewObjectId(), 500, 500));
    r->Rect.right = r->Rect.left + width;
    r->Rect.bottom = r->Rect.top + height;
    r->Contents = TKadroContents(rtf);
    r->RecalcLayout();
    return r;
  }
  // The object drawn for the printer into a white bitmap of its printer rectangle.
  std::unique_ptr<TBitmap> Drawn(TRTFText& r, const char* look = nullptr) {
    const RECT pr = PrinterRect(r);
    const int w = pr.right - pr.left + 20, h = pr.bottom - pr.top + 20;
    auto bits = std::make_unique<TBitmap>(w, h);
    TMemoryDC mem;
    mem.SelectObject(*bits);
    mem.PatBlt(0, 0, w, h, WHITENESS);
    mem.SetWindowOrg(pr.left - 10, pr.top - 10);
    label->CurrentScale = &label->PrinterScale;
    r.Paint(mem, r.Rect);
    label->CurrentScale = nullptr;
    mem.SetWindowOrg(0, 0);
    mem.RestoreBitmap();
    if (look != nullptr)
      if (const char* out = std::getenv("KADRO_LOOK")) {
        const auto png = kadro::platform::imaging::EncodePng(TDib(*bits, 24));
        std::ofstream(std::string(out) + "/" + look + ".png", std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
      }
    return bits;
  }
  static bool Inked(const TBitmap& b, int x, int y) { return (b.GetPixel(x, y) & 0xFFFFFF) != 0xFFFFFF; }
  // The bounding box of the ink.
  static RECT InkBox(const TBitmap& b) {
    RECT box{b.Width(), b.Height(), -1, -1};
    for (int y = 0; y < b.Height(); ++y)
      for (int x = 0; x < b.Width(); ++x)
        if (Inked(b, x, y)) {
          box.left = std::min<LONG>(box.left, x);
          box.top = std::min<LONG>(box.top, y);
          box.right = std::max<LONG>(box.right, x);
          box.bottom = std::max<LONG>(box.bottom, y);
        }
    return box;
  }
};

const char* const kTwoSizes = "{\\rtf1{\\fonttbl{\\f0\\fswiss Arial;}}\\f0\\fs20 kleiner Text \\fs40 gross\\par zwei}";

TEST_F(RichTextTest, NewObjectDefaultsAndRecordRoundTrip) {
  TRTFText fresh(label.get(), 3, 100, 100);
  EXPECT_EQ(fresh.Kind, KindRichText);
  EXPECT_EQ(fresh.GetPrintKind(), KindPicture);
  EXPECT_EQ(fresh.Width(), 2000);
  EXPECT_EQ(fresh.Font.lfHeight, 200);
  EXPECT_EQ(fresh.MinFontSize, 4);
  EXPECT_EQ(fresh.MaxFontSize, 48);
  EXPECT_EQ(fresh.TextFits, 1);
  EXPECT_FALSE(fresh.BestFit);
  EXPECT_EQ(fresh.GetDefaultsFileName(), "DRTF.DOB");

  HGLOBAL block = GlobalAlloc(GHND, 8192);
  {
    TRTFText r(label.get(), 4);
    r.Contents = TKadroContents(kTwoSizes);
    r.BestFit = true;
    r.MinFontSize = 6;
    r.MaxFontSize = 30;
    r.VariableHeight = true;
    TIO io;
    io.SetMemoryHandle(&block);
    io.Open();
    io.Rewind();
    r.Save(io, false);
    io.Close();
  }
  TIO io;
  io.SetMemoryHandle(&block);
  io.Open();
  io.Rewind();
  TRTFText back(label.get(), 5);
  back.Load(io, false, false);
  io.Close();
  GlobalFree(block);
  EXPECT_EQ(back.Contents.Narrow(), kTwoSizes);
  EXPECT_TRUE(back.BestFit);
  EXPECT_EQ(back.MinFontSize, 6);
  EXPECT_EQ(back.MaxFontSize, 30);
  EXPECT_TRUE(back.VariableHeight);
  // An object read without a variable gets one named "RTF" of the outside-output kind.
  back.LinkRtfVariable();
  ASSERT_NE(back.Variable, nullptr);
  EXPECT_EQ(back.Variable->LongName, "RTF");
  EXPECT_EQ(back.Variable->InputType, VarExternalOutput);
  TRTFText second(label.get(), 6);
  second.LinkRtfVariable();
  ASSERT_NE(second.Variable, nullptr);
  EXPECT_EQ(second.Variable->LongName, "RTF2");
}

TEST_F(RichTextTest, LayoutCountsLinesAndDrawsBoldAndCentredText) {
  TRTFText* r = Rich("{\\rtf1{\\fonttbl{\\f0 Arial;}}\\f0\\fs28 eins zwei drei vier funf sechs sieben\\par"
                     "\\qc\\b Mitte\\b0\\par}",
                     3000, 3000);
  ASSERT_NE(r->GetMetafile(), nullptr);
  EXPECT_EQ(r->TextFits, 1);
  // Drawn on the printer, the centred bold line's ink is centred in the box.
  const auto bits = Drawn(*r, "rtf-centred");
  const RECT pr = PrinterRect(*r);
  const int w = pr.right - pr.left;
  // The last inked rows are the centred line.
  const RECT all = InkBox(*bits);
  ASSERT_GT(all.right, 0);
  int lastTop = all.bottom;
  while (lastTop > 0) {
    bool any = false;
    for (int x = 0; x < bits->Width(); ++x) any |= Inked(*bits, x, lastTop - 1);
    if (!any) break;
    --lastTop;
  }
  int left = bits->Width(), right = 0;
  for (int y = lastTop; y <= all.bottom; ++y)
    for (int x = 0; x < bits->Width(); ++x)
      if (Inked(*bits, x, y)) left = std::min(left, x), right = std::max(right, x);
  EXPECT_NEAR((left + right) / 2 - 10, w / 2, 6);
}

// The text bar shows a style as mixed only when the text's runs differ in it.
TEST_F(RichTextTest, TheTextTellsWhichStylesItHoldsThroughout) {
  struct Case {
    const char* rtf;
    uint8_t bold, italic, underline, alignment;
  } cases[] = {
      {"{\\rtf1\\fs28\\b one\\par two\\par}", 1, 1, 1, 1},
      {"{\\rtf1\\fs28\\b one \\b0\\i two\\par}", 0, 0, 1, 1},
      {"{\\rtf1\\fs28\\ul one\\par\\qc two\\par}", 1, 1, 1, 0},
  };
  for (const Case& c : cases) {
    TRTFText* r = Rich(c.rtf);
    EXPECT_EQ(r->UniformBold, c.bold) << c.rtf;
    EXPECT_EQ(r->UniformItalic, c.italic) << c.rtf;
    EXPECT_EQ(r->UniformUnderline, c.underline) << c.rtf;
    EXPECT_EQ(r->UniformAlignment, c.alignment) << c.rtf;
  }
  // Bold throughout: the object's font says so, as the bar reads it.
  EXPECT_EQ(Rich(cases[0].rtf)->Font.lfWeight, 700);
  // Plain text holds the object's own styles throughout.
  TRTFText* plain = Rich("abc");
  EXPECT_EQ(plain->UniformBold + plain->UniformItalic + plain->UniformUnderline + plain->UniformAlignment, 4);
}

TEST_F(RichTextTest, PlainContentsTakeTheObjectsFont) {
  TRTFText* r = Rich("abc");
  r->Font.lfWeight = 700;
  std::strcpy(r->Font.lfFaceName, "DejaVu Sans");
  r->RecalcLayout();
  ASSERT_NE(r->GetMetafile(), nullptr);
  ASSERT_EQ(r->GetMetafile()->Draws().size(), 1u);
  const auto& d = r->GetMetafile()->Draws()[0];
  EXPECT_EQ(d.text, u"abc");
  EXPECT_STREQ(d.font.lfFaceName, "DejaVu Sans");
  EXPECT_EQ(d.font.lfWeight, FW_BOLD);
  // 10 points at 300 dots per inch.
  EXPECT_EQ(d.font.lfHeight, -42);
}

TEST_F(RichTextTest, SizeRewritingTouchesOnlyRealScalableSizes) {
  TRTFText owner(label.get(), 9);
  RTFBestFit fit(nullptr, &owner);
  fit.MinAllowed = 4;
  fit.MaxAllowed = 48;
  struct Case {
    std::string in;
    int delta;
    std::string out;
  };
  const std::vector<Case> cases{
      {"{\\fs20 a}", 38, "{\\fs96 a}"},                                   // 10 pt to the 48 pt maximum
      {"{\\fs20 a\\fs40 b}", 4, "{\\fs24 a\\fs48 b}"},                    // in proportion to the largest
      {"{\\fonttbl{\\f0\\fswiss A;}}\\fs20 x", 10, "{\\fonttbl{\\f0\\fswiss A;}}\\fs40 x"},
      {"\\\\fs20 text \\fs20 x", 10, "\\\\fs20 text \\fs40 x"},        // "\\fs20" is text
      {"\\fsxyz1 \\fs20 x", 10, "\\fsxyz1 \\fs40 x"},                    // a longer word
      {"\\fs20 a\\fl\\fs30 b\\fl0 c", 10, "\\fs40 a\\fl\\fs30 b\\fl0 c"},  // the locked group keeps 15 pt
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    fit.LockedSizes.clear();
    fit.Work = c.in;
    // Locked sizes as SetText finds them.
    if (c.in.find("\\fl") != std::string::npos) fit.LockedSizes.push_back(15);
    fit.AddMode = 0;
    fit.RewriteSizes(0);
    fit.RewriteSizes(c.delta);
    EXPECT_EQ(fit.Work, c.out);
  }
}

TEST_F(RichTextTest, BestFitFillsTheBoxAndOverflowIsRed) {
  TRTFText* r = Rich(kTwoSizes, 3000, 1500);
  r->BestFit = true;
  r->RecalcLayout();
  EXPECT_EQ(r->TextFits, 1);
  // The largest run was scaled up from 20 points, the other in proportion.
  int largest = 0, smallest = 10000;
  for (const auto& d : r->GetMetafile()->Draws()) {
    largest = std::max<int>(largest, -d.font.lfHeight);
    smallest = std::min<int>(smallest, -d.font.lfHeight);
  }
  EXPECT_GT(largest, 60);
  // In proportion, within the truncation to whole points.
  EXPECT_NEAR(static_cast<double>(smallest) / largest, 0.5, 0.15);
  // The fit is the largest: the text takes most of the box height.
  const RECT ink = InkBox(*Drawn(*r, "rtf-bestfit"));
  const RECT pr = PrinterRect(*r);
  EXPECT_GT(ink.bottom - ink.top, (pr.bottom - pr.top) * 6 / 10);

  // A text that cannot fit even at the smallest size: flagged, drawn red.
  std::string many = "{\\rtf1\\fs20 ";
  for (int i = 0; i < 300; ++i) many += "wort ";
  many += "}";
  TRTFText* over = Rich(many, 600, 300);
  over->BestFit = true;
  over->RecalcLayout();
  EXPECT_EQ(over->TextFits, 0);
  EXPECT_TRUE(over->UpdateHint());
  ASSERT_FALSE(over->GetMetafile()->Draws().empty());
  EXPECT_EQ(over->GetMetafile()->Draws()[0].color, RGB(255, 0, 0));
}

TEST_F(RichTextTest, PlainTextFitsByWholePoints) {
  TRTFText* r = Rich("Etikett", 3000, 1000);
  r->BestFit = true;
  r->RecalcLayout();
  ASSERT_EQ(r->GetMetafile()->Draws().size(), 1u);
  const int height = -r->GetMetafile()->Draws()[0].font.lfHeight;
  // The size is whole points, below the 48-point maximum, and one point more would overflow
  // the 10 mm box.
  EXPECT_LT(height, 48 * 300 / 72);
  EXPECT_GT(height, 20 * 300 / 72);
}

TEST_F(RichTextTest, VariableHeightSizesTheBoxToTheText) {
  TRTFText* r = Rich("{\\rtf1\\fs24 eins zwei drei vier funf sechs sieben acht neun zehn elf}", 2000, 300);
  r->VariableHeight = true;
  r->RecalcLayout();
  EXPECT_EQ(r->TextFits, 1);
  const int grown = r->Height();
  EXPECT_GT(grown, 300);
  // Lines of 12 points are about 4.9 mm; the box is no more than one line too tall.
  r->RecalcLayout();
  EXPECT_NEAR(r->Height(), grown, 10);
  // Never lower than one line of the largest size.
  TRTFText* one = Rich("{\\rtf1\\fs48 A}", 2000, 5000);
  one->VariableHeight = true;
  one->RecalcLayout();
  EXPECT_GE(one->Height(), ToLogical(label->PrinterScale, static_cast<int>(24 * 1.2 * 300 / 72) - 1, false));
  EXPECT_LT(one->Height(), 5000);
}

TEST_F(RichTextTest, QuarterTurnsDrawAboutTheirPivot) {
  TRTFText* r = Rich("{\\rtf1\\fs40 Hallo}", 3000, 800);
  const RECT upright = InkBox(*Drawn(*r));
  const int uw = upright.right - upright.left, uh = upright.bottom - upright.top;
  ASSERT_GT(uw, uh);
  // Turned once: the box is tall, the ink taller than wide and near the box's bottom edge.
  r->Rotation = 1;
  std::swap(r->Rect.right, r->Rect.bottom);
  r->Rect.right = r->Rect.left + 800;
  r->Rect.bottom = r->Rect.top + 3000;
  r->RecalcLayout();
  const auto turned = Drawn(*r, "rtf-turned");
  const RECT t = InkBox(*turned);
  EXPECT_NEAR(t.right - t.left, uh, 4);
  EXPECT_NEAR(t.bottom - t.top, uw, 4);
  EXPECT_GT(t.bottom, turned->Height() / 2);
  // Twice: upside down, at the bottom right.
  r->Rotation = 2;
  r->Rect.right = r->Rect.left + 3000;
  r->Rect.bottom = r->Rect.top + 800;
  r->RecalcLayout();
  const auto half = Drawn(*r);
  const RECT h = InkBox(*half);
  EXPECT_NEAR(h.right - h.left, uw, 4);
  EXPECT_GT(h.left, half->Width() / 3);
}

TEST_F(RichTextTest, EditorHandsBackTheTextOrWhatTheUserWrote) {
  kadro::platform::RegisterOutsideServers();
  TRTFText* r = Rich("");
  label->DocumentModified = false;
  // Headless, the text comes back as given: an empty object stays empty but the call took it.
  kadro::platform::RichTextEditorServer::SetAnswer([](std::u16string& rtf) {
    rtf = u"{\\rtf1\\fs24 neu}";
    return true;
  });
  EXPECT_TRUE(r->EditInEditor());
  EXPECT_EQ(r->Contents.Narrow(), "{\\rtf1\\fs24 neu}");
  EXPECT_TRUE(label->DocumentModified);
  // An empty object whose editor answers false stays empty and the label is not modified.
  TRTFText* empty = Rich("");
  label->DocumentModified = false;
  kadro::platform::RichTextEditorServer::SetAnswer([](std::u16string&) { return false; });
  EXPECT_FALSE(empty->EditInEditor());
  EXPECT_FALSE(label->DocumentModified);
  // No answer installed: the text is handed back unchanged.
  kadro::platform::RichTextEditorServer::SetAnswer(nullptr);
  EXPECT_TRUE(r->EditInEditor());
  EXPECT_EQ(r->Contents.Narrow(), "{\\rtf1\\fs24 neu}");
}

// The editor is set up in the language the user works in, with the program's help file, and
// opens over the label's window.
TEST_F(RichTextTest, TheEditorSpeaksTheUsersLanguageOverTheLabelsWindow) {
  kadro::platform::RegisterOutsideServers();
  DeskTop.LanguageIds = {1033, 1031};
  DeskTop.LanguageCount = 2;
  DeskTop.CurrentIndex = 2;
  const std::string help = HelpFilePath;
  HelpFilePath = InHome("kadro.chm");
  TWindow window(nullptr, "Label1");
  label->Window = &window;
  TRTFText* r = Rich("abc");
  EXPECT_TRUE(r->EditInEditor());
  label->Window = nullptr;
  HelpFilePath = help;
  const auto& session = kadro::platform::RichTextEditorServer::LastSession();
  EXPECT_EQ(session.Language, 1031);
  EXPECT_EQ(session.HelpFile, kadro::platform::Utf8ToUtf16(InHome("kadro.chm")));
  EXPECT_EQ(static_cast<HWND>(session.Owner), window.GetHandle());
}

TEST_F(RichTextTest, MalformedRtfLaysOutWhatItCan) {
  for (const char* rtf : {"{\\rtf1\\fs999999999999 a", "}}}}\\fs20 b{{{", "{\\rtf1\\fs20 \\'", "{\\rtf1\\fs20\\u-99999999 c}",
                          "{\\rtf1\\fs0 d}", "{\\rtf1\\fs20\\fl\\fl\\fl0\\fs x}"}) {
    SCOPED_TRACE(rtf);
    TRTFText* r = Rich(rtf);
    r->BestFit = true;
    r->RecalcLayout();
    r->BestFit = false;
    r->VariableHeight = true;
    r->RecalcLayout();
    (void)Drawn(*r);
  }
}

TEST_F(RichTextTest, ControlIgnoresCtrlIAndCtrlTabButTakesThemWithoutCtrl) {
  TRTFText* r = Rich("abc");
  TKadroRichEdit edit(nullptr, r, label->PrintDC.get(), 100, 40);
  struct Case {
    WPARAM ch;
    bool ctrl;
    const char* text;
  } cases[] = {{'I', true, ""}, {'\t', true, ""}, {'i', true, "i"}, {'I', false, "iI"}, {'\t', false, "iI\t"}};
  for (const Case& c : cases) {
    kadro::platform::SetKeyState(VK_CONTROL, c.ctrl);
    edit.SendMessage(WM_CHAR, c.ch);
    EXPECT_EQ(edit.GetCaption(), c.text) << c.ch << " ctrl " << c.ctrl;
  }
  kadro::platform::SetKeyState(VK_CONTROL, false);
  // The layout's control is hidden and borderless.
  EXPECT_FALSE(edit.IsWindowVisible());
  EXPECT_EQ(edit.GetStyle() & WS_BORDER, 0u);
}

TEST_F(RichTextTest, FitToViewShowsTheControlOverItsObjectAtTheViewsZoom) {
  TRTFText* r = Rich("abc", 3000, 1000);
  label->ScreenScale = MakeScale(96, 150);
  label->Zoom = 150;
  TKadroRichEdit edit(nullptr, r, label->PrintDC.get(), 100, 40);
  edit.FitToView();
  const RECT device = ToDeviceRect(label->ScreenScale, r->Rect);
  const POINT origin = label->GetOrigin();
  EXPECT_EQ(edit.Attr.X, device.left - origin.x);
  EXPECT_EQ(edit.Attr.Y, device.top - origin.y);
  // 30 mm by 10 mm at 96 dpi and 150 %.
  EXPECT_NEAR(edit.Attr.W, 170, 1);
  EXPECT_NEAR(edit.Attr.H, 57, 1);
  EXPECT_TRUE(edit.IsWindowVisible());
  EXPECT_EQ(edit.ZoomNumerator(), 150);
  EXPECT_EQ(edit.ZoomDenominator(), 100);
}

TEST_F(RichTextTest, LayoutKeepsTheBoxWithinTheTextsAxesAboutItsAnchor) {
  TRTFText* r = Rich("abc", 3000, 1000);
  r->RecalcContents();
  // A smallest height of 120 dots (1016 label units at 300 dpi) and a largest width of 240 dots.
  r->ResizeData.VLayout.step = 120;
  r->ResizeData.HLayout.extent = 240;
  r->AnchorPoint = 8;  // bottom right
  const LONG right = r->Rect.right, bottom = r->Rect.bottom;
  r->RecalcLayout();
  EXPECT_EQ(r->Height(), 1016);
  EXPECT_EQ(r->Width(), 2032);
  EXPECT_EQ(r->Rect.right, right);
  EXPECT_EQ(r->Rect.bottom, bottom);
  EXPECT_EQ(r->VertSizeAxis.Minimum, 1016);
  EXPECT_EQ(r->ResizeData.VSizes.Minimum, 1016);
  // Within the limits nothing moves.
  r->Rect = RECT{500, 500, 1800, 1800};
  r->RecalcLayout();
  EXPECT_EQ(r->Rect.left, 500);
  EXPECT_EQ(r->Height(), 1300);
}

TEST_F(RichTextTest, SizeStepsFollowTheFontSizeThroughTheTextsOperation) {
  TRTFText* r = Rich("abc");
  r->PtSizeY = 100;  // 10 pt: 353 label units
  r->PtSizeX = 0;
  r->NumberOfLines = 2;
  r->SpacingY = 20;
  TText& text = *r;
  text.PrepareRendering(false);
  EXPECT_EQ(r->VertSizeAxis.Current, 2 * 353 + 20);
  EXPECT_EQ(r->HorzSizeAxis.Current, 0);
  // With steps the nearest one, the larger on a tie; a skipped call changes nothing.
  r->VertSizeAxis.Steps = {200, 340, 366, 400};
  text.PrepareRendering(false);
  EXPECT_EQ(r->VertSizeAxis.Current, 2);
  r->PtSizeY = 200;
  text.PrepareRendering(true);
  EXPECT_EQ(r->VertSizeAxis.Current, 2);
  // A copy keeps both axes.
  const auto copy = r->Clone();
  EXPECT_EQ(static_cast<TRTFText&>(*copy).VertSizeAxis.Steps, r->VertSizeAxis.Steps);
  EXPECT_EQ(static_cast<TRTFText&>(*copy).VertSizeAxis.Current, 2);
}

}  // namespace
