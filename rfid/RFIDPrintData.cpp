/*
 * Turns the data fields of a label's RFID tag into driver records. PrepareRFIDData stores the
 * encoded EPC and the part lengths in the fields, where SendRFIDData and SendRFIDBlockLayout read
 * them, so it has to run before those two. The remaining fields are measured by CheckRFIDData and
 * cut into records by SendRFIDData; both get an item's text from RFIDItemText and work out its
 * room in the same way, and a change to one has to be made in the other.
 */
#include "rfid/RFIDPrintData.h"
#include "variables/TLabelCore.h"
#include "platform/print/RecordBytes.h"
#include "printer/DriverCommand.h"
#include "printer/TSVisor.h"
#include "rfid/TRFIDTag.h"
#include "services/ErrorReport.h"
#include "services/RunLog.h"
#include "services/TExtKadroError.h"
#include "services/TIRFIDDialogProxy.h"
#include "services/TextConversions.h"
#include "variables/TVar.h"
#include "services/MessageIds.h"

#include <cstdlib>
#include <vector>

namespace {
using namespace kadro::platform;

constexpr int kHex = 128;
constexpr uint16_t kIdentifierField = 0x800;
constexpr uint16_t kUserMemoryField = 0x2000;
constexpr uint32_t kFromOneText = 0x8;
constexpr uint32_t kSentAsId = 0x100;
constexpr int kMaxLayoutItems = 7;
constexpr int kDescriptionRoom = 10240;

// An unknown sub-type gives 0, so its field counts neither as identifier nor as user memory.
uint16_t FieldOptions(TSVisor& visor, const TRFIDTagData& field) {
  const TagSubtypeRecord* st = visor.FindTagSubtype(static_cast<int32_t>(field.FieldTypeID));
  return st ? TagSubtypeInfo(*st).OptionsFlags() : 0;
}

bool IsPrinterClock(const TVar* v) { return v != nullptr && v->InputType == VarPrinterClock; }

std::string PrintedText(TVar* v) {
  TKadroContents out;
  v->GetPrintTextAt(0, out);
  return out.Narrow();
}

// The spare byte keeps the buffer from being empty when the text is; the resize takes it off
// again. An odd last digit is ignored: "ABC" gives one byte.
std::vector<uint8_t> HexBytes(const std::string& hex) {
  std::vector<uint8_t> bytes(hex.size() / 2 + 1, 0);
  HexToBytes(hex, bytes.data(), static_cast<int>(hex.size() / 2));
  bytes.resize(hex.size() / 2);
  return bytes;
}

bool IsHex(const std::string& text) {
  std::vector<uint8_t> bytes(text.size() / 2 + 1, 0);
  return text.size() % 2 == 0 && HexToBytes(text, bytes.data(), static_cast<int>(text.size() / 2));
}

// The entry 15043 is added only when the tag's total memory is exceeded, not when a single item is
// bad or too long.
void AddVariableDetail(TVar* v, bool fit) {
  std::string description = v != nullptr ? v->DescriptionText() : std::string();
  if (description.size() > static_cast<size_t>(kDescriptionRoom)) description.resize(kDescriptionRoom);
  ExtKadroError().AddEntry(1095, TKadroContents(description));
  if (fit) ExtKadroError().AddEntry(15043, TKadroContents(description));
}

// One data record (6126) in the tag type's short or long form.
bool SendDataRecord(TLabelCore& label, PrinterEscapeChannel* dc, bool longForm, uint16_t numberOrFormat, uint16_t part,
                    uint16_t value, uint32_t flags, const TRFIDTagData& field, const std::vector<uint8_t>& data) {
  const TRFIDTag& tag = label.GetRFIDTag();
  // The data follow the fixed head, so 12 data bytes make a record of 32 bytes in the short form
  // and 164 in the long one. The first word is the head's size plus one and does not count the
  // data, whose size stands at offset 8. Whatever the long form does not fill in its head stays
  // zero.
  const size_t head = longForm ? 152 : 20;
  std::vector<uint8_t> r(head + data.size(), 0);
  PutU16(r, 0, longForm ? 153 : 21);
  PutU16(r, 2, static_cast<uint16_t>(tag.GetTagType()));
  PutU16(r, 4, numberOrFormat);
  PutU16(r, 6, part);
  PutU16(r, 8, static_cast<uint16_t>(data.size()));
  PutU16(r, 10, static_cast<uint16_t>(tag.PrinterSettings.AntennaOffset));
  PutU16(r, 12, value);
  PutU16(r, 14, static_cast<uint16_t>(tag.PrinterSettings.NumberOfRetries));
  PutU32(r, 16, tag.PrinterSettings.RfidFlags | flags);
  if (longForm) {
    PutI32(r, 20, static_cast<int32_t>(field.FieldTypeID));
    PutI16(r, 24, static_cast<int16_t>(field.nBlockLockStart));
    PutI16(r, 26, static_cast<int16_t>(field.nBlockLockNumber));
  }
  std::copy(data.begin(), data.end(), r.begin() + static_cast<long>(head));
  return label.GetVisor().SendEscape(dc, DF_RfidData, r, nullptr) >= 0;
}
}  // namespace

