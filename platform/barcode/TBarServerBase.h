// The barcode engine: one per program, made at start-up. It knows the types, the built-in
// character formats and the engine-wide settings; each label works through its own
// TLabelBarServer made from it.
#pragma once

#include <cstdint>
#include <map>
#include <string>

class TAlgo;

// Size of one format record of EnumFormats and of one type record of EnumBarcodeInfos.
constexpr int kFormatDefSize = 52;
constexpr int kBarcodeInfoSize = 76;

class TBarServerBase {
 public:
  // languageId: the user-interface language; systemFolder: where the data files are;
  // algo: the program's check-digit library (may be null); noKadroDriver: the program was told
  // to leave the label-printer driver's own barcodes alone; the first flag and the last number
  // are the caller's interface options, kept for the definition dialogs.
  TBarServerBase(int languageId, const std::string& systemFolder, bool interactive, TAlgo* algo,
                 bool noKadroDriver, int options);

  int ProductCode = 0;

  // Engine-wide properties by name: "QuietZones" ("true"/"false") sets whether new barcodes get
  // quiet zones. Answers false for a name the engine does not know.
  bool SetProperty(const std::string& name, const std::string& value);
  std::string GetProperty(const std::string& name) const;
  bool QuietZonesByDefault() const { return quietZones_; }

  // Reads "codepages.ini": the section "Codepages" maps printer font character sets to code
  // pages ("238=1250"). Answers the number of entries read; a missing file gives 0.
  int ReadCodepages(const std::string& path);
  // The code page of a character set, or 1252.
  int CodePageOf(int charSet) const;

  // Without a buffer: the number of built-in formats. With one of count records of 52 bytes:
  // fills them (little-endian: 2 unused bytes, 16-byte name, 16-bit ID, 32-byte code set) and
  // answers the number filled.
  int EnumFormats(uint8_t* buffer, int count) const;
  // Without a buffer: the number of barcode types. With one of count 76-byte records: fills
  // them (32-bit type number, 64-byte name, 32-bit shape, 16-bit format ID, 16-bit flags:
  // 1 two-dimensional, 2 printer-side value, 4 FNC1 data) and answers the number filled.
  int EnumBarcodeInfos(uint8_t* buffer, int count) const;

  int LanguageId() const { return languageId_; }
  const std::string& SystemFolder() const { return systemFolder_; }
  TAlgo* Algo() const { return algo_; }
  bool NoKadroDriver() const { return noKadroDriver_; }

 private:
  int languageId_;
  std::string systemFolder_;
  bool interactive_;
  TAlgo* algo_;
  bool noKadroDriver_;
  int options_;
  bool quietZones_ = true;
  std::map<int, int> codePages_;
};
