// The tag against the label's printer: printer changes, objects bound to the tag, variable
// lengths, and the settings record sent before each page.
#include "variables/TLabelCore.h"
#include "objects/TObject.h"
#include "platform/print/RecordBytes.h"
#include "printer/DriverCommand.h"
#include "printer/TSVisor.h"
#include "rfid/TRFIDTag.h"
#include "services/ErrorReport.h"
#include "services/JobState.h"
#include "services/TExtKadroError.h"
#include "variables/TVar.h"
#include "objects/TObjects.h"
#include "platform/core/TextConv.h"
#include "services/MessageIds.h"

#include <algorithm>
#include <vector>

namespace {
using kadro::platform::EqualsNoCase;

constexpr int kBound = 450;
constexpr int kUnbound = 100;
}  // namespace

// Settles on one tag type of the current printer, asks or parks the tag as needed, rebuilds the
// tag for that type, then brings the label's flags and objects into line. With neither a tag nor a
// parked one it returns before touching anything.
void TRFIDTag::AdaptToPrinter() {
  TLabelCore& label = *Label;
  TSVisor& visor = label.GetVisor();
  bool restored = false;
  if (TagType == -1) {
    if (!label.ExtraTag()) return;
    *this = *label.ExtraTag();
    restored = true;
  }

  // The search over the new printer's tag types.
  bool exact = false;
  const TagTypeRecord* compatible = nullptr;
  const TagTypeRecord* gen2 = nullptr;
  const TagTypeRecord* dataFit = nullptr;
  if (TagInfo) {
    const TRFIDTagData* first = DataFields.empty() ? nullptr : &DataFields.front();
    if (MatchTagById) {
      if (const TagTypeRecord* r = visor.FindTagType(TagType)) {
        const TRFIDTagInfo rec(*r, Label);
        // An EPC field fits only a type with exactly one block. Other data needs at least the
        // first field's block count: 8 blocks of data fit a type with 8 or 16, not one with 4. A
        // tag without fields fits by id alone.
        const bool fits = first != nullptr && first->IsEPC ? rec.NumberOfBlocks() == 1
                                                             : rec.NumberOfBlocks() >= (first ? first->GetBlockCount() : 0);
        if (fits) {
          TagInfo = std::make_unique<TRFIDTagInfo>(TagType, Label);
          compatible = r;
        }
      }
    } else {
      // Once a compatible type of the same name is taken, later ones no longer replace it.
      bool sameNameTaken = false;
      const std::string name = TagInfo->TagName();
      for (const TagTypeRecord& r : visor.GetTagTypes()) {
        // An exact match ends the search at once, and is still looked for after a compatible type
        // of the same name has been taken.
        if (TagInfo->IsSame(r)) {
          exact = true;
          break;
        }
        bool isGen2 = false;
        if (TagInfo->IsCompatible(r, isGen2)) {
          // Until the name matches, a later compatible record replaces an earlier one in its slot.
          // With A (other name), B (same name) and C (other name) in the list, B replaces A and C
          // is skipped.
          if (sameNameTaken) continue;
          (isGen2 ? gen2 : compatible) = &r;
          sameNameTaken = EqualsNoCase(TRFIDTagInfo(r, Label).TagName(), name);
        } else if (TagInfo->DataFitsFieldTypes(r, *this)) {
          dataFit = &r;
        }
      }
    }
  }
  // The request to match by id holds for one search; the next printer change compares types again
  // unless it is set anew.
  MatchTagById = false;
  const bool found = exact || compatible || gen2 || dataFit;

  // Asking before a parked tag comes back; parking the tag when nothing fits.
  bool declined = false;
  if (found && restored) {
    // A job or a client's call has nobody to ask: the label's own tag comes back as it was put
    // aside. (Asked anyway, a client's call would answer no for it and the tag would be lost.)
    int answer = 4;
    // The answer starts at 4, the value that keeps the tag, so skipping the question has the same
    // effect as agreeing to it.
    if (!SilentMode && !JobFileRunning) ReportError(label.Window, Msg::UseRfidTagAgain, &answer);
    if (answer == 4) {
      label.RfidUseTag = true;
    } else {
      Reset();
      declined = true;
    }
  } else if (!found) {
    // A tag that came out of ExtraTag and still fits nothing is already parked, so only a tag
    // losing its printer now is copied there. The copy must be made before Reset.
    if (!restored) {
      label.ExtraTag() = std::make_unique<TRFIDTag>(Label);
      *label.ExtraTag() = *this;
    }
    Reset();
  }

  // Rebuilding for the chosen tag type. A declined tag stays reset: it has no description to
  // rebuild from. An exact match keeps the tag as it is, even when a compatible type came first
  // in the list (rebuilding for that one would drop the tag's data for nothing).
  if (!declined && !exact && (compatible || gen2 || dataFit)) {
    // A compatible record goes before a gen2 one, and a mere data fit is the last resort.
    const TagTypeRecord& chosen = compatible ? *compatible : gen2 ? *gen2 : *dataFit;
    // Must run before SetTagType: it compares the old type, still described by TagInfo, with the
    // chosen record and edits DataFields before they are moved away.
    AdaptReservedBlocks(chosen);
    std::vector<TRFIDTagData> kept = std::move(DataFields);
    const TRFIDPrinterSettings savedSettings = PrinterSettings;
    const TRFIDPluginData savedPlugin = PluginData;
    SetTagType(TRFIDTagInfo(chosen, Label).TagID(), true);
    // The kept data follows the chosen record: the gen2 way only when no compatible record was
    // found (a compatible record keeps the field layout the data came from).
    if (gen2 && !compatible) {
      PrinterSettings = savedSettings;
      TakeOverEpcField(kept);
    } else if (compatible) {
      PrinterSettings = savedSettings;
      DataFields = std::move(kept);
    } else {
      // Only the data fits here, so the new type's own settings stay in place and just the saved
      // ones it supports are merged in.
      MergePrinterSettings(savedSettings);
      TakeOverDataFields(kept);
      PluginData = savedPlugin;
    }
  }

  // Without a tag type the label's flags go.
  if (TagType == -1) {
    label.RfidUseTag = false;
    label.RfidHasUniqueRF = false;
    label.RfidData = TKadroContents();
  }
  // The objects.
  bool unbound = false, anyBound = false;
  for (TObject* o : label.GetObjects()) {
    if (o->RfidRole == kBound && !found) {
      o->RfidRole = kUnbound;
      o->RfidFieldType = 0;
      unbound = true;
    } else if (o->RfidRole != kBound) {
      // An object that is not bound to the tag keeps no field type, so a leftover one cannot count
      // if it is bound later.
      o->RfidFieldType = 0;
    }
    if (o->RfidRole == kBound) anyBound = true;
  }
  if (!anyBound) label.RfidHasUniqueRF = false;
  // The notices of the printer change.
  if (!found && !restored)
    for (int id : {5511, 5512, 5513}) label.PrinterChangeNotices.push_back(id);
  if (unbound) label.PrinterChangeNotices.push_back(1367);
}

