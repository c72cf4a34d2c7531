#include "richobjects/TGraphics.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <optional>
#include <span>
#include "variables/TLabelCore.h"
#include "services/TIO.h"
#include "objects/TGroup.h"
#include "objects/TObjectDefaults.h"
#include "platform/core/Folders.h"
#include "platform/core/LocalPath.h"
#include "platform/framework/TClipboard.h"
#include "platform/gdi/DibMetafiles.h"
#include "platform/gdi/MetafilePlayer.h"
#include "platform/gdi/TBitmap.h"
#include "platform/gdi/TDC.h"
#include "platform/gdi/TDib.h"
#include "platform/imaging/ImageLibrary.h"
#include "platform/print/RecordBytes.h"
#include "printer/DriverCommand.h"
#include "printer/ObjectDriverRecords.h"
#include "printer/TKadroPrintDC.h"
#include "printer/TSVisor.h"
#include "platform/framework/TDocManager.h"
#include "services/ReferencedFiles.h"
#include "services/RunLog.h"
#include "services/StringResources.h"
#include "services/TDeskTop.h"
#include "services/TExtKadroError.h"
#include "variables/TVar.h"
#include "variables/TVarLabelLink.h"
#include "services/ErrorReport.h"
#include "services/PictureHelpers.h"
#include "services/MessageIds.h"
#include "services/StartState.h"

namespace imaging = kadro::platform::imaging;

namespace {

constexpr int kPictureNameStream = 19;
constexpr int kPictureOriginalStream = 29;
constexpr int kPicturePngStream = 37;
constexpr int kPictureEmbeddedStream = 39;
// Why a graphic stored in the printer cannot print: the printer keeps none, or cannot turn it so.
constexpr unsigned kPrinterKeepsNoGraphics = 15029, kGraphicNotTurnable = 15028;
// A value names a graphic the printer does not keep.
constexpr long kGraphicNotStored = 15017;
// An embedded picture larger than this is refused when read: the count comes from the file.
constexpr unsigned long kMaxEmbeddedBytes = 256ul << 20;
// Metafile pictures are drawings: a larger file is refused rather than read.
constexpr uintmax_t kMaxMetafileBytes = 64u << 20;
// Pasting a picture when the clipboard holds none kadro can read.
constexpr unsigned kNothingToPaste = 1014;
// The printer's rendering of a picture is made in bands of about this many pixels; a place of
// more than the other number of pixels (beyond any label) is not rendered for the printer.
constexpr int kPrinterDibBandPixels = 512000;
constexpr int64_t kMaxPrinterDibPixels = int64_t{1} << 26;

// Passes over the bytes of an embedded picture that is refused, so that the records after it
// are read from where they start. A count beyond what the stream holds fails as a short stream.
void SkipEmbeddedBytes(TIO& io, unsigned long n) {
  uint8_t chunk[65536];
  for (unsigned long left = n; left > 0;) {
    const long piece = static_cast<long>(std::min<unsigned long>(left, sizeof chunk));
    io.ReadHugeBytes(chunk, piece);
    left -= static_cast<unsigned long>(piece);
  }
}

std::optional<std::vector<uint8_t>> ReadSmallFile(const std::string& path, uintmax_t limit) {
  std::error_code ec;
  const uintmax_t size = std::filesystem::file_size(path, ec);
  if (ec || size > limit) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  if (size > 0 && !in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size))) return std::nullopt;
  return bytes;
}

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// The picture form a file name asks for, by texts searched anywhere in the upper-cased name in
// this order; 0 when none is found.
int TypeOfName(const std::string& name) {
  const std::string up = Upper(name);
  auto has = [&](const char* text) { return up.find(text) != std::string::npos; };
  if (has(".BMP")) return 1;
  if (name.find('?') != std::string::npos) return 1;
  for (const char* t : {".PCX", ".PUT", ".GIF", ".JPG", ".JPEG"})
    if (has(t)) return 1;
  if (has(".WMF")) return 2;
  if (has(".EMF")) return 4;
  for (const char* t : {".TIFF", ".TIF", ".GIF", ".FAX", ".G3N", ".G3F", ".JPE", ".DIB", ".RLE", ".ICO", ".CUR",
                        ".PNG", ".TGA", ".TARGA", ".VDA", ".ICB", ".VST", ".PIX", ".PXM", ".PPM", ".PGM", ".PBM",
                        ".JP2", ".J2K", ".JPC", ".PSD"})
    if (has(t)) return 1;
  return 0;
}

std::string Trimmed(const std::string& s) {
  const size_t a = s.find_first_not_of(' ');
  if (a == std::string::npos) return s;
  const size_t b = s.find_last_not_of(' ');
  return s.substr(a, b - a + 1);
}

// The picture shown for an unknown or missing file ("unknown.bmp"), or for a graphic the printer
// keeps whose file is not at hand ("download.bmp"): the system folder's own when it has one, else
// a grey frame with a cross.
std::shared_ptr<const TDib> PlaceholderDib(const char* file = "unknown.bmp") {
  const std::string path = DeskTop.SystemDir.empty() ? std::string() : DeskTop.SystemDir + "/" + file;
  if (!path.empty() && kadro::platform::FileExists(path))
    if (auto dib = LoadDib(path)) return std::shared_ptr<const TDib>(std::move(dib));
  constexpr int n = 64;
  TDib dib(n, n, 24);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      const bool frame = x < 2 || y < 2 || x >= n - 2 || y >= n - 2;
      const bool cross = std::abs(x - y) < 2 || std::abs(x + y - (n - 1)) < 2;
      dib.SetPixel(x, y, frame || cross ? RGB(128, 128, 128) : RGB(255, 255, 255));
    }
  return std::make_shared<const TDib>(std::move(dib));
}

}  // namespace

TXGraphLoad::TXGraphLoad(unsigned code, std::string text)
    : TXOwl(text.empty() ? "Picture " + std::to_string(code) : text, code), text_(std::move(text)) {}

TGraphics::TGraphics(TLabelCore* label, uint32_t id) : TObject(label, id) {
  Kind = KindPicture;
  RotateFlag = 0;
  MakeDefaultName(nullptr, false, nullptr);
}

TGraphics::TGraphics(TLabelCore* label, uint32_t id, int32_t x, int32_t y, const std::string& file)
    : TGraphics(label, id) {
  Rect = RECT{x, y, x, y};
  FileName = file;
  try {
    LoadPicture(false);
  } catch (const xmsg&) {
    FileName.clear();
  }
  OriginalFileName = FileName;
  ApplyCutPrefix(false);
}

TGraphics::TGraphics(const TGraphics& other)
    : TObject(other),
      FileName(other.FileName),
      OriginalFileName(other.OriginalFileName),
      KeepStoredName(other.KeepStoredName),
      ImageType(other.ImageType),
      PictureSize(other.PictureSize),
      HorzMirror(other.HorzMirror),
      VertMirror(other.VertMirror),
      ResizeMode(other.ResizeMode),
      OnMemoryCard(other.OnMemoryCard),
      StoredGraphic(other.StoredGraphic),
      StoredOption1(other.StoredOption1),
      StoredOption2(other.StoredOption2),
      Missing(other.Missing),
      Dib(other.Dib),
      MetaBits(other.MetaBits) {}