std::string RFIDItemText(const TRFIDBlockData& item, bool exporting, bool* sentAsId) {
  if (sentAsId) *sentAsId = false;
  std::string text;
  if (item.Var != nullptr) {
    // The ID is returned before the hexadecimal padding below, and sentAsId tells the callers not
    // to check, cut or convert it as if it were the item's data.
    if (exporting || IsPrinterClock(item.Var)) {
      if (sentAsId) *sentAsId = true;
      return std::to_string(item.Var->ID);
    }
    text = PrintedText(item.Var);
  } else {
    text = item.Data;
  }
  // "ABC" becomes "AB0C", the bytes AB and 0C, so the digits before the last one keep their pairs.
  if (item.nType == kHex && text.size() % 2 == 1) text.insert(text.size() - 1, "0");
  return text;
}

// A label that does not use its tag, or has no EPC field with blocks, gives 0 without the server
// being bound.
int PrepareRFIDData(TLabelCore& label, std::unique_ptr<TIRFIDDialogProxy>& proxy) {
  if (!label.RfidUseTag) return 0;
  for (TRFIDTagData& field : label.GetRFIDTag().DataFields) {
    if (field.Blocks.empty() || !field.IsEPC) continue;
    // The encoding and every part, each quoted as a value.
    std::string input = std::to_string(field.EPCEncodingID) + ",";
    for (TRFIDBlockData& b : field.Blocks) {
      TKadroContents value;
      if (b.Var != nullptr)
        b.Var->GetPrintText(value, nullptr);
      else
        value = TKadroContents(b.Data);
      QuoteValueW(value);
      input += value.Narrow() + ",";
    }
    // The server, bound once per run.
    if (!proxy) {
      proxy = std::make_unique<TIRFIDDialogProxy>();
      if (!proxy->Bind(TIRFIDDialogProxy::ProgId))
        WriteRunLog(".....Bind error for %s: %s\n", TIRFIDDialogProxy::ProgId, proxy->LastBindError().c_str());
    }
    // After a failed bind the proxy exists but is unbound. Later calls with the same proxy
    // therefore do not try to bind again and end here.
    if (!proxy->IsBound()) return -1;
    proxy->Initialize(6, static_cast<int32_t>(ErrorHandlerLanguageId), "");
    auto serverFailed = [&] {
      ExtKadroError().Clear();
      ExtKadroError().Add(TKadroContents(proxy->GetErrorText()), TKadroContents("RFID Module"));
      ReportError(nullptr, static_cast<int>(proxy->GetErrorCode()));
      return -1;
    };
    // The EPC.
    std::string out;
    if (proxy->EncodeTagData(1, input, out) != 0) return serverFailed();
    // IsHex refuses odd lengths, so only the even part is tested: of 25 digits, the first 24.
    // HexBytes drops the odd digit when the record is built.
    if (!IsHex(out.substr(0, out.size() / 2 * 2))) {
      ReportError(nullptr, Msg::RfidAnswerNotHex);
      return -1;
    }
    TRFIDBlockData epc;
    epc.nNum = 1;
    epc.nType = kHex;
    epc.Data = out;
    epc.VarID = -1;
    // The EPC is sent as one block, so it takes the lock of the field's first block.
    epc.bBlockLocked = field.Blocks.front().bBlockLocked;
    field.EPCBlock = epc;
    // The length of each part; as many as the field has blocks.
    if (proxy->EncodeTagData(2, input, out) != 0) return serverFailed();
    std::vector<int> lengths;
    size_t at = 0;
    // A missing bar counts as the end of the text, which puts at beyond the size and ends the loop
    // after the last number. Empty pieces are skipped: "8|3||20" gives 8, 3 and 20.
    while (at <= out.size()) {
      const size_t bar = std::min(out.find('|', at), out.size());
      if (bar > at) lengths.push_back(std::atoi(out.substr(at, bar - at).c_str()));
      at = bar + 1;
    }
    // Lengths and blocks are paired by index, so the counts must agree. On a mismatch the blocks
    // keep their former lengths, though EPCBlock has already been replaced.
    if (lengths.size() != field.Blocks.size()) {
      WriteRunLog("...PrepareRFIDData: field count does not match the nuber of blocks, EPCData.ini is probably corrupt. \r\n");
      return -1;
    }
    for (size_t i = 0; i < lengths.size(); ++i) field.Blocks[i].nFieldLength = lengths[i];
  }
  return 0;
}

