// The whole label in its file: the header, the settings block, the printer, the variables,
// functions and objects parts and the trailing items, each behind the version gate of the file
// that introduced it. One layout serves the compound file (numbered streams), the stock file (one
// stream: what the layout puts elsewhere stays in stream 0 or is left out) and the text form.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "services/TDeskTop.h"
#include "services/ErrorReport.h"
#include "services/RunLog.h"
#include "label/PrinterChecks.h"
#include "label/TLabel.h"
#include "services/TProfileIO.h"
#include "services/TKadroProfile.h"
#include "platform/barcode/TLabelBarServer.h"
#include "objects/TObject.h"
#include "variables/TPromptVar.h"
#include "platform/framework/TDocManager.h"
#include "platform/print/Printers.h"
#include "richobjects/TRTFText.h"

namespace {

constexpr const char* kMagic = "KadroPowr";
constexpr const char* kTextMagic = "KadroLabel";
constexpr int kCurrentVersion = 29;
constexpr int kFormatLevel = 20;
constexpr int kTextDefaultVersion = 24;

constexpr int kTooNew = 1160;
constexpr int kFormatTooNew = 5502;
constexpr int kConvertedObjects = 1671;

constexpr int kLevelStream = 5;
constexpr int kRfidFlagStream = 10;
constexpr int kPictureStream = 15;
constexpr int kOrientationStream = 17;
constexpr int kClippingStream = 19;
constexpr int kRfidStream = 20;
constexpr int kTextsStream = 29;
constexpr int kModelStream = 34;
constexpr int kPngStream = 37;
constexpr int kColourStream = 41;
constexpr int kPaperLayoutStream = 52;

// Longest stored texts.
constexpr int kDriverCapacity = 9;
constexpr int kDeviceCapacity = 255;
constexpr int kPortCapacity = 64;
constexpr int kPathCapacity = 255;
constexpr int kStoreNameCapacity = 260;

std::string ReadStoredText(TIO& io, int capacity) {
  std::string buffer(static_cast<size_t>(capacity), '\0');
  io.ReadText(buffer.data(), capacity);
  buffer.resize(std::char_traits<char>::length(buffer.c_str()));
  return buffer;
}

std::string CutStoredText(const std::string& text, size_t n) {
  if (text.size() <= n) return text;
  while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
  return text.substr(0, n);
}

// Selects stream n unless the label is a stock label, whose items stay inline in stream 0.
struct InlineForStock {
  TIO& io;
  InlineForStock(TIO& stream, bool stock, int n) : io(stream) {
    if (!stock) io.SetCurrentStream(n);
  }
  ~InlineForStock() { io.ResetCurrentStream(); }
};

// Runs a guarded group of reads: a stream failure ends the group and answers false.
template <class Reads>
bool Guarded(TIO& io, Reads&& reads) {
  try {
    reads();
    return true;
  } catch (const TXIO&) {
    io.ResetCurrentStream();
    return false;
  }
}

std::string DocumentPathOf(const TLabel& label) {
  return label.GetDocument() != nullptr ? label.GetDocument()->GetDocPath() : std::string();
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Writer

bool TLabel::Write() {
  std::unique_ptr<TProfileIO> profile;
  try {
    const bool done = WriteBody(profile);
    if (profile && !done) profile->Discard();
    return done;
  } catch (...) {
    // The text form writes its file only when it is flushed: a failed write leaves the old one.
    if (profile) profile->Discard();
    throw;
  }
}

bool TLabel::WriteBody(std::unique_ptr<TProfileIO>& profile) {
  const bool profileMode = IsProfileMode();
  Settings.ProgramVersionText = "2.5.0";
  Settings.FormatText = std::to_string(kFormatLevel);
  Settings.FeatureNotes.clear();

  // Live lookups keep their database connections open; a label is written with them closed (a
  // file database is not held open under the label being saved) and they open again after the
  // objects, as the user left them.
  const bool reconnect = PropagationMode == 1;
  if (reconnect) {
    const int viewMode = DeskTop.VariableViewMode;
    DeskTop.VariableViewMode = 0;
    PropagateVariable(nullptr, true, true);
    DeskTop.VariableViewMode = viewMode;
  }

  TIO* stream = &IO;
  if (!profileMode) {
    IO.ResetCurrentStream();
    IO.Rewind();
    IO.Flush();
    IO.WriteText(kMagic);
    IO.WriteInt(Version);
    // A stock file carries its small preview at its head, where the open dialog finds it.
    if (IsStockLabel() && Version > 20) WritePreviewPicture(IO);
    if (!IsStockLabel()) IO.WriteSubStream(kLevelStream, [&] { IO.WriteInt(kFormatLevel); });
  } else {
    profile = std::make_unique<TProfileIO>(DocumentPathOf(*this), TProfileIO::Fresh{});
    if (!profile->IsValid()) throw TXOwl("Error creating profile IO. Please report error to Rorire");
    profile->SetSection("GENERAL", "label");
    profile->SetVersion(Version);
    profile->WriteText(kTextMagic);
    profile->WriteInt(Version);
    stream = profile.get();
  }
  TIO& io = *stream;

  Settings.Write(stream, this);
  io.WriteBool(Binding.NoPrinter);
  if (Version > 7) io.WriteInt(CurrUnit);

  io.WriteText(CutStoredText(Printer.GetDriver(), kDriverCapacity - 1).c_str());
  io.WriteText(CutStoredText(Printer.GetDevice(), kDeviceCapacity - 1).c_str());
  io.WriteText(CutStoredText(Printer.GetPort(), kPortCapacity - 1).c_str());
  if (!profileMode) {
    std::string model;
    for (const auto& info : kadro::platform::EnumPrinters())
      if (info.Name == Printer.GetDevice()) model = info.Driver;
    if (model.empty()) model = StoredDriverModel;
    io.WriteSubStream(kModelStream, [&] { io.WriteText(CutStoredText(model, kDeviceCapacity - 1).c_str()); });
  }
  io.WriteInt(PrinterScale.dpiX);
  io.WriteInt(PrinterScale.dpiY);
  if (!profileMode) {
    const auto& bytes = Printer.GetDevMode().Bytes();
    io.WriteInt(static_cast<int>(bytes.size()));
    io.WriteBytes(bytes.data(), static_cast<int>(bytes.size()));
  }

  if (Version < 25 && !Registry.WriteDatabases(io, false)) return false;
  if (!Registry.WriteVariables(Vars, io, false)) return false;
  if (!Registry.WriteFunctions(Functions, io, false)) return false;
  RenumberZOrder();
  if (!WriteObjects(Objects, io, false)) return false;
  if (reconnect) PropagateVariable(nullptr, true, true);

  const bool stock = IsStockLabel();
  if (!stock) {
    io.WriteSubStream(kRfidFlagStream, [&] { io.WriteBool(true); });
    RFIDTag.Save(io);
  } else if (profile) {
    profile->GetNextTopic();
  }

  {
    InlineForStock s(io, stock, kPictureStream);
    io.WriteBool(BackgroundPictureHas);
    io.WriteBool(BackgroundPictureEmbedded);
    io.WriteBool(BackgroundPictureFlag);
    io.WriteInt(BackgroundPictureMode);
    io.WriteText(CutStoredText(BackgroundPicturePath, kPathCapacity).c_str());
    if (BackgroundPictureEmbedded) {
      io.WriteInt(BackgroundPictureKind);
      io.WriteLong(BackgroundPictureWidth);
      io.WriteLong(BackgroundPictureHeight);
      const auto n = static_cast<long>(BackgroundPictureData.size());
      if (profile) {
        for (int i = 0; i < 3; ++i) profile->GetNextTopic();
      } else if (BackgroundPictureKind == 1 || BackgroundPictureKind == 3) {
        if (!stock) io.WriteSubStream(kPngStream, [&] { io.WriteBool(BackgroundPicturePng); });
        if (!stock) io.SetCurrentStream(kPictureStream);
        io.WriteULong(static_cast<unsigned long>(n));
        io.WriteHugeBytes(BackgroundPictureData.data(), n);
      } else if (BackgroundPictureKind == 2) {
        if (!stock) io.WriteSubStream(kPngStream, [&] { io.WriteBool(false); });
        if (!stock) io.SetCurrentStream(kPictureStream);
        io.WriteULong(static_cast<unsigned long>(n));
        io.WriteBytes(BackgroundPictureData.data(), static_cast<int>(n));
      }
    } else if (profile) {
      for (int i = 0; i < 6; ++i) profile->GetNextTopic();
    }
    io.WriteInt(BackgroundPictureHas ? BackgroundPictureRotation : 0);
  }
  {
    InlineForStock s(io, stock, kOrientationStream);
    io.WriteShort(Orientation);
  }
  {
    InlineForStock s(io, stock, kClippingStream);
    io.WriteBool(BackgroundClipping);
  }
  {
    InlineForStock s(io, stock, kRfidStream);
    io.WriteBool(RfidHasUniqueRF);
    io.WriteBool(RfidUseTag);
    io.WriteString(RfidData.Narrow());
    io.WriteContents(RfidData);
    io.WriteBool(RfidExtraFlag);
  }
  io.WriteSubStream(kTextsStream, [&] {
    io.WriteString(LabelTexts[0]);
    io.WriteString(LabelTexts[1]);
  });
  io.WriteSubStream(kColourStream, [&] {
    io.WriteColor(TColor(LabelColor));
    io.WriteInt(SavedStoreMode);
    io.WriteText(CutStoredText(SavedStoreLocationName, kStoreNameCapacity - 1).c_str());
    io.WriteInt(SavedStoreLocation);
    io.WriteBool(SynchronizedPrinting);
    // Last, so that a reader that stops after the flag above still reads the rest of the file.
    io.WriteBool(AspectRatio);
  });
  // No printer of this system reports a maker's paper layout: an all-zero record.
  io.WriteSubStream(kPaperLayoutStream, [&] {
    for (int i = 0; i < 10; ++i) io.WriteShort(0);
    io.WriteUShort(0);
    io.WriteUShort(0);
  });
  if (profile) profile->Flush();
  else io.Flush();
  return true;
}

// ---------------------------------------------------------------------------------------------
// Reader

bool TLabel::Read() {
  BeingLoaded = true;
  IsNew = false;
  // A label read from a file brings its own layout on the page: the printer binding that follows
  // clips it to the page, it does not lay it out anew as for a label just made.
  Binding.NewLabel = false;
  // Nor is its first set-up the new-label wizard, which would put the printer's margins and
  // paper in place of the label's own.
  NewLabelWizardPending = false;
  const bool profileMode = IsProfileMode();

  std::unique_ptr<TProfileIO> profile;
  TIO* stream = &IO;
  if (!profileMode) {
    IO.ResetCurrentStream();
    IO.Rewind();
    std::string magic;
    bool hasMagic = false;
    try {
      magic = ReadStoredText(IO, 10);
      hasMagic = magic == kMagic;
    } catch (const TXIO&) {
      hasMagic = false;
    }
    if (!hasMagic) {
      IO.ResetCurrentStream();
      IO.Rewind();
      Version = 0;
    } else {
      int version = 0;
      IO.ReadInt(version);
      Version = version;
    }
    if (Version > kCurrentVersion || Version < 0) {
      ReportError(Window, kTooNew);
      return false;
    }
    if (IsStockLabel() && Version > 20) SkipPreviewBlock(IO);
    if (!IsStockLabel()) {
      int level = 0;
      if (!IO.ReadSubStream(kLevelStream, [&] { IO.ReadInt(level); })) level = 0;
      FormatLevel = level;
      if (level > kFormatLevel) ReportError(nullptr, kFormatTooNew);
      Settings.FormatText = std::to_string(level);
    }
  } else {
    profile = std::make_unique<TProfileIO>(DocumentPathOf(*this));
    if (!profile->IsValid()) {
      DeleteStockTempFiles();
      throw TXOwl("Error creating profile IO. Please report error to Rorire");
    }
    profile->SetSection("GENERAL", "label");
    ReadStoredText(*profile, 20);
    int version = 0;
    profile->ReadInt(version);
    if (version == 0) version = kTextDefaultVersion;
    if (version > kCurrentVersion || version < 0) {
      ReportError(Window, kTooNew);
      return false;
    }
    Version = version;
    profile->SetVersion(Version);
    stream = profile.get();
  }
  TIO& io = *stream;

  Settings.Read(stream, this);

  // The stock of a linked label decides its layout, printer and picture. A definition that
  // cannot be fetched decides nothing: its defaults would wipe the label's own geometry.
  std::unique_ptr<TKadroProfile> stockDefinition;
  int stockFlags = 0;
  if (!Settings.StockName.empty()) {
    std::string definition;
    if (FetchStockFiles(definition)) {
      stockDefinition = std::make_unique<TKadroProfile>(definition);
      stockFlags = stockDefinition->GetInt("StockFlags", -1);
      Settings.StockWarning = (stockFlags & 0x10) != 0;
      if (!Settings.IsLinkedToStock) stockDefinition.reset();
      else ApplyStockLayout(*stockDefinition, stockFlags);
    }
  }
  const TKadroProfile* const stockLink = stockDefinition.get();
  if (Settings.UseDefaultPrinter && Printer.GetErrorCode() == 4104) {
    Printer.ClearErrorCode();
    DeleteStockTempFiles();
  }

  if (Version >= 2) io.ReadBool(Binding.NoPrinter);
  if (Version >= 8) {
    int unit = CurrUnit;
    io.ReadInt(unit);
    CurrUnit = unit;
  }
  StoredDriverName = ReadStoredText(io, kDriverCapacity);
  StoredDeviceName = ReadStoredText(io, kDeviceCapacity);
  Binding.SavedPrinterName = StoredDeviceName;
  StoredPortName = ReadStoredText(io, kPortCapacity);
  StoredDriverModel.clear();
  if (!profileMode) io.ReadSubStream(kModelStream, [&] { StoredDriverModel = ReadStoredText(io, kDeviceCapacity); });
  if (stockLink && (stockFlags & 0x1)) {
    StoredDriverName = stockLink->ReadString("PrnDriver", StoredDriverName.c_str());
    StoredDeviceName = stockLink->ReadString("PrnDevice", StoredDeviceName.c_str());
    StoredPortName = stockLink->ReadString("PrnOutput", StoredPortName.c_str());
  }
  TLabelPrinterBinding::TStoredPrinter stored;
  stored.Driver = StoredDriverName;
  stored.Device = StoredDeviceName;
  stored.Port = StoredPortName;
  stored.DriverModel = StoredDriverModel;
  stored.Version = Version;
  stored.TextForm = profileMode;
  io.ReadInt(stored.ResX);
  io.ReadInt(stored.ResY);
  DEVMODE devMode;
  if (!profileMode && Version >= 3) {
    int n = 0;
    io.ReadInt(n);
    std::string bytes;
    io.ReadBlock(bytes);
    if (n < 0 || bytes.size() != static_cast<size_t>(n)) throw TXIO("the printer settings do not match their size");
    stored.DevMode.assign(bytes.begin(), bytes.end());
    if (n > 0) devMode = DEVMODE::FromBytes(stored.DevMode);
  }
  if (stockLink && (stockFlags & 0x2) && stockLink->GetInt("HasPrnSettings", 0) != 0)
    stored.StockDevMode = ReadStockFile(stockLink->ReadString("DevMode", ""));
  // The label starts on the printer its file names, with the stored settings; the binding then
  // keeps it, moves it to a fallback, or fails the read.
  kadro::platform::PrinterInfo info;
  info.Name = StoredDeviceName;
  info.Driver = StoredDriverName;
  info.Port = StoredPortName;
  // The file keeps only the first characters of the driver's name: an installed printer of the
  // stored name gives the whole one. A label without a printer is not bound by name afterwards
  // and would keep the cut name, which no driver answers to.
  for (const auto& declared : kadro::platform::EnumPrinters())
    if (declared.Name == StoredDeviceName) {
      info.Model = declared.Model;
      info.PerUser = declared.PerUser;
      if (declared.Driver.compare(0, StoredDriverName.size(), StoredDriverName) == 0) info.Driver = declared.Driver;
    }
  Printer = TKadroPrinter(info, devMode);
  if (!Binding.BindStoredPrinter(stored)) {
    DeleteStockTempFiles();
    return false;
  }
  if (stored.ResX > 0) PrinterScale.dpiX = stored.ResX;
  if (stored.ResY > 0) PrinterScale.dpiY = stored.ResY;
  WriteRunLog("...labelbarserver set printer from Load\r\n");
  if (BarServer) {
    TBarPrinter p;
    p.Name = Printer.GetDevice();
    p.LabelDriver = Printer.IsKadroDriver();
    p.Dpi = PrinterScale.dpiX;
    // The engine's answer does not decide the read.
    try {
      BarServer->SetPrinterA(p, Settings.BarServerFlag);
    } catch (...) {
    }
  }

  if (Version >= 6 && Version <= 24) {
    Databases.clear();
    if (!Registry.ReadDatabases(Databases, io, false)) {
      DeleteStockTempFiles();
      return false;
    }
  }
  if (Version >= 3) {
    Vars.DeleteAll();
    if (!Registry.ReadVariables(Vars, io, false)) {
      DeleteStockTempFiles();
      return false;
    }
    Functions.Flush();
    if (Version >= 4) {
      if (!Registry.ReadFunctions(Functions, io, false)) {
        DeleteStockTempFiles();
        return false;
      }
    } else {
      int skipped = 0;
      io.ReadInt(skipped);
    }
    Databases.clear();
  }
  Selection.Flush();
  ZOrder.clear();
  Objects.Flush();
  if (!ReadObjects(Objects, io, false)) {
    DeleteStockTempFiles();
    return false;
  }

  LinkVariablesByName();
  Version = kCurrentVersion;
  RemoveUnusedExternalOutputs();
  FirstSetup = false;

  const bool stock = IsStockLabel();
  if (!stock) {
    bool tag = false;
    if (!io.ReadSubStream(kRfidFlagStream, [&] { io.ReadBool(tag); })) tag = false;
    if (tag) RFIDTag.Load(io);
  } else if (profile) {
    profile->GetNextTopic();
  }

  const bool pictureRead = Guarded(io, [&] {
    InlineForStock s(io, stock, kPictureStream);
    BackgroundPictureHas = false;
    bool has = false, embedded = false, print = false;
    int mode = 0;
    io.ReadBool(has);
    io.ReadBool(embedded);
    io.ReadBool(print);
    io.ReadInt(mode);
    const std::string path = ReadStoredText(io, kPathCapacity + 1);
    BackgroundPictureData.clear();
    BackgroundPicturePng = false;
    if (embedded) {
      int kind = 0;
      long width = 0, height = 0;
      io.ReadInt(kind);
      io.ReadLong(width);
      io.ReadLong(height);
      BackgroundPictureKind = kind;
      BackgroundPictureWidth = width;
      BackgroundPictureHeight = height;
      if (profile) {
        for (int i = 0; i < 3; ++i) profile->GetNextTopic();
      } else if (kind == 1 || kind == 2 || kind == 3) {
        bool png = false;
        if (!stock) {
          if (!io.ReadSubStream(kPngStream, [&] { io.ReadBool(png); })) png = false;
          io.SetCurrentStream(kPictureStream);
        }
        unsigned long n = 0;
        io.ReadULong(n);
        io.ReadBlock(BackgroundPictureData);
        if (BackgroundPictureData.size() != n) throw TXIO("the background picture does not match its size");
        BackgroundPicturePng = kind != 2 && png;
      }
    } else if (profile) {
      for (int i = 0; i < 6; ++i) profile->GetNextTopic();
    }
    int rotation = 0;
    io.ReadInt(rotation);
    BackgroundPictureHas = has;
    BackgroundPictureEmbedded = embedded;
    BackgroundPictureFlag = print;
    BackgroundPictureMode = mode;
    BackgroundPicturePath = path;
    BackgroundPictureRotation = rotation;
  });
  if (!pictureRead) {
    BackgroundPictureHas = BackgroundPictureEmbedded = BackgroundPictureFlag = false;
    BackgroundPictureMode = 0;
    BackgroundPicturePath.clear();
    BackgroundPictureData.clear();
    BackgroundPictureKind = 0;
    BackgroundPictureRotation = 0;
  }

  auto readInline = [&](int n, auto&& reads) {
    return Guarded(io, [&] {
      InlineForStock s(io, stock, n);
      reads();
    });
  };
  if (!readInline(kOrientationStream, [&] { io.ReadShort(Orientation); }))
    Orientation = stockLink ? static_cast<short>(stockLink->GetInt("Orientation", Printer.GetDevMode().dmOrientation()))
                            : Printer.GetDevMode().dmOrientation();
  else if (stockLink)
    Orientation = static_cast<short>(stockLink->GetInt("Orientation", Orientation));
  if (!readInline(kClippingStream, [&] { io.ReadBool(BackgroundClipping); })) BackgroundClipping = true;
  std::string narrowRfid;
  bool narrowRead = false;
  if (!readInline(kRfidStream, [&] {
        bool enabled = false, use = false, extra = false;
        TKadroContents data;
        io.ReadBool(enabled);
        io.ReadBool(use);
        io.ReadString(narrowRfid);
        narrowRead = true;
        io.ReadContents(data);
        io.ReadBool(extra);
        RfidHasUniqueRF = enabled;
        RfidUseTag = use;
        RfidData = data;
        RfidExtraFlag = extra;
      })) {
    RfidHasUniqueRF = false;
    RfidUseTag = RFIDTag.GetTagType() != -1;
    RfidData = narrowRead ? TKadroContents(narrowRfid) : TKadroContents();
    RfidExtraFlag = false;
  }
  if (stockLink && (stockFlags & 0x8)) {
    ApplyStockPicture(*stockLink);
    BackgroundClipping = stockLink->GetInt("BgPicClipping", BackgroundClipping ? 1 : 0) != 0;
  }
  DeleteStockTempFiles();
  RebuildBackgroundPicture(true);
  if (!io.ReadSubStream(kTextsStream, [&] {
        std::string a, b;
        io.ReadString(a);
        io.ReadString(b);
        LabelTexts[0] = std::move(a);
        LabelTexts[1] = std::move(b);
      })) {
    LabelTexts[0].clear();
    LabelTexts[1].clear();
  }
  if (!io.ReadSubStream(kColourStream, [&] {
        TColor colour;
        io.ReadColor(colour);
        int mode = 0, location = -1;
        bool synchronized = false;
        io.ReadInt(mode);
        const std::string name = ReadStoredText(io, kStoreNameCapacity);
        io.ReadInt(location);
        io.ReadBool(synchronized);
        LabelColor = colour.GetValue();
        SavedStoreMode = mode;
        SavedStoreLocationName = name;
        SavedStoreLocation = location;
        SynchronizedPrinting = synchronized;
      })) {
    // Labels of older files take the colour the user set for labels.
    LabelColor = DeskTop.LabelColor;
    SavedStoreMode = 0;
    SavedStoreLocationName.clear();
    SavedStoreLocation = -1;
    SynchronizedPrinting = false;
  }
  // The aspect-ratio flag follows in the same stream; files written before it read as off.
  bool aspect = false;
  if (!io.ReadSubStream(kColourStream, [&] { io.ReadBool(aspect); })) aspect = false;
  AspectRatio = aspect;
  if (SavedStoreMode == 0 || SavedStoreMode == 1) CurrentStoreMode = SavedStoreMode;
  io.ReadSubStream(kPaperLayoutStream, [&] {
    short words[10];
    unsigned short tail[2];
    for (short& w : words) io.ReadShort(w);
    for (unsigned short& w : tail) io.ReadUShort(w);
  });
  if (profileMode && LabelColor == 0) LabelColor = DeskTop.LabelColor;

  if (const std::string names = GetAnchorNames(); !names.empty()) {
    const std::string detail = "Objects=" + names;
    ClearAnchorNames();
    ReportError(Window, kConvertedObjects, nullptr, detail.c_str());
  }
  // A rich text read without a variable takes the outside editor's output through a variable of
  // its own; this runs once every object has its variable, so none is made for a linked one.
  for (TObject* o : Objects)
    if (auto* rich = dynamic_cast<TRTFText*>(o)) rich->LinkRtfVariable();
  return true;
}

// ---------------------------------------------------------------------------------------------
// After the parts

void TLabel::LinkVariablesByName() {
  for (TVar* var : Vars) {
    if (var->InputType != VarPrompted || var->VarIncrement.IncrementType != 0) continue;
    const auto* prompted = dynamic_cast<const TPromptVar*>(var);
    if (prompted == nullptr || prompted->DefaultType != 2) continue;
    for (TObject* o : Objects) {
      if (o->Name != var->Description || o->Variable != nullptr) continue;
      o->SecondVariable = var;
      // The object keeps the name its user gave it. A hidden variable stored under a made-up
      // name ("FixedV7" from an older build) takes the object's name instead, where no other
      // variable bears it, so lists of variables show what the user sees on the label.
      if (!o->Name.empty() && var->LongName != o->Name && FindVarByName(Vars, o->Name, var->ID) == nullptr) var->LongName = o->Name;
      break;
    }
  }
}

void TLabel::RemoveUnusedExternalOutputs() {
  // Each variable counts the objects that show it as their first variable.
  CheckLabelForPrinter(Visor, true, false);
  // An object that shows the output as its second variable keeps it too: removing it would leave
  // the object pointing at a deleted variable.
  auto shownSecond = [this](const TVar* var) {
    for (TObject* o : Objects)
      if (o->SecondVariable == var) return true;
    return false;
  };
  std::vector<TVar*> unused;
  for (TVar* var : Vars)
    if (var->InputType == VarExternalOutput && var->UseCount == 0 && !shownSecond(var)) unused.push_back(var);
  for (TVar* var : unused) {
    if (TOperator* source = AsOperator(var->GetSourceFunction())) {
      source->OutVars.Remove(var, false);
      std::vector<TVar*> inputs(source->InVars.begin(), source->InVars.end());
      for (TVar* input : inputs) source->RemoveInput(input);
      Functions.Detach(source).reset();
    }
    for (TOperator* f : Functions.All()) {
      if (f->HasInput(var->ID)) f->RemoveInput(var);
      f->OutVars.Remove(var, false);
    }
    Vars.Remove(var, true);
  }
}