TGraphics::~TGraphics() = default;

std::string TGraphics::GetDefaultsFileName() { return "DG.DOB"; }

HGLOBAL TGraphics::GetDefaultsBlock(bool create) { return GetKindDefaultsBlock(KindPicture, create); }

// A picture takes its file name from a variable; the base check otherwise refuses the link.
uint32_t TGraphics::CheckVariableLink(int exportVariant) {
  if (Variable == nullptr || PrinterCounter) return 0;
  return LinkedVariableCheck(Variable, exportVariant);
}

void TGraphics::GetStatusText(std::string& text) {
  std::string base;
  TObject::GetStatusText(base);
  text = LoadResString(OnMemoryCard ? Msg::PictureOnMemoryCardName : Msg::PictureName);
  if (Variable == nullptr) text += ": " + FileName;
  text += " " + base;
}

bool TGraphics::LinkVariable(TVar* variable, bool checkContents) {
  if (!TObject::LinkVariable(variable, checkContents)) return false;
  return !(variable->MultiLine && variable->StrictChecking);
}

void TGraphics::UnlinkVariable() {
  if (Variable == nullptr) return;
  const RECT kept = Rect;
  ReleaseVariable();
  // No variable's value stands for the picture now, so no file is read: the stand-in shows
  // until the user gives the picture a file of its own.
  FileName = OriginalFileName = UnknownPicturePath();
  DropPictures();
  UsePlaceholder();
  Rect = kept;
  ContentsChanged = true;
  NeedsLayout = true;
}

std::string TGraphics::UnknownPicturePath() {
  std::string dir = DeskTop.SystemDir;
  while (!dir.empty() && dir.back() == '/') dir.pop_back();
  return dir + "/unknown.bmp";
}

void TGraphics::DropPictures() {
  Dib.reset();
  MetaBits.reset();
  TransformedDib.reset();
  PrinterDib.reset();
  LayoutPending = true;
}

void TGraphics::UsePlaceholder() {
  Dib = PlaceholderDib();
  ImageType = 1;
  PictureSize = SIZE{Dib->Width(), Dib->Height()};
  LayoutPending = true;
}

void TGraphics::UseDownloadPlaceholder() {
  DropPictures();
  Dib = PlaceholderDib("download.bmp");
  ImageType = 1;
  const SIZE stored{static_cast<int16_t>(StoredGraphic[260] | StoredGraphic[261] << 8),
                    static_cast<int16_t>(StoredGraphic[262] | StoredGraphic[263] << 8)};
  PictureSize = stored.cx > 0 && stored.cy > 0 ? stored : SIZE{Dib->Width(), Dib->Height()};
}

void TGraphics::LoadPicture(bool quiet) {
  std::string name = FileName;
  bool placeholder = false;
  loadFailure_.clear();
  if (Status == StatusPictureError || Missing) {
    Missing = true;
    placeholder = true;
  }
  // The stand-in itself, as a picture unlinked from its variable names it.
  if (name == UnknownPicturePath()) placeholder = true;
  const bool designTime = Label == nullptr || Label->GetProduction() == nullptr;
  // The printer draws a graphic it keeps: without its file here the object shows the download
  // placeholder at the graphic's size, and printing is not affected.
  const bool storedInPrinter = OnMemoryCard && !placeholder && name.find('?') == std::string::npos;
  const auto downloadPlaceholder = [&] {
    UseDownloadPlaceholder();
    // The printer's name is all the label has of such a graphic: an embedding save empties
    // FileName, and the name must come back from here when the label is opened.
    OriginalFileName = FileName;
    if (!quiet && Label != nullptr) AlignToAnchorPoint(ToLogicalSize(Label->PrinterScale, PictureSize.cx, PictureSize.cy));
  };
  int type = TypeOfName(name);
  if (type == 0 && storedInPrinter) return downloadPlaceholder();
  if (type == 0) {
    if (designTime && Variable != nullptr) {
      type = 1;
      placeholder = true;
    } else {
      ImageType = 0;
      loadFailure_ = "not a picture format that can be read";
      throw TXOwl(LoadResString(Msg::PictureFileNotRead), 1013);
    }
  }
  ImageType = type;
  DropPictures();
  // A label that travelled without its pictures at their old paths: the picture is looked for
  // again in the usual places (the graphics folder, the label's folder and its "graphics"
  // neighbour). A picture found elsewhere is kept under its new path, a web picture under its address.
  std::string movedTo;
  if (!placeholder && name.find('?') == std::string::npos && !kadro::platform::FileExists(name)) {
    const TDocument* doc = Label != nullptr ? Label->GetDocument() : nullptr;
    bool web = false;
    std::string found = ResolvePictureFile(name, doc ? doc->GetDocPath() : std::string(), "graphics",
                                           DeskTop.GraphicsDir, std::string(), web, true);
    KeepStoredName = web;
    if (!found.empty() && kadro::platform::FileExists(found)) {
      // The stored path itself in its local form stays as the label wrote it.
      if (!KeepStoredName && found != kadro::platform::ResolveLocalPath(name)) movedTo = found;
      name = found;
    }
  }
  // Once the picture is read, the label refers to where it was found.
  const auto takeFoundPath = [&] {
    if (!movedTo.empty()) FileName = movedTo;
  };
  if (type == 2 || type == 4) {
    if (!kadro::platform::FileExists(name) && storedInPrinter) return downloadPlaceholder();
    if (!kadro::platform::FileExists(name)) throw TXGraphLoad(1064, FileName);
    auto bytes = ReadSmallFile(name, kMaxMetafileBytes);
    if (!bytes || !TakeMetafile(std::move(*bytes))) {
      ImageType = 0;
      loadFailure_ = bytes ? "not a drawing that can be read" : "the file cannot be read or is too large";
      PendingMessage = 1013;
      throw TXGraphLoad(1064, FileName);
    }
    // The player keeps to quarter turns for drawings.
    RotateFlag = 7;
    takeFoundPath();
    OriginalFileName = FileName;
    if (!quiet && Label != nullptr)
      AlignToAnchorPoint(ToLogicalSize(Label->PrinterScale, PictureSize.cx, PictureSize.cy));
    return;
  }
  try {
    if (placeholder || name.find('?') != std::string::npos) {
      UsePlaceholder();
    } else {
      if (!kadro::platform::FileExists(name)) throw TXGraphLoad(1064, FileName);
      std::string error;
      std::unique_ptr<TDib> dib = LoadDib(name, &error);
      if (!dib) {
        loadFailure_ = error.empty() ? "not a picture that can be read" : error;
        PendingMessage = 1013;
        throw TXGraphLoad(1064, FileName + (error.empty() ? "" : ": " + error));
      }
      if (dib->Width() < 1 || dib->Height() < 1) {
        loadFailure_ = "the picture has no pixels";
        PendingMessage = 1513;
        throw TXGraphLoad(1513, FileName);
      }
      Dib = std::shared_ptr<const TDib>(std::move(dib));
      takeFoundPath();
      OriginalFileName = FileName;
      if (OnMemoryCard) {
        // The printer draws its stored graphic: the size is the printer's, not the file's.
        PictureSize = SIZE{static_cast<int16_t>(StoredGraphic[260] | StoredGraphic[261] << 8),
                           static_cast<int16_t>(StoredGraphic[262] | StoredGraphic[263] << 8)};
      } else {
        PictureSize = SIZE{Dib->Width(), Dib->Height()};
        RotateFlag = 255;
      }
    }
  } catch (const TXGraphLoad& e) {
    if (storedInPrinter) {
      return downloadPlaceholder();
    } else {
      if (quiet) throw TXGraphLoad(1064, e.Text());
      if (designTime && Variable != nullptr) UsePlaceholder();
      else throw;
    }
  }
  if (!quiet && Label != nullptr) AlignToAnchorPoint(ToLogicalSize(Label->PrinterScale, PictureSize.cx, PictureSize.cy));
}

