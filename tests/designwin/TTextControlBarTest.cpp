// The Text bar: its list rules, the font enumeration of a label printer, reading the selection
// back, and the font, size, style and size-step commands on a label bound to one of our printers.
#include "designwin/TFontEnumer.h"
#include "designwin/TKadroFrame.h"
#include "designwin/TTextControlBar.h"
#include "designwin/kadroView.h"
#include "platform/framework/TRichEdit.h"
#include "richobjects/TParagraph.h"
#include "richobjects/TRTFText.h"
#include "richobjects/TBarcode.h"
#include "variables/TVar.h"
#include "label/TLabel.h"
#include "designwin/TKadroStatusBar.h"
#include "designwin/TOnScreenEdit.h"
#include "label/TLabelEditorHooks.h"
#include "designwin/TRuler.h"
#include "designwin/kadroChild.h"
#include "objects/TObjectDefaults.h"
#include "objects/TText.h"
#include "platform/core/Folders.h"
#include "platform/framework/ModalResponder.h"
#include "platform/print/Printers.h"
#include "platform/toolbars/TKBarWindow.h"
#include "platform/print/labeldriver/LabelDriver.h"
#include "platform/print/labeldriver/LabelPrinterModel.h"
#include "platform/registry/International.h"
#include "platform/registry/Registry.h"
#include "printer/TKadroPrintDC.h"
#include "services/StringResources.h"
#include "services/TDeskTop.h"
#include "tests/designwin/ShellFixture.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <iterator>
#include <cstdio>
#include <string>
#include <vector>

namespace {

namespace tb = kadro::platform::toolbars;

TEST(TextBarRules, TheSizeListSelectsTheNearestPrinterHeight) {
  struct Case {
    const char* name;
    std::vector<int> heights;
    int requested;
    int expected;
    bool exact;
  };
  const Case cases[] = {
      {"no height rounds to 11: the larger of two equally near", {90, 100, 120}, 110, 120, false},
      {"10.4 and 10.0 are both 10 points: exact", {90, 100, 120}, 104, 100, true},
      {"nearer below", {90, 100, 120}, 114, 120, false},
      {"nearer above", {90, 100, 120}, 106, 100, false},
      {"below the smallest", {90, 100, 120}, 40, 90, false},
      {"above the largest", {90, 100, 120}, 500, 120, false},
      {"one height", {53}, 100, 53, false},
  };
  for (const Case& c : cases) {
    bool exact = false;
    EXPECT_EQ(TTextControlBar::NearestHeight(c.heights, c.requested, exact), c.expected) << c.name;
    EXPECT_EQ(exact, c.exact) << c.name;
  }
}

TEST(TextBarRules, SizeTextsFollowTheDecimalSeparator) {
  EXPECT_EQ(TTextControlBar::SizeText(120, ","), "12,0");
  EXPECT_EQ(TTextControlBar::SizeText(104, "."), "10.4");
  EXPECT_EQ(TTextControlBar::SizeText(5, ","), ",5") << "no leading zero below 1";
  struct Case {
    const char* text;
    const char* separator;
    int tenths;
  };
  const Case cases[] = {
      {"12", ",", 120}, {"12,5", ",", 125}, {"12.5", ".", 125}, {"12.5", ",", 1250}, {" 9 ", ",", 90},
      {"abc", ",", 0},  {"0", ",", 0},      {"-8", ",", -80},   {"(8)", ",", -80},  {"10,45", ",", 105},
  };
  for (const Case& c : cases) EXPECT_EQ(TTextControlBar::ParseSizeText(c.text, c.separator), c.tenths) << c.text;
}

TEST(TextBarRules, FiltersShowFontsByTypeAndPitch) {
  const uint32_t trueType = MakeFontEntryData(0, 0, TRUETYPE_FONTTYPE);
  const uint32_t device = MakeFontEntryData(0, 0, DEVICE_FONTTYPE);
  const uint32_t raster = MakeFontEntryData(0, 0, RASTER_FONTTYPE);
  struct Case {
    bool showTT, showPrinter, fixedOnly;
    int pitch;
    bool tt, dev, ras;
  };
  const Case cases[] = {
      {true, true, false, 2, true, true, true},     {false, true, false, 2, false, true, false},
      {true, false, false, 2, true, false, true},   {false, false, false, 2, false, false, true},
      {true, true, true, 2, false, false, false},   {true, true, true, 1, false, true, true},
  };
  for (const Case& c : cases) {
    const std::string name = std::to_string(c.showTT) + std::to_string(c.showPrinter) + std::to_string(c.fixedOnly);
    EXPECT_EQ(TTextControlBar::ShowsEntry(trueType, c.pitch, c.showTT, c.showPrinter, c.fixedOnly), c.tt) << name;
    EXPECT_EQ(TTextControlBar::ShowsEntry(device, c.pitch, c.showTT, c.showPrinter, c.fixedOnly), c.dev) << name;
    EXPECT_EQ(TTextControlBar::ShowsEntry(raster, c.pitch, c.showTT, c.showPrinter, c.fixedOnly), c.ras) << name;
  }
}

TEST(TextBarLibrary, ListsAnswerOnlyWhileStartedAndCutNamesOnCharacters) {
  tb::KBarsReset();
  EXPECT_EQ(tb::KBarsTextBarAddFont("Arial", 1), 0);
  EXPECT_EQ(tb::KBarsTextBarGetCount(), 0);
  tb::KBarsInit(6, 9, "", 0, "", "");
  tb::KBarsTextBarAddFont("\xd0\x96\xd0\xb6 Face", 0x40000);
  char buffer[4];
  EXPECT_EQ(tb::KBarsTextBarGetFontName(buffer, sizeof buffer, 0), 2);
  EXPECT_STREQ(buffer, "\xd0\x96");
  EXPECT_EQ(tb::KBarsTextBarGetFontName(buffer, sizeof buffer, 1), -1);
  EXPECT_EQ(tb::KBarsTextBarGetFontData(0), 0x40000u);
  tb::KBarsTextBarAddSize("10");
  tb::KBarsTextBarAddSize("12,0");
  EXPECT_EQ(tb::KBarsTextBarGetSizeIndex("10,0"), 0) << "sizes match by value";
  EXPECT_EQ(tb::KBarsTextBarGetSizeIndex("12.0"), 1);
  EXPECT_EQ(tb::KBarsTextBarGetSizeIndex("11"), -1);
  tb::KBarsTextBarSetSizeText("10,4");
  EXPECT_EQ(tb::KBarsTextBarGetSizeSelIndex(), -1);
  EXPECT_EQ(tb::KBarsTextBarGetSizeText(), "10,4");
  tb::KBarsReset();
}

// A frame with the bars and a label bound to one of our label printers.
class TextBarTest : public kadro::test::KadroTest {
 protected:
  void SetUp() override {
    KadroTest::SetUp();
    static const TResourceModule english("RESENG.DLL");
    ResModule = &english;
    saved_ = {DeskTop.ShowCodepages, DeskTop.ShowTTFonts, DeskTop.ShowPrinterFonts};
    DeskTop.DefaultPrinterFont = {};
    DeskTop.ShowCodepages = false;
    DeskTop.ShowTTFonts = DeskTop.ShowPrinterFonts = true;
    HKEY key = 0;
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, kadro::platform::InternationalKey, KEY_ALL_ACCESS, &key),
              ERROR_SUCCESS);
    kadro::platform::RegSetString(key, "sDecimal", ",");
    RegCloseKey(key);
    tb::KBarsReset();
    tb::KBarsInit(6, 9, "", 0, "", "");
    client = new kadroClient();
    auto owned = std::make_unique<TKadroFrame>("kadro", 0, *client, true, nullptr);
    frame = owned.get();
    frame->TextBar = bar = new TTextControlBar(11101, "Text", frame);
    app.SetMainWindow(std::move(owned));
    frame->Create();
    tb::KBarsTextBarSetTarget(bar->GetHandle());
    SetMessageBoxResponder([this](const TMessageBoxInfo& box) {
      boxes.push_back(box.text);
      return IDOK;
    });
  }
  void TearDown() override {
    SetMessageBoxResponder(nullptr);
    app.DeleteMainWindow();
    doc.reset();
    tb::KBarsReset();
    DeskTop.ShowCodepages = saved_[0];
    DeskTop.ShowTTFonts = saved_[1];
    DeskTop.ShowPrinterFonts = saved_[2];
    ResModule = nullptr;
    KadroTest::TearDown();
  }
  // A label window whose label prints on a printer of the shipped model.
  kadroChild* Open(const std::string& model = "kadro-tl300r.model", bool labelView = true) {
    doc = std::make_unique<kadroDocument>();
    label = doc->GetLabel();
    kadro::platform::PrinterInfo p;
    p.Name = "Shipping";
    p.Driver = kadro::platform::LabelDriverName;
    p.Model = model;
    p.Port = InHome("shipping.prn");
    EXPECT_EQ(kadro::platform::AddPrinter(p), ERROR_SUCCESS);
    label->Printer = TKadroPrinter(p.Name);
    label->GetVisor().SetPrinter(&label->GetPrinter());
    label->PrintDC = std::make_unique<TKadroPrintDC>(label->GetPrinter().GetInfo(), label->GetPrinter().GetDevMode());
    label->GetVisor().ReadDriverInfo(&label->GetPrinter(), label->PrintDC->Channel(), true);
    InitDeviceScale(label->PrinterScale, *label->PrintDC);
    auto* child = new kadroChild(*client, "label");
    child->Create();
    if (labelView) {
      view = new kadroView(*doc, child);
      child->SetClientWindow(view);
      view->Create();
    } else {
      child->SetClientWindow(new kadro::test::TStandInView(doc.get()));
    }
    child->SetLabel(label);
    client->ActivateChild(child);
    return child;
  }
  TText* Text(const char* face, int tenths, bool select = true) {
    auto* t = new TText(label, label->NewObjectId(), 1000, 1000);
    label->AddObject(std::unique_ptr<TObject>(t), false);
    std::snprintf(t->Font.lfFaceName, LF_FACESIZE, "%s", face);
    t->ChosenFont = t->Font;
    t->PtSizeY = tenths;
    t->SetContents(TKadroContents("Text"), -1, -1);
    t->RecalcContents();
    if (select) label->SetObjectSelected(t, true);
    return t;
  }
  void Refresh() {
    bar->RequestRefresh();
    TCommandEnabler ce(301, bar->GetHandle());
    bar->SendMessage(WM_COMMAND_ENABLE, reinterpret_cast<WPARAM>(&ce), 0);
  }
  int Entry(const std::string& text) const {
    for (int i = 0; i < tb::KBarsTextBarGetCount(); ++i)
      if (tb::KBarsTextBarGetFontName(i) == text) return i;
    return -1;
  }
  std::vector<std::string> Fonts() const {
    std::vector<std::string> names;
    for (int i = 0; i < tb::KBarsTextBarGetCount(); ++i) names.push_back(tb::KBarsTextBarGetFontName(i));
    return names;
  }
  std::vector<std::string> Sizes() const { return tb::KBarsState().sizes; }

  // A paragraph typed into through the view's rich-edit control.
  TParagraph* EditParagraph(const char* face, int tenths, const std::string& contents) {
    auto* p = new TParagraph(label, label->NewObjectId(), 1000, 1000);
    label->AddObject(std::unique_ptr<TObject>(p), false);
    p->Rect = RECT{1000, 1000, 4000, 2500};
    std::snprintf(p->Font.lfFaceName, LF_FACESIZE, "%s", face);
    p->ChosenFont = p->Font;
    p->PtSizeY = tenths;
    p->SetContents(TKadroContents(contents), -1, -1);
    p->RecalcContents();
    label->SetObjectSelected(p, true);
    view->OpenRichEditor(p);
    return p;
  }
  CHARFORMAT RichFormat(int from, int to) {
    view->RichEditor->SetSelection(from, to);
    CHARFORMAT cf;
    view->RichEditor->SendMessage(EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&cf));
    return cf;
  }

  TApplication app{"test"};
  kadroView* view = nullptr;  // owned by its window
  kadroClient* client = nullptr;
  TKadroFrame* frame = nullptr;
  TTextControlBar* bar = nullptr;
  std::unique_ptr<kadroDocument> doc;
  TLabel* label = nullptr;
  std::vector<std::string> boxes;
  std::array<bool, 3> saved_{};
};