// Makes room for the new type's reserved blocks in each field, by shifting the data when both
// ranges start at the first block and by clearing the blocks in the way otherwise. Equal ranges
// need no change.
void TRFIDTag::AdaptReservedBlocks(const TagTypeRecord& record) {
  if (!TagInfo) return;
  const TRFIDTagInfo rec(record, Label);
  const int oldStart = TagInfo->ReservedBlocksStartingPosition();
  if (rec.NumberOfReservedBlocks() == TagInfo->NumberOfReservedBlocks() &&
      rec.ReservedBlocksStartingPosition() == oldStart)
    return;
  const int start = rec.ReservedBlocksStartingPosition();
  const int end = start + rec.NumberOfReservedBlocks();
  for (TRFIDTagData& field : DataFields) {
    const int n = field.GetBlockCount();
    // Only blocks the field has are examined.
    for (int j = std::max(start, 0); j <= end && j < n; ++j) {
      TRFIDBlockData& b = field.Blocks[static_cast<size_t>(j)];
      if (b.Data.empty() && b.VarID == -1) continue;
      if (oldStart != 0 || start != 0) {
        ClearBlock(b);
        continue;
      }
      // Both reserved ranges start at the first block: the data moves up past the new range.
      const int shift = end - j;
      std::vector<TRFIDBlockData> moved(static_cast<size_t>(n));
      for (int k = 0; k < n; ++k) {
        TRFIDBlockData& m = moved[static_cast<size_t>(k)];
        ClearBlock(m);
        // Block numbers count from 1 while the index counts from 0, so they are set anew and do
        // not travel with the moved data.
        m.nNum = k + 1;
        if (k >= end && k - shift >= 0 && k - shift < n) {
          const TRFIDBlockData& old = field.Blocks[static_cast<size_t>(k - shift)];
          m.nType = old.nType;
          m.Data = old.Data;
          m.VarID = old.VarID;
          m.Var = old.Var;
          m.bBlockLocked = old.bBlockLocked;
          m.nFieldNameID = old.nFieldNameID;
          m.nFieldLength = old.nFieldLength;
        }
      }
      field.Blocks = std::move(moved);
      // One shift moves the whole field, and b refers to a block of the replaced vector, so the
      // scan must not go on.
      break;
    }
  }
}

