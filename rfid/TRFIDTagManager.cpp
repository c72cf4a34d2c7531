/*
 * Moves a tag between memory and two outside forms: the label file and a temporary ini file
 * exchanged with the outside dialog. Write and Read choose by kind: 0 is the first data field with
 * the description, 1 the settings, all fields and plug-in as texts, 2 the exchange file. On
 * loading, kind 0 must come before kind 1, because the texts are parsed over its result. The
 * exchange file's name is shared state: writing sets it, the detailed-read methods use the same
 * file, and the destructor deletes it.
 */
#include "rfid/TRFIDTagManager.h"
#include "variables/TLabelCore.h"
#include "services/TIO.h"
#include "services/TProfileIO.h"
#include "objects/TObject.h"
#include "platform/core/FileAccess.h"
#include "platform/core/Folders.h"
#include "platform/servers/RFIDDialogServer.h"
#include "printer/TSVisor.h"
#include "services/TPrintOptions.h"
#include "rfid/RFIDConversion.h"
#include "rfid/TRFIDTag.h"
#include "services/ErrorReport.h"
#include "services/TDeskTop.h"
#include "services/TExtKadroError.h"
#include "services/TKadroProfile.h"
#include "services/TextHelpers.h"
#include "variables/TVar.h"
#include "variables/TVars.h"
#include "objects/TObjects.h"
#include "services/MessageIds.h"

#include <cstdio>
#include <fstream>
#include <memory>
#include <vector>

namespace {

// Sub-streams of the label file that carry the tag.
constexpr int kTypeStream = 10;
// These numbers identify the sub-streams in saved labels, so changing one makes existing files
// read as if that part were absent.
constexpr int kRetriesStream = 20;
constexpr int kEpcStream = 22;
constexpr int kTagsToStopStream = 23;
// Used in two sections: for the encoding and block layout in RFIDDATA, and for the whole
// description in RFIDTAGINFO.
constexpr int kLayoutStream = 28;
constexpr int kTextsStream = 30;
constexpr int kPluginStream = 42;

// The room counts from files and the dialog must fit before they are used: a field-type id is
// one bit of 32, a field has at most as many blocks as the driver's 16-bit block count holds.
constexpr int kMaxDataFields = 32;
constexpr int kMaxBlocks = 32767;
constexpr int kMaxLockTable = 32767;
// 1 << 20 is 1048576, the largest plug-in data size accepted from the exchange file.
constexpr int kMaxPluginData = 1 << 20;

// Negative counts fail as well, since a cast to size_t would turn them into huge sizes.
bool CountFits(int n, int room) { return n >= 0 && n <= room; }

// The stream one section goes through: the label's own in the binary form; in the profile form
// a stream of its own on the same file, set to the section's names.
class SectionStream {
 public:
  // The section names are set on a copy, so the caller's io keeps the section it had.
  SectionStream(TIO& io, const char* upper, const char* lower) : io_(io) {
    if (auto* p = dynamic_cast<TProfileIO*>(&io)) {
      own_ = std::make_unique<TProfileIO>(*p);
      own_->SetSection(upper, lower);
    }
  }
  TIO& operator*() { return own_ ? *own_ : io_; }
  // The calls pass the number of values per item: 4 for number, type, data and variable id, 2 for
  // the layout words, 1 for locks. Writer and reader must use the same number; the binary form
  // ignores it.
  void StartGroup(int n) {
    if (own_) own_->StartCounter(n);
  }
  void StopGroup() {
    if (own_) own_->StopCounter();
  }

 private:
  TIO& io_;
  std::unique_ptr<TProfileIO> own_;
};

// Takes the id from the bound variable rather than from VarID, so a block without a bound variable
// is saved with -1.
int VarIdOf(const TRFIDBlockData& b) { return b.Var != nullptr ? b.Var->ID : -1; }

// --- key=value texts ---------------------------------------------------------------------------

void Line(std::string& t, const std::string& key, long long v) { t += key + "=" + std::to_string(v) + "\r\n"; }
// The value goes in as it is; block data passes through EscapeData before it gets here.
void Line(std::string& t, const std::string& key, const std::string& v) { t += key + "=" + v + "\r\n"; }

// Data in the texts: control characters by name (so a line break cannot end the line and start
// a key of its own), and in double quotes when blanks at an end or a leading quote would be
// taken by the reader.
std::string EscapeData(const std::string& data) {
  std::string e = EncodeSpecialChars(TKadroContents(data), true, true).Narrow();
  // AB with a blank after it goes out in double quotes, while plain AB stays bare.
  if (!e.empty() && (e.front() == ' ' || e.back() == ' ' || e.front() == '"')) e = "\"" + e + "\"";
  return e;
}
std::string UnescapeData(const std::string& text) { return DecodeSpecialChars(TKadroContents(text), true).Narrow(); }

// Key(2, "IsEPC") gives 2IsEPC.
std::string Key(int i, const char* name) { return std::to_string(i) + name; }
// BlockKey(0, 3, "Data") gives 0Block3Data; both indexes count from 0.
std::string BlockKey(int i, int j, const char* name) {
  return std::to_string(i) + "Block" + std::to_string(j) + name;
}

// The order of the tag-info text (MaxTagsToStop, DefTagsToStop, Version: not the record's).
constexpr const char* kTagInfoTextKeys[] = {
    "TagSize",       "EnumNumber",          "Flags",          "BlockFlags",
    "NumberOfBlocks", "NumberOfReservedBlocks", "BlockSize",   "IsAntennaAvailable",
    "TagName",       "ReservedBlocksStartingPosition", "MaxRetryNumber", "SetupFlags",
    "SetupFlagsDefValues", "MaxTagsToStop", "DefTagsToStop", "Version",
    "DefRetryNumber", "RFIDElementFormatFlags", "DefRFIDElementFormatFlag", "DefBlockFlags",
    "CustomEpcTypeTable1", "CustomEpcTypeTable2", "TagPictureID", "SupportedDataFields",
    "ReadStoreFlags", "UniqueIDValue"};

// The order of the description in the label file's stream.
constexpr const char* kTagInfoStreamKeys[] = {
    "TagSize", "EnumNumber", "TagID", "Flags", "BlockFlags", "NumberOfBlocks", "NumberOfReservedBlocks",
    "BlockSize", "IsAntennaAvailable", "TagName", "ReservedBlocksStartingPosition", "MaxRetryNumber",
    "SetupFlags", "SetupFlagsDefValues", "MaxTagsToStop", "Version", "DefTagsToStop", "DefRetryNumber",
    "RFIDElementFormatFlags", "DefRFIDElementFormatFlag", "DefBlockFlags", "CustomEpcTypeTable1",
    "CustomEpcTypeTable2", "UniqueIDValue"};

// One field of the data-fields text and of the exchange file: its key and the member.
struct FieldInt {
  const char* TextKey;
  const char* IniKey;
  // A pointer to member, so one loop can fill or write all the listed fields through f.*Member.
  int32_t TRFIDTagData::*Member;
  int32_t Default;
};
// Drives the text parser and both directions of the exchange file. DataFieldsText writes its keys
// one by one, so a new entry needs a line there too. The defaults match the initial values in
// TRFIDTagData.
constexpr FieldInt kFieldInts[] = {
    {"EPCHeader", "EPCHeader", &TRFIDTagData::EPCHeader, 0},
    {"EPCEncodingID", "EPCEncodingID", &TRFIDTagData::EPCEncodingID, 0},
    {"ReadStoreDataFormat", "ReadStoreDataFormat", &TRFIDTagData::ReadStoreDataFormat, 128},
    {"OldFieldTypeFlags", "OldFieldTypeFlags", &TRFIDTagData::OldFieldTypeFlags, 0},
    {"OldReadStoreDataFormat1", "OldReadStoreDataFormat1", &TRFIDTagData::OldReadStoreDataFormat1, 128},
    {"OldReadStoreDataFormat2", "OldReadStoreDataFormat2", &TRFIDTagData::OldReadStoreDataFormat2, 128},
    {"nBlockStart", "nBlockStart", &TRFIDTagData::nBlockStart, 0},
    {"nBlockLockStart", "nBlockLockStart", &TRFIDTagData::nBlockLockStart, 0},
    {"nBlockLockNumber", "nBlockLockNumber", &TRFIDTagData::nBlockLockNumber, 0},
};

// Goes out as a signed number: bit 31 alone prints as -2147483648, and the parsers cast it back to
// the same bits.
std::string FieldTypeText(uint32_t v) { return std::to_string(static_cast<int32_t>(v)); }

}  // namespace