TEST_F(TextBarTest, TheFontListHoldsThePrintersFontsFirstAndTheFiltersHideThem) {
  Open();
  Text("Swiss 721", 100);
  Refresh();
  std::vector<std::string> fonts = Fonts();
  ASSERT_GE(fonts.size(), 4u);
  EXPECT_EQ(fonts[0], "Swiss 721") << "device fonts come first";
  EXPECT_EQ(Entry("Courier Draft"), -1) << "the driver refuses it";
  const int font = Entry("Font A");
  ASSERT_GE(font, 0);
  EXPECT_EQ(FontEntryType(tb::KBarsTextBarGetFontData(font)) & DEVICE_FONTTYPE, DEVICE_FONTTYPE);
  EXPECT_EQ(FontEntryType(tb::KBarsTextBarGetFontData(font)) & RASTER_FONTTYPE, RASTER_FONTTYPE) << "sizes of its own";
  EXPECT_EQ(FontEntryType(tb::KBarsTextBarGetFontData(Entry("OCR-A"))) & RASTER_FONTTYPE, 0) << "single size";
  EXPECT_GE(Entry("DejaVu Sans"), 0);
  EXPECT_EQ(tb::KBarsTextBarGetFontSelIndex(), 0) << "the selected text's face";
  // A font with sizes of its own marks the printer's default font as found: the first device
  // font stays it.
  EXPECT_EQ(DeskTop.DefaultPrinterFont.Face, "Swiss 721");
  EXPECT_EQ(DeskTop.DefaultPrinterFont.Marker, 1);
  EXPECT_EQ(FontEntryType(DeskTop.DefaultPrinterFont.Data) & DEVICE_FONTTYPE, DEVICE_FONTTYPE);

  bar->SendMessage(WM_COMMAND, 510, 0);  // TrueType off
  EXPECT_FALSE(DeskTop.ShowTTFonts);
  EXPECT_EQ(Entry("DejaVu Sans"), -1);
  EXPECT_GE(Entry("Font A"), 0);
  bar->SendMessage(WM_COMMAND, 511, 0);  // printer fonts off too
  EXPECT_EQ(Entry("Font A"), -1);
  EXPECT_EQ(Entry("DejaVu Sans"), -1);
}

