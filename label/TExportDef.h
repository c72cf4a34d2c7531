// The export definition of a label: which kinds of label functions an export target can
// compute, read once per label from "export.def" in the system folder.
//
// The file is an INI text: section "Export0" with "Limitation" = None, Printer or File (any
// letter case); for File, section "Export0.Unsupported" with "Items" naming the unsupported item
// codes by their three letters (CON, LFN, EA8, NSB, UCD, DAD, CUR, SSC, VBS, FCT, ADC, HBC, LTB,
// DAT, CNT = codes 1 to 15). For Printer, the label's printer of our label driver answers per
// item from its store-location record, and hands out the names of its store locations.
//
// The label owns its definition and makes it on first use (TLabel::GetExportDef).
#pragma once

#include <array>
#include <string>
#include <vector>

class TLabel;

class TExportDef {
 public:
  enum Limitation { LimitNone = 1, LimitPrinter = 2, LimitFile = 3 };
  static constexpr int ItemCount = 15;
  static constexpr int MaxStoreLocations = 8;
  static constexpr int StoreNameSize = 64;
  using StoreNames = std::array<std::array<char, StoreNameSize>, MaxStoreLocations>;

  explicit TExportDef(TLabel* label) : Label(label) {}

  // Reads the file; false (and nothing added) when it cannot be read.
  bool Load();
  // The definition used without a file: section 0, nothing supported.
  void InitDefaults();
  // Whether functions of an item code (1 to 15) can go with an export of a section (the export
  // variant). False without a record for the section, and for any code outside 1 to 15 (code 0
  // is what the database lookup and the outside functions report).
  bool IsItemSupported(int itemCode, int section) const;
  // For kind 2 with a printer-limited record: the printer's store-location names when it has
  // between 1 and 8 of them (each cut to 63 bytes at a character boundary, zero-filled).
  bool GetPrinterStoreLocations(int limitation, StoreNames& names) const;
  // For kind 2 with a printer-limited record: the printer's number of store locations (1 when
  // it reports none); 1 in every other case.
  int GetPrinterStoreValue(int limitation) const;

  // The three-letter text of an item code in the file ("CON" for 1); empty outside 1 to 15.
  static const char* ItemText(int itemCode);
  // The file's path: the system folder and "export.def".
  static std::string FilePath();

  struct Section {
    int number = 0;
    int limitation = LimitNone;
    std::array<int, ItemCount> unsupported{};
  };
  // The records, the newest first (the first for a section number decides).
  const std::vector<Section>& Sections() const { return sections_; }

 private:
  bool HasPrinterRecord() const;
  void AddFront(const Section& s) { sections_.insert(sections_.begin(), s); }

  TLabel* Label;
  std::vector<Section> sections_;
};
