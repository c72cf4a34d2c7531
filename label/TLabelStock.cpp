// The label's link to a stock of the stock-management server: fetching the stock's definition
// with its printer settings and background picture, and the parts of a linked label that the
// stock decides when the label is read.
#include "label/TLabel.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "platform/core/Folders.h"
#include "services/StringResources.h"
#include "services/TIStockManagerProxy.h"
#include "services/TKadroProfile.h"
#include "objects/TObject.h"
#include "richobjects/TGraphics.h"
#include "services/MessageIds.h"

namespace {

// A stock's printer settings or picture file is never larger than this; a longer file is not
// one of the server's and is left alone.
constexpr std::streamoff kLargestStockFile = 16L * 1024 * 1024;

double StockNumber(const TKadroProfile& definition, const char* key) {
  const std::string text = definition.ReadString(key, "0");
  return std::strtod(text.c_str(), nullptr);
}

}  // namespace

bool TLabel::FetchStockFiles(std::string& definition) {
  definition.clear();
  if (!StockManagerProxy) {
    const long bound = InitStockManager();
    if (bound != 0) {
      if (StockManagerProxy) {
        ReportStockManagerFailure(*StockManagerProxy);
        StockManagerProxy.reset();
      }
      return false;
    }
  }
  StockDevModeFile.clear();
  StockPictureFile.clear();
  if (Settings.StockName == LoadResString(Msg::NoStock)) return false;
  const std::string temp = kadro::platform::TempDir();
  StockDevModeFile = kadro::platform::MakeTempFile(temp, "devmode");
  StockPictureFile = kadro::platform::MakeTempFile(temp, "bgpic");
  std::string answer =
      StockManagerProxy->GetStockDefinition(Settings.StockType, Settings.StockName, StockDevModeFile, StockPictureFile);
  if (answer == "*ERROR*") {
    ReportStockManagerFailure(*StockManagerProxy);
    DeleteStockTempFiles();
    return false;
  }
  definition = std::move(answer);
  return true;
}

void TLabel::RefreshStockFlags() {
  std::string definition;
  if (FetchStockFiles(definition)) {
    const TKadroProfile profile(definition);
    Settings.StockWarning = (profile.GetInt("StockFlags", 0) & 0x10) != 0;
  } else {
    Settings.StockWarning = false;
  }
  DeleteStockTempFiles();
}

void TLabel::DeleteStockTempFiles() {
  for (const std::string* name : {&StockDevModeFile, &StockPictureFile})
    if (!name->empty()) std::remove(name->c_str());
}

std::vector<uint8_t> TLabel::ReadStockFile(const std::string& path) {
  std::vector<uint8_t> bytes;
  if (path.empty()) return bytes;
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return bytes;
  const std::streamoff size = in.tellg();
  if (size <= 0 || size > kLargestStockFile) return bytes;
  in.seekg(0);
  bytes.resize(static_cast<size_t>(size));
  if (!in.read(reinterpret_cast<char*>(bytes.data()), size)) bytes.clear();
  return bytes;
}