// Only the first kept field is carried over, into the new type's field with id 1. Without such a
// field the rebuilt tag stays as it is.
void TRFIDTag::TakeOverEpcField(const std::vector<TRFIDTagData>& kept) {
  if (!TagInfo || TagInfo->SupportedDataFields() <= 0 || kept.empty()) return;
  TRFIDTagData* epc = FindDataField(1);
  if (epc == nullptr) return;
  epc->CopyBlocks(kept.front());
  epc->IsEPC = kept.front().IsEPC;
  epc->EPCHeader = kept.front().EPCHeader;
  epc->EPCEncodingID = kept.front().EPCEncodingID;
}

void TRFIDTag::TakeOverDataFields(const std::vector<TRFIDTagData>& kept) {
  if (!TagInfo || TagInfo->SupportedDataFields() <= 0) return;
  for (size_t i = 0; i < DataFields.size() && i < kept.size(); ++i) {
    // Assigning the whole field would overwrite the EPC block SetTagType left there, so it is set
    // aside and put back. Fields pair up by position, as far as the shorter list goes.
    TRFIDBlockData epc = DataFields[i].EPCBlock;
    DataFields[i] = kept[i];
    DataFields[i].EPCBlock = epc;
  }
}

void TRFIDTag::MergePrinterSettings(const TRFIDPrinterSettings& saved) {
  if (!TagInfo) return;
  const TRFIDTagInfo& info = *TagInfo;
  TRFIDPrinterSettings& ps = PrinterSettings;
  if (info.IsAntennaAvailable() != 0) ps.AntennaOffset = saved.AntennaOffset;
  // Saved counts are capped at the new type's maximum: 10 retries become 5 where 5 is the limit.
  // An unset -1 passes through and can still be filled by ApplyPrinterDefaults.
  ps.NumberOfRetries = std::min<int32_t>(saved.NumberOfRetries, info.MaxRetryNumber());
  ps.MaxTagsToStop = std::min<int32_t>(saved.MaxTagsToStop, info.MaxTagsToStop());
  if (info.SetupFlags() & 2048) ps.PowerAttenuation = saved.PowerAttenuation;
  // Each listed bit is copied only if the type's setup flags have it. With setup flags 5, bits 1
  // and 4 come from the saved flags and the others keep their new values.
  for (uint32_t bit : {1u, 4u, 8u, 16u, 32u, 64u, 256u, 1024u})
    if (info.SetupFlags() & bit) ps.RfidFlags = (ps.RfidFlags & ~bit) | (saved.RfidFlags & bit);
}

bool TRFIDTag::ObjectLosesBinding(TLabelCore* label, const TagTypeRecord* record, const TObject* object) {
  if (record == nullptr || object == nullptr || label == nullptr) return true;
  TSVisor& visor = label->GetVisor();
  const TRFIDTagInfo rec(*record, label);
  const int id = rec.TagID();
  const int field = object->RfidFieldType;
  // The end of the object's data within the field: start 4 and length 8 need room for 12.
  const int wanted = object->RfidStart + object->RfidLength;
  if (rec.SupportedDataFields() != 0) {
    const int read = visor.GetFieldReadSupport(id, field);
    if (!(read & 0x3)) return true;
    // With bit 2 set the subtype's room must also cover the data; bit 1 alone passes without a
    // length check.
    if (read & 0x2) {
      const TagSubtypeRecord* st = visor.FindTagSubtype(field);
      if (st == nullptr || TagSubtypeInfo(*st).Room() < wanted) return true;
    }
    return false;
  }
  // A type without data fields has no read support per field, so the tag type itself decides.
  // Field 2 must also fit into the whole tag: 8 blocks of 4 hold a wanted end of up to 32.
  if (field == 1 && !visor.IsPlainTagType(id)) return true;
  if (field == 2 && !visor.CanReadTagData(id)) return true;
  if (field == 2 && rec.BlockSize() * rec.NumberOfBlocks() < wanted) return true;
  return false;
}

void TRFIDTag::UpdateObjectsForPrinter(TObject* current) {
  TLabelCore& label = *Label;
  TSVisor& visor = label.GetVisor();
  const TagTypeRecord* record = visor.FindTagType(TagType);
  bool unbound = false, anyBound = false;
  for (TObject* o : label.GetObjects()) {
    if (o->RfidRole != kBound) {
      o->RfidFieldType = 0;
      continue;
    }
    if (record == nullptr || ObjectLosesBinding(Label, record, o)) {
      // The object takes over the label's RFID data before it is unbound. This has to come before
      // RfidData is cleared further down.
      if (record != nullptr && o->RfidFieldType == 1 && TRFIDTagInfo(*record, Label).SupportedDataFields() == 0)
        o->SetContents(label.RfidData, 0, 0);
      o->RfidRole = kUnbound;
      o->RfidFieldType = 0;
      o->Invalidate();
      unbound = true;
    } else {
      anyBound = true;
    }
  }
  // Reported once after the loop, however many objects were unbound.
  if (unbound) ReportError(label.Window, Msg::ObjectsNoLongerShowRfid);
  if (record == nullptr) return;
  if (!visor.IsPlainTagType(TagType)) label.RfidData = TKadroContents();
  const bool currentBound = current != nullptr && current->RfidRole == kBound;
  // A current object still bound although the list has no bound one is not in the list. It then
  // keeps the unique flag from being cleared but does not set it.
  if (!visor.CanReadTagIntoObjects(TagType) || (!anyBound && !currentBound))
    label.RfidHasUniqueRF = false;
  else if (anyBound)
    label.RfidHasUniqueRF = true;
}