std::string MakeExchangeFileName() {
  return kadro::platform::MakeTempFile(kadro::platform::TempDir(), "rfiddata");
}

// The manager borrows its pointers, so tag, label and stream must outlive it. Without a stream
// only kind 2 works; kinds 0 and 1 return false.
TRFIDTagManager::TRFIDTagManager(TRFIDTag* tag, TLabelCore* label, TIO* stream, TWindow* window)
    : window_(window), tag_(tag), label_(label), stream_(stream) {}

TRFIDTagManager::~TRFIDTagManager() { DropExchangeFile(); }

void TRFIDTagManager::DropExchangeFile() {
  if (!exchangeFile_.empty()) {
    std::remove(exchangeFile_.c_str());
    // Cached profile contents go with the file, so a later file of the same name is not answered
    // from old values.
    DropProfileCache();
  }
  // With the name cleared, a second call, such as the destructor's after a failed write, finds
  // nothing to remove.
  exchangeFile_.clear();
}

bool TRFIDTagManager::Write(int kind) {
  switch (kind) {
    case 0:
      if (!stream_) return false;
      // RFIDDATA goes out before RFIDTAGINFO, the order in which ReadRfidData takes them in.
      WriteRfidData(*stream_);
      return WriteTagInfo(*stream_);
    case 1: return stream_ ? WriteRfidTag(*stream_) : false;
    case 2: return WriteExchangeFile();
    default: return false;
  }
}

bool TRFIDTagManager::Read(int kind) {
  switch (kind) {
    case 0: return stream_ ? ReadRfidData(*stream_) : false;
    case 1: return stream_ ? ReadRfidTag(*stream_) : false;
    case 2: return ReadExchangeFile();
    default: return false;
  }
}

void TRFIDTagManager::DeriveEncoding(TRFIDTagData& field) {
  // A nonzero encoding id is kept as stored. The header must already be in the field, because the
  // encoding is worked out from it.
  if (field.IsEPC && field.EPCEncodingID == 0) field.EPCEncodingID = EpcEncodingFromHeader(field);
}

// --- the rfiddata and rfidtaginfo sections ------------------------------------------------------

bool TRFIDTagManager::WriteRfidData(TIO& io) {
  // This section has room for one data field: the front one, or a default field without blocks
  // when the tag has none. The full list travels in the RFIDTAG texts.
  SectionStream s(io, "RFIDDATA", "rfiddata");
  // A copy, so that writing leaves the tag as it was.
  const TRFIDTagData field = tag_->DataFields.empty() ? TRFIDTagData() : tag_->DataFields.front();
  const TRFIDPrinterSettings& ps = tag_->PrinterSettings;
  (*s).WriteSubStream(kTypeStream, [&] {
    (*s).WriteInt(tag_->TagType);
    (*s).WriteInt(ps.AntennaOffset);
    (*s).WriteInt(field.GetBlockCount());
    s.StartGroup(4);
    for (const TRFIDBlockData& b : field.Blocks) {
      (*s).WriteInt(b.nNum);
      (*s).WriteInt(b.nType);
      (*s).WriteString(b.Data);
      (*s).WriteInt(VarIdOf(b));
    }
    s.StopGroup();
  });
  (*s).WriteSubStream(kRetriesStream, [&] {
    (*s).WriteInt(ps.NumberOfRetries);
    s.StartGroup(1);
    // No count is written here. The reader loops over the blocks it got from kTypeStream, so the
    // locks must follow the same blocks in the same order.
    for (const TRFIDBlockData& b : field.Blocks) (*s).WriteInt(b.bBlockLocked);
    s.StopGroup();
  });
  (*s).WriteSubStream(kEpcStream, [&] {
    (*s).WriteBool(field.IsEPC);
    (*s).WriteInt(field.EPCHeader);
    (*s).WriteInt(static_cast<int>(ps.RfidFlags));
  });
  (*s).WriteSubStream(kTagsToStopStream, [&] { (*s).WriteInt(ps.MaxTagsToStop); });
  (*s).WriteSubStream(kLayoutStream, [&] {
    (*s).WriteInt(field.EPCEncodingID);
    s.StartGroup(2);
    // Like the locks, these pairs rely on the block count and order of kTypeStream.
    for (const TRFIDBlockData& b : field.Blocks) {
      (*s).WriteInt(b.nFieldNameID);
      (*s).WriteInt(b.nFieldLength);
    }
    s.StopGroup();
  });
  return true;
}