TEST_F(TextBarTest, AKind311SelectionListsOnlyFixedPitchFontsOfThePrinter) {
  Open();
  TText* t = Text("Font A", 100);
  t->Kind = 311;
  Refresh();
  // The printer's bitmap fonts stay; its scalable outlines and every TrueType font go.
  EXPECT_EQ(Fonts(), (std::vector<std::string>{"Font A", "OCR-A"}));
  EXPECT_EQ(tb::KBarsTextBarGetFontSelIndex(), 0);
  t->Kind = KindText;
  Refresh();
  EXPECT_GE(Entry("Swiss 721"), 0);
  EXPECT_GE(Entry("DejaVu Sans Mono"), 0);
}

TEST_F(TextBarTest, ShowCodepagesListsEachScriptAndChoosingOneGivesItsCharacterSet) {
  Open();
  DeskTop.ShowCodepages = true;
  TText* t = Text("Swiss 721", 100);
  Refresh();
  const int cyrillic = Entry("DejaVu Sans (Cyrillic)");
  ASSERT_GE(cyrillic, 0);
  EXPECT_GE(Entry("DejaVu Sans (Western)"), 0);
  EXPECT_EQ(Entry("DejaVu Sans"), -1) << "the bare entry got its script name";
  const uint32_t data = tb::KBarsTextBarGetFontData(cyrillic);
  EXPECT_EQ(FontEntryFaceLength(data), 11u);
  EXPECT_EQ(FontEntryCharset(data), RUSSIAN_CHARSET);
  EXPECT_EQ(FontEntryType(data) & TRUETYPE_FONTTYPE, TRUETYPE_FONTTYPE);

  tb::KBarsTextBarChooseFont(cyrillic);
  app.PumpWaitingMessages();
  EXPECT_STREQ(t->Font.lfFaceName, "DejaVu Sans");
  EXPECT_EQ(t->Font.lfCharSet, RUSSIAN_CHARSET);
  EXPECT_TRUE(doc->IsDirty());
  EXPECT_EQ(bar->FindFontEntry(t->Font), cyrillic);
}

TEST_F(TextBarTest, ASelectionChangeRefillsTheFontListOnlyWhenItsContentWouldChange) {
  Open();
  DeskTop.ShowCodepages = true;
  TText* a = Text("DejaVu Sans", 120);
  Refresh();
  const std::vector<std::string> full = Fonts();
  // An entry no enumeration makes: it stays exactly as long as the list is not filled again.
  tb::KBarsTextBarAddFont("Not A Font", 0);
  label->SetObjectSelected(a, false);
  TText* b = Text("Swiss 721", 140);
  bar->UpdateFromLabel(label);
  EXPECT_GE(Entry("Not A Font"), 0) << "same printer, same filters: the list stays";
  ASSERT_GE(tb::KBarsTextBarGetFontSelIndex(), 0) << "the selection is still read back";
  EXPECT_EQ(tb::KBarsTextBarGetFontName(tb::KBarsTextBarGetFontSelIndex()).rfind("Swiss 721", 0), 0u);

  b->Kind = 311;  // a selection of fixed-pitch text lists other fonts
  bar->UpdateFromLabel(label);
  EXPECT_EQ(Entry("Not A Font"), -1);
  b->Kind = KindText;
  bar->UpdateFromLabel(label);
  EXPECT_EQ(Fonts(), full);

  tb::KBarsTextBarAddFont("Not A Font", 0);
  DeskTop.ShowCodepages = false;
  bar->UpdateFromLabel(label);
  EXPECT_EQ(Entry("Not A Font"), -1) << "a filter changed";
}

TEST_F(TextBarTest, TheSelectionIsReadBackIntoListsAndButtons) {
  Open();
  TText* a = Text("DejaVu Sans", 120);
  Refresh();
  EXPECT_EQ(tb::KBarsTextBarGetFontSelIndex(), Entry("DejaVu Sans"));
  EXPECT_EQ(Sizes().size(), 19u);
  EXPECT_EQ(Sizes()[15], "28");
  EXPECT_EQ(tb::KBarsTextBarGetSizeSelIndex(), 8) << "12 points";
  EXPECT_EQ(bar->Bold, 0);

  TText* b = Text("DejaVu Sans", 140);
  b->Font.lfWeight = 700;
  Refresh();
  EXPECT_EQ(tb::KBarsTextBarGetFontSelIndex(), Entry("DejaVu Sans")) << "one face";
  EXPECT_EQ(tb::KBarsTextBarGetSizeSelIndex(), -1) << "mixed sizes";
  EXPECT_EQ(bar->Bold, 2) << "mixed styles";

  std::snprintf(a->Font.lfFaceName, LF_FACESIZE, "Liberation Sans");
  Refresh();
  EXPECT_EQ(tb::KBarsTextBarGetFontSelIndex(), -1) << "mixed faces";

  // A printer font with its own sizes lists its heights with the user's separator.
  label->SetObjectSelected(a, false);
  label->SetObjectSelected(b, false);
  TText* c = Text("Font A", 100);
  Refresh();
  ASSERT_EQ(c->FontKind, TText::SizeListFont);
  ASSERT_EQ(Sizes().size(), 10u);
  EXPECT_NE(Sizes()[0].find(','), std::string::npos) << Sizes()[0];
  EXPECT_GE(tb::KBarsTextBarGetSizeSelIndex(), 0);
}

TEST_F(TextBarTest, NothingSelectedShowsTheDefaultsForNewText) {
  Open();
  Refresh();
  ASSERT_NE(bar->PrototypeText, nullptr);
  const int selected = tb::KBarsTextBarGetFontSelIndex();
  ASSERT_GE(selected, 0);
  EXPECT_EQ(tb::KBarsTextBarGetFontName(selected), std::string(bar->PrototypeText->Font.lfFaceName));
  EXPECT_FALSE(tb::KBarsTextBarGetSizeText().empty());
  EXPECT_FALSE(doc->IsDirty());
}

// Showing a label whose printer lacks the default face shows another face in the bar, but the
// stored defaults for new text and paragraphs are the user's for every label: only choosing a
// font changes them.
TEST_F(TextBarTest, ALabelWhosePrinterLacksTheDefaultFaceLeavesTheStoredDefaultsAlone) {
  Open();
  {
    TText text(label, 0);
    text.ApplyDefaults();
    std::snprintf(text.Font.lfFaceName, LF_FACESIZE, "No Such Face");
    SaveObjectDefaults(text);
    TParagraph paragraph(label, 0);
    paragraph.ApplyDefaults();
    std::snprintf(paragraph.Font.lfFaceName, LF_FACESIZE, "No Such Face");
    SaveObjectDefaults(paragraph);
  }
  const auto storedFace = [&](TText& fresh) {
    fresh.ApplyDefaults();
    return std::string(fresh.Font.lfFaceName);
  };
  bar->PrototypeText.reset();
  Refresh();
  const int selected = tb::KBarsTextBarGetFontSelIndex();
  ASSERT_GE(selected, 0);
  EXPECT_NE(tb::KBarsTextBarGetFontName(selected), "No Such Face");
  TText text(label, 0);
  TParagraph paragraph(label, 0);
  EXPECT_EQ(storedFace(text), "No Such Face");
  EXPECT_EQ(storedFace(paragraph), "No Such Face");
  EXPECT_FALSE(doc->IsDirty());
  ClearKindDefaultsBlocks();  // the blocks live for the run: the next tests start without these
}