void TGraphics::ApplyCutPrefix(bool keepReferences) {
  // The folders of the user's preference; a caller may name others in their place.
  const std::string& markers = CutMarkers.empty() ? DeskTop.GraphicsCutFolder : CutMarkers;
  // A name that already carries the mark stays: reading the label again must not renumber it.
  if (Name.starts_with("CUT_")) return;
  size_t at = 0;
  while (at <= markers.size()) {
    size_t end = markers.find(';', at);
    if (end == std::string::npos) end = markers.size();
    const std::string entry = markers.substr(at, end - at);
    if (!entry.empty() && FileName.find(entry) != std::string::npos) {
      MakeDefaultName(nullptr, keepReferences, "CUT_");
      return;
    }
    at = end + 1;
  }
}

bool TGraphics::TakePictureData(const std::vector<uint8_t>& bytes, bool metafile) {
  if (metafile) {
    if (!kadro::platform::InspectMetafile(bytes)) return false;
    DropPictures();
    return TakeMetafile(bytes);
  }
  std::optional<TDib> dib = TDib::FromPacked(bytes);
  if (!dib) return false;
  DropPictures();
  PictureSize = SIZE{dib->Width(), dib->Height()};
  Dib = std::make_shared<const TDib>(std::move(*dib));
  ImageType = 1;
  return true;
}

void TGraphics::LoadFromClipboard(const TClipboard& clipboard, unsigned type) {
  const auto bytesOf = [](const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); };
  bool taken = false;
  if (type == 0 || type == 2) {
    if (auto pict = clipboard.GetClipboardData(CF_METAFILEPICT))
      taken = TakePictureData(kadro::platform::MetafileOfMetafilePict(bytesOf(*pict)), true);
  }
  if (!taken && (type == 0 || type == 1)) {
    if (auto dib = clipboard.GetClipboardData(CF_DIB)) taken = TakePictureData(bytesOf(*dib), false);
  }
  // What other programs copy comes as the bytes of an image file.
  if (!taken && (type == 0 || type == 1)) {
    if (auto image = clipboard.GetClipboardData(CF_BITMAP)) {
      const std::vector<uint8_t> bytes = bytesOf(*image);
      if (std::optional<TDib> dib = imaging::ReadImage(bytes.data(), bytes.size())) {
        const std::vector<uint8_t>& packed = dib->Packed();
        taken = TakePictureData(std::vector<uint8_t>(packed.begin(), packed.end()), false);
      }
    }
  }
  if (!taken) throw TXOwl(LoadResString(kNothingToPaste), kNothingToPaste);
  FileName.clear();
  OriginalFileName.clear();
  // The picture's own size from the corner where it is put (a pasted picture was a point).
  const SIZE size = Label != nullptr ? ToLogicalSize(Label->PrinterScale, PictureSize.cx, PictureSize.cy) : PictureSize;
  AlignToAnchorPoint(size);
  LayoutPending = true;
  ContentsChanged = true;
}

bool TGraphics::TakeMetafile(std::vector<uint8_t> bytes) {
  const auto info = kadro::platform::InspectMetafile(bytes);
  if (!info) return false;
  const bool emf = info->Kind == kadro::platform::MetafileKind::Emf;
  ImageType = emf ? 4 : 2;
  // The picture's size in thousandths of an inch: the placeable header's own units, an
  // enhanced metafile's frame in 0.01 mm, a plain metafile's extent taken as thousandths.
  double w = info->Frame.right - info->Frame.left, h = info->Frame.bottom - info->Frame.top;
  if (info->Kind == kadro::platform::MetafileKind::PlaceableWmf && info->UnitsPerInch > 0) {
    w = w * 1000.0 / info->UnitsPerInch;
    h = h * 1000.0 / info->UnitsPerInch;
  } else if (emf) {
    w = (info->FrameMm100.right - info->FrameMm100.left) / 2.54;
    h = (info->FrameMm100.bottom - info->FrameMm100.top) / 2.54;
  }
  w = std::abs(w);
  h = std::abs(h);
  if (Label != nullptr) {
    const int dpiX = Label->PrinterScale.dpiX > 0 ? Label->PrinterScale.dpiX : 300;
    const int dpiY = Label->PrinterScale.dpiY > 0 ? Label->PrinterScale.dpiY : dpiX;
    PictureSize = SIZE{std::max<LONG>(1, std::lround(w * dpiX / 1000.0)), std::max<LONG>(1, std::lround(h * dpiY / 1000.0))};
  } else {
    PictureSize = SIZE{std::max<LONG>(1, std::lround(w)), std::max<LONG>(1, std::lround(h))};
  }
  MetaBits = std::make_shared<const std::vector<uint8_t>>(std::move(bytes));
  LayoutPending = true;
  return true;
}

SIZE TGraphics::FitPictureSize(int mode, const RECT& rect, int32_t w, int32_t h, int angle) {
  const double a = (angle % 90) * 3.1415 / 180.0;
  double W = w * std::cos(a) + h * std::sin(a);
  double H = w * std::sin(a) + h * std::cos(a);
  if ((angle / 90) % 2 != 0) std::swap(W, H);
  const double rw = rect.right - rect.left, rh = rect.bottom - rect.top;
  switch (mode) {
    case 0: return SIZE{static_cast<LONG>(W), static_cast<LONG>(H)};
    case 1: {
      if (W <= 0 || H <= 0) return SIZE{static_cast<LONG>(rw), static_cast<LONG>(rh)};
      const double v = rw * H / W;
      if (rh < v) return SIZE{static_cast<LONG>(rh * W / H), static_cast<LONG>(rh)};
      return SIZE{static_cast<LONG>(rw), static_cast<LONG>(v)};
    }
    default: return SIZE{static_cast<LONG>(rw), static_cast<LONG>(rh)};
  }
}

SIZE TGraphics::FittedSize(int mode, const RECT& place) const {
  const SIZE logical = ToLogicalSize(Label->PrinterScale, PictureSize.cx, PictureSize.cy);
  // Pictures that turn by quarter turns keep their count in the rotation.
  const int angle = RotateFlag == 7 ? GetQuarterTurns() * 90 : Rotation;
  return FitPictureSize(mode, place, logical.cx, logical.cy, angle);
}

int TGraphics::TransformKey() const {
  return HasTransform() ? (GetQuarterTurns() & 3) | (HorzMirror ? 4 : 0) | (VertMirror ? 8 : 0) : 0;
}