bool TRFIDTagManager::ReadRfidData(TIO& io) {
  SectionStream s(io, "RFIDDATA", "rfiddata");
  TRFIDPrinterSettings& ps = tag_->PrinterSettings;
  // SetTagType can leave the tag without data fields, for example with a null label, so the first
  // one is made when it is needed.
  auto first = [&]() -> TRFIDTagData& {
    if (tag_->DataFields.empty()) tag_->DataFields.resize(1);
    return tag_->DataFields.front();
  };

  // Type, antenna, the first field's blocks.
  if (!(*s).ReadSubStream(kTypeStream, [&] {
        int type = -1, antenna = 0, n = 0;
        (*s).ReadInt(type);
        // Must come before the other values: a changed type rebuilds DataFields and loads the
        // printer defaults, which would overwrite settings already read and leave a field
        // reference dangling.
        tag_->SetTagType(type, false);
        TRFIDTagData& field = first();
        (*s).ReadInt(antenna);
        ps.AntennaOffset = antenna;
        (*s).ReadInt(n);
        // Cleared before the count is checked, so a throw leaves the field without blocks instead
        // of with old ones.
        field.Blocks.clear();
        // A negative count reads as no blocks; only one above 32767 throws.
        if (!CountFits(std::max(n, 0), kMaxBlocks)) throw TXIO("block count past its room");
        // The blocks are filled in a local vector and moved into the field at the end, so a read
        // that throws halfway leaves no partial list there.
        std::vector<TRFIDBlockData> blocks(static_cast<size_t>(std::max(n, 0)));
        s.StartGroup(4);
        for (TRFIDBlockData& b : blocks) {
          (*s).ReadInt(b.nNum);
          (*s).ReadInt(b.nType);
          (*s).ReadString(b.Data);
          (*s).ReadInt(b.VarID);
          // The label's variables must be loaded before the tag. For an id that is not found Var
          // stays null, while VarID keeps the number read.
          b.Var = tag_->FindLabelVar(b.VarID);
        }
        s.StopGroup();
        field.Blocks = std::move(blocks);
      })) {
    // Without this sub-stream the tag becomes untyped, with a first field that has no blocks, so
    // the steps below still have a field to fill.
    tag_->SetTagType(-1, false);
    ps.AntennaOffset = 0;
    first().Blocks.clear();
  }
  // The reference is taken only now because SetTagType may have rebuilt the vector; no later step
  // of this method resizes it.
  TRFIDTagData& field = first();
  // Retries and block locks.
  if (!(*s).ReadSubStream(kRetriesStream, [&] {
        int retries = 1;
        (*s).ReadInt(retries);
        // Replaces the default that SetTagType took from the printer with the label's own number.
        ps.NumberOfRetries = retries;
        s.StartGroup(1);
        for (TRFIDBlockData& b : field.Blocks) (*s).ReadInt(b.bBlockLocked);
        s.StopGroup();
      }))
    ps.NumberOfRetries = 1;
  // EPC and option bits.
  if (!(*s).ReadSubStream(kEpcStream, [&] {
        bool epc = false;
        int header = 0, flags = 0;
        (*s).ReadBool(epc);
        (*s).ReadInt(header);
        (*s).ReadInt(flags);
        field.IsEPC = epc;
        field.EPCHeader = header;
        // The flags are stored as a signed number; the cast restores the same 32 bits.
        ps.RfidFlags = static_cast<uint32_t>(flags);
      })) {
    field.IsEPC = false;
    field.EPCHeader = 0;
    ps.RfidFlags = 0;
  }
  // Tags to stop.
  if (!(*s).ReadSubStream(kTagsToStopStream, [&] { (*s).ReadInt(ps.MaxTagsToStop); })) ps.MaxTagsToStop = 0;
  // Encoding and block layout words.
  if (!(*s).ReadSubStream(kLayoutStream, [&] {
        int encoding = 0;
        (*s).ReadInt(encoding);
        field.EPCEncodingID = encoding;
        s.StartGroup(2);
        for (TRFIDBlockData& b : field.Blocks) {
          (*s).ReadInt(b.nFieldNameID);
          (*s).ReadInt(b.nFieldLength);
        }
        s.StopGroup();
      }))
    field.EPCEncodingID = 0;
  // Waits until both sub-streams are done: the header comes from kEpcStream, the encoding id from
  // kLayoutStream.
  DeriveEncoding(field);
  // A tag without type that was saved without description reads none back, so that a label
  // saves again as it was read; every other tag gets a description to read into.
  const bool untypedWithout = !tag_->TagInfo && tag_->TagType == -1;
  if (!tag_->TagInfo) tag_->TagInfo = std::make_unique<TRFIDTagInfo>(-1, label_);
  // ReadTagInfo stands first in the condition so that it runs for typed tags as well.
  if (!ReadTagInfo(io) && untypedWithout) {
    // Takes back the empty description made above, and the mark that ReadTagInfo set when it found
    // no section.
    tag_->TagInfo.reset();
    tag_->MatchTagById = false;
  }
  return true;
}

bool TRFIDTagManager::WriteTagInfo(TIO& io) {
  // No description means no section at all, and the missing section is how ReadRfidData recognizes
  // the case.
  if (!tag_->TagInfo) return true;
  SectionStream s(io, "RFIDTAGINFO", "rfidtaginfo");
  const TRFIDTagInfo& info = *tag_->TagInfo;
  (*s).WriteSubStream(kLayoutStream, [&] {
    // The values carry no names in these calls, so the order and widths of this list are the
    // layout. Reordering or extending it changes what saved labels mean.
    for (const char* name : kTagInfoStreamKeys) {
      // Each name in the list must exist in the tag-type table, because the entry found is used
      // directly.
      const TRFIDRecordField& f = *FindTagTypeField(name);
      if (f.Width == 32) {
        char buffer[32] = {};
        const std::string text = info.GetText(name);
        // std::string::copy adds no ending zero; the zero-filled buffer provides it after at most
        // 31 bytes.
        text.copy(buffer, 31);
        (*s).WriteText(buffer);
      } else if (f.Width == 4) {
        (*s).WriteLong(info.Get(name));
      } else {
        (*s).WriteShort(static_cast<short>(info.Get(name)));
      }
    }
    (*s).WriteInt(TRFIDTagInfo::kLockItems);
    s.StartGroup(1);
    // The count goes out ahead of the items, which lets the reader accept tables of another
    // length.
    for (int i = 0; i < TRFIDTagInfo::kLockItems; ++i) (*s).WriteShort(static_cast<short>(info.LockItem(i)));
    s.StopGroup();
  });
  return true;
}