// A font, size or alignment chosen with nothing selected holds for new text and paragraphs for
// the rest of the run; the default-object files stay untouched, so the next run starts from them
// again.
TEST_F(TextBarTest, DefaultsChosenWithNothingSelectedLastTheRunAndLeaveTheFilesAlone) {
  Open();
  ReadDefaultObjectBlocks(DefaultObjectsFolder(), DefaultObjectBlocks());
  const auto face = [&](TText& fresh) {
    fresh.ApplyDefaults();
    return std::string(fresh.Font.lfFaceName);
  };
  std::string before;
  {
    TText text(label, 0);
    before = face(text);
  }
  ASSERT_NE(before, "DejaVu Serif");
  Refresh();
  const int entry = Entry("DejaVu Serif");
  ASSERT_GE(entry, 0);
  tb::KBarsTextBarSetFontSelIndex(entry);
  bar->SendMessage(WM_COMMAND, 309, 0);
  tb::KBarsTextBarSetSizeText("18");
  bar->SendMessage(WM_COMMAND, 310, 0);
  bar->SendMessage(WM_COMMAND, 308, 0);
  {
    TText text(label, 0);
    TParagraph paragraph(label, 0);
    EXPECT_EQ(face(text), "DejaVu Serif");
    EXPECT_EQ(text.PtSizeY, 180);
    EXPECT_EQ(text.Justification, 3);
    EXPECT_EQ(face(paragraph), "DejaVu Serif");
  }
  for (const char* file : {"DT.DOB", "DP.DOB"})
    EXPECT_FALSE(kadro::platform::FileExists(kadro::platform::JoinPath(DefaultObjectsFolder(), file))) << file;

  // The next run reads the files again: the defaults are those from before.
  ClearKindDefaultsBlocks();
  ReadDefaultObjectBlocks(DefaultObjectsFolder(), DefaultObjectBlocks());
  TText text(label, 0);
  EXPECT_EQ(face(text), before);
  ClearKindDefaultsBlocks();
}

// The label set-up may give the label another printer and another unit: once it finishes, the
// bar fills its font list again from the label's printer, though the same label window stays
// active, and the window's rulers take the unit.
TEST_F(TextBarTest, AFinishedLabelSetUpFillsTheFontListAgain) {
  kadroChild* child = Open();
  label->Window = child->GetClientWindow();
  Refresh();
  ASSERT_GT(tb::KBarsTextBarGetCount(), 0);
  const int unitBefore = child->HorizontalRuler->GetUnit();
  const int otherUnit = unitBefore == TRuler::UnitIn ? TRuler::UnitMm : TRuler::UnitIn;
  InstallLabelSetupBarsHook();
  TLabelEditorHooks hooks = LabelEditorHooks();
  int answer = 2;
  hooks.LabelSetupWizard = [&](TLabel& l, bool) {
    l.CurrUnit = otherUnit;
    return answer;
  };
  SetLabelEditorHooks(hooks);
  struct Case {
    int answer;
    bool filled;
    int unit;
  };
  for (const Case c : {Case{2, false, unitBefore}, Case{1, true, otherUnit}}) {
    answer = c.answer;
    tb::KBarsTextBarClearFontList();
    label->RunLabelSetupWizard();
    // The bar's own enabler pass, without asking it to refresh.
    TCommandEnabler ce(301, bar->GetHandle());
    bar->SendMessage(WM_COMMAND_ENABLE, reinterpret_cast<WPARAM>(&ce), 0);
    EXPECT_EQ(tb::KBarsTextBarGetCount() > 0, c.filled) << "wizard answer " << c.answer;
    EXPECT_EQ(child->HorizontalRuler->GetUnit(), c.unit) << "wizard answer " << c.answer;
  }
  label->Window = nullptr;
  SetLabelEditorHooks({});
}

TEST_F(TextBarTest, ATypedSizeChangesTheSelectionAndAnUnreadableOneChangesNothing) {
  Open();
  TText* t = Text("DejaVu Sans", 100);
  Refresh();
  for (const char* typed : {"0", "abc", "-8", "(12)"}) {
    tb::KBarsTextBarTypeSize(typed);
    app.PumpWaitingMessages();
    EXPECT_EQ(t->PtSizeY, 100) << typed;
    EXPECT_EQ(tb::KBarsTextBarGetSizeSelIndex(), -1) << typed;
    EXPECT_FALSE(doc->IsDirty()) << typed;
  }
  const int undoBefore = label->UndoHistory.Count();
  tb::KBarsTextBarTypeSize("13,5");
  app.PumpWaitingMessages();
  EXPECT_EQ(t->PtSizeY, 135);
  EXPECT_TRUE(doc->IsDirty());
  EXPECT_EQ(label->UndoHistory.Count(), undoBefore + 1);
}

TEST_F(TextBarTest, APrinterFontWithSizesOfItsOwnTakesOneOfItsStepsAndLaysOut) {
  // Going to a font with a list of heights, and choosing a size in it, lands on one of its own
  // steps: the layout finds a height for the text instead of failing the command.
  Open("kadro-tl203.model");
  TText* t = Text("DejaVu Sans", 240);
  Refresh();
  ASSERT_GE(Entry("Font A"), 0);
  tb::KBarsTextBarChooseFont(Entry("Font A"));
  EXPECT_NO_THROW(app.PumpWaitingMessages());
  EXPECT_STREQ(t->Font.lfFaceName, "Font A");
  ASSERT_EQ(t->FontKind, TText::SizeListFont);
  const auto& heights = t->ResizeData.VLayout.multipliers;
  ASSERT_FALSE(heights.empty());
  EXPECT_GE(t->ResizeData.VSizes.Current, 0);
  EXPECT_LT(t->ResizeData.VSizes.Current, static_cast<int32_t>(heights.size()));
  EXPECT_FALSE(t->NeedsLayout) << "laid out with the new font";
  for (const char* typed : {"3", "96"}) {
    tb::KBarsTextBarTypeSize(typed);
    EXPECT_NO_THROW(app.PumpWaitingMessages()) << typed;
    EXPECT_GE(t->ResizeData.VSizes.Current, 0) << typed;
    EXPECT_LT(t->ResizeData.VSizes.Current, static_cast<int32_t>(heights.size())) << typed;
  }
  EXPECT_TRUE(boxes.empty());
}

TEST_F(TextBarTest, StyleButtonsToggleTheSelectedTexts) {
  Open();
  TText* t = Text("DejaVu Sans", 100);
  Refresh();
  bar->SendMessage(WM_COMMAND, 301, 0);
  EXPECT_EQ(t->Font.lfWeight, 700);
  EXPECT_EQ(bar->Bold, 1);
  bar->SendMessage(WM_COMMAND, 312, 0);
  EXPECT_EQ(t->Font.lfItalic, 0);
  bar->SendMessage(WM_COMMAND, 305, 0);
  EXPECT_EQ(t->Font.lfUnderline, 255);
  bar->SendMessage(WM_COMMAND, 311, 0);
  EXPECT_EQ(t->Font.lfWeight, 400);
  bar->SendMessage(WM_COMMAND, 308, 0);
  EXPECT_EQ(t->Justification, 3);
  EXPECT_EQ(bar->Alignment, 3);
  EXPECT_TRUE(doc->IsDirty());
}

