// The RFID tag of a label: the tag type of the label's printer it writes, the printer-side
// settings sent before printing, its data fields (memory areas) made of blocks of fixed text or
// variable values, an opaque plug-in for the outside dialog, and a copy of the tag type's
// description.
#pragma once

#include "platform/utility/TKadroContents.h"
#include "rfid/TRFIDTagInfo.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TLabelCore;
class TIO;
class TVar;
class TObject;
class TWindow;
class TIRFIDDialogProxy;
class PrinterEscapeChannel;

class TRFIDBlockData {
 public:
  int32_t nNum = 0;
  // 128: hexadecimal text, two characters per byte; -1: a cleared block; else stored as is.
  int32_t nType = 4;
  std::string Data;
  int32_t VarID = -1;
  TVar* Var = nullptr;  // not owned
  int32_t bBlockLocked = 0;
  int32_t nFieldNameID = 0;
  int32_t nFieldLength = 0;
};

class TRFIDTagData {
 public:
  int GetBlockCount() const { return static_cast<int>(Blocks.size()); }
  // Replaces the blocks by copies of the source's (bound variables are shared).
  void CopyBlocks(const TRFIDTagData& source) { Blocks = source.Blocks; }

  std::vector<TRFIDBlockData> Blocks;  // nBlocks is their count
  bool IsEPC = false;
  int32_t EPCHeader = 0;
  int32_t EPCEncodingID = 0;  // 0: not set, derived from EPCHeader on reading
  uint32_t FieldTypeID = 0;
  bool IsReadStoreRequired = false;
  int32_t ReadStoreDataFormat = 128;
  int32_t OldFieldTypeFlags = 0;
  int32_t OldReadStoreDataFormat1 = 128;
  int32_t OldReadStoreDataFormat2 = 128;
  int32_t nBlockStart = 0;
  int32_t nBlockLockStart = 0;
  int32_t nBlockLockNumber = 0;
  bool bHasUnifiedBlocks = false;
  // The encoded EPC of the field, filled while a print run plans a group; never stored.
  TRFIDBlockData EPCBlock;
};

class TRFIDPrinterSettings {
 public:
  explicit TRFIDPrinterSettings(TLabelCore* label) : Label(label) {}
  // The tag type's defaults from the printer's record; nothing when the printer lacks it.
  void SetDefaults(int type);

  TLabelCore* Label;
  int32_t AntennaOffset = 0;
  int32_t NumberOfRetries = -1;  // -1: not set, the tag type's default is taken
  uint32_t RfidFlags = 0;
  int32_t MaxTagsToStop = -1;
  int32_t PowerAttenuation = -1;
};

class TRFIDPluginData {
 public:
  void Clear() {
    PluginClassName = TKadroContents();
    PluginSetupData = TKadroContents();
  }
  TKadroContents PluginClassName;
  TKadroContents PluginSetupData;  // opaque: only the outside dialog reads it
};

// The four values an object's read binding hands to the dialog.
struct DetailedReadRecord {
  int32_t StartingByte = 0;
  int32_t LengthInBytes = 0;
  int32_t ReadSelectionType = 0;
  int32_t FieldTypeID = 0;
};

class TRFIDTag {
 public:
  explicit TRFIDTag(TLabelCore* label);
  ~TRFIDTag();
  TRFIDTag(const TRFIDTag&) = delete;
  // Copies type, settings, description, data fields and plug-in; never the dialog or the
  // by-id matching mark. A source without description gives none.
  TRFIDTag& operator=(const TRFIDTag& source);

  // Back to no type, with the settings a reset gives (not those of a new tag).
  void Reset();
  void SetTagType(int type, bool force);
  void BuildDataFields(int type);
  int GetTagType() const { return TagType; }
  int GetDataFieldCount() const { return static_cast<int>(DataFields.size()); }
  bool HasEnabledData() const;
  TRFIDTagData* FindDataField(uint32_t fieldTypeId);
  bool IsVariableUsed(const TVar* var) const;
  void ReplaceVariable(TVar* newVar, int oldId);
  static void ClearBlock(TRFIDBlockData& block);
  uint32_t GetContentError(int /*exportVariant*/) const { return 0; }
  uint32_t CheckExportSupport(int exportVariant) const { return GetContentError(exportVariant); }

  // The label file.
  bool Save(TIO& io);
  bool Load(TIO& io);

  // The outside dialog (modes 0 to 3); true when the user accepted and the result came back.
  bool ShowRFIDDialog(int mode, DetailedReadRecord* record, TWindow* parent);
  bool ConnectDialog();
  void ReleaseDialog();

  // Printer changes and checks.
  void AdaptToPrinter();
  void UpdateObjectsForPrinter(TObject* current);
  bool CheckVariableLength(TVar* var, int id);
  void ApplyPrinterDefaults(bool force);
  void AdaptReservedBlocks(const TagTypeRecord& record);
  void TakeOverEpcField(const std::vector<TRFIDTagData>& kept);
  void TakeOverDataFields(const std::vector<TRFIDTagData>& kept);
  void MergePrinterSettings(const TRFIDPrinterSettings& saved);
  static bool ObjectLosesBinding(TLabelCore* label, const TagTypeRecord* record, const TObject* object);

  int32_t TagType = -1;
  std::unique_ptr<TIRFIDDialogProxy> DialogProxy;
  TLabelCore* Label;
  std::unique_ptr<TRFIDTagInfo> TagInfo;
  TRFIDPrinterSettings PrinterSettings;
  std::vector<TRFIDTagData> DataFields;  // DataFieldCount is their count
  TRFIDPluginData PluginData;
  bool MatchTagById = false;

 private:
  // Binds the variable of that "ID" from the label's list; null when there is none.
  TVar* FindLabelVar(int id) const;
  friend class TRFIDTagManager;
};

// Fills the settings record from the label's tag and sends it (driver function 6136); the
// driver's answer, or -1 when it refused the record.
int SendRFIDSettings(TLabelCore& label, PrinterEscapeChannel* dc);
