/*
 * Keeps a list of papers as three parallel vectors, where one index means the same paper in ids,
 * sizes and names. Build refills them and answers the index to select; the user-defined queries
 * then read what it stored. Sizes near a standard paper are snapped on the way in.
 */
#include "labelsetup/TPaperList.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>

namespace {

// Width × height in 0.1 mm of the standard papers 1 to 40.
constexpr std::array<TPaperSize, 40> kStandardPapers{{
    {2159, 2794}, {2159, 2794}, {2794, 4318}, {4318, 2794}, {2159, 3556}, {1397, 2159},
    {1841, 2667}, {2970, 4200}, {2100, 2970}, {2100, 2970}, {1485, 2100}, {2500, 3540},
    {1820, 2570}, {2159, 3302}, {2150, 2750}, {2540, 3556}, {2794, 4318}, {2159, 2794},
    {984, 2254},  {1047, 2413}, {1143, 2635}, {1206, 2794}, {1270, 2921}, {1016, 1270},
    {1270, 1524}, {1524, 1778}, {1100, 2200}, {1620, 2290}, {3240, 4580}, {2290, 3240},
    {1140, 1620}, {1140, 2290}, {2500, 3530}, {1760, 2500}, {1760, 1250}, {1100, 2300},
    {984, 1905},  {920, 1651},  {3778, 2794}, {2159, 3048},
}};

}  // namespace

TPaperSize TPaperList::SnapToStandard(int id, TPaperSize size) {
  // The table is indexed by id - 1, so FirstUnknownId must not exceed 41.
  if (id < 1 || id >= FirstUnknownId) return size;
  const TPaperSize& standard = kStandardPapers[static_cast<size_t>(id - 1)];
  // Each side snaps separately, and only when less than 1 mm off: for id 9, 2095 × 2960 becomes
  // 2100 × 2960.
  if (std::labs(size.Width - standard.Width) < 10) size.Width = standard.Width;
  if (std::labs(size.Height - standard.Height) < 10) size.Height = standard.Height;
  return size;
}

int TPaperList::Build(const std::vector<uint16_t>& ids, const std::vector<TPaperSize>& sizes,
                      const std::vector<std::string>& names, int devModeId,
                      TPaperSize devModeSize) {
  Ids.clear();
  Sizes.clear();
  Names.clear();
  // The shortest list sets the count; surplus entries of the others are dropped.
  const size_t count = std::min({ids.size(), names.size(), sizes.size()});
  if (count < 1) {
    Ids.push_back(static_cast<uint16_t>(devModeId));
    Sizes.push_back(devModeSize);
    Names.push_back("Custom");
    return 0;
  }
  int selected = -1;
  for (size_t i = 0; i < count; ++i) {
    Ids.push_back(ids[i]);
    Names.push_back(names[i]);
    Sizes.push_back(SnapToStandard(ids[i], sizes[i]));
    if (ids[i] == devModeId) {
      selected = static_cast<int>(i);
      // IsUserDefined reads Ids, so the id must be pushed first. Of duplicate ids, the last is
      // selected.
      if (IsUserDefined(selected)) Sizes[i] = devModeSize;
    }
  }
  // An id that isn't listed also gives 0, the first paper.
  return selected < 0 ? 0 : selected;
}

bool TPaperList::IsUserDefined(int index) const {
  // No maker's custom layout is registered here, so only the id tells.
  return index >= 0 && index < Count() && Ids[index] == UserDefinedId;
}

bool TPaperList::IsUserDefinedStrict(int index) const {
  if (!IsUserDefined(index)) return false;
  const std::string& name = Names[index];
  // One capital letter is enough to fail, so Build's own "Custom" entry never passes; an empty
  // name does.
  return std::none_of(name.begin(), name.end(),
                      [](char c) { return std::isupper(static_cast<unsigned char>(c)) != 0; });
}

int TPaperList::FirstUserDefined() const {
  for (int i = 0; i < Count(); ++i)
    if (IsUserDefined(i)) return i;
  return -1;
}