void TGraphics::MakeTransformed() {
  TransformedDib.reset();
  LayoutPending = false;
  TransformedFor = TransformKey();
  if (!Dib || !HasTransform()) return;
  const int turns = GetQuarterTurns();
  // The label turns counter-clockwise, as its texts do, and so does the image library (by
  // degrees), which then mirrors.
  std::unique_ptr<TDib> turned = TransformDib(*Dib, turns * 90, HorzMirror ? 1 : 0, VertMirror ? 2 : 0);
  // The library fails only when memory runs out; the picture is then drawn as it stands.
  if (turned) TransformedDib = std::shared_ptr<const TDib>(std::move(turned));
}

void TGraphics::RecalcContents() {
  TResizeData& rd = ResizeData;
  rd.UnitKind = 2;
  const uint8_t rotateBefore = RotateFlag;
  if (!OnMemoryCard || Variable != nullptr) {
    const bool hadSteps = rd.HSizes.HasSteps() || rd.VSizes.HasSteps();
    rd.HLayout.Clear();
    rd.VLayout.Clear();
    rd.HSizes.Steps.clear();
    rd.VSizes.Steps.clear();
    if (hadSteps && Label != nullptr) {
      const SIZE s = ToLogicalSize(Label->PrinterScale, PictureSize.cx, PictureSize.cy);
      rd.HSizes.Current = s.cx;
      rd.VSizes.Current = s.cy;
    }
    RotateFlag = OnMemoryCard ? 7 : 255;
    ResizeFlag = 255;
    // The smallest size a free picture takes: 5 printer dots.
    rd.HLayout.step = rd.VLayout.step = 5;
  } else if (Label != nullptr) {
    // The printer knows the graphic by the name the object shows, else by the file it came from.
    std::string name = FileName;
    if (name.empty()) name = OriginalFileName;
    std::array<uint8_t, 266> entry{};
    if (!FindStoredGraphic(Label->GetVisor(), name, entry)) {
      ExtKadroError().AddEntry(15022, TKadroContents("FileName=" + FileName));
      Status = StatusLoadFailed;
      return;
    }
    StoredGraphic = entry;
    using kadro::platform::GetI16;
    const std::span<const uint8_t> e(StoredGraphic.data(), StoredGraphic.size());
    // The printer draws its graphic only at whole steps of its stored size (in printer dots). A
    // printer that does not say the size leaves the steps to be fitted when it prints.
    rd.HLayout.step = GetI16(e, 260);
    rd.VLayout.step = GetI16(e, 262);
    rd.HLayout.Clear();
    rd.VLayout.Clear();
    std::vector<int> widths, heights;
    int kind = RotateFlag;
    if (rd.HLayout.step > 0 && rd.VLayout.step > 0 &&
        Label->GetVisor().GetStoredGraphicSizes(&widths, &heights, &kind, &StoredOption1, &StoredOption2)) {
      const std::vector<int32_t> w(widths.begin(), widths.end()), h(heights.begin(), heights.end());
      rd.HLayout.SetArray(w.data(), static_cast<int>(w.size()));
      rd.VLayout.SetArray(h.data(), static_cast<int>(h.size()));
      RotateFlag = static_cast<uint8_t>(kind);
    }
    rd.KeepProportionsAlways = false;
    rd.KeepProportionsAtCorners = true;
    const bool hadX = rd.HSizes.HasSteps(), hadY = rd.VSizes.HasSteps();
    rd.Recalc();
    if (!hadX) rd.HSizes.Current = 0;
    if (!hadY) rd.VSizes.Current = 0;
  }
  // Drawings are played at quarter turns only.
  if (ImageType == 2 || ImageType == 4) {
    RotateFlag = 7;
    return;
  }
  if (RotateFlag == rotateBefore) return;
  if (RotateFlag == 255) {
    if (Rotation >= 0 && Rotation <= 3) Rotation *= 90;
  } else if (RotateFlag == 7) {
    const int a = Rotation;
    Rotation = a >= 45 && a <= 134 ? 1 : a >= 135 && a <= 224 ? 2 : a >= 225 && a <= 314 ? 3 : 0;
  }
}

void TGraphics::RecalcLayout() {
  if (Label == nullptr) return;
  // With size steps each axis takes the step nearest to its extent (a tie to the larger one).
  TResizeData& rd = ResizeData;
  rd.Recalc();
  const bool odd = GetQuarterTurns() % 2 == 1;
  const int32_t extentX = odd ? Height() : Width(), extentY = odd ? Width() : Height();
  for (auto [axis, extent] : {std::pair{&rd.HSizes, extentX}, std::pair{&rd.VSizes, extentY}}) {
    if (!axis->HasSteps()) {
      axis->Current = extent;
      continue;
    }
    const auto& steps = axis->Steps;
    int32_t i = 0;
    const int32_t n = axis->StepCount();
    while (i < n - 1 && steps[static_cast<size_t>(i)] < extent) ++i;
    if (i > 0 && extent - steps[static_cast<size_t>(i - 1)] < steps[static_cast<size_t>(i)] - extent) --i;
    axis->Current = i;
  }
  RECT r = DeviceRect();
  // A place under a pixel still takes one.
  if (r.right - r.left < 1 || r.bottom - r.top < 1) r = RECT{r.left - 1, r.top - 1, r.right + 1, r.bottom + 1};
  const SIZE now{r.right - r.left, r.bottom - r.top};
  const bool pending = TransformStale();
  if (pending || std::abs(now.cx - DeviceSize.cx) > 2 || std::abs(now.cy - DeviceSize.cy) > 2) {
    if (pending) {
      MakeTransformed();
      PrinterDib.reset();
    }
    DeviceSize = now;
    if (Dib) MakePrinterDib();
  }
  NeedsLayout = false;
  if (Group != nullptr && (Group->ViewState == ViewNormal || Group->ViewState == ViewSelected)) Group->RecalcLayout();
}

void TGraphics::MakePrinterDib() {
  TKadroPrintDC* printer = Label->PrintDC.get();
  const RECT place = ToDeviceRect(Label->PrinterScale, Rect);
  const int w = std::max<int>(1, place.right - place.left), h = std::max<int>(1, place.bottom - place.top);
  const TDib* source = TransformedDib ? TransformedDib.get() : Dib.get();
  if (!Label->GetVisor().HasDriverData() || printer == nullptr || !printer->IsValid() || source == nullptr) {
    PrinterDib.reset();
    return;
  }
  // Already made at this size from this picture.
  if (PrinterDib && PrinterDib->Width() == w && PrinterDib->Height() == h) return;
  PrinterDib.reset();
  // A place beyond any label a printer takes (a damaged size) is not rendered: the picture then
  // shows as it is.
  if (static_cast<int64_t>(w) * h > kMaxPrinterDibPixels) return;
  const bool colour = Label->PrintsInColourPlanes() && IsMultiColor();
  TBitmap target = colour ? TBitmap(*printer, w, h) : TBitmap(w, h, 1, 1);
  target.Fill(RGB(255, 255, 255));
  TMemoryDC targetDc(*printer);
  targetDc.SelectObject(target);
  // Bands of at most about half a million pixels, from the bottom up; each takes its share of
  // the picture's rows, counted from the picture's bottom as a DIB counts them.
  const int bandRows = std::max(1, kPrinterDibBandPixels / w);
  int done = 0, sourceDone = 0;
  while (done < h) {
    const int u = std::min(bandRows, h - done);
    const int rows = static_cast<int>(static_cast<int64_t>(u) * source->Height() / h);
    TBitmap band(*printer, w, u);
    band.Fill(RGB(255, 255, 255));
    TMemoryDC bandDc(*printer);
    bandDc.SelectObject(band);
    bandDc.SetStretchBltMode(Label->HalftoneOption ? HALFTONE : BLACKONWHITE);
    if (rows > 0) bandDc.StretchDIBits(0, 0, w, u, 0, sourceDone, source->Width(), rows, *source, SRCCOPY);
    targetDc.BitBlt(0, h - done - u, w, u, bandDc, 0, 0, SRCCOPY);
    bandDc.RestoreBitmap();
    sourceDone += rows;
    done += u;
  }
  targetDc.RestoreBitmap();
  PrinterDib = std::make_shared<const TDib>(target);
}