// A text in a printer font takes a style only from a printer whose font capability word offers
// styles; a text in a system font takes it on any printer.
TEST_F(TextBarTest, StylesReachAPrinterFontOnlyWhenThePrinterOffersThem) {
  std::ifstream in(kadro::platform::LabelPrinterModelPath("kadro-tl300r.model"));
  std::string plain((std::istreambuf_iterator<char>(in)), {});
  const std::string flags = "Flags = 0x0C46";
  ASSERT_NE(plain.find(flags), std::string::npos);
  plain.replace(plain.find(flags), flags.size(), "Flags = 0x0000");
  const std::string path = InHome("no-styles.model");
  std::ofstream(path) << plain;
  const struct {
    std::string model;
    bool styled;
  } cases[] = {{"kadro-tl300r.model", true}, {path, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.model);
    kadroChild* child = Open(c.model);
    TText* device = Text("Swiss 721", 100);
    ASSERT_TRUE(device->PrinterFont);
    TText* system = Text("DejaVu Sans", 100);
    ASSERT_FALSE(system->PrinterFont);
    Refresh();
    bar->SendMessage(WM_COMMAND, 301, 0);
    bar->SendMessage(WM_COMMAND, 302, 0);
    EXPECT_EQ(device->Font.lfWeight > 400, c.styled);
    EXPECT_EQ(device->Font.lfItalic != 0, c.styled);
    EXPECT_EQ(system->Font.lfWeight, 700);
    EXPECT_NE(system->Font.lfItalic, 0);
    child->Destroy();
  }
}

// Aligning also tells a printer that fills a value itself where to put it: the selected text
// and a barcode with a variable take the printer alignment code, their printer-side option
// follows the bar's justification state, and a barcode without a variable is left alone. The
// button of a printer-side barcode shows its code.
TEST_F(TextBarTest, AlignmentGivesTextsAndBarcodesWithAVariableTheirPrinterAlignment) {
  Open();
  ASSERT_TRUE(label->GetVisor().HasDriverFlag(TSVisor::KeepsValues));
  auto* serial = new TVar(label, 3);
  serial->LongName = "Serial";
  serial->Length = 8;
  label->GetVars()->Add(serial);
  TText* text = Text("Swiss 721", 100);
  ASSERT_TRUE(text->LinkVariable(serial, false));
  auto barcode = [&](bool linked) {
    auto* b = new TBarcode(label, label->NewObjectId(), 1000, 3000);
    label->AddObject(std::unique_ptr<TObject>(b), false);
    if (linked) {
      EXPECT_TRUE(b->LinkVariable(serial, false));
    }
    label->SetObjectSelected(b, true);
    return b;
  };
  TBarcode* code = barcode(true);
  TBarcode* plain = barcode(false);
  text->SetPrinterSideVariable(true);
  code->SetPrinterSideVariable(true);
  Refresh();

  tb::KBarsTextBarShowJustification(false);
  bar->SendMessage(WM_COMMAND, 307, 0);
  EXPECT_EQ(text->Justification, 2);
  EXPECT_EQ(text->PrinterAlignment, 1);
  EXPECT_EQ(code->PrinterAlignment, 1);
  EXPECT_EQ(plain->PrinterAlignment, -1);
  EXPECT_FALSE(text->GetPrinterSideVariable());
  EXPECT_FALSE(code->GetPrinterSideVariable());

  tb::KBarsTextBarShowJustification(true);
  bar->SendMessage(WM_COMMAND, 308, 0);
  EXPECT_EQ(text->PrinterAlignment, 2);
  EXPECT_EQ(code->PrinterAlignment, 2);
  EXPECT_TRUE(text->GetPrinterSideVariable());
  EXPECT_TRUE(code->GetPrinterSideVariable());
  EXPECT_TRUE(doc->IsDirty());

  label->SetObjectSelected(text, false);
  label->SetObjectSelected(plain, false);
  for (int button : {306, 307, 308}) {
    TCommandEnabler ce(static_cast<UINT>(button), bar->GetHandle());
    bar->SendMessage(WM_COMMAND_ENABLE, reinterpret_cast<WPARAM>(&ce), 0);
    EXPECT_EQ(ce.Checked, button == 308 ? 1 : 0) << button;
  }
}

// A locked text keeps its font, size, styles and alignment whatever the bar does to the
// selection it is part of; the unlocked one beside it takes each change and both stay selected.
TEST_F(TextBarTest, TheBarLeavesALockedTextOfTheSelectionAlone) {
  Open();
  TText* free = Text("Swiss 721", 100);
  TText* locked = Text("Swiss 721", 100);
  locked->bLocked = true;
  Refresh();
  ASSERT_EQ(label->GetSelection().Size(), 2u);
  const LOGFONT lockedFont = locked->Font;
  const int lockedJustification = locked->Justification;
  bar->SendMessage(WM_COMMAND, 302, 0);
  bar->SendMessage(WM_COMMAND, 301, 0);
  bar->SendMessage(WM_COMMAND, 308, 0);
  bar->SendMessage(WM_COMMAND, 509, 0);
  tb::KBarsTextBarTypeSize("13");
  app.PumpWaitingMessages();
  tb::KBarsTextBarChooseFont(Entry("DejaVu Sans"));
  app.PumpWaitingMessages();
  EXPECT_EQ(free->Font.lfItalic, 255);
  EXPECT_EQ(free->Font.lfWeight, 700);
  EXPECT_EQ(free->Justification, 3);
  EXPECT_EQ(free->PtSizeY, 130);
  EXPECT_STREQ(free->Font.lfFaceName, "DejaVu Sans");
  EXPECT_EQ(locked->Font.lfItalic, lockedFont.lfItalic);
  EXPECT_EQ(locked->Font.lfWeight, lockedFont.lfWeight);
  EXPECT_STREQ(locked->Font.lfFaceName, lockedFont.lfFaceName);
  EXPECT_EQ(locked->Justification, lockedJustification);
  EXPECT_EQ(locked->PtSizeY, 100);
  EXPECT_TRUE(free->IsSelected());
  EXPECT_TRUE(locked->IsSelected());
  EXPECT_EQ(label->GetSelection().Size(), 2u);
}

// The justification button runs the selected paragraphs' lines to both edges; let up, it gives
// them a side again. Selecting paragraphs shows on the button whether theirs are justified.
TEST_F(TextBarTest, TheJustificationButtonJustifiesTheSelectedParagraphs) {
  Open();
  auto paragraph = [&](int justification) {
    auto* p = new TParagraph(label, label->NewObjectId(), 1000, 1000);
    label->AddObject(std::unique_ptr<TObject>(p), false);
    p->Rect = RECT{1000, 1000, 4000, 2500};
    p->Justification = justification;
    p->SetContents(TKadroContents(std::string("Keep the goods dry and cool")), -1, -1);
    p->RecalcContents();
    p->RecalcLayout();
    return p;
  };
  TParagraph* p = paragraph(1);
  TParagraph* q = paragraph(0);
  label->SetObjectSelected(q, true);
  Refresh();
  EXPECT_EQ(tb::KBarsJustificationOn(), 1);
  label->SetObjectSelected(q, false);
  label->SetObjectSelected(p, true);
  Refresh();
  EXPECT_EQ(tb::KBarsJustificationOn(), 0);
  tb::KBarsTextBarSetJustification(true);
  app.PumpWaitingMessages();
  EXPECT_EQ(p->Justification, 0);
  EXPECT_EQ(q->Justification, 0);
  EXPECT_TRUE(doc->IsDirty());
  // One undo step gives the paragraph its side back.
  ASSERT_TRUE(label->UndoRedoStep(nullptr, true));
  p = static_cast<TParagraph*>(label->FindObjectById(p->ID));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->Justification, 1);
  label->SetObjectSelected(p, true);
  Refresh();
  tb::KBarsTextBarSetJustification(true);
  app.PumpWaitingMessages();
  ASSERT_EQ(p->Justification, 0);
  tb::KBarsTextBarSetJustification(false);
  app.PumpWaitingMessages();
  EXPECT_EQ(p->Justification, 1);
}