bool TRFIDTagManager::ReadTagInfo(TIO& io) {
  if (!tag_->TagInfo) return false;
  SectionStream s(io, "RFIDTAGINFO", "rfidtaginfo");
  TRFIDTagInfo& info = *tag_->TagInfo;
  if (!(*s).ReadSubStream(kLayoutStream, [&] {
        for (const char* name : kTagInfoStreamKeys) {
          const TRFIDRecordField& f = *FindTagTypeField(name);
          if (f.Width == 32) {
            char buffer[32] = {};
            (*s).ReadText(buffer, 32);
            info.SetText(name, buffer);
          } else if (f.Width == 4) {
            long v = 0;
            (*s).ReadLong(v);
            // A long can be wider than the 32-bit field of the record, so the value is narrowed
            // here.
            info.Set(name, static_cast<int32_t>(v));
          } else {
            short v = 0;
            (*s).ReadShort(v);
            info.Set(name, v);
          }
        }
        int n = 0;
        (*s).ReadInt(n);
        // A count of 0 or below passes and leads to the clearing loop; only one above 32767
        // throws.
        if (n > kMaxLockTable) throw TXIO("lock table past its room");
        s.StartGroup(1);
        // An empty table clears every item; a shorter one leaves the items past its end as the
        // tag type gave them.
        if (n < 1)
          for (int i = 0; i < TRFIDTagInfo::kLockItems; ++i) info.SetLockItem(i, 0);
        // All n items are read, even those past the eighth, so that the whole stored table is
        // consumed.
        for (int i = 0; i < n; ++i) {
          short v = 0;
          (*s).ReadShort(v);
          info.SetLockItem(i, static_cast<uint16_t>(v));  // items past the eighth are dropped
        }
        s.StopGroup();
      })) {
    // Clear keeps the picture id and the supported fields the tag type gave. The mark records that
    // no stored description is there to compare, which leaves the id for matching.
    info.Clear();
    tag_->MatchTagById = true;
    return false;
  }
  return true;
}

// --- the rfidtag section ----------------------------------------------------------------------

bool TRFIDTagManager::WriteRfidTag(TIO& io) {
  // The texts are ready before the sub-stream opens. Building the field text also updates each
  // block's VarID.
  const std::string settings = SettingsText(), fields = DataFieldsText(), info = TagInfoText(),
                    plugin = PluginText();
  SectionStream s(io, "RFIDTAG", "rfidtag");
  (*s).WriteSubStream(kTextsStream, [&] {
    (*s).WriteString(settings);
    (*s).WriteString(fields);
    (*s).WriteString(info);
  });
  (*s).WriteSubStream(kPluginStream, [&] {
    (*s).WriteString(plugin);
    (*s).WriteContents(tag_->PluginData.PluginSetupData);
  });
  return true;
}

bool TRFIDTagManager::ReadRfidTag(TIO& io) {
  SectionStream s(io, "RFIDTAG", "rfidtag");
  // The three texts are read completely before one is parsed, so a label without this sub-stream
  // keeps what RFIDDATA gave.
  std::string settings, fields, info;
  if (!(*s).ReadSubStream(kTextsStream, [&] {
        (*s).ReadString(settings);
        (*s).ReadString(fields);
        (*s).ReadString(info);
      }))
    return false;
  ParseSettingsText(settings);
  ParseTagInfoText(info);
  // Comes after the tag info, whose SetTagType rebuilds DataFields when the type differs and would
  // drop fields parsed earlier.
  ParseDataFieldsText(fields);
  std::string plugin;
  TKadroContents setup;
  if (!(*s).ReadSubStream(kPluginStream, [&] {
        (*s).ReadString(plugin);
        (*s).ReadContents(setup);
      })) {
    tag_->PluginData.PluginSetupData = TKadroContents();
    return false;
  }
  // Stored only once both values have been read from the sub-stream.
  tag_->PluginData.PluginSetupData = setup;
  ParsePluginText(plugin);
  return true;
}

std::string TRFIDTagManager::SettingsText() const {
  const TRFIDPrinterSettings& ps = tag_->PrinterSettings;
  std::string t;
  Line(t, "AntennaOffset", ps.AntennaOffset);
  Line(t, "NumberOfRetries", ps.NumberOfRetries);
  Line(t, "RfidFlags", static_cast<int32_t>(ps.RfidFlags));
  Line(t, "MaxTagsToStop", ps.MaxTagsToStop);
  Line(t, "PowerAttenuation", ps.PowerAttenuation);
  return t;
}

bool TRFIDTagManager::ParseSettingsText(const std::string& text) {
  TKadroProfile p(text);
  TRFIDPrinterSettings& ps = tag_->PrinterSettings;
  ps.AntennaOffset = p.GetInt("AntennaOffset", 0);
  // A missing key gives -1, the not-set value; RFIDDATA and the exchange file fall back to 1
  // instead.
  ps.NumberOfRetries = p.GetInt("NumberOfRetries", -1);
  ps.RfidFlags = static_cast<uint32_t>(p.GetInt("RfidFlags", 0));
  ps.MaxTagsToStop = p.GetInt("MaxTagsToStop", -1);
  ps.PowerAttenuation = p.GetInt("PowerAttenuation", -1);
  return true;
}

std::string TRFIDTagManager::DataFieldsText() const {
  std::string t;
  // A tag with one field of one block starts NumOfDataFields=1, 0NumberOfBlocks=1, 0Block0nNum and
  // so on.
  Line(t, "NumOfDataFields", tag_->GetDataFieldCount());
  for (int i = 0; i < tag_->GetDataFieldCount(); ++i) {
    TRFIDTagData& f = tag_->DataFields[static_cast<size_t>(i)];
    Line(t, Key(i, "NumberOfBlocks"), f.GetBlockCount());
    for (int j = 0; j < f.GetBlockCount(); ++j) {
      TRFIDBlockData& b = f.Blocks[static_cast<size_t>(j)];
      // Changes the block in memory as well as the text: after a save VarID equals the bound
      // variable's id, or -1 when none is bound.
      b.VarID = VarIdOf(b);
      Line(t, BlockKey(i, j, "nNum"), b.nNum);
      Line(t, BlockKey(i, j, "nType"), b.nType);
      Line(t, BlockKey(i, j, "Data"), EscapeData(b.Data));
      Line(t, BlockKey(i, j, "VarID"), b.VarID);
      Line(t, BlockKey(i, j, "bBlockLocked"), b.bBlockLocked);
      Line(t, BlockKey(i, j, "nFieldNameID"), b.nFieldNameID);
      Line(t, BlockKey(i, j, "nFieldLength"), b.nFieldLength);
    }
    Line(t, Key(i, "IsEPC"), f.IsEPC ? 1 : 0);
    Line(t, Key(i, "EPCHeader"), f.EPCHeader);
    Line(t, Key(i, "EPCEncodingID"), f.EPCEncodingID);
    Line(t, Key(i, "FieldTypeID"), FieldTypeText(f.FieldTypeID));
    Line(t, Key(i, "IsReadStoreRequired"), f.IsReadStoreRequired ? 1 : 0);
    Line(t, Key(i, "ReadStoreDataFormat"), f.ReadStoreDataFormat);
    Line(t, Key(i, "OldFieldTypeFlags"), f.OldFieldTypeFlags);
    Line(t, Key(i, "OldReadStoreDataFormat1"), f.OldReadStoreDataFormat1);
    Line(t, Key(i, "OldReadStoreDataFormat2"), f.OldReadStoreDataFormat2);
    Line(t, Key(i, "nBlockStart"), f.nBlockStart);
    Line(t, Key(i, "nBlockLockStart"), f.nBlockLockStart);
    Line(t, Key(i, "nBlockLockNumber"), f.nBlockLockNumber);
    Line(t, Key(i, "bHasUnifiedBlocks"), f.bHasUnifiedBlocks ? 1 : 0);
  }
  return t;
}