int TGraphics::DriverPrintMode() const {
  const TSVisor& visor = Label->GetVisor();
  const auto block4 = visor.GetInfoBlock4();
  const int mode = block4[2] | block4[3] << 8;
  // A driver taking objects while the label keeps its pictures apart copies instead of inverting.
  if (mode == 1 && visor.IsObjectOutputMode() && Label->PicturesOffPrint) return 2;
  return mode;
}

void TGraphics::AdjustDrag(POINT& delta) {
  LayoutPending = true;
  TObject::AdjustDrag(delta);
}

void TGraphics::Rotate90(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  TObject::Rotate90(left, top, right, bottom);
  LayoutPending = true;
}

void TGraphics::Paint(TDC& dc, const RECT& clip) {
  if (Label == nullptr) return;
  // The printer draws the graphic it keeps from its own record: the raster rendered for it
  // leaves the place empty, or the stand-in would print over the graphic.
  if (OnMemoryCard && Label->RasterOnlyDrawing) return;
  if (FileName.empty() && Variable != nullptr) {
    TObject::Paint(dc, clip);
    return;
  }
  const RECT r = DeviceRect();
  const bool resting = ViewState == ViewNormal || ViewState == ViewSelected;
  if (Dib && (TransformStale() || (resting && (std::abs(r.right - r.left - DeviceSize.cx) > 2 ||
                                               std::abs(r.bottom - r.top - DeviceSize.cy) > 2))))
    RecalcLayout();
  else if (TransformStale())
    MakeTransformed();
  const TSVisor& visor = Label->GetVisor();
  const int printMode = DriverPrintMode();
  const TDib* dib = TransformedDib ? TransformedDib.get() : Dib.get();
  // A simulation, or a printer that takes its pictures apart from the rest of the label (print
  // mode 3, or the label's setting), shows the picture as the label printer prints it.
  const bool simulating = Label->GetProduction() != nullptr && IsSimulation(Label->GetRunMode());
  const bool apart = printMode == 3 || Label->PicturesOffPrint;
  if (visor.HasDriverData() && (simulating || apart) && PrinterDib && !visor.IsObjectOutputMode())
    dib = PrinterDib.get();
  // On the design view a variable's picture shows as a run prints it: at its own size or fitted
  // keeping its proportions, at the object's anchor point, and only inside the object.
  RECT picture = r;
  const bool fitted = Variable != nullptr && !Label->DrawsForPrinter() && (ResizeMode == 0 || ResizeMode == 1) &&
                      PictureSize.cx > 0 && PictureSize.cy > 0;
  if (fitted) {
    const RECT place = Rect;
    AlignToAnchorPoint(FittedSize(ResizeMode, place));
    picture = DeviceRect();
    Rect = place;
  }
  const bool drawn = ViewState < ViewMoving && r.right > r.left && r.bottom > r.top && picture.right > picture.left &&
                     picture.bottom > picture.top;
  if (drawn && fitted) {
    dc.SaveDC();
    dc.IntersectClipRect(r);
  }
  if (MetaBits && drawn) {
    dc.SaveDC();
    dc.SetROP2(R2_COPYPEN);
    kadro::platform::PlayMetafile(dc, *MetaBits, picture);
    dc.RestoreDC();
  }
  if (dib != nullptr && drawn) {
    // The picture goes onto the page as the printer lays it: inverted onto an inverting printer's
    // page (and the place inverted back), copied, or anded over what is there.
    const int stretch = dc.SetStretchBltMode(Dib && Dib->BitsPerPixel() > 2 ? COLORONCOLOR : BLACKONWHITE);
    const DWORD rop = printMode == 1 ? SRCINVERT : printMode == 2 ? SRCCOPY : SRCAND;
    const int w = picture.right - picture.left, h = picture.bottom - picture.top;
    dc.StretchDIBits(picture.left, picture.top, w, h, 0, 0, dib->Width(), dib->Height(), *dib, rop);
    if (printMode == 1) dc.PatBlt(picture.left, picture.top, w, h, DSTINVERT);
    if (stretch != 0) dc.SetStretchBltMode(stretch);
  }
  if (drawn && fitted) dc.RestoreDC();
  // Design marks, each that applies: a picture fed by a variable, one stored in the printer, one
  // that is missing or cannot print. They are the view's: never on a page or a print.
  const bool onScreen = !Label->DrawsForPrinter() && !Label->NoDecorations;
  if (onScreen) {
    std::vector<COLORREF> frames;
    if (Variable != nullptr && Label->GetProduction() == nullptr) frames.push_back(RGB(128, 255, 255));
    if (OnMemoryCard) frames.push_back(RGB(128, 128, 255));
    if (Status == StatusWarning || Missing) frames.push_back(RGB(255, 128, 128));
    for (COLORREF frame : frames) {
      dc.SaveDC();
      dc.SetROP2(R2_COPYPEN);
      dc.SelectObject(TPen(frame, 1, PS_SOLID));
      dc.SelectStockObject(NULL_BRUSH);
      dc.Rectangle(r.left, r.top, r.right, r.bottom);
      dc.RestoreDC();
    }
  }
  TObject::Paint(dc, clip);
}

bool TGraphics::IsMultiColor() { return MetaBits != nullptr || (Dib && Dib->BitsPerPixel() > 1); }

int TGraphics::Print(TDC& dc, const RECT& rect, int plane) {
  if (Label == nullptr) return -1;
  if (FileName.empty() && Variable != nullptr) {
    WriteRunLog("***WARNING: GraphicsPrint skipped:");
    WriteRunLog(" FileName empty\n");
    return 0;
  }
  TSVisor& visor = Label->GetVisor();
  if (OnMemoryCard) {
    auto* printDc = dynamic_cast<TKadroPrintDC*>(&dc);
    PrinterEscapeChannel* channel = printDc ? printDc->Channel() : nullptr;
    if (channel == nullptr) return -1;
    using kadro::platform::GetU16;
    const std::span<const uint8_t> entry(StoredGraphic.data(), StoredGraphic.size());
    ObjectRecords::MemoryGraphic g;
    g.CardValue1 = GetU16(entry, 2);
    g.CardValue2 = GetU16(entry, 264);
    g.Rotation = Rotation;
    g.MirrorX = HorzMirror;
    g.MirrorY = VertMirror;
    const ObjectRecords::Factors f = MemoryGraphicFactors(rect);
    g.FactorX = f.X;
    g.FactorY = f.Y;
    ObjectRecords::Record record = ObjectRecords::BuildMemoryGraphic(g);
    if (!record) return -1;
    int16_t reply = 0;
    return visor.SendEscape(channel, DF_MemoryGraphic, record.Bytes(), &reply) < 0 ? -1 : 0;
  }
  if (visor.HasDriverData() && visor.GetDriverVersion() >= 3)
    return PrintAsBitmap(dc, rect, IsMultiColor() ? GetPlaneColor(plane) : CLR_INVALID);
  Paint(dc, rect);
  return 0;
}

