// The settings block of the label file: the page geometry and document texts in the main stream,
// the later additions in numbered sub-streams, each read under its own guard so that a file from
// an older program keeps the defaults of what it lacks.
#include <cstdint>
#include <ctime>
#include <string>
#include <memory>
#include <utility>

#include "services/PasswordScramble.h"
#include "services/TDeskTop.h"
#include "label/TLabel.h"
#include "variables/TLabelSettings.h"
#include "services/TIO.h"
#include "services/TProfileIO.h"
#include "services/TXmlIO.h"
#include "label/TLabelDocument.h"
#include "platform/print/DevMode.h"

namespace {

// The most label positions one page may hold: more than any stock has, and few enough that the
// tables kept for each position of a page stay small. Labels across and down beyond it come from
// a damaged file.
constexpr int64_t kMaxLabelsPerPage = 4096;

// These numbers are the addresses of the sub-streams in the file, and Write and Read must use the
// same ones. Changing a number would make existing files look as if they lacked that block, so
// Read would fall back to its defaults. Read also probes some low numbers to date a file without
// the production stream.
constexpr int kFormStream = 1;
constexpr int kPlaneStream = 2;
constexpr int kLockStream = 7;
constexpr int kOrderStream = 9;
constexpr int kObsoleteStream = 13;
constexpr int kPasswordStream = 16;
constexpr int kProductionStream = 17;
constexpr int kRevisionStream = 18;
constexpr int kStockStream = 19;
constexpr int kSideStream = 20;
constexpr int kDriverStream = 24;
constexpr int kHistoryStream = 26;
constexpr int kSizingStream = 34;
constexpr int kGuideStream = 43;
constexpr int kQuantityStream = 54;

// A revision entry longer than this is no revision text: the stream is damaged.
constexpr int kMaxRevisionBytes = 1 << 16;

// Kind, program and version together identify the entry Write adds to the history. Write compares
// all three with the last entry to decide whether a new one is due.
constexpr int kHistoryKind = 6;
constexpr const char* kHistoryProgram = "Zarezur Ida";
constexpr const char* kHistoryVersion = "2.5.0";
// Read compares this with the feature versions as plain text, character by character. "3.6.0"
// passes at the first character, since '3' sorts after '2', and so does each version in the table
// below.
constexpr const char* kFeatureNotesAfter = "2.5.0.9324";

// Pairs of a version and a note, written whole into the production stream of each label that has
// one. Read does not consult this table: it builds FeatureNotes from the pairs stored in the file,
// so a file brings its own list. The length is written separately as a literal 36 in Write, and
// the two must change together.
const std::pair<const char*, const char*> kFeatures[36] = {
    {"3.6.0", "Support for Unicode Contents implemented"},
    {"3.6.0", "New stock functionality implemented"},
    {"3.6.4", "Infoglyph barcode implemented"},
    {"3.6.4", "Multicolor and double side printing implemented"},
    {"3.6.4", "New RFID functionality implemented"},
    {"3.6.5", "Updated RFID EPC functionality"},
    {"4.0", "Major version update"},
    {"4.0", "Merge graphics objects option in label setup"},
    {"4.0", "Royal mail barcode implemented"},
    {"4.0", "Improved ActiveX interface"},
    {"4.0", "Updated Cutter support"},
    {"4.0", "Date roll-over variable type implemented"},
    {"4.0", "Code 128 manual encoding support"},
    {"4.0.1", "Updated RFID unique tag functionality"},
    {"4.0.3", "Grouping functionality implemented"},
    {"4.0.3", "Updated RFID functionality - detailed data read from the RFID tag"},
    {"4.1", "Updated RFID functionality - GEN 2 support"},
    {"4.1", "Barcode Functionality Update - Internal Barcode interpretation printed as Internal Texts"},
    {"4.1", "Pick List variable data entry changed, comma separated values format is now supported"},
    {"5.0.1", "Variable label size supported"},
    {"5.0.1", "Variable size text box supported"},
    {"5.0.3", "New ratios for barcodes supported"},
    {"5.0.3", "Saving of compressed embedded graphics supported (optional, enabled in program settings)"},
    {"5.0.3", "Date and time rollover options ware enhanced)"},
    {"5.1", "Maxi code functionality was updated."},
    {"5.1", "RFID read and store functionality was added."},
    {"5.1", "Store/recall printing was added."},
    {"5.2", "GuideLine support was implemented."},
    {"5.2", "Curved text was implemented."},
    {"5.2", "Diagonal line was implemented."},
    {"5.2", "Electronic Product Supervision Code support was implemented."},
    {"5.2.2", "USPS Intelligent mail barcode was implemented."},
    {"5.2.2", "Australian post 4-state barcode was implemented."},
    {"5.2.2", "GS1 Databar expanded stacked barcode was implemented."},
    {"5.2.2", "Variable height support for Rich Text Element was implemented."},
    {"5.4", "Epson support implemented."},
};

// Reads into a buffer of fixed size and then cuts it at the first zero byte, so the result holds
// no padding. The string keeps a terminator of its own behind the buffer, so the length search
// ends even when all of capacity was filled. A capacity of 256 therefore yields at most 256
// characters.
std::string ReadSettingsText(TIO& io, int capacity) {
  std::string buffer(static_cast<size_t>(capacity), '\0');
  io.ReadText(buffer.data(), capacity);
  buffer.resize(std::char_traits<char>::length(buffer.c_str()));
  return buffer;
}

// This and the three readers below return the value so that a read can stand inside an assignment,
// a clamp or a constructor call. The local starts at zero, and that is what the caller gets if the
// stream leaves it untouched.
long ReadLongValue(TIO& io) {
  long v = 0;
  io.ReadLong(v);
  return v;
}
int ReadIntValue(TIO& io) {
  int v = 0;
  io.ReadInt(v);
  return v;
}
bool ReadBoolValue(TIO& io) {
  bool v = false;
  io.ReadBool(v);
  return v;
}
double ReadDoubleValue(TIO& io) {
  double v = 0;
  io.ReadDouble(v);
  return v;
}

// Without a label there is no printer to ask, so the answer is false. Write and Read both let a
// true answer override the stored DriverOption.
bool DriverDataPresent(TLabel* label) {
  return label != nullptr && HasKadroDriverData(label->GetPrinter().GetDevMode());
}

// The stream the block works on: in the text form a section writer of its own.
struct BlockStream {
  // Owns the section writer when there is one. The io pointer then points into it, so the
  // BlockStream must live as long as anything reads or writes through io.
  std::unique_ptr<TProfileIO> child;
  TIO* io;
  bool profile;
  // By default the block works directly on the caller's stream. Only a TProfileIO stream together
  // with a label in profile mode gets a copy with its own section, which leaves the caller's
  // section setting alone. The caller keeps ownership of the stream it passed in.
  BlockStream(TIO* stream, TLabel* label) : io(stream), profile(false) {
    auto* p = dynamic_cast<TProfileIO*>(stream);
    if (p != nullptr && label != nullptr && label->IsProfileMode()) {
      child = std::make_unique<TProfileIO>(*p);
      child->SetSection("SETTINGS", "labelset");
      io = child.get();
      profile = true;
    }
  }
};

}  // namespace