bool TRFIDTagManager::ParseDataFieldsText(const std::string& text) {
  TKadroProfile p(text);
  int n = p.GetInt("NumOfDataFields", 0);
  // A negative count or one above 32 is treated as no fields, which also makes the fallback below
  // possible.
  if (!CountFits(n, kMaxDataFields)) n = 0;
  // A label from before the data-field texts keeps the field its first section gave; the empty
  // stand-in that section makes for a tag without fields is not kept, so that such a tag
  // reads back as it was saved.
  if (n == 0 && tag_->GetDataFieldCount() == 1 && tag_->DataFields.front().GetBlockCount() > 0) return true;
  // Replaces every field, those built by SetTagType included, so the field type ids now come from
  // the text.
  tag_->DataFields.assign(static_cast<size_t>(n), TRFIDTagData());
  for (int i = 0; i < n; ++i) {
    TRFIDTagData& f = tag_->DataFields[static_cast<size_t>(i)];
    const int blocks = p.GetInt(Key(i, "NumberOfBlocks").c_str(), 0);
    // A count outside 1 to 32767 leaves the field without blocks, but its other keys are still
    // read.
    if (blocks >= 1 && blocks <= kMaxBlocks) {
      f.Blocks.resize(static_cast<size_t>(blocks));
      for (int j = 0; j < blocks; ++j) {
        TRFIDBlockData& b = f.Blocks[static_cast<size_t>(j)];
        b.nNum = p.GetInt(BlockKey(i, j, "nNum").c_str(), 0);
        b.nType = p.GetInt(BlockKey(i, j, "nType").c_str(), 4);
        // The profile reader has taken the outer quotes, so only the named control characters
        // remain to be decoded.
        b.Data = UnescapeData(p.ReadString(BlockKey(i, j, "Data").c_str()));
        b.VarID = p.GetInt(BlockKey(i, j, "VarID").c_str(), -1);
        b.Var = tag_->FindLabelVar(b.VarID);
        b.bBlockLocked = p.GetInt(BlockKey(i, j, "bBlockLocked").c_str(), 0);
        b.nFieldNameID = p.GetInt(BlockKey(i, j, "nFieldNameID").c_str(), 0);
        b.nFieldLength = p.GetInt(BlockKey(i, j, "nFieldLength").c_str(), 0);
      }
    }
    f.IsEPC = p.GetInt(Key(i, "IsEPC").c_str(), 0) != 0;
    f.FieldTypeID = static_cast<uint32_t>(p.GetInt(Key(i, "FieldTypeID").c_str(), 0));
    f.IsReadStoreRequired = p.GetInt(Key(i, "IsReadStoreRequired").c_str(), 0) != 0;
    f.bHasUnifiedBlocks = p.GetInt(Key(i, "bHasUnifiedBlocks").c_str(), 0) != 0;
    for (const FieldInt& fi : kFieldInts) f.*fi.Member = p.GetInt(Key(i, fi.TextKey).c_str(), fi.Default);
    // Needs the header and encoding id that the table loop has just filled.
    DeriveEncoding(f);
  }
  return true;
}

std::string TRFIDTagManager::TagInfoText() const {
  std::string t;
  // Taken from the tag, not from the description, and written even when there is none. That is why
  // the key list leaves out TagID.
  Line(t, "TagID", tag_->TagType);
  // A text with nothing but the TagID line tells the parser that the tag had no description.
  if (!tag_->TagInfo) return t;
  const TRFIDTagInfo& info = *tag_->TagInfo;
  for (const char* name : kTagInfoTextKeys) {
    if (FindTagTypeField(name)->Width == 32)
      Line(t, name, info.GetText(name));
    else
      Line(t, name, info.Get(name));
  }
  Line(t, "BlockLockSize", TRFIDTagInfo::kLockItems);
  for (int i = 0; i < TRFIDTagInfo::kLockItems; ++i)
    Line(t, "BlockLockTableItem" + std::to_string(i), static_cast<int16_t>(info.LockItem(i)));
  return t;
}

bool TRFIDTagManager::ParseTagInfoText(const std::string& text) {
  TKadroProfile p(text);
  const int id = p.GetInt("TagID", -1);
  // Usually the type RFIDDATA already set, in which case the call returns at once and keeps the
  // fields and settings.
  tag_->SetTagType(id, false);
  // Still null when the type did not change and the tag had no description. The default "\x01" is
  // no number a size line could hold, so getting it back means the TagSize key is absent.
  if (!tag_->TagInfo) {
    // A tag without type and description reads a description only when the text has one.
    if (p.ReadString("TagSize", "\x01") == "\x01") return true;
    tag_->TagInfo = std::make_unique<TRFIDTagInfo>(-1, label_);
  }
  TRFIDTagInfo& info = *tag_->TagInfo;
  // A description made for a type the printer does not know is all zeros, its TagID included, so
  // the id is set here.
  info.Set("TagID", id);
  // Numbers missing from the text become 0 and replace what the printer's record gave.
  for (const char* name : kTagInfoTextKeys) {
    if (FindTagTypeField(name)->Width == 32)
      info.SetText(name, p.ReadString(name));
    else
      info.Set(name, p.GetInt(name, 0));
  }
  const int n = p.GetInt("BlockLockSize", 0);
  // Sizes above 8 are cut to the record's eight items. A smaller size, 0 included, leaves the
  // remaining items as they were, unlike the stream reader, which clears them for an empty table.
  for (int i = 0; i < std::min(n, TRFIDTagInfo::kLockItems); ++i)
    info.SetLockItem(i, static_cast<uint16_t>(p.GetInt(("BlockLockTableItem" + std::to_string(i)).c_str(), 0)));
  return true;
}