bool TGraphics::CopyToClipboard(TClipboard& clipboard) {
  namespace kp = kadro::platform;
  auto put = [&clipboard](UINT format, const std::vector<uint8_t>& bytes) {
    if (!bytes.empty()) clipboard.SetClipboardData(format, std::string(bytes.begin(), bytes.end()));
  };
  if (MetaBits && !MetaBits->empty()) {
    // An enhanced metafile goes as it is, so that another program takes the drawing itself; a
    // plain one with the size it has on the label (0.01 mm, the unit the receiver reads).
    if (ImageType == 4) {
      put(CF_ENHMETAFILE, *MetaBits);
    } else {
      const SIZE size = Label != nullptr ? ToLogicalSize(Label->PrinterScale, PictureSize.cx, PictureSize.cy) : PictureSize;
      put(CF_METAFILEPICT, kp::MakeMetafilePict(*MetaBits, kp::kMapModeAnisotropic, size.cx, size.cy));
    }
    return true;
  }
  if (TransformStale()) MakeTransformed();
  if (const TDib* image = TransformedDib ? TransformedDib.get() : Dib.get()) put(CF_DIB, image->Packed());
  return true;
}

ObjectRecords::Factors TGraphics::MemoryGraphicFactors(const RECT& deviceRect) const {
  // A graphic without a variable prints at the steps it chose from its own lists.
  const auto& own = ResizeData;
  const auto& ownX = own.HLayout.multipliers;
  const auto& ownY = own.VLayout.multipliers;
  if (Variable == nullptr && !ownX.empty() && !ownY.empty()) {
    const auto pick = [](const std::vector<int32_t>& steps, int32_t at) {
      return static_cast<long>(steps[static_cast<size_t>(std::clamp<int32_t>(at, 0, static_cast<int32_t>(steps.size()) - 1))]);
    };
    return {pick(ownX, own.HSizes.Current), pick(ownY, own.VSizes.Current)};
  }
  // Otherwise (a graphic whose picture a variable names, or one that never chose) the steps the
  // printer offers are fitted to the object's place.
  std::vector<int> widths, heights;
  if (Label == nullptr || !Label->GetVisor().GetStoredGraphicSizes(&widths, &heights, nullptr, nullptr, nullptr)) return {};
  SIZE unit = PictureSize;
  if (unit.cx <= 0 || unit.cy <= 0)
    unit = SIZE{static_cast<int16_t>(StoredGraphic[260] | StoredGraphic[261] << 8),
                static_cast<int16_t>(StoredGraphic[262] | StoredGraphic[263] << 8)};
  if (((Rotation % 4) + 4) % 4 % 2 == 1) std::swap(unit.cx, unit.cy);
  const SIZE object{std::abs(deviceRect.right - deviceRect.left), std::abs(deviceRect.bottom - deviceRect.top)};
  return ObjectRecords::ChooseMemoryGraphicFactors(widths, heights, unit, object, ResizeMode == 1);
}

void TGraphics::BackupContents() {
  SavedRect = Rect;
  BackupFileName = FileName;
}

void TGraphics::RestoreContents() {
  FileName = BackupFileName;
  try {
    LoadPicture(false);
  } catch (const xmsg&) {
  }
  // The place the run fitted its pictures into comes back, whether or not the picture does.
  Rect = SavedRect;
  LayoutPending = true;
}

bool TGraphics::SetContents(const TKadroContents& text, int valueNumber, int slot) {
  std::string value = text.Narrow();
  const std::string trimmed = Trimmed(value);
  if (!trimmed.empty()) value = trimmed;
  const bool running = Label != nullptr && Label->GetProduction() != nullptr;
  if (running && valueNumber >= 0 && ValueCache && slot >= 0 && static_cast<size_t>(slot) < ValueCache->Texts.size() &&
      static_cast<size_t>(slot) < ValueCache->Numbers.size()) {
    auto& stored = ValueCache->Texts[static_cast<size_t>(slot)];
    auto& number = ValueCache->Numbers[static_cast<size_t>(slot)];
    const bool endsWith = FileName.size() >= value.size() &&
                          FileName.compare(FileName.size() - value.size(), value.size(), value) == 0;
    if (number == valueNumber && stored.Narrow() == value && (FileName == value || endsWith)) return true;
    ContentsChanged = number != valueNumber || stored.Narrow() != value;
    number = valueNumber;
    stored = TKadroContents(value);
  }
  const std::string old = FileName;
  FileName = value;
  // The run that stores the label in the printer for recall: the stored label cannot take a
  // picture per label, so a variable's picture stands for the printer's first graphic, or for
  // no file at all (the picture keeps what it shows).
  if (running && Variable != nullptr && Label->IsStoringInPrinter()) {
    const TSVisor& visor = Label->GetVisor();
    if (!OnMemoryCard) FileName = "???";
    else if (visor.GetStoredGraphicCount() > 0) FileName = visor.GetStoredGraphic(0);
  }
  // A value for a graphic the printer keeps names one of the printer's graphics.
  if (!FileName.empty() && OnMemoryCard && Label != nullptr) {
    std::array<uint8_t, 266> entry{};
    if (FindStoredGraphic(Label->GetVisor(), FileName, entry)) {
      StoredGraphic = entry;
    } else if (varlink::FillingPreview(Label)) {
      FileName = "???";
      try {
        LoadPicture(true);
      } catch (const xmsg&) {
      }
      FileName = old;
      LayoutPending = true;
      return true;
    } else {
      ExtKadroError().AddEntry(kGraphicNotStored, TKadroContents("FileName=" + value));
      FileName = old;
      return false;
    }
  }
  // A name with "?" stands for no file: only the design view shows it, as the stand-in.
  const bool noFile = FileName.find('?') != std::string::npos;
  if (!FileName.empty() && (!noFile || varlink::FillingPreview(Label))) {
    try {
      LoadPicture(true);
      // The new picture takes the object's place by its resize mode: at its own size, fitted
      // into the place keeping its proportions, or stretched over it. A run fits each value into
      // the place the object had when the run began, so that one picture's shape never narrows
      // the next one's, and prints it as the design view shows it; outside a run a fitted or
      // stretched picture keeps the place and the design view draws it fitted inside.
      if (Label != nullptr) {
        const bool fitsPlace = running && Variable != nullptr;
        if (fitsPlace) Rect = SavedRect;
        if (ResizeMode == 0 || (fitsPlace && ResizeMode == 1)) AlignToAnchorPoint(FittedSize(ResizeMode, Rect));
      }
    } catch (const TXGraphLoad&) {
      if (running || Variable == nullptr) {
        ExtKadroError().AddEntry(15030, TKadroContents("FileName=" + value));
        FileName = old;
        return false;
      }
      // At design time a variable's picture that is not there yet shows the placeholder.
      UsePlaceholder();
      FileName = old;
    } catch (const xmsg&) {
      FileName = old;
    }
  }
  LayoutPending = true;
  ContentsChanged = true;
  return true;
}

