// The papers a printer driver offers, as the label set-up lists them: ids, sizes in 0.1 mm and
// names in the driver's order. Sizes of the standard papers are snapped to their exact values,
// since drivers report them rounded in their own way.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct TPaperSize {
  long Width = 0;   // 0.1 mm
  long Height = 0;  // 0.1 mm
  friend bool operator==(const TPaperSize&, const TPaperSize&) = default;
};

class TPaperList {
 public:
  // The driver's own paper size, set by the user.
  static constexpr int UserDefinedId = 256;
  // Ids below this are standard papers.
  static constexpr int FirstUnknownId = 41;

  std::vector<uint16_t> Ids;
  std::vector<TPaperSize> Sizes;
  std::vector<std::string> Names;

  // Builds the list from the driver's answers (the shorter of the id and name lists counts).
  // Without papers the list holds the DEVMODE's own paper, named "Custom". Returns the entry of
  // the DEVMODE's paper id (the last one when several match), the first entry when none does;
  // a user-defined entry there takes the DEVMODE's size.
  int Build(const std::vector<uint16_t>& ids, const std::vector<TPaperSize>& sizes,
            const std::vector<std::string>& names, int devModeId, TPaperSize devModeSize);

  int Count() const { return static_cast<int>(Ids.size()); }
  // The standard size replaces a reported one that lies less than 1 mm from it, width and
  // height separately; other ids keep theirs.
  static TPaperSize SnapToStandard(int id, TPaperSize size);
  // A standard paper: its size is the driver's, so only the two-margin layout applies.
  bool IsStandard(int index) const { return index >= 0 && index < Count() && Ids[index] < UserDefinedId; }
  // Whether the entry is the user-defined size; the stricter form also wants a name without
  // capitals (drivers name other papers with that id too).
  bool IsUserDefined(int index) const;
  bool IsUserDefinedStrict(int index) const;
  // The first user-defined entry, -1 when there is none.
  int FirstUserDefined() const;
};