bool SendPageRFIDSettings(TLabelCore& label, PrinterEscapeChannel* dc, bool canSendRFIDData) {
  TRFIDTag& tag = label.GetRFIDTag();
  // canSendRFIDData holds back only the label's own use of its tag; the other two conditions send
  // the settings without it. Having nothing to send counts as success.
  if (!((label.RfidUseTag && canSendRFIDData) || label.RfidHasUniqueRF || tag.HasEnabledData())) return true;
  tag.ApplyPrinterDefaults(false);
  return SendRFIDSettings(label, dc) >= 0;
}

int CheckRFIDData(TLabelCore& label, bool exporting) {
  TRFIDTag& tag = label.GetRFIDTag();
  if (tag.GetTagType() == -1) return 0;
  TSVisor& visor = label.GetVisor();
  // A userMemory of -1 means that no user memory field was met, and the total is then not checked.
  int identifierLength = 0, userMemory = -1, userLength = 0, reserved = 0;
  TVar* userVar = nullptr;
  auto fail = [&](TVar* v, bool fit) {
    if (v != nullptr) AddVariableDetail(v, fit);
    return 1053;
  };
  for (const TRFIDTagData& field : tag.DataFields) {
    if (field.Blocks.empty() || field.IsEPC) continue;
    const int items = field.GetBlockCount();
    int length = 0;
    TVar* lastVar = nullptr;
    bool wholeTag = false;
    // Each variable's text fits its room.
    for (const TRFIDBlockData& item : field.Blocks) {
      const bool hex = item.nType == kHex;
      bool asId = false;
      const std::string text = RFIDItemText(item, exporting, &asId);
      // Lengths are counted in bytes, and two hexadecimal digits make one.
      length += hex ? static_cast<int>(text.size()) / 2 : static_cast<int>(text.size());
      if (item.Var != nullptr && !asId) {
        lastVar = item.Var;
        if (hex && !IsHex(text)) return fail(item.Var, false);
        // The room is compared with characters. A block size of 4 in a unified field of 7 items
        // gives 28 characters, or 56 hexadecimal digits.
        int room = visor.GetTagBlockSize(tag.GetTagType(), static_cast<int32_t>(field.FieldTypeID));
        if (field.bHasUnifiedBlocks) room *= items;
        if (hex) room *= 2;
        if (static_cast<int>(text.size()) > room) return fail(item.Var, false);
      }
      // A unified field carries its whole content in the first block; SendRFIDData stops after
      // that block too.
      if (field.bHasUnifiedBlocks) {
        wholeTag = true;
        break;
      }
    }
    // What the identifier and the user memory take.
    if (wholeTag) {
      reserved = field.nBlockStart;
      continue;
    }
    const uint16_t options = FieldOptions(visor, field);
    if (options & kIdentifierField) identifierLength = length;
    if (options & kUserMemoryField) {
      userMemory = visor.GetTagMemorySize(tag.GetTagType(), static_cast<int32_t>(field.FieldTypeID));
      userLength = length;
      userVar = lastVar;
    }
  }
  // With 64 bytes of memory, 8 reserved, 12 for the identifier and 40 of user data, the 60 bytes
  // fit; 48 of user data make 68 and fail. An exact fit passes. When the user memory field had no
  // variable to name, 1053 is returned without details.
  if (userMemory >= 0 && userMemory < reserved + userLength + identifierLength) return fail(userVar, true);
  return 0;
}