bool TGraphics::ExportPicture(const std::string& path) const {
  if (MetaBits) {
    const auto info = kadro::platform::InspectMetafile(*MetaBits);
    if (info && info->Kind == kadro::platform::MetafileKind::Emf) {
      // An enhanced metafile goes out as it is; a file that cannot be written is an error the
      // caller shows.
      std::ofstream file(path, std::ios::binary | std::ios::trunc);
      if (file) file.write(reinterpret_cast<const char*>(MetaBits->data()), static_cast<std::streamsize>(MetaBits->size()));
      if (!file) throw TXOwl(LoadResString(Msg::FileNotWritable), Msg::PictureFileNotRead);
      return true;
    }
    if (!info) return false;
    // A plain metafile gets the placeable header other programs size it by: the picture's size
    // on the label in thousandths of an inch, with 200 units to the inch.
    const size_t skip = info->Kind == kadro::platform::MetafileKind::PlaceableWmf ? 22 : 0;
    const std::vector<uint8_t> plain(MetaBits->begin() + static_cast<std::ptrdiff_t>(skip), MetaBits->end());
    const SIZE logical =
        Label != nullptr ? ToLogicalSize(Label->PrinterScale, PictureSize.cx, PictureSize.cy) : PictureSize;
    const auto mils = [](LONG units) { return static_cast<int16_t>(std::clamp<LONG>(static_cast<LONG>(units / 2.54), 0, 32767)); };
    const std::vector<uint8_t> out = kadro::platform::MakePlaceableWmf(plain, mils(logical.cx), mils(logical.cy), 200);
    // A file that cannot be made is left alone: nothing is written.
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file) return false;
    file.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
    return static_cast<bool>(file);
  }
  if (!Dib || ImageType != 1) return false;
  // The library's formats: 1 BMP, 3 PNG.
  return SaveDib(*Dib, path, true, Upper(path).ends_with(".PNG") ? 3 : 1, 0);
}

void TGraphics::Save(TIO& io, bool defaultsOnly) {
  TObject::Save(io, defaultsOnly);
  if (DeskTop.EmbedGraphics) FileName = Variable != nullptr ? "??????" : "";
  const int version = Label ? Label->GetVersion() : 29;
  if (!defaultsOnly) {
    io.WriteText(FileName.substr(0, 511).c_str(), nullptr, true);
    io.WriteSubStream(kPictureNameStream, [&] { io.WriteContents(TKadroContents(FileName), nullptr); });
    io.WriteInt(ImageType, nullptr);
    io.WriteInt(PictureSize.cx, nullptr);
    io.WriteInt(PictureSize.cy, nullptr);
  }
  if (version > 8) {
    io.WriteBool(VertMirror, nullptr);
    io.WriteBool(HorzMirror, nullptr);
  }
  if (version > 12) io.WriteInt(ResizeMode, nullptr);
  if (version > 24) {
    io.WriteBool(OnMemoryCard, nullptr);
    if (OnMemoryCard) {
      const uint16_t n = std::min<uint16_t>(static_cast<uint16_t>(StoredGraphic[0] | StoredGraphic[1] << 8), 266);
      io.WriteUShort(n, nullptr);
      if (n > 0) io.WriteBytes(StoredGraphic.data(), n, nullptr);
      io.WriteBool(StoredOption1, nullptr);
      io.WriteBool(StoredOption2, nullptr);
    }
  }
  if (defaultsOnly) return;
  io.WriteSubStream(kPictureEmbeddedStream, [&] { io.WriteBool(Variable == nullptr && DeskTop.EmbedGraphics, nullptr); });
  io.WriteSubStream(kPictureOriginalStream, [&] { io.WriteContents(TKadroContents(OriginalFileName), nullptr); });
  if (!FileName.empty()) return;
  if (ImageType == 2 || ImageType == 4) {
    const std::vector<uint8_t> none;
    const std::vector<uint8_t>& bits = MetaBits ? *MetaBits : none;
    io.WriteULong(static_cast<unsigned long>(bits.size()), nullptr);
    if (!bits.empty()) io.WriteHugeBytes(bits.data(), static_cast<long>(bits.size()), nullptr);
    return;
  }
  if (ImageType != 1 && ImageType != 3) return;
  std::vector<uint8_t> bytes;
  bool png = false;
  if (Dib) {
    if (DeskTop.CompressGraphics) {
      // Through the image library, from the packed bitmap; a failure stores the bitmap as it is.
      const auto packed = DibToPackedBmp(*Dib);
      png = packed && dedoz4Dib2PNG(*packed, bytes) == 0 && !bytes.empty();
    }
    if (!png) bytes = Dib->Packed();
  }
  io.WriteSubStream(kPicturePngStream, [&] { io.WriteBool(png, nullptr); });
  io.WriteULong(static_cast<unsigned long>(bytes.size()), nullptr);
  if (!bytes.empty()) io.WriteHugeBytes(bytes.data(), static_cast<long>(bytes.size()), nullptr);
}