TEST_F(TextBarTest, SizeStepsFollowTheScalableTable) {
  Open();
  TText* t = Text("DejaVu Sans", 240);
  Refresh();
  const int undoBefore = label->UndoHistory.Count();
  bar->SendMessage(WM_COMMAND, 509, 0);
  EXPECT_EQ(t->PtSizeY, 260);
  bar->SendMessage(WM_COMMAND, 509, 0);
  EXPECT_EQ(t->PtSizeY, 360);
  EXPECT_EQ(label->UndoHistory.Count(), undoBefore + 2) << "one undo step each";
  EXPECT_TRUE(doc->IsDirty());
  t->PtSizeY = 240;
  bar->SendMessage(WM_COMMAND, 508, 0);
  EXPECT_EQ(t->PtSizeY, 220);
  EXPECT_EQ(tb::KBarsTextBarGetSizeText(), "22") << "the bar shows the stepped size";
}

// B, I and U pressed over the label switch the style as the bar's buttons do; the signs "<" and
// ">" typed there step the size. With Ctrl the keys are left to the accelerators.
TEST_F(TextBarTest, StyleAndSizeKeysOverTheLabelReachTheBar) {
  Open("kadro-tl300r.model", true);
  TText* t = Text("DejaVu Sans", 240);
  Refresh();
  auto key = [&](UINT vk) {
    view->HandleMessage(WM_KEYDOWN, vk, 1);
    view->HandleMessage(WM_KEYUP, vk, 1);
  };
  key('B');
  EXPECT_EQ(t->Font.lfWeight, 700);
  key('B');
  EXPECT_EQ(t->Font.lfWeight, 400) << "a second B switches bold off";
  key('I');
  EXPECT_EQ(t->Font.lfItalic, 255);
  key('U');
  EXPECT_EQ(t->Font.lfUnderline, 255);
  view->HandleMessage(WM_CHAR, '>', 1);
  EXPECT_EQ(t->PtSizeY, 260);
  view->HandleMessage(WM_CHAR, '<', 1);
  EXPECT_EQ(t->PtSizeY, 240);
  kadro::platform::SetKeyState(VK_CONTROL, true);
  key('B');
  view->HandleMessage(WM_CHAR, '>', 1);
  kadro::platform::SetKeyState(VK_CONTROL, false);
  EXPECT_EQ(t->Font.lfWeight, 400);
  EXPECT_EQ(t->PtSizeY, 240);
  EXPECT_TRUE(doc->IsDirty());
}

// What the label tells its window's frame: a selection change shows its status text in the
// status bar and the bars read the new selection; typing in place says so; a printer binding,
// quiet as a job's, has the bars read the label again; a closed window leaves the bars.
TEST_F(TextBarTest, TheLabelsNoticesReachTheBarsAndTheStatusBarAndAClosedWindowLeavesThem) {
  const TLabelEditorHooks saved = LabelEditorHooks();
  InstallLabelSetupBarsHook();
  kadroChild* child = Open("kadro-tl300r.model", true);
  label->Window = child->GetClientWindow();
  auto* status = new TKadroStatusBar(frame, "Sans", -11, 400);
  status->Create();
  status->SetActiveView(child);
  TText* bold = Text("DejaVu Sans", 100, false);
  bold->Font.lfWeight = 700;
  TText* plain = Text("DejaVu Sans", 120, false);
  Refresh();
  ASSERT_EQ(bar->CurrentView, child);
  EXPECT_EQ(bar->Bold, 0);

  label->SetObjectSelected(bold, true);
  label->ShowSelectionStatus(true);
  EXPECT_EQ(bar->Bold, 1) << "the bar follows the selection";
  EXPECT_FALSE(status->GetText().empty());
  EXPECT_EQ(status->GetText(), label->MessagePaneText);
  label->SetObjectSelected(plain, true);
  label->ShowSelectionStatus(true);
  EXPECT_EQ(status->GetText(), "2 objects selected");
  EXPECT_EQ(bar->Bold, 2) << "mixed";

  label->OpenInPlaceEditor(std::make_unique<TOnScreenEdit>(label, plain, false));
  label->ShowSelectionStatus(false);
  EXPECT_EQ(status->GetText(), "Editing text");
  label->CloseInPlaceEditor();

  bar->RefreshRequested = false;
  label->Binding.ChangePrinter(false, false, true);
  EXPECT_TRUE(bar->RefreshRequested) << "a quiet binding refreshes the bars";

  child->Destroy();
  EXPECT_EQ(bar->CurrentView, nullptr) << "a closed window leaves the bar";
  label->Window = nullptr;
  SetLabelEditorHooks(saved);
}

// A size step repaints the whole view: the selection's rectangle is on the label's canvas, not in
// the scrolled window, and the stepped text reaches past it.
TEST_F(TextBarTest, ASizeStepRepaintsTheWholeView) {
  Open("kadro-tl300r.model", true);
  view->MoveWindow(0, 0, 400, 300);
  Text("DejaVu Sans", 240);
  Refresh();
  view->UpdateWindow();
  ASSERT_FALSE(view->IsInvalid());
  bar->SendMessage(WM_COMMAND, 509, 0);
  RECT painted{};
  ASSERT_TRUE(view->GetUpdateRect(painted));
  const RECT client = view->GetClientRect();
  EXPECT_TRUE(painted.left <= client.left && painted.top <= client.top && painted.right >= client.right &&
              painted.bottom >= client.bottom);
}

TEST_F(TextBarTest, AFontRefusedByAnRfidTextStillShowsTheObjectsAlreadyChanged) {
  Open();
  TText* first = Text("Swiss 721", 100);
  TText* bound = Text("Swiss 721", 100);
  bound->RfidRole = 450;
  Refresh();
  ASSERT_LT(label->GetSelection()[0]->ID, label->GetSelection()[1]->ID);
  tb::KBarsTextBarChooseFont(Entry("DejaVu Sans"));
  app.PumpWaitingMessages();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_STREQ(first->Font.lfFaceName, "DejaVu Sans");
  EXPECT_STREQ(bound->Font.lfFaceName, "Swiss 721");
  EXPECT_TRUE(doc->IsDirty()) << "the change made before the refusal is not lost unasked";
}