bool SendRFIDData(TLabelCore& label, PrinterEscapeChannel* dc, bool exporting) {
  TRFIDTag& tag = label.GetRFIDTag();
  if (tag.GetTagType() == -1) return true;
  TSVisor& visor = label.GetVisor();
  // The record form.
  const int option = visor.GetTagTypeOption(tag.GetTagType());
  // A negative option means that no records are sent for this tag type, which is not a failure.
  if (option < 0) return true;
  const bool longForm = option > 1;
  for (const TRFIDTagData& field : tag.DataFields) {
    if (field.Blocks.empty()) continue;
    // A field encoded from one text: its EPC in one record, then its layout.
    if (field.IsEPC) {
      const TRFIDBlockData& epc = field.EPCBlock;
      if (!SendDataRecord(label, dc, longForm, static_cast<uint16_t>(epc.nType), 1, static_cast<uint16_t>(epc.nNum),
                          kFromOneText, field, HexBytes(epc.Data)))
        return false;
      if (!SendRFIDBlockLayout(label, dc, field)) return false;
      continue;
    }
    // Each item in parts of the field's room.
    const int items = field.GetBlockCount();
    int running = 0;
    for (const TRFIDBlockData& item : field.Blocks) {
      const bool hex = item.nType == kHex;
      bool asId = false;
      const std::string text = RFIDItemText(item, exporting, &asId);
      int room = visor.GetTagBlockSize(tag.GetTagType(), static_cast<int32_t>(field.FieldTypeID));
      if (field.bHasUnifiedBlocks) room *= items;
      if (hex) room *= 2;
      int parts = 1;
      if (!asId) {
        // Rounds up: 10 characters in a room of 4 make 3 parts, of 4, 4 and 2. An empty text still
        // sends one empty record if the item's nNum is not zero. An ID goes out whole, in one
        // record.
        parts = room > 0 ? static_cast<int>((text.size() + static_cast<size_t>(room) - 1) / static_cast<size_t>(room)) : 1;
        if (text.empty()) parts = item.nNum != 0 ? 1 : 0;
      }
      const uint32_t flags = asId ? kSentAsId : 0;
      for (int p = 0; p < parts; ++p) {
        const std::string slice =
            room > 0 && !asId ? text.substr(static_cast<size_t>(p) * static_cast<size_t>(room), static_cast<size_t>(room))
                              : text;
        // The room for hexadecimal text is an even number of digits, so a cut never splits a byte.
        // An ID is sent as its decimal characters even when the item is hexadecimal.
        const std::vector<uint8_t> data =
            hex && !asId ? HexBytes(slice) : std::vector<uint8_t>(slice.begin(), slice.end());
        // Parts of a unified field count on from nBlockStart: with 2 there, they are 3, 4, 5.
        // Otherwise the number runs through all items of the field from 1, so an item of 3 parts
        // followed by one of 2 uses 1 to 5.
        const int number = field.bHasUnifiedBlocks ? field.nBlockStart + 1 + p : running + 1;
        if (!SendDataRecord(label, dc, longForm, static_cast<uint16_t>(item.nType), static_cast<uint16_t>(number),
                            static_cast<uint16_t>(item.nNum), flags, field, data))
          return false;
        ++running;
      }
      if (field.bHasUnifiedBlocks) break;
    }
  }
  return true;
}

bool SendRFIDBlockLayout(TLabelCore& label, PrinterEscapeChannel* dc, const TRFIDTagData& field) {
  TRFIDTag& tag = label.GetRFIDTag();
  TSVisor& visor = label.GetVisor();
  const int option = visor.GetTagTypeOption(tag.GetTagType());
  if (option < 0) return true;
  const bool longForm = option > 1;
  const size_t itemSize = longForm ? 8 : 6;
  // The length word comes right after seven item entries that begin at offset 8: 8 + 7 * 8 = 64,
  // or 8 + 7 * 6 = 50. Changing kMaxLayoutItems or an entry's size moves it.
  const size_t lengthAt = longForm ? 64 : 50;
  const size_t textAt = longForm ? 322 : 308;
  std::string texts;
  std::vector<uint8_t> r(textAt, 0);
  // More than seven entries would run into the length word, so further blocks are left out; unused
  // entries stay zero.
  const int count = std::min(field.GetBlockCount(), kMaxLayoutItems);
  for (int i = 0; i < count; ++i) {
    const TRFIDBlockData& item = field.Blocks[static_cast<size_t>(i)];
    const size_t at = 8 + itemSize * static_cast<size_t>(i);
    PutI16(r, at, static_cast<int16_t>(item.nFieldNameID));
    PutI16(r, at + 2, static_cast<int16_t>(item.nFieldLength));
    // Each entry holds where its text starts in the joined texts: "01" and "1234" start at 0 and
    // 2, with a total length of 6.
    PutI16(r, at + 4, static_cast<int16_t>(texts.size()));
    if (longForm) PutI16(r, at + 6, -1);
    // A variable gives its printed text here even where RFIDItemText would give its ID.
    texts += item.Var != nullptr ? PrintedText(item.Var) : item.Data;
  }
  PutU16(r, 0, longForm ? 323 : 309);
  PutU16(r, 2, longForm ? 2 : 1);
  PutU16(r, 4, static_cast<uint16_t>(field.EPCBlock.nType));
  PutU16(r, 6, static_cast<uint16_t>(count));
  PutU16(r, lengthAt, static_cast<uint16_t>(texts.size()));
  r.insert(r.end(), texts.begin(), texts.end());
  return visor.SendEscape(dc, DF_RfidBlockLayout, r, nullptr) >= 0;
}
