/*
 * Answers which label functions an export target can compute, from records read out of an INI file
 * or filled with defaults. Loading turns the section's limitation into fifteen marks: all clear,
 * taken from the printer's store-location record, or set by a list in the file. A nonzero mark
 * means unsupported. Item queries look only at the marks, while the store-location queries need a
 * printer-limited record and then ask the printer's data again.
 */
#include "label/TExportDef.h"

#include "label/TLabel.h"
#include "platform/core/Folders.h"
#include "platform/core/TextConv.h"
#include "platform/framework/Messages.h"
#include "platform/framework/ModalResponder.h"
#include "services/TDeskTop.h"
#include "services/TKadroProfile.h"

#include <cstdio>
#include <cstring>
#include <fstream>

namespace {

// The position is the item code less one, and the printer's flags are read in the same order: EA8
// is code 3, at index 2.
constexpr const char* kItemTexts[TExportDef::ItemCount] = {"CON", "LFN", "EA8", "NSB", "UCD", "DAD", "CUR", "SSC",
                                                          "VBS", "FCT", "ADC", "HBC", "LTB", "DAT", "CNT"};
// A profile value is read into 255 characters at most.
constexpr int kValueRoom = 256;
// The store-location record: fifteen item flags from byte 2, the count at 66, names from 68.
constexpr size_t kItemFlagsAt = 2, kStoreCountAt = 66, kStoreNamesAt = 68;

// Low byte first, and signed: bytes 0x03 0x00 give 3, 0xFF 0xFF give -1.
template <size_t N>
int ReadStoreI16(const std::array<uint8_t, N>& b, size_t at) {
  return static_cast<int16_t>(static_cast<uint16_t>(b[at] | (b[at + 1] << 8)));
}

std::string ReadValue(const std::string& section, const char* key, const std::string& file) {
  char buffer[kValueRoom] = {};
  ReadProfileString(section.c_str(), key, "", buffer, kValueRoom, file.c_str());
  return buffer;
}

}  // namespace

const char* TExportDef::ItemText(int itemCode) {
  return itemCode >= 1 && itemCode <= ItemCount ? kItemTexts[itemCode - 1] : "";
}

std::string TExportDef::FilePath() { return kadro::platform::JoinPath(DeskTop.SystemDir, "export.def"); }

bool TExportDef::Load() {
  const std::string path = FilePath();
  if (!std::ifstream(path).good()) return false;

  const int number = 0;  // only "Export0" is read
  char name[32];
  std::snprintf(name, sizeof name, "Export%d", number);
  const std::string section = name;
  const std::string limitation = ReadValue(section, "Limitation", path);

  Section record;
  record.number = number;
  if (kadro::platform::EqualsNoCase(limitation, "None")) {
    // The marks stay at zero, so every item counts as supported.
    record.limitation = LimitNone;
  } else if (kadro::platform::EqualsNoCase(limitation, "Printer")) {
    record.limitation = LimitPrinter;
    const TSVisor& visor = Label->GetVisor();
    // Without this flag the record's marks are not used and all fifteen items become unsupported.
    // With it, code 1 is read at byte 2 and code 15 at byte 30.
    const bool valid = visor.HasDriverFlag(TSVisor::ExportKindsValid);
    const auto store = visor.GetStoreLocations();
    for (int n = 0; n < ItemCount; ++n)
      record.unsupported[static_cast<size_t>(n)] = valid ? ReadStoreI16(store, kItemFlagsAt + 2 * static_cast<size_t>(n)) : 1;
  } else if (kadro::platform::EqualsNoCase(limitation, "File")) {
    record.limitation = LimitFile;
    // The codes are searched for as plain substrings, so the separator does not matter but the
    // letter case does: "CON,DAT" marks codes 1 and 14.
    const std::string items = ReadValue(section + ".Unsupported", "Items", path);
    for (int n = 0; n < ItemCount; ++n)
      record.unsupported[static_cast<size_t>(n)] = items.find(kItemTexts[n]) != std::string::npos ? 1 : 0;
  } else {
    kadro::platform::MessageBox(0, "Section: " + section + "\r\nLimitation: " + limitation + "\r\n",
                                "Unknown Limitation", MB_OK);
    // Still counts as loaded, though no record is added; section 0 then has no answer unless an
    // earlier record gave one.
    return true;
  }
  AddFront(record);
  return true;
}

void TExportDef::InitDefaults() {
  Section record;
  record.limitation = sections_.empty() ? LimitNone : LimitPrinter;
  record.unsupported.fill(1);
  AddFront(record);
}

bool TExportDef::IsItemSupported(int itemCode, int section) const {
  // Codes outside the fifteen marks have no answer in the file: never supported.
  if (itemCode < 1 || itemCode > ItemCount) return false;
  for (const Section& s : sections_)
    if (s.number == section) return s.unsupported[static_cast<size_t>(itemCode - 1)] == 0;
  return false;
}

bool TExportDef::HasPrinterRecord() const {
  for (const Section& s : sections_)
    if (s.limitation == LimitPrinter) return true;
  return false;
}

bool TExportDef::GetPrinterStoreLocations(int limitation, StoreNames& names) const {
  if (limitation != LimitPrinter || !HasPrinterRecord() || !Label) return false;
  const auto store = Label->GetVisor().GetStoreLocations();
  const int count = ReadStoreI16(store, kStoreCountAt);
  // Checked before names is touched, because a count above eight would write past the array.
  if (count < 1 || count > MaxStoreLocations) return false;
  for (int i = 0; i < count; ++i) {
    auto& entry = names[static_cast<size_t>(i)];
    entry.fill('\0');
    const char* raw = reinterpret_cast<const char*>(store.data() + kStoreNamesAt + StoreNameSize * static_cast<size_t>(i));
    const std::string_view name(raw, strnlen(raw, StoreNameSize));
    // A two-byte character lying across bytes 63 and 64 is dropped whole, leaving 62 bytes; the
    // zero fill then ends the text.
    const std::string_view cut = kadro::platform::CutUtf8(name, StoreNameSize - 1);
    std::memcpy(entry.data(), cut.data(), cut.size());
  }
  return true;
}

int TExportDef::GetPrinterStoreValue(int limitation) const {
  if (limitation != LimitPrinter || !HasPrinterRecord() || !Label) return 1;
  const int count = ReadStoreI16(Label->GetVisor().GetStoreLocations(), kStoreCountAt);
  // Not held to the limit of eight: a reported 12 is returned as 12, though the names are refused
  // for it.
  return count != 0 ? count : 1;
}
