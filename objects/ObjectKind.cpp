/*
 * Holds the fixed table that ties a kind code to its class name, defaults and name text, and
 * searches it by code. The rows lie in static storage, so the pointers handed out stay valid for
 * the whole run and are not to be freed. A code without a row, such as 314 or 316, gives null from
 * the search.
 */
#include "objects/ObjectKind.h"

#include <iterator>

namespace {

// Blocks are 512 bytes; the barcode block is twice that, since barcode defaults carry the
// barcode description as well.
constexpr TObjectKindInfo kKinds[] = {
    {KindPlain, "TObject", "", -1, 0, 0},
    {KindText, "TText", "DT.DOB", 0, 512, 7611},
    {KindRectangle, "TRectangle", "DR.DOB", 1, 512, 7612},
    {KindPicture, "TGraphics", "DG.DOB", 2, 512, 7613},
    {KindBarcode, "TBarcode", "DB.DOB", 3, 1024, 7614},
    {KindLine, "TRectangle", "DL.DOB", 4, 512, 7615},
    {KindInverseBox, "TRectangle", "DI.DOB", 5, 512, 7616},
    {KindOle, "TOleObject", "", -1, 0, 7617},
    {KindParagraph, "TParagraph", "DP.DOB", 6, 512, 7619},
    {KindRichText, "TRTFText", "DRTF.DOB", 7, 512, 7622},
    {KindEllipse, "TRectangle", "DE.DOB", 8, 512, 7623},
    {KindGroup, "TGroup", "", -1, 0, 9182},
    {KindCurvedText, "TCurvedText", "CURT.DOB", 9, 512, 9247},
};

}  // namespace

const TObjectKindInfo* ObjectKindTable(int* count) {
  if (count) *count = static_cast<int>(std::size(kKinds));
  return kKinds;
}

const TObjectKindInfo* FindObjectKind(uint32_t kind) {
  for (const auto& info : kKinds)
    if (info.Kind == kind) return &info;
  return nullptr;
}

unsigned DefaultNameTextId(uint32_t kind) {
  // 308 has no row of its own; without this switch to 303 it would get 0 instead of 7613.
  if (kind == KindPictureAlias) kind = KindPicture;
  const TObjectKindInfo* info = FindObjectKind(kind);
  return info ? info->NameTextId : 0;
}