// Only the class name travels as text; WriteRfidTag puts the setup data beside it as contents,
// without escaping.
std::string TRFIDTagManager::PluginText() const {
  std::string t;
  Line(t, "PluginClassName", tag_->PluginData.PluginClassName.Narrow());
  return t;
}

bool TRFIDTagManager::ParsePluginText(const std::string& text) {
  TKadroProfile p(text);
  tag_->PluginData.PluginClassName = TKadroContents(p.ReadString("PluginClassName"));
  return true;
}

// --- the exchange file ------------------------------------------------------------------------

namespace {
// Collects the whole file in memory. A key belongs to the section opened last, so the order of
// calls decides the layout.
struct IniWriter {
  std::string text;
  void Section(const std::string& name) { text += "[" + name + "]\r\n"; }
  void Put(const char* key, long long v) { text += std::string(key) + "=" + std::to_string(v) + "\r\n"; }
  void Put(const char* key, const std::string& v) { text += std::string(key) + "=" + v + "\r\n"; }
};

std::string SectionName(const char* format, int a) {
  char buf[64];
  std::snprintf(buf, sizeof buf, format, a);
  return buf;
}
// Field 0 with block index 2 gives 0RFIDBlockData2. Two ints of at most 11 characters around the
// 13 letters make 35, which fits the buffer.
std::string SectionName(const char* format, int a, int b) {
  char buf[64];
  std::snprintf(buf, sizeof buf, format, a, b);
  return buf;
}

bool WriteWhole(const std::string& path, const std::string& text, bool append) {
  // The text already ends its lines with a carriage return and line feed; text mode on Windows
  // would add another carriage return.
  std::ofstream out(path, std::ios::binary | (append ? std::ios::app : std::ios::trunc));
  out << text;
  // Flushed before the state is tested, because a full disk may show only when the buffered bytes
  // are written.
  out.flush();
  return static_cast<bool>(out);
}
}  // namespace

std::string TRFIDTagManager::ExchangeIniText() const {
  IniWriter w;
  TSVisor& visor = label_->GetVisor();
  const TRFIDTag& tag = *tag_;

  // [GENERAL], with what the bound objects read.
  bool uniqueObjects = false, dataReadObjects = false;
  std::string readFields;
  const TagTypeRecord* own = visor.FindTagType(tag.TagType);
  // A type the printer does not know counts as one with field types, so the bound objects are then
  // listed by field type.
  const bool byFieldType = own == nullptr || TRFIDTagInfo(*own, label_).SupportedDataFields() != 0;
  for (const TObject* o : label_->GetObjects()) {
    if (o->RfidRole != 450) continue;
    if (byFieldType) {
      // Objects with field types 2 and 8 give "2,8,", with a comma at the end; a type used twice
      // appears twice.
      readFields += std::to_string(o->RfidFieldType) + ",";
    } else {
      if (o->RfidFieldType == 1)
        uniqueObjects = true;
      else if (o->RfidFieldType != 0)
        dataReadObjects = true;
      // With both flags found, further objects cannot change the result.
      if (uniqueObjects && dataReadObjects) break;
    }
  }
  w.Section("GENERAL");
  w.Put("nRFIDs", visor.GetTagTypeCount());
  w.Put("maxAntennaOffset", label_->GetSettings().LabelSizeY);
  w.Put("bUseRFTagInLabel", label_->RfidUseTag ? 1 : 0);
  w.Put("IsSynchPrintSupported", visor.IsSynchPrintSupported() ? 1 : 0);
  w.Put("bRFFromDialog", label_->RfidFromDialog ? 1 : 0);
  w.Put("bHasUniqueRF", label_->RfidHasUniqueRF ? 1 : 0);
  w.Put("nRFIDFieldTypes", static_cast<long long>(visor.GetTagSubtypes().size()));
  w.Put("bHasUniqueObjects", uniqueObjects ? 1 : 0);
  w.Put("bHasDataReadObjects", dataReadObjects ? 1 : 0);
  if (!readFields.empty()) w.Put("ReadObjectsFieldTypeIDs", readFields);

  // The printer's tag types.
  static constexpr std::pair<const char*, const char*> kTypeKeys[] = {
      {"nNum", "EnumNumber"},
      {"nID", "TagID"},
      {"nFlags", "Flags"},
      {"nBlockFlags", "BlockFlags"},
      {"nBlocks", "NumberOfBlocks"},
      {"nReservedBlocks", "NumberOfReservedBlocks"},
      {"nReservedBlocksStartPos", "ReservedBlocksStartingPosition"},
      {"nBlockSize", "BlockSize"},
      {"bUseAntenna", "IsAntennaAvailable"},
      {"szName", "TagName"},
      {"nMaxRetries", "MaxRetryNumber"},
      {"nSetupFlags", "SetupFlags"},
      {"nSetupFlagsDefValues", "SetupFlagsDefValues"},
      {"nMaxTagsToStop", "MaxTagsToStop"},
      {"nVersion", "Version"},
      {"nDefTagsToStop", "DefTagsToStop"},
      {"nDefRetryNumber", "DefRetryNumber"},
      {"nDefBlockFlags", "DefBlockFlags"},
      {"nCustomEpcTypeTable1", "CustomEpcTypeTable1"},
      {"nCustomEpcTypeTable2", "CustomEpcTypeTable2"},
      {"TagPictureID", "TagPictureID"},
      {"SupportedDataFields", "SupportedDataFields"},
      {"ReadStoreFlags", "ReadStoreFlags"},
      {"nDefPowerAttenuation", "DefPowerAttenuation"},
  };
  int index = 0;
  for (const TagTypeRecord& r : visor.GetTagTypes()) {
    w.Section(SectionName("kdmRFID%d", index++));
    // The dialog knows these values by other names than the record does, so each pair maps its key
    // to a record field.
    for (const auto& [key, field] : kTypeKeys) {
      const TRFIDRecordField& f = *FindTagTypeField(field);
      if (f.Width == 32)
        w.Put(key, GetRecordText(r, f));
      else
        w.Put(key, GetRecordValue(r, f));
    }
    const TRFIDTagInfo info(r, label_);
    std::string locks;
    // Items go out as signed numbers, so 65535 appears as -1, each followed by a comma.
    for (int i = 0; i < TRFIDTagInfo::kLockItems; ++i) locks += std::to_string(static_cast<int16_t>(info.LockItem(i))) + ",";
    w.Put("nBlockLockTable", locks);
  }

  // The tag.
  const TRFIDPrinterSettings& ps = tag.PrinterSettings;
  w.Section("RFIDData");
  w.Put("nID", tag.TagType);
  w.Put("nAntenna", ps.AntennaOffset);
  w.Put("nRetries", ps.NumberOfRetries);
  w.Put("RfidFlags", static_cast<int32_t>(ps.RfidFlags));
  w.Put("nTagsToStop", ps.MaxTagsToStop);
  w.Put("nPowerAttenuation", ps.PowerAttenuation);
  w.Put("NumOfDataFields", tag.GetDataFieldCount());
  for (int i = 0; i < tag.GetDataFieldCount(); ++i) {
    const TRFIDTagData& f = tag.DataFields[static_cast<size_t>(i)];
    w.Section(SectionName("RFIDDataField%d", i));
    w.Put("nBlocks", f.GetBlockCount());
    w.Put("bIsEPC", f.IsEPC ? 1 : 0);
    w.Put("EPCHeader", f.EPCHeader);
    w.Put("EPCEncodingID", f.EPCEncodingID);
    w.Put("FieldTypeID", static_cast<int32_t>(f.FieldTypeID));
    w.Put("IsReadStoreRequired", f.IsReadStoreRequired ? 1 : 0);
    // The header and encoding id were written above and are skipped here, so that no key appears
    // twice in the section.
    for (const FieldInt& fi : kFieldInts)
      if (std::string(fi.IniKey) != "EPCHeader" && std::string(fi.IniKey) != "EPCEncodingID") w.Put(fi.IniKey, f.*fi.Member);
    w.Put("bHasUnifiedBlocks", f.bHasUnifiedBlocks ? 1 : 0);
    for (int j = 0; j < f.GetBlockCount(); ++j) {
      const TRFIDBlockData& b = f.Blocks[static_cast<size_t>(j)];
      w.Section(SectionName("%dRFIDBlockData%d", i, j));
      // Numbered by position from 1, whatever nNum the block holds in memory.
      w.Put("nNum", j + 1);
      w.Put("nType", b.nType);
      // Hexadecimal text goes out unchanged; other data may hold control characters, which would
      // break the line unless named.
      w.Put("Data", b.nType == 128 ? b.Data : EncodeSpecialChars(TKadroContents(b.Data), true, true).Narrow());
      w.Put("VarID", b.VarID);
      w.Put("bBlockLocked", b.bBlockLocked);
      w.Put("nFieldNameID", b.nFieldNameID);
      w.Put("nFieldLength", b.nFieldLength);
    }
  }

  // The printer's field types.
  index = 0;
  for (const TagSubtypeRecord& r : visor.GetTagSubtypes()) {
    w.Section(SectionName("kdmRfidFieldType%d", index++));
    // The record's own field names serve as keys here, so an entry added to the field-type table
    // also reaches the dialog.
    for (const TRFIDRecordField& f : TagSubtypeFields()) {
      if (f.Width == 32)
        w.Put(f.Name, GetRecordText(r, f));
      else
        w.Put(f.Name, GetRecordValue(r, f));
    }
  }

  w.Section("RFIDPlugin");
  w.Put("PluginClassName", tag.PluginData.PluginClassName.Narrow());
  // Naming the control characters keeps the opaque data on one line.
  w.Put("PluginSetupData", EncodeSpecialChars(tag.PluginData.PluginSetupData, true, true).Narrow());
  return w.text;
}