// Writes the main values first, then the numbered sub-streams. Read takes the main values in the
// same order and behind the same version limits, so a value added, dropped or moved here needs the
// same change there. The call can also change the object: it may append an entry to
// ProgramHistory.
void TLabelSettings::Write(TIO* stream, TLabel* label) {
  BlockStream block(stream, label);
  TIO& io = *block.io;
  const bool profile = block.profile;
  // True when the stream is neither the text section nor XML. Revisions and the program history
  // are written and read only in this form.
  const bool binaryForm = !profile && dynamic_cast<TXmlIO*>(block.io) == nullptr;
  // Without a label the block is treated as version 29, which passes every version limit below, so
  // all the main values are written.
  const int version = label ? label->Version : 29;
  // A stock label skips the sub-streams from the form file to the variable sizing. History, guide
  // lines and quantity are still handled for it.
  const bool stock = label != nullptr && label->IsStockLabel();

  io.WriteText(Title.c_str());
  io.WriteText(Description.c_str());
  io.WriteText(Author.c_str());
  if (label != nullptr)
    if (auto* doc = AsLabelDocument(label->GetDocument())) doc->ExchangeSummaryProperties(true);

  io.WriteLong(PageSizeX);
  io.WriteLong(PageSizeY);
  io.WriteLong(LabelSizeX);
  io.WriteLong(LabelSizeY);
  // With the across direction reversed, the restored offset is what goes into the two writes
  // below. The flag is taken once, so the step before the writes and the step after them stay
  // paired.
  const bool reversed = IsAcrossReversed();
  if (reversed) RestoreLabelOffset();
  io.WriteLong(LabelOffsetX);
  io.WriteLong(LabelOffsetY);
  // Undoes the restore above: the offset is saved again and then mirrored. Saving has to come
  // first, because after the mirroring the plain value would no longer be there to save.
  if (reversed) {
    SaveLabelOffset();
    MirrorLabelOffsetX();
  }
  io.WriteInt(WebX);
  io.WriteInt(WebY);
  io.WriteLong(GapX);
  io.WriteLong(GapY);
  io.WriteLong(RadiusX);
  io.WriteLong(RadiusY);
  io.WriteInt(PrintQuality);
  io.WriteInt(PaperFormat);
  io.WriteLong(PaperSizeX);
  io.WriteLong(PaperSizeY);
  // Versions up to 7 have no unit values. The list alternates X and Y, and Read relies on that to
  // choose the resolution for each entry, so a new value must not break the alternation.
  if (version > 7) {
    io.WriteInt(LabelDimensionsUnit);
    for (const TUnit* u : {&ULabelSizeX, &ULabelSizeY, &ULabelOffsetX, &ULabelOffsetY, &UGapX, &UGapY,
                           &UPaperSizeX, &UPaperSizeY, &URadiusX, &URadiusY})
      io.WriteDouble(u->GetValue());
  }
  if (version > 19) {
    io.WriteInt(DefaultQuantity);
    io.WriteBool(PrintPages);
  }
  // Driver data found in the printer's device mode forces the option to true in the file.
  // DriverOption itself stays unchanged here.
  if (version > 22) io.WriteBool(DriverDataPresent(label) ? true : DriverOption);
  if (version > 28) {
    io.WriteBool(UseDefaultPrinter);
    io.WriteBool(SheetPaper);
  }

  if (!stock) {
    io.WriteSubStream(kFormStream, [&] {
      io.WriteBool(FormFileOption);
      io.WriteText(FormFileName.c_str());
    });
    io.WriteSubStream(kPlaneStream, [&] { io.WriteInt(PlaneCount); });
    io.WriteSubStream(kLockStream, [&] { io.WriteBool(Locked); });
    io.WriteSubStream(kOrderStream, [&] { io.WriteInt(LabelProcessingOrder); });
    // Fixed placeholders that keep the shape of this stream; Read steps over them and stores
    // nothing. The presence of the stream still matters, as its number is in Read's table for
    // dating files.
    io.WriteSubStream(kObsoleteStream, [&] {
      io.WriteBool(false);
      io.WriteText("obsolete");
      io.WriteBool(false);
      io.WriteText("obsolete");
    });
    io.WriteSubStream(kPasswordStream, [&] {
      io.WriteBool(PasswordSet);
      std::string scrambled = Password;
      ScrambleText(PasswordScrambleKey(), Password, scrambled);
      io.WriteText(scrambled.c_str());
    });
    io.WriteSubStream(kProductionStream, [&] {
      io.WriteInt(ProdMode);
      io.WriteInt(ProdStep);
      io.WriteText(ProdText.c_str());
      io.WriteBool(ProdFlag);
      io.WriteText(ProdContents.Narrow().c_str());
      io.WriteText(ProdText2.c_str());
      io.WriteShort(ProdValue1);
      io.WriteBool(ProdFlag1);
      io.WriteBool(ProdFlag2);
      io.WriteBool(ProdFlag3);
      io.WriteBool(Plane2);
      io.WriteShort(ProdValue2);
      io.WriteBool(Plane3);
      io.WriteShort(ProdValue3);
      io.WriteBool(IsMultiband);
      io.WriteInt(NumberOfBands);
      io.WriteLong(Overlap);
      io.WriteDouble(UOverlap.GetValue());
      io.WriteDouble(ULabelOffsetR.GetValue());
      io.WriteDouble(ULabelOffsetB.GetValue());
      io.WriteBool(ProdFlag4);
      io.WriteText(ProgramVersionText.c_str());
      // The number of pairs that follow, which Read uses as its loop count. It must equal the
      // length of kFeatures, or Read would stop early or run past the list.
      io.WriteInt(36);
      // The count itself is written before the counter starts. The argument 2 matches the two
      // strings written for each entry, and Read starts its counter at the same place with the
      // same number.
      if (profile) block.child->StartCounter(2);
      for (const auto& [featureVersion, note] : kFeatures) {
        io.WriteString(featureVersion);
        io.WriteString(note);
      }
      if (profile) block.child->StopCounter();
    });
    if (binaryForm)
      io.WriteSubStream(kRevisionStream, [&] {
        io.WriteInt(static_cast<int>(Revisions.size()));
        for (const std::string& r : Revisions) {
          // The stored length includes the terminating zero byte: "abc" is written as 4 followed
          // by four bytes, and an empty revision as 1 followed by one. Read therefore treats a
          // length below 1 as damage.
          io.WriteInt(static_cast<int>(r.size() + 1));
          io.WriteBytes(r.c_str(), static_cast<int>(r.size() + 1));
        }
      });
    io.WriteSubStream(kStockStream, [&] {
      io.WriteString(StockType);
      io.WriteString(StockName);
      io.WriteBool(IsLinkedToStock);
      io.WriteBool(UsePrinterPaper);
    });
    io.WriteSubStream(kSideStream, [&] {
      io.WriteBool(TwoSided);
      io.WriteInt(CurrentSide);
    });
    io.WriteSubStream(kDriverStream, [&] {
      io.WriteBool(MergeGraphics);
      io.WriteBool(BarServerFlag);
      io.WriteBool(CutterMode);
      io.WriteInt(DriverValue1);
      io.WriteInt(DriverValue2);
      io.WriteText(DriverText.c_str());
      io.WriteBool(DriverFlag);
      io.WriteText(DriverContents.Narrow().c_str());
      io.WriteText(DriverText2.c_str());
      io.WriteBool(DriverFlag2);
    });
    io.WriteSubStream(kSizingStream, [&] {
      io.WriteBool(VariableSizing);
      io.WriteDouble(UVariableSizingMargin.GetValue());
      io.WriteLong(VariableSizingMargin);
    });
  }
  if (binaryForm) {
    // Only the last entry is compared, so saving repeatedly with the same program adds one entry,
    // not one per save, and its time stays that of the first. If another program saved in between,
    // a new entry is added. This happens before the stream is written so that the count includes
    // it.
    const bool current = !ProgramHistory.empty() && ProgramHistory.back().Kind == kHistoryKind &&
                         ProgramHistory.back().Program == kHistoryProgram &&
                         ProgramHistory.back().Version == kHistoryVersion;
    if (!current)
      ProgramHistory.push_back({kHistoryKind, kHistoryProgram, kHistoryVersion, static_cast<long>(std::time(nullptr))});
    io.WriteSubStream(kHistoryStream, [&] {
      io.WriteInt(static_cast<int>(ProgramHistory.size()));
      for (const TProgramHistoryEntry& e : ProgramHistory) {
        io.WriteInt(e.Kind);
        io.WriteText(e.Program.c_str());
        io.WriteText(e.Version.c_str());
        io.WriteLong(e.Time);
      }
    });
  }
  io.WriteSubStream(kGuideStream, [&] {
    auto* xml = dynamic_cast<TXmlIO*>(block.io);
    io.WriteUInt(static_cast<unsigned>(GuideLines.size()), "nGuideLines");
    // Three values are written for each guide line, hence the argument 3. The counter and the XML
    // tag are each opened after the count and closed after the loop, and Read mirrors the counter
    // calls.
    if (profile) block.child->StartCounter(3);
    if (xml) xml->Createtag("GuideLines");
    for (const TGuideLine& g : GuideLines) {
      io.WriteBool(g.Horizontal, "GuideLineHor");
      io.WriteLong(g.GetPosition(), "GuideLinePos");
      io.WriteDouble(g.Position.GetValue(), "UGuideLinePos");
    }
    if (xml) xml->CloseCurrentTag();
    if (profile) block.child->StopCounter();
  });
  io.WriteSubStream(kQuantityStream, [&] {
    io.WriteInt(QuantityOption);
    io.WriteBool(GuideLinesOption);
  });
}