// Checks each place where the variable with this id starts in the tag's fields; the first one that
// does not suit it refuses with pending details. An unknown tag type skips the kind test, not the
// length test.
bool TRFIDTag::CheckVariableLength(TVar* var, int id) {
  if (DataFields.empty() || var == nullptr) return true;
  TSVisor& visor = Label->GetVisor();
  const TagTypeRecord* record = visor.FindTagType(TagType);
  for (const TRFIDTagData& field : DataFields) {
    const int n = field.GetBlockCount();
    for (int j = 0; j < n;) {
      const TRFIDBlockData& b = field.Blocks[static_cast<size_t>(j)];
      if (b.VarID != id) {
        ++j;
        continue;
      }
      // The kind of variable the tag type takes.
      if (record != nullptr) {
        const bool ok = var->InputType == VarPrinterClock ? (TRFIDTagInfo(*record, Label).Flags() & 1024) != 0
                                                          : var->InputType >= 1 && var->InputType <= 7;
        if (!ok) {
          ExtKadroError().AddEntry(15049, TKadroContents());
          return false;
        }
      }
      // The run: this block and the free blocks after it.
      int run = 1;
      while (j + run < n && field.Blocks[static_cast<size_t>(j + run)].VarID == -1 &&
             field.Blocks[static_cast<size_t>(j + run)].Data.empty())
        ++run;
      // A run of 3 blocks of size 4 gives room for 12, or 24 when the block type is 128.
      int room = run * visor.GetTagBlockSize(TagType, static_cast<int32_t>(field.FieldTypeID));
      if (b.nType == 128) room *= 2;
      if (room < var->Length) {
        ExtKadroError().Clear();
        ExtKadroError().AddEntry(15048, TKadroContents("DataLen=" + std::to_string(room)));
        ExtKadroError().AddEntry(15047, TKadroContents());
        return false;
      }
      j += run;
    }
  }
  return true;
}

// A setting of -1 counts as not set and takes the type's default; force overwrites chosen values
// too.
void TRFIDTag::ApplyPrinterDefaults(bool force) {
  const TagTypeRecord* r = Label->GetVisor().FindTagType(TagType);
  if (r == nullptr) return;
  const TRFIDTagInfo rec(*r, Label);
  if (rec.Version() <= 0) return;
  TRFIDPrinterSettings& ps = PrinterSettings;
  if (force || ps.NumberOfRetries == -1) ps.NumberOfRetries = rec.DefRetryNumber();
  if (force || ps.MaxTagsToStop == -1) ps.MaxTagsToStop = rec.DefTagsToStop();
  if (force || ps.PowerAttenuation == -1) ps.PowerAttenuation = rec.DefPowerAttenuation();
}

int SendRFIDSettings(TLabelCore& label, PrinterEscapeChannel* dc) {
  using namespace kadro::platform;
  const TRFIDTag& tag = label.GetRFIDTag();
  const TRFIDPrinterSettings& ps = tag.PrinterSettings;
  std::vector<uint8_t> record(144, 0);
  // The record starts with its own size. Bytes 6 and 7 and those from 18 on are never written and
  // go out as zero.
  PutU16(record, 0, 144);
  PutI16(record, 2, static_cast<int16_t>(tag.GetTagType()));
  PutI16(record, 4, static_cast<int16_t>(ps.AntennaOffset));
  PutI16(record, 8, static_cast<int16_t>(ps.NumberOfRetries));
  PutU32(record, 10, ps.RfidFlags);
  PutI16(record, 14, static_cast<int16_t>(ps.MaxTagsToStop));
  PutI16(record, 16, static_cast<int16_t>(ps.PowerAttenuation));
  int16_t reply = 0;
  const int result = label.GetVisor().SendEscape(dc, DF_RfidDialog, record, &reply);
  // A failed escape gives -1; otherwise the driver's own reply is the result, which is 0 if the
  // driver leaves it untouched.
  return result < 0 ? -1 : reply;
}