bool TRFIDTagManager::WriteExchangeFile() {
  exchangeFile_ = MakeExchangeFileName();
  // The file must already exist, empty, before it is filled. If it does not, the name is cleared
  // so that later steps neither read nor remove it.
  if (!kadro::platform::FileExists(exchangeFile_)) {
    exchangeFile_.clear();
    return false;
  }
  if (!WriteWhole(exchangeFile_, ExchangeIniText(), false)) {
    ReportError(window_, Msg::RfidDataFileNotWritten, nullptr, ("IniFileName=" + exchangeFile_).c_str());
    // Removes a file that may be only partly written, so the dialog cannot be given it.
    DropExchangeFile();
    return false;
  }
  DropProfileCache();
  return true;
}

bool TRFIDTagManager::ReadExchangeFile() {
  if (!kadro::platform::FileExists(exchangeFile_)) {
    exchangeFile_.clear();
    return false;
  }
  if (!ReadExchangeIni()) {
    ReportError(window_, Msg::RfidDataFileNotRead, nullptr, ("IniFileName=" + exchangeFile_).c_str());
    DropExchangeFile();
    return false;
  }
  return true;
}

bool TRFIDTagManager::ReadExchangeIni() {
  // The dialog has written the file since it was last handled here, so values cached earlier are
  // out of date.
  DropProfileCache();
  TRFIDTag& tag = *tag_;
  // The label's flag.
  {
    TKadroProfile g("GENERAL", exchangeFile_);
    // Saved before the flag is replaced, because only the change from unused to used switches
    // sending on.
    const bool wasInUse = label_->RfidUseTag;
    label_->RfidUseTag = g.GetInt("bUseRFTagInLabel", 0) != 0;
    // A tag the user has just put to use is meant to be written: the print options the label
    // kept from its last print may have had sending switched off for a label without a tag.
    if (label_->RfidUseTag && !wasInUse && label_->GetLastPrintOptions() != nullptr)
      label_->GetLastPrintOptions()->CanSendRFIDDataToPrinter = true;
  }
  // The tag and its settings.
  TKadroProfile d("RFIDData", exchangeFile_);
  // Comes first because a changed type resets settings, fields and plug-in data; the lines below
  // then put in the dialog's values.
  tag.SetTagType(d.GetInt("nID", -1), false);
  TRFIDPrinterSettings& ps = tag.PrinterSettings;
  ps.AntennaOffset = d.GetInt("nAntenna", 0);
  ps.NumberOfRetries = d.GetInt("nRetries", 1);
  ps.RfidFlags = static_cast<uint32_t>(d.GetInt("RfidFlags", 0));
  ps.MaxTagsToStop = d.GetInt("nTagsToStop", 0);
  ps.PowerAttenuation = d.GetInt("nPowerAttenuation", 0);
  int count = d.GetInt("NumOfDataFields", 0);
  // A count outside 0 to 32 is read as no fields.
  if (!CountFits(count, kMaxDataFields)) count = 0;
  tag.DataFields.assign(static_cast<size_t>(count), TRFIDTagData());
  TSVisor& visor = label_->GetVisor();
  for (int i = 0; i < count; ++i) {
    // The field.
    TRFIDTagData& f = tag.DataFields[static_cast<size_t>(i)];
    TKadroProfile fs(SectionName("RFIDDataField%d", i), exchangeFile_);
    int blocks = fs.GetInt("nBlocks", 0);
    if (!CountFits(blocks, kMaxBlocks)) blocks = 0;
    f.IsEPC = fs.GetInt("bIsEPC", 0) != 0;
    f.FieldTypeID = static_cast<uint32_t>(fs.GetInt("FieldTypeID", 0));
    f.IsReadStoreRequired = fs.GetInt("IsReadStoreRequired", 0) != 0;
    for (const FieldInt& fi : kFieldInts) f.*fi.Member = fs.GetInt(fi.IniKey, fi.Default);
    f.bHasUnifiedBlocks = fs.GetInt("bHasUnifiedBlocks", 0) != 0;
    f.Blocks.assign(static_cast<size_t>(blocks), TRFIDBlockData());
    // Its blocks; a field handled as one unit carries its data in the first block only.
    const int blockSize = visor.GetTagBlockSize(tag.TagType, static_cast<int32_t>(f.FieldTypeID));
    // With 8 blocks of 4 bytes a unified field may bring 32 bytes in its first block; otherwise
    // each block brings at most 4.
    const int room = f.bHasUnifiedBlocks ? blockSize * blocks : blockSize;
    // A unified field without blocks reads none. Its blocks after the first keep their default
    // values.
    const int readBlocks = f.bHasUnifiedBlocks ? std::min(blocks, 1) : blocks;
    for (int j = 0; j < readBlocks; ++j) {
      TRFIDBlockData& b = f.Blocks[static_cast<size_t>(j)];
      TKadroProfile bs(SectionName("%dRFIDBlockData%d", i, j), exchangeFile_);
      b.nNum = bs.GetInt("nNum", j + 1);
      b.nType = bs.GetInt("nType", 4);
      // Two characters per byte for hexadecimal text, six for other data, whose control characters
      // arrive as longer names. A room of 4 bytes gives 8 or 24 characters, plus one for the
      // ending zero.
      const int chars = room * (b.nType == 128 ? 2 : 6);
      // A negative room must not become a huge size. With a room of 0 the buffer holds just the
      // ending zero and the data comes out empty.
      std::vector<char> buffer(static_cast<size_t>(std::max(chars, 0)) + 1, 0);
      bs.GetString("Data", buffer.data(), static_cast<int>(buffer.size()), "");
      b.Data = b.nType == 128 ? std::string(buffer.data()) : UnescapeData(buffer.data());
      b.VarID = bs.GetInt("VarID", -1);
      b.Var = tag.FindLabelVar(b.VarID);
      // An id without a variable in the label is dropped here, whereas the label-file readers keep
      // the number.
      if (b.Var == nullptr) b.VarID = -1;
      b.bBlockLocked = bs.GetInt("bBlockLocked", 0);
      b.nFieldNameID = bs.GetInt("nFieldNameID", 0);
      b.nFieldLength = bs.GetInt("nFieldLength", 0);
    }
  }
  // The plug-in.
  TKadroProfile pl("RFIDPlugin", exchangeFile_);
  tag.PluginData.PluginClassName = TKadroContents(pl.ReadString("PluginClassName"));
  int size = pl.GetInt("PluginSetupDataSize", 0);
  // A size outside 0 to 1048576 counts as 0, which empties the setup data.
  if (!CountFits(size, kMaxPluginData)) size = 0;
  if (size > 0) {
    std::vector<char> buffer(static_cast<size_t>(size), 0);
    pl.GetString("PluginSetupData", buffer.data(), size, "");
    tag.PluginData.PluginSetupData = DecodeSpecialChars(TKadroContents(std::string(buffer.data())), true);
  } else {
    tag.PluginData.PluginSetupData = TKadroContents();
  }
  // Synchronized printing follows the driver and the read-and-store data.
  if (!visor.IsSynchPrintSupported()) {
    label_->SynchronizedPrinting = false;
  } else if (visor.AnyTagTypeMarked() && tag.HasEnabledData()) {
    // When the driver supports synchronized printing but no tag type is marked or no field stores
    // reads, neither branch runs and the flag stays as it was.
    label_->SynchronizedPrinting = true;
    CheckReadLogging();
  }
  return true;
}