TEST_F(TextBarTest, InTheRichEditControlTheCommandsFormatItsSelectionAndTheBarFollowsTheCaret) {
  Open("kadro-tl300r.model", true);
  TParagraph* p = EditParagraph("DejaVu Sans", 120, "Hello world");
  ASSERT_NE(view->RichEditor, nullptr);
  Refresh();
  EXPECT_EQ(tb::KBarsTextBarGetFontSelIndex(), Entry("DejaVu Sans")) << "the control starts in the object's font";
  EXPECT_EQ(tb::KBarsTextBarGetSizeSelIndex(), 8) << "12 points";
  const int undoBefore = label->UndoHistory.Count();

  view->RichEditor->SetSelection(0, 5);
  tb::KBarsTextBarChooseFont(Entry("Liberation Serif"));
  app.PumpWaitingMessages();
  tb::KBarsTextBarTypeSize("20");
  app.PumpWaitingMessages();
  bar->SendMessage(WM_COMMAND, 301, 0);
  bar->SendMessage(WM_COMMAND, 302, 0);
  bar->SendMessage(WM_COMMAND, 307, 0);
  CHARFORMAT cf = RichFormat(0, 5);
  EXPECT_STREQ(cf.szFaceName, "Liberation Serif");
  EXPECT_EQ(cf.yHeight, 400) << "20 points in twips";
  EXPECT_EQ(cf.dwEffects & (CFE_BOLD | CFE_ITALIC | CFE_UNDERLINE), CFE_BOLD | CFE_ITALIC);
  cf = RichFormat(6, 11);
  EXPECT_STREQ(cf.szFaceName, "DejaVu Sans") << "outside the selection nothing changed";
  EXPECT_EQ(cf.yHeight, 240);
  PARAFORMAT pf;
  view->RichEditor->SendMessage(EM_GETPARAFORMAT, 0, reinterpret_cast<LPARAM>(&pf));
  EXPECT_EQ(pf.wAlignment, PFA_CENTER);
  // A printer's own font means nothing to the control.
  RichFormat(0, 5);
  tb::KBarsTextBarChooseFont(Entry("Font A"));
  app.PumpWaitingMessages();
  EXPECT_STREQ(RichFormat(0, 5).szFaceName, "Liberation Serif");

  // Moving the selection tells the view, which tells the bar: the whole text is mixed.
  RichFormat(0, 11);
  EXPECT_EQ(tb::KBarsTextBarGetFontSelIndex(), -1);
  EXPECT_EQ(tb::KBarsTextBarGetSizeSelIndex(), -1);
  EXPECT_EQ(bar->Bold, 2);
  EXPECT_EQ(bar->Underline, 0);
  EXPECT_EQ(bar->Alignment, 2);
  RichFormat(1, 3);
  EXPECT_EQ(tb::KBarsTextBarGetFontSelIndex(), Entry("Liberation Serif"));
  EXPECT_EQ(tb::KBarsTextBarGetSizeSelIndex(), 12) << "20 points";
  EXPECT_EQ(bar->Bold, 1);
  EXPECT_EQ(bar->Italic, 1);

  // The alignment buttons serve the control even when nothing around it is selected.
  label->SetObjectSelected(p, false);
  TCommandEnabler centre(307, bar->GetHandle());
  bar->SendMessage(WM_COMMAND_ENABLE, reinterpret_cast<WPARAM>(&centre), 0);
  EXPECT_TRUE(centre.Enabled);

  // Until the control closes the object and the undo history stay as they were.
  EXPECT_STREQ(p->Font.lfFaceName, "DejaVu Sans");
  EXPECT_EQ(p->PtSizeY, 120);
  EXPECT_EQ(label->UndoHistory.Count(), undoBefore);
}

TEST_F(TextBarTest, ClosingTheRichEditControlGivesTheParagraphTheFontOfAllItsTextInOneUndoStep) {
  Open("kadro-tl300r.model", true);
  TParagraph* p = EditParagraph("DejaVu Sans", 120, "Hello");
  const uint32_t id = p->ID;
  Refresh();
  RichFormat(0, -1);
  tb::KBarsTextBarChooseFont(Entry("Liberation Sans"));
  app.PumpWaitingMessages();
  tb::KBarsTextBarTypeSize("16");
  app.PumpWaitingMessages();
  bar->SendMessage(WM_COMMAND, 305, 0);
  bar->SendMessage(WM_COMMAND, 308, 0);
  view->CloseRichEditor();
  ASSERT_EQ(view->RichEditor, nullptr);
  EXPECT_STREQ(p->Font.lfFaceName, "Liberation Sans");
  EXPECT_EQ(p->PtSizeY, 160);
  EXPECT_NE(p->Font.lfUnderline, 0);
  EXPECT_EQ(p->Justification, 3);
  EXPECT_EQ(p->Contents.Narrow(), "Hello");
  EXPECT_TRUE(doc->IsDirty());
  ASSERT_TRUE(label->UndoRedoStep(nullptr, true));
  auto* back = static_cast<TText*>(label->FindObjectById(id));
  EXPECT_STREQ(back->Font.lfFaceName, "DejaVu Sans");
  EXPECT_EQ(back->PtSizeY, 120);

  // A text whose faces differ keeps the object's face.
  TParagraph* q = EditParagraph("DejaVu Sans", 120, "ab");
  RichFormat(0, 1);
  tb::KBarsTextBarChooseFont(Entry("Liberation Serif"));
  app.PumpWaitingMessages();
  view->CloseRichEditor();
  EXPECT_STREQ(q->Font.lfFaceName, "DejaVu Sans");
}

TEST_F(TextBarTest, SelectedRichTextTakesFaceSizeStylesAndAlignmentAndShowsItsMixedStates) {
  Open();
  auto* rich = new TRTFText(label, label->NewObjectId(), 1000, 1000);
  label->AddObject(std::unique_ptr<TObject>(rich), false);
  std::snprintf(rich->Font.lfFaceName, LF_FACESIZE, "DejaVu Sans");
  label->SetObjectSelected(rich, true);
  rich->UniformBold = 1;
  rich->UniformItalic = 0;  // its text holds italic and upright parts
  Refresh();
  EXPECT_EQ(bar->Bold, 0);
  EXPECT_EQ(bar->Italic, 2);

  const int undoBefore = label->UndoHistory.Count();
  tb::KBarsTextBarChooseFont(Entry("Liberation Serif"));
  app.PumpWaitingMessages();
  EXPECT_STREQ(rich->Font.lfFaceName, "Liberation Serif");
  tb::KBarsTextBarChooseFont(Entry("Font A"));
  app.PumpWaitingMessages();
  EXPECT_STREQ(rich->Font.lfFaceName, "Liberation Serif") << "no printer font for rich text";
  tb::KBarsTextBarTypeSize("14");
  app.PumpWaitingMessages();
  EXPECT_EQ(rich->Font.lfHeight, 280) << "twips";
  bar->SendMessage(WM_COMMAND, 301, 0);
  EXPECT_EQ(rich->Font.lfWeight, 700);
  bar->SendMessage(WM_COMMAND, 305, 0);
  EXPECT_EQ(rich->Font.lfUnderline, 1);
  struct Case {
    UINT command;
    uint16_t alignment;
  } cases[] = {{306, PFA_LEFT}, {307, PFA_CENTER}, {308, PFA_RIGHT}};
  for (const Case& c : cases) {
    rich->ParaFormatChanged = 0;
    bar->SendMessage(WM_COMMAND, c.command, 0);
    EXPECT_EQ(rich->ParaFormatMask, PFM_ALIGNMENT) << c.command;
    EXPECT_EQ(rich->ParaFormatAlignment, c.alignment) << c.command;
    EXPECT_EQ(rich->ParaFormatChanged, 1) << c.command;
  }
  EXPECT_TRUE(rich->ContentsChanged);
  EXPECT_TRUE(doc->IsDirty());
  EXPECT_GT(label->UndoHistory.Count(), undoBefore);
}

