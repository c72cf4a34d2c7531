// Variable formats: the characters a value may hold and the order in which counters step them.
//
// A format comes from "FORMATS.DEF" in the program data folder, from the barcode engine or the
// label printer's driver (a 52-byte TFormatDef each), or is made for a label whose variable brings
// its own character list (IDs 500 to 999). Format lists keep ascending unsigned ID order, and a
// format added under an ID already present goes in front, so a search finds the newest one.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/utility/TKadroContents.h"

class TPicture;

// The built-in definition record of a format, as the barcode engine and the driver hand it over.
struct TFormatDef {
  static constexpr size_t kSize = 52;
  uint16_t Reserved = 0;
  char Name[16] = {};
  int16_t ID = 0;
  std::array<uint8_t, 32> Codes{};

  // Field by field, little-endian; `bytes` holds kSize bytes.
  static TFormatDef FromBytes(const uint8_t* bytes);
  void ToBytes(uint8_t* bytes) const;
};

class TFormat {
 public:
  TFormat();
  TFormat(int32_t id, const TKadroContents& name);
  explicit TFormat(const TFormatDef& def);

  // Fills the format from section "FORMAT<n>" of an INI-form file; false when the section has
  // no non-negative "ID".
  bool Load(const std::string& path, int n);

  bool IsAllowed(uint32_t code) const;
  // Whether a character of a value passes the format: format 0 ("All characters") takes every
  // character, Hebrew or Greek as well as those of its code set; the others only their codes.
  bool Accepts(uint32_t code) const { return ID == 0 || IsAllowed(code); }
  void SetAllowed(uint32_t code, bool allowed);
  void AllowNone() { Codes.fill(0); }

  // Whether the picture accepts the value and every character is in the code set (format 0
  // accepts whatever the picture accepts; binary values are tested after decoding).
  bool IsValidValue(const TKadroContents& value, TPicture* picture) const;
  bool IsSubsetOf(const TFormat& other) const;
  bool IsNumericOnly() const;
  bool SuitsPictureType(int pictureType) const;
  bool HasOwnCharList() const { return ID >= 500 && ID <= 999; }

  // The first counting character; see the counting rules in TFormat.cpp.
  uint32_t GetFirstChar(bool second, bool ignoreFormat0) const;
  // Moves ch by |n| allowed characters, counting the wrap-arounds into carry (negative for n < 0).
  uint32_t StepChar(uint32_t ch, int n, int* carry) const;
  // Appends the format's characters in counting order (UTF-8).
  void GetAllowedCharacters(std::string& s, bool flag) const;
  // Negative, 0 or positive; the picture decides first, else the format's own character order.
  int CompareValues(const TKadroContents& a, const TKadroContents& b, TPicture* picture) const;
  // The text shown for a variable without a value; 1 when made, 0 for a width below 1.
  int MakeSampleText(TKadroContents& out, int width, int lines, bool force) const;
  // The characters an edit control of this format lets through (codes 1 to 255, or the own list).
  std::string GetValidatorCharacters() const;

  int32_t ID = -1;
  TKadroContents Name;
  bool CanIncrement = false;
  std::array<uint8_t, 32> Codes{};  // bit 7 - (c mod 8) of byte c div 8 allows code c
  unsigned char PadChar = ' ';
  std::string CharList;  // own ordered characters (IDs 500 to 999), UTF-8
  uint8_t Reserved1 = 0;
  int32_t Reserved2 = 0;
};

using TFormats = std::vector<TFormat*>;

// Inserts in ascending unsigned ID order, in front of a format with the same ID.
void AddFormat(TFormats& list, TFormat* format);
// The first format with the ID in list order, or null.
TFormat* FindFormatByID(const TFormats& list, int32_t id);

// The global formats, owned by the program. Start-up fills them with LoadGlobalFormats and
// AddEngineFormats; formats for IDs 500 to 999 join while labels are read.
TFormats& FormatList();
// Adds a format to the global list; the list owns it.
TFormat* AddGlobalFormat(std::unique_ptr<TFormat> format);
// Reads "FORMATS.DEF" of the folder section by section; answers the number of formats read
// (0: none could be read, which makes start-up fail).
int LoadGlobalFormats(const std::string& folder);
// Adds `count` 52-byte TFormatDef records (as the barcode engine enumerates them).
void AddEngineFormats(const uint8_t* records, int count);
// Frees every global format (at exit, and between tests).
void ClearFormatList();
// The text of start-up's failure when no format could be read.
std::string FormatsFileErrorText(const std::string& folder);
// The placeholder of sample texts (message 7852), loaded once.
const std::string& SamplePlaceholder();
void ResetSamplePlaceholder();
