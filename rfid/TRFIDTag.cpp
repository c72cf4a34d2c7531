/*
 * Keeps a label's RFID tag consistent with its tag type. Setting a type copies the printer's
 * description, rebuilds the data fields and loads the printer defaults, so callers fill in their
 * own settings and blocks afterwards. Blocks hold a borrowed variable pointer beside its id, and
 * the lookup and replacement code treats the two as a pair. Saving and loading go through a
 * short-lived TRFIDTagManager, section 0 before section 1.
 */
#include "rfid/TRFIDTag.h"
#include "variables/TLabelCore.h"
#include "services/TIO.h"
#include "printer/TSVisor.h"
#include "rfid/TRFIDTagManager.h"
#include "services/TIRFIDDialogProxy.h"
#include "variables/TVar.h"
#include "variables/TVars.h"

TRFIDTag::TRFIDTag(TLabelCore* label) : Label(label), PrinterSettings(label) {}

TRFIDTag::~TRFIDTag() { ReleaseDialog(); }

TRFIDTag& TRFIDTag::operator=(const TRFIDTag& source) {
  // Assigning a tag to itself would replace TagInfo with the printer's record before the old
  // description is copied.
  if (this == &source) return *this;
  TagType = source.TagType;
  PrinterSettings = source.PrinterSettings;
  if (source.TagInfo) {
    TagInfo = std::make_unique<TRFIDTagInfo>(source.TagType, Label);
    *TagInfo = *source.TagInfo;
  } else {
    // A tag copied without description (a tag reset meanwhile) copies none.
    TagInfo.reset();
  }
  DataFields = source.DataFields;
  PluginData = source.PluginData;
  return *this;
}

void TRFIDTag::Reset() {
  TagType = -1;
  PrinterSettings.AntennaOffset = 0;
  PrinterSettings.NumberOfRetries = 1;
  PrinterSettings.RfidFlags = 0;
  PrinterSettings.MaxTagsToStop = 0;
  PrinterSettings.PowerAttenuation = 0;
  DataFields.clear();
  TagInfo.reset();
  PluginData.Clear();
}

void TRFIDTag::SetTagType(int type, bool force) {
  // Loading asks for the same type twice; the early return keeps the fields and settings read in
  // between.
  if (type == TagType && !force) return;
  TagInfo = std::make_unique<TRFIDTagInfo>(type, Label);
  TagType = type;
  BuildDataFields(type);
  PrinterSettings.SetDefaults(type);
  PluginData.Clear();
  if (Label != nullptr) Label->ExtraTag().reset();
}

void TRFIDTag::BuildDataFields(int type) {
  DataFields.clear();
  if (Label == nullptr) return;
  TSVisor& visor = Label->GetVisor();
  const int count = visor.CountTagSubtypes(type);
  if (count <= 0) return;
  DataFields.resize(static_cast<size_t>(count));
  const TagTypeRecord* record = visor.FindTagType(type);
  if (record == nullptr) return;
  const uint32_t offered = static_cast<uint32_t>(TRFIDTagInfo(*record, Label).SupportedDataFields());
  // Tested as signed: 0 or a mask with the top bit set leaves the fields sized but without type
  // ids.
  if (static_cast<int32_t>(offered) <= 0) return;
  size_t next = 0;
  for (const TagSubtypeRecord& st : visor.GetTagSubtypes()) {
    const uint32_t bit = TagSubtypeInfo(st).FieldTypeID();
    // A type is taken only when all its bits are offered: with offered 5, type 4 passes and type 2
    // is skipped.
    if (bit == 0 || (bit & offered) != bit) continue;
    if (next >= DataFields.size()) break;
    DataFields[next++].FieldTypeID = bit;
  }
}

bool TRFIDTag::HasEnabledData() const {
  if (TagType == -1) return false;
  for (const TRFIDTagData& f : DataFields)
    if (f.IsReadStoreRequired) return true;
  return false;
}

TRFIDTagData* TRFIDTag::FindDataField(uint32_t fieldTypeId) {
  for (TRFIDTagData& f : DataFields)
    if (f.FieldTypeID == fieldTypeId) return &f;
  return nullptr;
}

// Compares ids, not pointers, so another TVar object with the same ID counts as use.
bool TRFIDTag::IsVariableUsed(const TVar* var) const {
  if (var == nullptr) return false;
  for (const TRFIDTagData& f : DataFields)
    for (const TRFIDBlockData& b : f.Blocks)
      if (b.Var != nullptr && b.Var->ID == var->ID) return true;
  return false;
}

// A null newVar unbinds the matching blocks; blocks whose Var is already null are left alone,
// whatever their VarID.
void TRFIDTag::ReplaceVariable(TVar* newVar, int oldId) {
  for (TRFIDTagData& f : DataFields)
    for (TRFIDBlockData& b : f.Blocks)
      if (b.Var != nullptr && b.Var->ID == oldId) {
        // The id travels with the pointer: the length check and the label file read it.
        b.Var = newVar;
        b.VarID = newVar != nullptr ? newVar->ID : -1;
      }
}

void TRFIDTag::ClearBlock(TRFIDBlockData& block) {
  block.nType = -1;
  block.Data.clear();
  block.VarID = -1;
  block.Var = nullptr;
  block.bBlockLocked = 0;
  block.nFieldNameID = 0;
  block.nFieldLength = 0;
}

TVar* TRFIDTag::FindLabelVar(int id) const {
  if (Label == nullptr || id == -1) return nullptr;
  return FindVarByID(*Label->GetVars(), id);
}

bool TRFIDTag::Save(TIO& io) {
  TRFIDTagManager m(this, Label, &io);
  m.Write(0);
  m.Write(1);
  return true;
}

bool TRFIDTag::Load(TIO& io) {
  TRFIDTagManager m(this, Label, &io);
  // Section 1 replaces what section 0 gave, so the order matters; when section 1 cannot be read,
  // the values of section 0 stay.
  m.Read(0);
  m.Read(1);
  return true;
}

void TRFIDTag::ReleaseDialog() {
  if (DialogProxy) {
    DialogProxy->Unbind();
    DialogProxy.reset();
  }
}

void TRFIDPrinterSettings::SetDefaults(int type) {
  if (Label == nullptr) return;
  const TagTypeRecord* r = Label->GetVisor().FindTagType(type);
  if (r == nullptr) return;
  const TRFIDTagInfo rec(*r, Label);
  AntennaOffset = 0;
  // A record of version 0 or below gets fixed values instead of its Def fields.
  if (rec.Version() > 0) {
    NumberOfRetries = rec.DefRetryNumber();
    MaxTagsToStop = rec.DefTagsToStop();
    PowerAttenuation = rec.DefPowerAttenuation();
  } else {
    NumberOfRetries = 1;
    MaxTagsToStop = 0;
    PowerAttenuation = 0;
  }
  // A listed bit is set only if the type both offers it and has it on by default; unlisted bits
  // keep their value. SetupFlags 3 with defaults 2 sets bit 2 and clears bit 1.
  for (uint32_t bit : {2u, 1u, 16u, 32u, 64u, 1024u}) {
    if ((rec.SetupFlags() & bit) && (rec.SetupFlagsDefValues() & bit))
      RfidFlags |= bit;
    else
      RfidFlags &= ~bit;
  }
}