TEST(FontEnumer, ScriptsOfAFaceBecomeEntriesAndFindOneStops) {
  TRecordingDC dc;
  TFontEnumer list(nullptr, &dc);
  LOGFONT all{};
  all.lfCharSet = DEFAULT_CHARSET;
  list.Enumerate(all, true);
  const int cyrillic = list.FindEntry("DejaVu Sans (Cyrillic)");
  ASSERT_GE(cyrillic, 0);
  EXPECT_EQ(list.Data[static_cast<size_t>(cyrillic)], MakeFontEntryData(RUSSIAN_CHARSET, 11, TRUETYPE_FONTTYPE));
  ASSERT_EQ(list.Names.size(), list.Data.size());
  ASSERT_EQ(list.Names.size(), list.Pitch.size());

  TFontEnumer plain(nullptr, &dc);
  plain.Enumerate(all, false);
  EXPECT_GE(plain.FindEntry("DejaVu Sans"), 0);
  EXPECT_EQ(plain.FindEntry("DejaVu Sans (Cyrillic)"), -1);
  EXPECT_EQ(plain.Data[static_cast<size_t>(plain.FindEntry("DejaVu Sans"))], MakeFontEntryData(0, 0, TRUETYPE_FONTTYPE));

  TFontEnumer one(nullptr, &dc, true);
  LOGFONT greek{};
  std::snprintf(greek.lfFaceName, LF_FACESIZE, "DejaVu Sans");
  greek.lfCharSet = GREEK_CHARSET;
  one.Enumerate(greek, false);
  ASSERT_TRUE(one.Found);
  EXPECT_STREQ(one.FoundFont.lfFaceName, "DejaVu Sans");
  EXPECT_EQ(one.FoundFont.lfCharSet, GREEK_CHARSET);
  EXPECT_TRUE(one.Names.empty());
}

}  // namespace

namespace {

// On a narrow top bar (the window's start width) the font list gives up width, so that the size
// list after it stays whole; on a wide one the font list has its full width.
TEST_F(TextBarTest, TheSizeListStaysWholeOnANarrowTopBar) {
  using tb::TKBarWindow;
  TWindow host(frame, "side");
  host.Attr.W = 1400;
  host.Attr.H = TKBarWindow::Thickness;
  host.Create();
  auto* top = dynamic_cast<TKBarWindow*>(TWindow::FromHandle(tb::KBarsCreateTopBar(host.GetHandle(), frame->GetHandle())));
  ASSERT_NE(top, nullptr);
  struct Case {
    int barWidth;
    int fontWidth;
  } cases[] = {{1400, TKBarWindow::FontComboWidth}, {900, 0}};
  for (const Case& c : cases) {
    top->MoveWindow(0, 0, c.barWidth, TKBarWindow::Thickness);
    const auto& font = top->FontCombo()->Attr;
    const auto& size = top->SizeCombo()->Attr;
    EXPECT_EQ(size.W, TKBarWindow::SizeComboWidth) << c.barWidth;
    EXPECT_LE(size.X + size.W, c.barWidth) << c.barWidth;
    EXPECT_GE(font.W, TKBarWindow::MinFontComboWidth) << c.barWidth;
    EXPECT_LT(font.X + font.W, size.X) << "the lists do not overlap";
    if (c.fontWidth != 0) {
      EXPECT_EQ(font.W, c.fontWidth) << c.barWidth;
    }
  }
}

TEST_F(TextBarTest, PickingInTheTopBarsListsChangesTheSelectedText) {
  TWindow host(frame, "side");
  host.Attr.W = 1000;
  host.Attr.H = 28;
  host.Create();
  HWND top = tb::KBarsCreateTopBar(host.GetHandle(), frame->GetHandle());
  auto* bar0 = dynamic_cast<tb::TKBarWindow*>(TWindow::FromHandle(top));
  ASSERT_NE(bar0, nullptr);
  Open();
  TText* t = Text("Swiss 721", 100);
  Refresh();
  // The idle pass tells the library what the selected text offers (the bold button among it).
  bar->ButtonPass();
  TComboBox* fonts = bar0->FontCombo();
  ASSERT_NE(fonts, nullptr);
  EXPECT_EQ(fonts->GetCount(), tb::KBarsTextBarGetCount());
  EXPECT_EQ(fonts->GetCaption(), "Swiss 721");

  fonts->Pick(Entry("DejaVu Sans"));
  app.PumpWaitingMessages();
  EXPECT_STREQ(t->Font.lfFaceName, "DejaVu Sans");
  bar0->SizeCombo()->Pick(9);  // "14"
  app.PumpWaitingMessages();
  EXPECT_EQ(t->PtSizeY, 140);
  // A size typed into the list's edit field goes with Return.
  bar0->SizeCombo()->SetCaption("13,5");
  bar0->SizeCombo()->SendMessage(WM_KEYDOWN, VK_RETURN, 1);
  app.PumpWaitingMessages();
  EXPECT_EQ(t->PtSizeY, 135);

  // The bold button sends "on", then, once the bar shows it checked, "off".
  tb::KBarsTextBarPressButton(301);
  app.PumpWaitingMessages();
  EXPECT_EQ(t->Font.lfWeight, 700);
  tb::KBarsUpdateButtonState(301, true, 1);
  tb::KBarsTextBarPressButton(301);
  app.PumpWaitingMessages();
  EXPECT_EQ(t->Font.lfWeight, 400);
}

}  // namespace

// With nothing selected the bar shows the face a new text on the label is given: the default
// face when the printer has it, else the face that stands in for it (not merely the first font
// the printer lists).
TEST_F(TextBarTest, WithNothingSelectedTheBarShowsTheFaceANewTextGets) {
  std::ifstream in(kadro::platform::LabelPrinterModelPath("kadro-tl300r.model"));
  std::string full((std::istreambuf_iterator<char>(in)), {});
  const std::string languageFace = "[Font]                      ; the face the printer language names for new texts";
  const size_t at = full.find(languageFace);
  ASSERT_NE(at, std::string::npos);
  std::string lean = full;
  lean.erase(at, lean.find("[Query]", at) - at);
  const std::string path = InHome("lean.model");
  std::ofstream(path) << lean;
  TWindow host(frame, "side");
  host.Attr.W = 1000;
  host.Attr.H = 28;
  host.Create();
  auto* top = dynamic_cast<tb::TKBarWindow*>(TWindow::FromHandle(tb::KBarsCreateTopBar(host.GetHandle(), frame->GetHandle())));
  ASSERT_NE(top, nullptr);
  const struct {
    std::string model;
    bool listed;
  } cases[] = {{"kadro-tl300r.model", true}, {path, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.model);
    kadroChild* child = Open(c.model);
    bar->PrototypeText.reset();
    Refresh();
    TText fresh(label, label->NewObjectId(), 1000, 1000);
    fresh.ApplyDefaults();
    fresh.RecalcContents();
    const std::string face = fresh.Font.lfFaceName;
    EXPECT_EQ(tb::KBarsTextBarGetFontText(), face);
    EXPECT_EQ(tb::KBarsTextBarGetFontSelIndex() >= 0, c.listed);
    // The list box shows it too, an unlisted face as a row of its own that chooses nothing.
    TComboBox* fonts = top->FontCombo();
    ASSERT_NE(fonts, nullptr);
    EXPECT_EQ(fonts->GetCaption(), face);
    EXPECT_EQ(fonts->GetCount(), tb::KBarsTextBarGetCount() + (c.listed ? 0 : 1));
    if (!c.listed) {
      const auto storedFace = [&] {
        TText stored(label, 0);
        stored.ApplyDefaults();
        return std::string(stored.Font.lfFaceName);
      };
      const std::string before = storedFace();
      fonts->Pick(fonts->GetCount() - 1);
      app.PumpWaitingMessages();
      EXPECT_EQ(storedFace(), before);
      EXPECT_EQ(tb::KBarsTextBarGetFontText(), face);
    }
    child->Destroy();
  }
}