// Loads the block in the order Write stored it. The main values are read without a guard here, so
// an exception among them leaves the object partly filled. Sub-streams that cannot be read mostly
// put defaults in place of their members, so that values from an earlier load do not linger.
void TLabelSettings::Read(TIO* stream, TLabel* label) {
  BlockStream block(stream, label);
  TIO& io = *block.io;
  const bool profile = block.profile;
  const bool binaryForm = !profile && dynamic_cast<TXmlIO*>(block.io) == nullptr;
  const int version = label ? label->Version : 29;
  const bool stock = label != nullptr && label->IsStockLabel();

  Title = ReadSettingsText(io, 256);
  Description = ReadSettingsText(io, 256);
  Author = ReadSettingsText(io, 256);
  if (label != nullptr)
    if (auto* doc = AsLabelDocument(label->GetDocument())) {
      doc->ExchangeSummaryProperties(false);
      // Fills summary texts that are still empty after the exchange with the document from the
      // block's own texts. The slots differ from the reading order: title goes to 0, author to 2
      // and description to 4. Texts already present win.
      if (SummaryTexts[0].IsEmpty()) SummaryTexts[0] = TKadroContents(Title);
      if (SummaryTexts[2].IsEmpty()) SummaryTexts[2] = TKadroContents(Author);
      if (SummaryTexts[4].IsEmpty()) SummaryTexts[4] = TKadroContents(Description);
    }

  PageSizeX = ReadLongValue(io);
  PageSizeY = ReadLongValue(io);
  LabelSizeX = ReadLongValue(io);
  LabelSizeY = ReadLongValue(io);
  // Negative offsets are raised to 0, here and again for the matching unit values further down, so
  // that both forms of the offset agree on the lower limit.
  LabelOffsetX = std::max(0L, ReadLongValue(io));
  LabelOffsetY = std::max(0L, ReadLongValue(io));
  WebX = ReadIntValue(io);
  // Both counts must be read before the check below. The product is taken in 64 bits so that it
  // cannot overflow: 64 by 64 gives 4096 and passes, 64 by 65 gives 4160 and is refused. The
  // separate limits are needed because of -1: with -1 by 5000 the product is -5000, which the
  // product test alone would accept.
  WebY = ReadIntValue(io);
  // -1 is kept for "as many as the page takes", worked out when the printer is bound.
  // A page of no labels across or down would print nothing at all and say it printed.
  if (WebX < -1 || WebY < -1 || WebX == 0 || WebY == 0 || static_cast<int64_t>(WebX) * WebY > kMaxLabelsPerPage ||
      WebX > kMaxLabelsPerPage || WebY > kMaxLabelsPerPage)
    throw TXIO("The label file is damaged: its stream \"Contents\" gives " + std::to_string(WebX) + " labels across and " +
               std::to_string(WebY) + " down (a page holds 1 to " + std::to_string(kMaxLabelsPerPage) + ").");
  GapX = ReadLongValue(io);
  GapY = ReadLongValue(io);
  RadiusX = ReadLongValue(io);
  RadiusY = ReadLongValue(io);
  PrintQuality = ReadIntValue(io);
  PaperFormat = ReadIntValue(io);
  PaperSizeX = ReadLongValue(io);
  PaperSizeY = ReadLongValue(io);
  // Resolutions for the TUnit values built below; without a label they are 0.
  const int resX = label ? label->PrinterScale.dpiX : 0;
  const int resY = label ? label->PrinterScale.dpiY : 0;
  if (version > 7) {
    LabelDimensionsUnit = ReadIntValue(io);
    const int u = LabelDimensionsUnit;
    TUnit* units[10] = {&ULabelSizeX, &ULabelSizeY, &ULabelOffsetX, &ULabelOffsetY, &UGapX, &UGapY,
                        &UPaperSizeX, &UPaperSizeY, &URadiusX, &URadiusY};
    // Even entries are X values and take the horizontal resolution, odd ones are Y values and take
    // the vertical one. Entries 2 and 3 are the label offsets. Each value is read before it is
    // clamped, so the stream position stays right whatever the value is.
    for (int i = 0; i < 10; ++i) {
      double v = ReadDoubleValue(io);
      if ((i == 2 || i == 3) && v < 0) v = 0;
      *units[i] = TUnit(u, v, i % 2 == 0 ? resX : resY);
    }
  } else {
    // Files up to version 7 store neither the unit nor the unit values, so they are set up here,
    // once the plain sizes above have been read.
    SetupUnitValues(label);
  }
  if (version > 19) {
    DefaultQuantity = ReadIntValue(io);
    PrintPages = ReadBoolValue(io);
  } else {
    DefaultQuantity = 1;
    PrintPages = false;
  }
  if (version > 22) {
    // The stored value is read even when driver data will override it, because the values behind
    // it are found by position.
    const bool stored = ReadBoolValue(io);
    DriverOption = DriverDataPresent(label) ? true : stored;
  }
  if (version > 28) {
    UseDefaultPrinter = ReadBoolValue(io);
    SheetPaper = ReadBoolValue(io);
  } else {
    UseDefaultPrinter = false;
    SheetPaper = false;
  }

  if (!stock) {
    // Kept apart from FormFileName so that the test for an empty name sees what the file held and
    // not the name from the preferences.
    std::string storedForm;
    if (!io.ReadSubStream(kFormStream, [&] {
          FormFileOption = ReadBoolValue(io);
          storedForm = ReadSettingsText(io, 256);
        }) ||
        storedForm.empty())
      FormFileOption = false;
    // A form file the preferences name goes with every label, whatever the label kept.
    FormFileName = DeskTop.UseFormOnLabelCreate.empty() ? storedForm : DeskTop.UseFormOnLabelCreate;
    // A plane count below 1 is treated like a missing stream and becomes 1.
    if (!io.ReadSubStream(kPlaneStream, [&] { PlaneCount = ReadIntValue(io); }) || PlaneCount < 1) PlaneCount = 1;
    if (!io.ReadSubStream(kLockStream, [&] { Locked = ReadBoolValue(io); })) Locked = false;
    // Accepts the orders 0 to 7; any other value, or a missing stream, gives 0.
    if (!io.ReadSubStream(kOrderStream, [&] { LabelProcessingOrder = ReadIntValue(io); }) ||
        LabelProcessingOrder < 0 || LabelProcessingOrder > 7)
      LabelProcessingOrder = 0;
    io.ReadSubStream(kObsoleteStream, [&] {
      ReadBoolValue(io);
      ReadSettingsText(io, 256);
      ReadBoolValue(io);
      ReadSettingsText(io, 256);
    });
    if (!io.ReadSubStream(kPasswordStream, [&] {
          PasswordSet = ReadBoolValue(io);
          const std::string scrambled = ReadSettingsText(io, 256);
          Password = scrambled;
          UnscrambleText(PasswordScrambleKey(), scrambled, Password);
        }))
      PasswordSet = false;
    const bool production = io.ReadSubStream(kProductionStream, [&] {
      ProdMode = ReadIntValue(io);
      ProdStep = ReadIntValue(io);
      ProdText = ReadSettingsText(io, 256);
      ProdFlag = ReadBoolValue(io);
      ProdContents = TKadroContents(ReadSettingsText(io, 256));
      ProdText2 = ReadSettingsText(io, 256);
      ProdValue1 = static_cast<short>(ReadIntValue(io));
      ProdFlag1 = ReadBoolValue(io);
      ProdFlag2 = ReadBoolValue(io);
      ProdFlag3 = ReadBoolValue(io);
      Plane2 = ReadBoolValue(io);
      ProdValue2 = static_cast<short>(ReadIntValue(io));
      Plane3 = ReadBoolValue(io);
      ProdValue3 = static_cast<short>(ReadIntValue(io));
      IsMultiband = ReadBoolValue(io);
      NumberOfBands = ReadIntValue(io);
      Overlap = ReadLongValue(io);
      // The stream holds only the numbers for these three values. Their unit is
      // LabelDimensionsUnit, which must already have been set from the main stream.
      UOverlap = TUnit(LabelDimensionsUnit, ReadDoubleValue(io), resX);
      ULabelOffsetR = TUnit(LabelDimensionsUnit, ReadDoubleValue(io), resX);
      ULabelOffsetB = TUnit(LabelDimensionsUnit, ReadDoubleValue(io), resY);
      ProdFlag4 = ReadBoolValue(io);
      io.ReadString(ProgramVersionText);
      const int count = ReadIntValue(io);
      if (profile) block.child->StartCounter(2);
      // Cleared inside the guarded read, just before the loop, so that notes from an earlier load
      // are not joined to the new ones. The line break goes in front of each note but the first,
      // which leaves none at the end.
      FeatureNotes.clear();
      for (int i = 0; i < count; ++i) {
        std::string featureVersion, note;
        io.ReadString(featureVersion);
        io.ReadString(note);
        if (featureVersion > kFeatureNotesAfter) {
          if (!FeatureNotes.empty()) FeatureNotes += "\r\n";
          FeatureNotes += note;
        }
      }
      if (profile) block.child->StopCounter();
    });
    if (production) {
      OldFile = false;
    } else {
      // Defaults for what the production stream would have filled, which also replace anything
      // read before a failure. Not all are zero: the step and the number of bands start at 1.
      ProdMode = 0;
      ProdStep = 1;
      ProdText.clear();
      ProdFlag = false;
      ProdContents = TKadroContents();
      ProdText2.clear();
      ProdValue1 = 0;
      ProdFlag1 = ProdFlag2 = ProdFlag3 = Plane2 = false;
      ProdValue2 = 0;
      Plane3 = false;
      ProdValue3 = 0;
      IsMultiband = false;
      NumberOfBands = 1;
      Overlap = 0;
      UOverlap = TUnit(LabelDimensionsUnit, 0, resX);
      ULabelOffsetR = TUnit(LabelDimensionsUnit, 0, resX);
      ULabelOffsetB = TUnit(LabelDimensionsUnit, 0, resY);
      ProdFlag4 = false;
      // Dates a file without a production stream by the highest listed stream it contains. The
      // order from high to low matters, since the first match ends the search: a file with streams
      // 1, 2 and 9 but none of 10, 11, 13 or 16 gets "2.6". If none is present, "< 2.0" stays.
      const std::pair<int, const char*> newest[] = {{16, "3.2.2"}, {13, "3.2"}, {11, "3.1"}, {10, "3.0"},
                                                    {9, "2.6"},    {7, "2.1.6"}, {6, "2.1.2"}, {5, "2.0.5"},
                                                    {4, "2.0.4"},  {2, "2.0.3"}, {1, "2.0"}};
      ProgramVersionText = "< 2.0";
      for (const auto& [n, text] : newest)
        if (io.IsStreamPresent(n)) {
          ProgramVersionText = text;
          break;
        }
    }
    // A label with colour planes opens on the plane the preferences name.
    if (DeskTop.OpenOnPlane == 1 && Plane2)
      CurrentPlane = 2;
    else if (DeskTop.OpenOnPlane == 2 && Plane3)
      CurrentPlane = 3;
    if (binaryForm) {
      Revisions.clear();
      RevisionCount = 0;
      // Entries are collected in a local list and moved into Revisions only if the whole stream
      // was read. A failure halfway leaves the list empty with a count of 0, not a part of it.
      std::vector<std::string> revisions;
      if (io.ReadSubStream(kRevisionStream, [&] {
            const int count = ReadIntValue(io);
            for (int i = 0; i < count; ++i) {
              const int length = ReadIntValue(io);
              // Checked before the buffer is allocated, so a damaged length cannot ask for a huge
              // or negative size. The limit of 65536 includes the terminator.
              if (length < 1 || length > kMaxRevisionBytes) throw TXIO("damaged revision list");
              std::string entry(static_cast<size_t>(length), '\0');
              io.ReadBytes(entry.data(), length);
              // Drops the terminator that was stored with the text, and anything after an earlier
              // zero byte.
              entry.resize(std::char_traits<char>::length(entry.c_str()));
              revisions.push_back(std::move(entry));
            }
          })) {
        Revisions = std::move(revisions);
        RevisionCount = static_cast<int>(Revisions.size());
      }
    }
    if (!io.ReadSubStream(kStockStream, [&] {
          io.ReadString(StockType);
          io.ReadString(StockName);
          IsLinkedToStock = ReadBoolValue(io);
          UsePrinterPaper = ReadBoolValue(io);
        })) {
      StockType.clear();
      StockName.clear();
      IsLinkedToStock = false;
      // Depends on UseDefaultPrinter from the main stream. For versions up to 28 that flag was set
      // to false above, so a missing stock stream gives true here.
      UsePrinterPaper = !UseDefaultPrinter;
    }
    if (!io.ReadSubStream(kSideStream, [&] {
          TwoSided = ReadBoolValue(io);
          CurrentSide = ReadIntValue(io);
        })) {
      TwoSided = false;
      CurrentSide = 0;
    }
    if (!io.ReadSubStream(kDriverStream, [&] {
          MergeGraphics = ReadBoolValue(io);
          BarServerFlag = ReadBoolValue(io);
          CutterMode = ReadBoolValue(io);
          DriverValue1 = ReadIntValue(io);
          DriverValue2 = ReadIntValue(io);
          DriverText = ReadSettingsText(io, 256);
          DriverFlag = ReadBoolValue(io);
          DriverContents = TKadroContents(ReadSettingsText(io, 256));
          DriverText2 = ReadSettingsText(io, 256);
          DriverFlag2 = ReadBoolValue(io);
        })) {
      // These defaults are not uniform: BarServerFlag starts as true and DriverValue2 as 1.
      MergeGraphics = false;
      BarServerFlag = true;
      CutterMode = false;
      DriverValue1 = 0;
      DriverValue2 = 1;
      DriverText.clear();
      DriverFlag = false;
      DriverContents = TKadroContents();
      DriverText2.clear();
      DriverFlag2 = false;
    }
    if (!io.ReadSubStream(kSizingStream, [&] {
          VariableSizing = ReadBoolValue(io);
          // Unlike the overlap and the offsets, the margin takes its unit from the label, or
          // millimetres when there is no label. The fallback below follows the same rule.
          UVariableSizingMargin = TUnit(label ? label->GetUnit() : UnitMm, ReadDoubleValue(io), resX);
          VariableSizingMargin = ReadLongValue(io);
        })) {
      VariableSizing = false;
      UVariableSizingMargin = TUnit(label ? label->GetUnit() : UnitMm, 0, resX);
      VariableSizingMargin = 0;
    }
  }
  if (binaryForm) {
    // Filled aside and moved over only after a complete read; otherwise the history ends up empty.
    // In the text and XML forms ProgramHistory is left as it was.
    std::vector<TProgramHistoryEntry> history;
    if (io.ReadSubStream(kHistoryStream, [&] {
          const int count = ReadIntValue(io);
          for (int i = 0; i < count; ++i) {
            TProgramHistoryEntry e;
            e.Kind = ReadIntValue(io);
            e.Program = ReadSettingsText(io, 51);
            e.Version = ReadSettingsText(io, 21);
            e.Time = ReadLongValue(io);
            history.push_back(std::move(e));
          }
        }))
      ProgramHistory = std::move(history);
    else
      ProgramHistory.clear();
  }
  std::vector<TGuideLine> guides;
  if (io.ReadSubStream(kGuideStream, [&] {
        const int count = ReadIntValue(io);
        if (profile) block.child->StartCounter(3);
        for (int i = 0; i < count; ++i) {
          TGuideLine g;
          g.Horizontal = ReadBoolValue(io);
          // A single position is stored for each line, and the direction read just before decides
          // where it goes: y for a horizontal line, x for a vertical one. The flag must therefore
          // be read first.
          const long position = ReadLongValue(io);
          (g.Horizontal ? g.y : g.x) = static_cast<int32_t>(position);
          g.Position = TUnit(LabelDimensionsUnit, ReadDoubleValue(io), resX);
          guides.push_back(g);
        }
        if (profile) block.child->StopCounter();
      }))
    GuideLines = std::move(guides);
  else
    GuideLines.clear();
  // The two values have a guard each: a file that has only the first keeps it.
  io.SetCurrentStream(kQuantityStream);
  // Only TXIO is caught, so a failed first value still lets the second be tried and the stream be
  // reset afterwards. The reset must follow both reads, as they depend on the stream selected
  // above.
  try {
    QuantityOption = ReadIntValue(io);
  } catch (const TXIO&) {
    QuantityOption = 1;
  }
  try {
    GuideLinesOption = ReadBoolValue(io);
  } catch (const TXIO&) {
    GuideLinesOption = false;
  }
  io.ResetCurrentStream();
  // In the text form a quantity option below 1, such as the 0 that ReadIntValue starts from, is
  // raised to 1, the same default as for a failed read. The other forms keep the value as read.
  if (profile && QuantityOption < 1) QuantityOption = 1;
}