void TRFIDTagManager::CheckReadLogging() {
  // What the tags read is logged only with detailed printing control and the database log on.
  const std::string path = kadro::platform::JoinPath(DeskTop.SystemDir, "ARMConfig.cfg");
  // Without a writable configuration file the question is not asked, since a yes could not be
  // saved.
  if (!kadro::platform::FileExists(path) || !kadro::platform::CanWrite(path)) return;
  DropProfileCache();
  const int fileMode = TKadroProfile("Log", path).GetInt("MSAccessMode", 0);
  // All three settings must be on for the question to be skipped; one missing is enough to ask.
  if (DeskTop.DetailedPrintingControl && DeskTop.EventLogging && fileMode != 0) return;
  int answer = 0;
  ReportError(window_, Msg::TurnOnRfidLog, &answer);
  // Every answer but 4, the initial 0 included, leaves the settings unchanged.
  if (answer != 4) return;
  // The running program's settings change before the file does, so they apply even if the file
  // then fails to load.
  DeskTop.DetailedPrintingControl = true;
  DeskTop.EventLogging = true;
  kadro::platform::ExchangeIni config;
  if (!config.Load(path)) return;
  config.Set("Log", "MSAccessMode", "1");
  config.Set("Other", "DetailedPrintingControl", "1");
  config.Save(path);
  // Makes the next read of MSAccessMode see the saved 1 instead of the value cached above.
  DropProfileCache();
}

bool TRFIDTagManager::WriteDetailedRead(const DetailedReadRecord& record) {
  // WriteExchangeFile must have run first, because this section is appended to the file it made.
  if (!kadro::platform::FileExists(exchangeFile_)) return false;
  IniWriter w;
  w.Section("DetailedRead");
  w.Put("RFStartingByte", record.StartingByte);
  w.Put("RFLengthInBytes", record.LengthInBytes);
  w.Put("RFReadSelectionType", record.ReadSelectionType);
  w.Put("FieldTypeID", record.FieldTypeID);
  // Appending keeps the tag and printer sections already there; truncating would leave the dialog
  // only this one.
  const bool ok = WriteWhole(exchangeFile_, w.text, true);
  DropProfileCache();
  return ok;
}

bool TRFIDTagManager::ReadDetailedRead(DetailedReadRecord& record) {
  if (!kadro::platform::FileExists(exchangeFile_)) return false;
  DropProfileCache();
  TKadroProfile p("DetailedRead", exchangeFile_);
  // Missing keys give 0, so old values do not survive. FieldTypeID is sent to the dialog but not
  // read back, so the caller's value stays.
  record.StartingByte = p.GetInt("RFStartingByte", 0);
  record.LengthInBytes = p.GetInt("RFLengthInBytes", 0);
  record.ReadSelectionType = p.GetInt("RFReadSelectionType", 0);
  return true;
}
