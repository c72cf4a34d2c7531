// OLE property sets of a compound file: the summary information and document summary information
// that other programs show for a file without reading it.
//
// A set lives in a stream of the root storage whose name starts with "\005" ("\005SummaryInformation",
// "\005DocumentSummaryInformation"); the stream holds a header and one section of properties, the
// document summary stream sometimes a second, user-defined one, which is kept as it is. Properties
// are read whatever their type; writing changes or adds properties and leaves the others byte for
// byte. A set written anew gets code page 65001, since narrow text of this system is UTF-8 (only
// VT_LPWSTR values are written, which do not depend on it).
//
// Bad input (a stream too short for what its header, section or a property claims) makes Open fail
// or the one property unreadable; no length in the stream is used before it is checked against
// the bytes present.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/ole/OleTypes.h"
#include "platform/ole/TOcStorage.h"

// One property value, decoded. Narrow texts (VT_LPSTR, VT_BSTR) are converted from the set's code
// page to UTF-8.
struct TPropVariant {
  VARTYPE vt = VT_EMPTY;
  int64_t intValue = 0;    // VT_I1, VT_I2, VT_I4, VT_I8, VT_INT, VT_BOOL
  uint64_t uintValue = 0;  // VT_UI1, VT_UI2, VT_UI4, VT_UI8, VT_UINT, VT_ERROR
  double realValue = 0;    // VT_R4, VT_R8
  std::string text;        // VT_LPSTR, VT_BSTR
  std::u16string wide;     // VT_LPWSTR
  GUID clsid;              // VT_CLSID
  FILETIME filetime;       // VT_FILETIME

  static TPropVariant WideText(std::u16string text) {
    TPropVariant v;
    v.vt = VT_LPWSTR;
    v.wide = std::move(text);
    return v;
  }
};

struct STATPROPSETSTG {
  FMTID fmtid;
  std::string streamName;
};

struct STATPROPSTG {
  PROPID propid = 0;
  VARTYPE vt = VT_EMPTY;
};

class TOcPropertySet {
 public:
  // The property sets of a storage in the order of its directory (IPropertySetStorage::Enum).
  static std::vector<STATPROPSETSTG> Enum(TOcStorage& storage);
  // Opens a set; nullptr when the storage has none of that id, or its stream cannot be read (the
  // reason in *error).
  static std::unique_ptr<TOcPropertySet> Open(TOcStorage& storage, const FMTID& fmtid,
                                              std::string* error = nullptr);
  // A new empty set of the summary or document summary kind; Commit writes it.
  static std::unique_ptr<TOcPropertySet> Create(TOcStorage& storage, const FMTID& fmtid);
  // The name of the stream that holds a set of this id ("" for ids other than the summary sets).
  static std::string StreamName(const FMTID& fmtid);

  // Properties in stored order, leaving out the dictionary (id 0) and the code page (id 1).
  std::vector<STATPROPSTG> EnumProperties() const;
  // False when the set has no such property or its value runs past the section.
  bool ReadProperty(PROPID id, TPropVariant& value) const;
  // Sets one property (VT_LPWSTR, VT_LPSTR, the integer types, VT_BOOL, VT_R8, VT_FILETIME,
  // VT_CLSID); false for a type it does not write.
  bool WriteProperty(PROPID id, const TPropVariant& value);
  // Writes the set's stream into the storage (the storage's Commit writes the file).
  bool Commit();

  const FMTID& GetFmtid() const { return fmtid_; }
  int GetCodePage() const { return codePage_; }

  // The raw bytes of a set stream, and the reverse; exposed for the tests.
  static bool Parse(const std::string& bytes, TOcPropertySet& set, std::string& error);
  std::string Serialize() const;

 private:
  struct Property {
    PROPID id = 0;
    std::string raw;  // the stored value: type, padding, value
  };
  TOcPropertySet() = default;
  bool Decode(const Property& p, TPropVariant& value) const;

  TOcStorage* storage_ = nullptr;
  FMTID fmtid_;
  std::string streamName_;
  uint16_t version_ = 0;
  uint32_t systemId_ = 0x00020006;
  CLSID clsid_;
  int codePage_ = 65001;
  std::vector<Property> properties_;
  std::string otherSection_;  // a second section kept as it was (its id, then its bytes)
  FMTID otherFmtid_;
};

// The text of a property value in a wide buffer of `room` characters (at most room - 1 and a
// terminator), formatted by type as the summary exchange shows it: numbers in decimal, VT_BOOL as
// "True" (for -1) or "False", VT_ERROR as "0x%08X", VT_FILETIME as "%08x:%08x" (high, low), a
// class id braced, texts as they are or "..." when they do not fit, any other type "...".
void FormatPropertyValue(const TPropVariant& value, char16_t* buffer, int room);
std::u16string FormatPropertyValue(const TPropVariant& value, int room);