void TGraphics::Load(TIO& io, bool defaultsOnly, bool keepNames) {
  TObject::Load(io, defaultsOnly, keepNames);
  DropPictures();
  const int version = Label ? Label->GetVersion() : 29;
  if (!defaultsOnly) {
    char buffer[512] = {};
    io.ReadText(buffer, sizeof buffer);
    FileName = buffer;
    TKadroContents full;
    bool read = false;
    try {
      read = io.ReadSubStream(kPictureNameStream, [&] { io.ReadContents(full); });
    } catch (const std::exception&) {
      read = false;
    }
    if (read) FileName = full.Narrow();
    int type = 0, w = 0, h = 0;
    io.ReadInt(type);
    io.ReadInt(w);
    io.ReadInt(h);
    ImageType = type;
    PictureSize = SIZE{w, h};
  }
  if (Variable != nullptr) {
    if (FileName.empty()) FileName = "?????";
    else if (FileName.find('?') == std::string::npos) FileName += "?";
  }
  if (version > 8) {
    io.ReadBool(VertMirror);
    io.ReadBool(HorzMirror);
  }
  if (version > 12) {
    int mode = ResizeMode;
    io.ReadInt(mode);
    ResizeMode = mode;
  }
  OnMemoryCard = false;
  if (version > 24) {
    io.ReadBool(OnMemoryCard);
    if (OnMemoryCard) {
      unsigned short n = 0;
      io.ReadUShort(n);
      std::vector<uint8_t> entry(n);
      if (n > 0) io.ReadBytes(entry.data(), n);
      StoredGraphic.fill(0);
      std::copy_n(entry.begin(), std::min<size_t>(entry.size(), StoredGraphic.size()), StoredGraphic.begin());
      io.ReadBool(StoredOption1);
      io.ReadBool(StoredOption2);
      RotateFlag = 7;
    }
  }
  if (defaultsOnly) return;
  bool embeddedCopy = false;
  try {
    io.ReadSubStream(kPictureEmbeddedStream, [&] { io.ReadBool(embeddedCopy); });
  } catch (const std::exception&) {
    embeddedCopy = false;
  }
  if (Variable != nullptr) embeddedCopy = false;
  TKadroContents original;
  try {
    io.ReadSubStream(kPictureOriginalStream, [&] { io.ReadContents(original); });
  } catch (const std::exception&) {
    original = TKadroContents();
  }
  OriginalFileName = original.Narrow();
  const bool exists = !FileName.empty() && kadro::platform::FileExists(FileName);
  const bool reloadOriginal = !exists && embeddedCopy && !OriginalFileName.empty() &&
                              kadro::platform::FileExists(OriginalFileName);

  if (FileName.empty() || (!exists && embeddedCopy)) {
    if (ImageType == 1 || ImageType == 3) {
      bool png = false;
      try {
        io.ReadSubStream(kPicturePngStream, [&] { io.ReadBool(png); });
      } catch (const std::exception&) {
        png = false;
      }
      unsigned long n = 0;
      io.ReadULong(n);
      // The count is the file's word: bytes arrive in pieces, and an absurd count is refused
      // before anything is taken for it.
      if (n > kMaxEmbeddedBytes) {
        SkipEmbeddedBytes(io, n);
        throw TXGraphLoad(1064, "embedded picture of " + std::to_string(n) + " bytes");
      }
      std::vector<uint8_t> bytes;
      uint8_t chunk[65536];
      for (unsigned long left = n; left > 0;) {
        const long piece = static_cast<long>(std::min<unsigned long>(left, sizeof chunk));
        io.ReadHugeBytes(chunk, piece);
        bytes.insert(bytes.end(), chunk, chunk + piece);
        left -= static_cast<unsigned long>(piece);
      }
      std::string error;
      auto dib = png ? imaging::ReadPng(bytes.data(), bytes.size(), &error) : TDib::FromPacked(bytes, &error);
      if (dib) Dib = std::make_shared<const TDib>(std::move(*dib));
    } else if (ImageType == 2 || ImageType == 4) {
      unsigned long n = 0;
      io.ReadULong(n);
      if (n > kMaxMetafileBytes) {
        SkipEmbeddedBytes(io, n);
        throw TXGraphLoad(1581, LoadResString(Msg::PictureDrawingTooLarge));
      }
      std::vector<uint8_t> bytes;
      uint8_t chunk[65536];
      for (unsigned long left = n; left > 0;) {
        const long piece = static_cast<long>(std::min<unsigned long>(left, sizeof chunk));
        io.ReadHugeBytes(chunk, piece);
        bytes.insert(bytes.end(), chunk, chunk + piece);
        left -= static_cast<unsigned long>(piece);
      }
      const SIZE stored = PictureSize;
      if (!TakeMetafile(std::move(bytes))) throw TXGraphLoad(1581, LoadResString(Msg::PictureDrawingTooLarge));
      PictureSize = stored;
    }
  } else {
    try {
      LoadPicture(true);
    } catch (const TXGraphLoad&) {
      if (!OriginalFileName.empty() && kadro::platform::FileExists(OriginalFileName)) {
        FileName = OriginalFileName;
        LoadPicture(true);
      } else if (OnMemoryCard) {
        FileName = OriginalFileName;
      } else {
        const std::string missing = OriginalFileName.empty() ? FileName : OriginalFileName;
        ExtKadroError().Add(TKadroContents(), TKadroContents(missing));
        // Someone at the screen chooses: the placeholder (Yes), no picture object (No), or another
        // file (Cancel). A job, a silent run or a program started for another one is not asked and
        // keeps the placeholder, so that its print stops and names the file: dropping the picture
        // unasked would print labels without it and call that success.
        if (!NobodyWatches() && !AutomationStart) {
          int reply = 0;
          ReportError(nullptr, kPictureFileMissingQuestion, &reply, missing.c_str());
          if (reply == 8) throw TXGraphLoad(kPictureMissingDrop, missing);
          if (reply == 2) throw TXGraphLoad(kPictureMissingBrowse, missing);
        }
        Status = StatusPictureError;
        LoadPicture(true);
      }
    }
  }
  if (reloadOriginal) {
    FileName = OriginalFileName;
    LoadPicture(true);
  }
  // The file the picture came from, when it is still there, is what the picture shows: an
  // embedded copy becomes linked to it again. A picture a variable names keeps its "?" name.
  if (Variable == nullptr && !OriginalFileName.empty() && FileName != OriginalFileName) {
    if (kadro::platform::FileExists(OriginalFileName)) {
      ReloadFrom(OriginalFileName);
    } else if (OnMemoryCard) {
      FileName = OriginalFileName;
    }
  }
  LayoutPending = true;
  ApplyCutPrefix(false);
}

void TGraphics::ReloadFrom(const std::string& file) {
  // Read into the object; a file that fails leaves the picture as it was, embedded.
  const std::string name = FileName;
  const auto dib = Dib;
  const auto meta = MetaBits;
  const int32_t type = ImageType;
  const SIZE size = PictureSize;
  const uint8_t rotate = RotateFlag;
  FileName = file;
  try {
    LoadPicture(true);
  } catch (const xmsg&) {
    FileName = name;
    DropPictures();
    Dib = dib;
    MetaBits = meta;
    ImageType = type;
    PictureSize = size;
    RotateFlag = rotate;
  }
}

bool TGraphics::UpdateHint() {
  if (TObject::UpdateHint()) return true;
  if (!OnMemoryCard || Label == nullptr) return false;
  const TSVisor& visor = Label->GetVisor();
  const auto& block = visor.GetGraphicMemory();
  const std::span<const uint8_t> words(block.data(), block.size());
  if (kadro::platform::GetU16(words, 2) == 0) {
    Status = StatusWarning;
    HintText = LoadResString(kPrinterKeepsNoGraphics);
    return true;
  }
  // The quarter turns the printer draws its graphics in (bit n for n turns). A printer that prints
  // the label turned reports them for the unturned label: they turn with it.
  uint16_t mask = kadro::platform::GetU16(words, 56);
  const uint16_t turns = mask & 0xF;
  if (visor.HasPrintRotation() && visor.GetPrintRotation() == 1 && (mask & 0x10) && turns != 0xF)
    mask = static_cast<uint16_t>((mask & ~0xFu) | (turns > 3 ? (mask >> 2) & 3u : turns * 4u));
  if (!(mask & (1u << (GetQuarterTurns() & 3)))) {
    Status = StatusWarning;
    HintText = LoadResString(kGraphicNotTurnable);
    return true;
  }
  return false;
}

bool TGraphics::FindStoredGraphic(const TSVisor& visor, const std::string& name, std::array<uint8_t, 266>& entry) {
  const auto& memory = visor.GetGraphicMemory();
  if (kadro::platform::GetU16(std::span<const uint8_t>(memory.data(), memory.size()), 2) == 0) return false;
  auto upper = [](std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
  };
  const std::string wanted = upper(name);
  for (int i = 0; i < visor.GetStoredGraphicCount(); ++i) {
    if (upper(visor.GetStoredGraphic(i)) != wanted) continue;
    entry = *visor.GetStoredGraphicEntry(i);
    return true;
  }
  return false;
}