void TLabel::ApplyStockLayout(const TKadroProfile& definition, int flags) {
  TLabelSettings& s = Settings;
  const int unit = definition.GetInt("UnitType", s.LabelDimensionsUnit);
  s.LabelDimensionsUnit = unit;
  s.SheetPaper = definition.GetInt("Sheets", s.SheetPaper ? 1 : 0) != 0;
  const int resX = PrinterScale.dpiX > 0 ? PrinterScale.dpiX : TUnit::DefaultResolution;
  const int resY = PrinterScale.dpiY > 0 ? PrinterScale.dpiY : resX;
  struct Value {
    const char* key;
    TUnit* target;
    int resolution;
  };
  const Value values[] = {
      {"UPaperSizeX", &s.UPaperSizeX, resX},     {"UPaperSizeY", &s.UPaperSizeY, resY},
      {"ULabelSizeX", &s.ULabelSizeX, resX},     {"ULabelSizeY", &s.ULabelSizeY, resY},
      {"ULabelOffsetX", &s.ULabelOffsetX, resX}, {"ULabelOffsetY", &s.ULabelOffsetY, resY},
      {"ULabelOffsetB", &s.ULabelOffsetB, resY}, {"ULabelOffsetR", &s.ULabelOffsetR, resX},
      {"UGapX", &s.UGapX, resX},                 {"UGapY", &s.UGapY, resY},
      {"URadiusX", &s.URadiusX, resX},           {"URadiusY", &s.URadiusY, resY},
  };
  for (const Value& v : values) *v.target = TUnit(unit, StockNumber(definition, v.key), v.resolution);
  // A definition that leaves out the labels across or down, or gives none, keeps the label's own
  // count: a sheet of no labels would print nothing at all.
  auto web = [&](const char* key, int current) {
    const int v = definition.GetInt(key, current);
    return v >= 1 || v == -1 ? v : std::max(1, current);
  };
  s.WebX = web("WEBX", s.WebX);
  s.WebY = web("WEBY", s.WebY);
  if (flags & 0x4) {
    s.PrintPages = definition.GetInt("PrintPages", 0) != 0;
    s.DefaultQuantity = definition.GetInt("DefaultQuantity", 1);
    s.LabelProcessingOrder = definition.GetInt("LabelProcessingOrder", 0);
  }
  s.ReadUnitValues();
}

void TLabel::ApplyStockPicture(const TKadroProfile& definition) {
  BackgroundPictureHas = definition.GetInt("HasBgPic", BackgroundPictureHas ? 1 : 0) != 0;
  BackgroundPictureEmbedded = definition.GetInt("ShouldEmbedd", BackgroundPictureEmbedded ? 1 : 0) != 0;
  if (BackgroundPictureEmbedded) {
    // The stock's picture comes as a bitmap file; the label keeps it as a packed DIB.
    // The picture is read from the file the reply names, but only the temporary file this label
    // made is deleted (with the other one, after the definition was applied): a reply naming
    // some other file never costs the user that file.
    const std::string file = definition.ReadString("BgPic", "");
    std::vector<uint8_t> bytes = ReadStockFile(file);
    constexpr size_t kFileHeader = 14;
    if (bytes.size() > kFileHeader + 40 && bytes[0] == 'B' && bytes[1] == 'M') {
      if (auto dib = TDib::FromPacked(bytes.data() + kFileHeader, bytes.size() - kFileHeader)) {
        BackgroundPictureKind = 1;
        BackgroundPictureWidth = dib->Width();
        BackgroundPictureHeight = dib->Height();
        BackgroundPicturePng = false;
        BackgroundPictureData.assign(dib->Packed().begin(), dib->Packed().end());
      }
    }
  } else {
    BackgroundPicturePath = definition.ReadString("BgPicPath", BackgroundPicturePath.c_str());
  }
  BackgroundPictureFlag = definition.GetInt("ShouldPrintBgPic", BackgroundPictureFlag ? 1 : 0) != 0;
  BackgroundPictureMode = definition.GetInt("BgPicMode", BackgroundPictureMode);
  if (BackgroundPictureHas) {
    const std::string rotation = definition.ReadString("BgPicRotation", "");
    if (!rotation.empty()) {
      const int code = std::atoi(rotation.c_str());
      BackgroundPictureRotation = code == 1 ? 90 : code == 2 ? 180 : code == 3 ? 270 : 0;
    }
  }
}

bool TLabel::CanSaveAsStock() const {
  for (const TObject* o : Objects) {
    if (o->Kind == KindOle) return false;
    if (o->Kind == KindPicture && static_cast<const TGraphics*>(o)->FileName.empty()) return false;
  }
  // A background picture kept inside the label cannot travel with a stock.
  return !(BackgroundPictureFlag && BackgroundPictureHas && BackgroundPictureEmbedded);
}
