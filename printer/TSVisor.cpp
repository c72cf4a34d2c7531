/*
 * Talks to the label printer's driver through escape records and keeps what it answers, so that
 * the label can ask about cutters, graphics, formats, RFID tags and more without a new exchange.
 * SetPrinter comes first: it decides whether the driver is ours. ReadDriverInfo then resets
 * everything and fills the blocks and tables, or sets fixed defaults for another driver. The
 * exchanges end in Exchange, which builds the record and copies the answer back. The accessors
 * read words at fixed byte offsets of the stored blocks, and the tag and combo methods work on the
 * tag tables read there.
 */
#include "printer/TSVisor.h"

#include "services/BitFlags.h"

#include "services/RunLog.h"
#include "services/StringResources.h"
#include "services/TDeskTop.h"
#include "platform/core/Process.h"
#include "platform/framework/TControl.h"
#include "platform/core/TextConv.h"
#include "platform/print/RecordBytes.h"
#include "printer/TKadroPrintDC.h"

#include <algorithm>
#include <cstring>
#include <memory>

using kadro::platform::GetI16;
using kadro::platform::GetI32;
using kadro::platform::GetU16;
using kadro::platform::GetU32;
using kadro::platform::GetText;
using kadro::platform::PutI16;
using kadro::platform::PutI32;
using kadro::platform::PutU16;
using kadro::platform::PutText;


namespace {

// The message that names the cutter when the driver lists no elements of its own.
constexpr unsigned CutterElementName = 9065;
// Separator of the storage-location list.
constexpr const char* ListSeparator = ";";

// The log path serves as the switch: when it is empty, the two send methods neither write a
// failure nor make their second try.
bool DriverLogOn() { return !ErrorLogPath.empty(); }

// One exchange, the new way (ExtEscape and a release notice) or the old way (Escape, answered in
// place). Fills the caller's buffer and reply word only when the result is 0 or more.
int Exchange(PrinterEscapeChannel* dc, bool newDriver, int16_t function, size_t n, uint8_t* buffer, int16_t* reply) {
  // Bitmap records have their own, separate limit. A payload over the limit is turned away with -1
  // before anything is sent, and the caller's buffer and reply word stay as they were.
  const size_t most = function == DF_Bitmap ? DriverCommand::MaxRecordPayload : DriverCommand::MaxPayload;
  if (!dc || n > most || (n > 0 && !buffer)) return -1;
  // The header, then the payload appended (no zero fill of a large bitmap's room first). A payload
  // too long for the length word saturates it; the driver then takes the record to the end of
  // the input.
  std::vector<uint8_t> record(DriverCommand::HeaderSize, 0);
  record.reserve(DriverCommand::HeaderSize + n);
  // The length counts the function and reply words with the payload, but not itself: 10 payload
  // bytes give 14. The largest payload it can state exactly is 65531 bytes, which gives 65535.
  PutU16(record, 0, static_cast<uint16_t>(std::min<size_t>(n + 4, 0xFFFF)));
  PutI16(record, 2, function);
  PutI16(record, 4, 0);
  if (n > 0) record.insert(record.end(), buffer, buffer + n);

  int result;
  if (newDriver) {
    // The driver answers into the record itself: what it leaves alone stays as sent.
    result = dc->ExtEscape(PASSTHROUGH, record, record);
  } else {
    result = dc->Escape(PASSTHROUGH, record);
  }
  if (result >= 0) {
    // A bitmap record carries nothing back: its rows are not copied back over themselves.
    if (n > 0 && function != DF_Bitmap) std::memcpy(buffer, record.data() + DriverCommand::HeaderSize, n);
    // The reply word was sent as 0, so with the new way a driver that does not touch it is read as
    // 0, which callers take as no answer because they look for 1 or for a count.
    if (reply) *reply = GetI16(record, 4);
    if (newDriver) {
      // The release notice: the answered record with the code negated, sent from the same
      // buffer (the caller has its answer already). Its own result does not matter, and it
      // never leads to the record being sent again.
      PutI16(record, 2, static_cast<int16_t>(-function));
      dc->Escape(PASSTHROUGH, record);
    }
  }
  return result;
}

// The new way needs both our data in the DEVMODE and a data version above 500; version 500 itself
// still goes the old way.
bool NewWayFor(const DEVMODE& dm) {
  if (!HasKadroDriverData(dm)) return false;
  const auto tail = ReadDriverTail(dm);
  return tail && tail->DataVersion > 500;
}

// Blocks exchanged with the driver start with their own size, so a 166-byte tag entry starts with
// 166. Clearing and writing the size belong together, because a later fill(0) alone would send a
// block of size 0.
template <size_t N>
void ResetBlock(std::array<uint8_t, N>& block) {
  block.fill(0);
  PutU16(block, 0, static_cast<uint16_t>(N));
}

// Counts come from the driver and are used to size tables, so a negative one becomes 0 and a large
// one is cut to the table's limit.
int Bounded(int count, int most) { return std::clamp(count, 0, most); }

// A table the driver hands out one entry a request: each request carries the entry's size and,
// at `indexAt`, its index. The driver is asked index after index until it answers an entry that
// `isEnd`, then each counted entry is asked for again into the table.
template <size_t N, typename AskEntry, typename IsEnd>
void ReadEntryTable(std::vector<std::array<uint8_t, N>>& table, size_t indexAt, AskEntry ask, IsEnd isEnd) {
  // The entry is cleared before each request, so nothing of the answer before it can stay in
  // fields the driver leaves alone.
  auto askIndex = [&](int index, std::array<uint8_t, N>& entry) {
    ResetBlock(entry);
    PutU16(entry, indexAt, static_cast<uint16_t>(index));
    ask(std::span<uint8_t>(entry));
  };
  std::array<uint8_t, N> entry{};
  int count = 0;
  // The count ends up as the index of the end entry: answers at 0, 1 and 2 and an end at 3 give 3
  // entries. A failed request leaves the entry zero behind its size and index, which both callers'
  // end tests also take as the end. The limit stops the loop for a driver that never answers an
  // end.
  while (count < TSVisor::MaxTagTypes) {
    askIndex(count, entry);
    if (isEnd(entry)) break;
    ++count;
  }
  table.resize(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) askIndex(i, table[static_cast<size_t>(i)]);
}

}  // namespace

// The defaults give every block its size word and empty tables, so the accessors can be called
// before a printer has been read.
TSVisor::TSVisor(TLabel* label) : Label(label) { ResetToDefaults(); }

// ---------------------------------------------------------------------------------------------
// The channel

int TSVisor::SendEscape(PrinterEscapeChannel* dc, int16_t function, size_t n, uint8_t* buffer, int16_t* reply,
                        bool retry) {
  const bool logOn = DriverLogOn();
  if (logOn) kadro::platform::SetLastError(0);
  const int result = Exchange(dc, IsNewDriver(), function, n, buffer, reply);
  if (logOn && result < 0) {
    WriteErrorLog("Send escape failed with return code: %i", result);
    // The second call passes retry as true, which keeps the recursion to one repeat.
    if (!retry) {
      const int again = SendEscape(dc, function, n, buffer, reply, true);
      if (again >= 0) WriteErrorLog("Resend data (SenEscape) succeeded with return code: %i", again);
    }
  }
  return result;
}

// Same steps as SendEscape, except that the way of sending comes from the given printer's DEVMODE
// instead of the visor's own state. Without a printer the old way is used.
int TSVisor::SendEscapeForDevMode(PrinterEscapeChannel* dc, const TKadroPrinter* printer, int16_t function, size_t n,
                                  uint8_t* buffer, int16_t* reply, bool retry) {
  // The way of sending is that printer's, for the retry too: the label's own printer may speak
  // the other way.
  const bool newWay = printer && NewWayFor(DEVMODE(printer->GetDevMode()));
  const bool logOn = DriverLogOn();
  if (logOn) kadro::platform::SetLastError(0);
  const int result = Exchange(dc, newWay, function, n, buffer, reply);
  if (logOn && result < 0) {
    WriteErrorLog("Send escape failed with return code: %i", result);
    if (!retry) {
      const int again = SendEscapeForDevMode(dc, printer, function, n, buffer, reply, true);
      if (again >= 0) WriteErrorLog("Resend data (SenEscape) succeeded with return code: %i", again);
    }
  }
  return result;
}

int TSVisor::QueryDriver(PrinterEscapeChannel* dc, int16_t query) {
  if (!kadroDriver_) return -1;
  std::vector<uint8_t> q = DriverQuery::Make(query);
  int16_t reply = 1;
  SendEscape(dc, DF_Query, q, &reply);
  if (reply != 1) return -1;
  const uint16_t kind = GetU16(q, DriverQuery::Kind);
  const int32_t value = GetI32(q, DriverQuery::Value);
  // Query 304 counts as answered only with kind 4, the others with any kind but 0. The value 0 can
  // be a real answer, so callers have to test for a negative result.
  if (query == 304) return kind == 4 ? value : -1;
  return kind != 0 ? value : -1;
}

// Asks twice: first with a bare query to learn the text length, then with a block that has room
// for the text. A failed exchange gives nullopt, while a driver that answers without any text
// gives an empty list. The unit is filled from the first answer, so it may be set even when the
// second one fails.
std::optional<std::vector<DriverListItem>> TSVisor::QueryDriverList(PrinterEscapeChannel* dc, int16_t query,
                                                                     std::string* unit) {
  if (!kadroDriver_) return std::nullopt;
  std::vector<uint8_t> q = DriverQuery::Make(query);
  int16_t reply = 0;
  if (SendEscape(dc, DF_Query, q, &reply) < 0 || reply != 1) return std::nullopt;
  if (unit) *unit = GetText(q, DriverQuery::Unit, 24);
  const int16_t length = GetI16(q, DriverQuery::TextLength);
  if (length <= 0) return std::vector<DriverListItem>{};
  // The room is cut so that the query and its text still fit one record; Exchange would refuse a
  // longer payload.
  const size_t room = std::min<size_t>(static_cast<size_t>(length), DriverCommand::MaxPayload - DriverQuery::Size);
  std::vector<uint8_t> full = DriverQuery::Make(query, room);
  reply = 0;
  if (SendEscape(dc, DF_Query, full, &reply) < 0 || reply != 1) return std::nullopt;
  return ParseDriverList(GetText(full, DriverQuery::Text, room + 1));
}

// Opens a device context of its own for the one question, so it works for a printer other than the
// one being read. The result is the setting's position in the DEVMODE, with 0 standing for no
// printer or no answer.
int TSVisor::QueryPrinterDriver(const TKadroPrinter* printer, int16_t query) {
  if (!printer) return 0;
  TKadroPrintDC dc(printer->GetInfo(), printer->GetDevMode());
  std::vector<uint8_t> q = DriverQuery::Make(query);
  int16_t reply = 0;
  SendEscapeForDevMode(dc.Channel(), printer, DF_Query, q.size(), q.data(), &reply);
  return reply == 1 ? GetI16(q, DriverQuery::Position) : 0;
}

// Answers 0 on success, 1 when there is no channel or the first query fails, and 2 when the query
// with room for the text fails. The output is written only on success, so a caller's earlier
// values survive a failure.
int TSVisor::AskQuery(PrinterEscapeChannel* dc, const TKadroPrinter* printer, int16_t query, QueryReply& out) {
  if (!dc) return 1;
  std::vector<uint8_t> head = DriverQuery::Make(query);
  int16_t reply = 0;
  if (SendEscapeForDevMode(dc, printer, DF_Query, head.size(), head.data(), &reply) < 0 || reply != 1) return 1;
  const int16_t length = GetI16(head, DriverQuery::TextLength);
  // A negative length is no length; the block never outgrows one record.
  const size_t room = std::min<size_t>(length > 0 ? static_cast<size_t>(length) : 0,
                                       DriverCommand::MaxPayload - DriverQuery::Size);
  std::vector<uint8_t> full = DriverQuery::Make(query, room);
  reply = 0;
  if (SendEscapeForDevMode(dc, printer, DF_Query, full.size(), full.data(), &reply) < 0 || reply != 1) return 2;
  out.Kind = GetU16(full, DriverQuery::Kind);
  out.Value = GetI32(full, DriverQuery::Value);
  out.Unit = GetText(full, DriverQuery::Unit, DriverQuery::Text - DriverQuery::Unit);
  // The text runs from byte 42 to the end of the block at most, whatever the reply's length says.
  out.Text = GetText(full, DriverQuery::Text, full.size() - DriverQuery::Text);
  out.TextRoom = room;
  return 0;
}

// Needs no visor: it goes to Exchange directly, so there is neither a log entry nor a second try,
// and the way of sending is taken from the given printer.
int QueryDriverValue(PrinterEscapeChannel* dc, const TKadroPrinter* printer, int16_t query) {
  if (!printer) return -1;
  const DEVMODE dm = printer->GetDevMode();
  if (!HasKadroDriverData(dm)) return -1;
  std::vector<uint8_t> q = DriverQuery::Make(query);
  // With the new way the driver answers into this very block, so a value it does not fill in is
  // read back as -1 and not as a valid 0.
  PutI32(q, DriverQuery::Value, -1);
  int16_t reply = 0;
  Exchange(dc, NewWayFor(dm), DF_Query, q.size(), q.data(), &reply);
  if (reply != 1) return -1;
  const uint16_t kind = GetU16(q, DriverQuery::Kind);
  const int32_t value = GetI32(q, DriverQuery::Value);
  if (query == 304) return kind == 4 ? value : -1;
  return kind != 0 ? value : -1;
}

// Has to run before ReadDriverInfo, which takes kadroDriver_ as already decided. The versions kept
// here come from the driver's tail in the DEVMODE, not from an exchange.
void TSVisor::SetPrinter(TKadroPrinter* printer) {
  printer_ = printer;
  if (!printer) {
    kadroDriver_ = false;
    return;
  }
  DEVMODE& dm = printer->GetDevMode();
  if (!HasKadroDriverData(dm)) {
    kadroDriver_ = false;
    return;
  }
  // Our driver is installed but its use is switched off: mode word 0 goes into its DEVMODE, and
  // from here on the visor handles the printer like one with any other driver.
  if (NoKadroDriver || !useKadroDriver_) {
    kadroDriver_ = false;
    SetDriverModeWord(dm, 0);
    return;
  }
  kadroDriver_ = true;
  const auto tail = ReadDriverTail(dm);
  dataVersion_ = tail->DataVersion;
  reserved_ = tail->Reserved;
  // Drivers before version 3 get mode word 1, later ones 3. SetPrintRotation writes the same
  // choice, so both places have to change together.
  SetDriverModeWord(dm, GetDriverVersion() < 3 ? 1 : 3);
  if (GetDriverVersion() >= 7) WriteDevModeLanguage(dm, static_cast<uint16_t>(DeskTop.CurrentLanguageId()));
}

// Works on a copy of the DEVMODE and hands it back only at the end, so an early return leaves the
// printer's settings as they were. The rotation is remembered in printRotation_ even if the driver
// gives no position for it.
void TSVisor::SetPrintRotation(TKadroPrinter* printer, int value) {
  if (!printer) return;
  DEVMODE copy = printer->GetDevMode();
  if (!HasKadroDriverData(copy)) return;
  SetDriverModeWord(copy, GetDriverVersion() < 3 ? 1 : 3);
  printRotation_ = value;
  const int position = QueryPrinterDriver(printer, 304);
  if (position <= 0) return;
  const auto at = copy.PrivateOffsetFromEnd(position, 2);
  if (!at) return;  // a position outside the private area is never written
  copy.WriteI16(*at, static_cast<int16_t>(value));
  printer->SetDevMode(std::move(copy));
}

// Relies on the positions ReadDriverInfo collected. Before that reading they are -1, and for
// settings the driver does not offer they are 0; both mean that nothing is written.
void TSVisor::WriteDevModeSetting(TKadroPrinter* printer, int16_t query, int32_t value) {
  if (!printer) return;
  const int position = GetSettingPosition(query);
  if (position <= 0) return;
  DEVMODE copy = printer->GetDevMode();
  // The rotation takes 2 bytes and the other settings 4. The width also decides whether the write
  // stays clear of the driver's tail: with the tail at offset 200, a 4-byte value may start at 196
  // but not at 197.
  const size_t bytes = query == 304 ? 2 : 4;
  const auto at = copy.PrivateOffsetFromEnd(position, bytes);
  if (!at) return;
  // Never over the driver's tail: its signature is how the printer is recognised at all.
  if (const auto tail = DriverTailOffset(copy); tail && *at + bytes > *tail) return;
  if (bytes == 2)
    copy.WriteI16(*at, static_cast<int16_t>(value));
  else
    copy.WriteI32(*at, value);
  printer->SetDevMode(std::move(copy));
}

// Maps a query number to the slot that ReadDriverInfo filled with the same number. A setting added
// here needs its AskPosition call there, or its slot never leaves the default.
int TSVisor::GetSettingPosition(int16_t query) const {
  switch (query) {
    case 306: return positions_[CutCountSlot];
    case 307: return positions_[CutAtEndSlot];
    case 219: return positions_[CutterSlot];
    case 382: return positions_[CutterModeSlot];
    case 304: return positions_[RotationSlot];
    default: return 0;
  }
}

// ---------------------------------------------------------------------------------------------
// Reading the driver information

void TSVisor::SetShapeDefaults(uint16_t firstWord) {
  // Writes the words one after another from offset 2, behind the size word.
  auto words = [](std::span<uint8_t> b, std::initializer_list<uint16_t> w) {
    size_t o = 2;
    for (uint16_t v : w) {
      PutU16(b, o, v);
      o += 2;
    }
  };
  ResetBlock(block10_);
  // Seven words from offset 2 end at 15, so the 32-bit value follows at 16. The two other blocks
  // have one word less, which puts theirs at 14.
  words(block10_, {firstWord, 2, 0, 2, 0, 9999, 9999});
  kadro::platform::PutU32(block10_, 16, 1);
  ResetBlock(block11_);
  words(block11_, {firstWord, 2, 0, 2, 0, 9999});
  kadro::platform::PutU32(block11_, 14, 1);
  ResetBlock(block17_);
  words(block17_, {firstWord, 2, 0, 2, 0, 9999});
  kadro::platform::PutU32(block17_, 14, 1);
}

void TSVisor::SetInverseAndOutputDefaults() {
  ResetBlock(block12_);
  PutU16(block12_, 2, 1);
  PutU16(block12_, 4, 2);
  PutU16(block12_, 8, 2);
  ResetBlock(block13_);
  PutU16(block13_, 2, 1);
  PutI16(block13_, 4, -1);
}

// Leaves printer_, kadroDriver_, the data version and the cutter settings alone: SetPrinter has
// set the first ones, and ReadDriverInfo still needs them after calling this.
void TSVisor::ResetToDefaults() {
  ResetBlock(block2_);
  ResetBlock(block3_);
  ResetBlock(block4_);
  ResetBlock(block6_);
  ResetBlock(block8_);
  ResetBlock(block14_);
  SetShapeDefaults(0);
  SetInverseAndOutputDefaults();
  info6117_.fill(0);
  PutU16(info6117_, 0, 74);
  ResetBlock(block6112_);
  ResetBlock(store6134_);
  block6100_.assign(2322, 0);
  PutU16(block6100_, 0, 2322);
  block6123_.fill(0);
  block6133_.fill(0);
  elements_.clear();
  datePictures_.clear();
  timePictures_.clear();
  graphics_.clear();
  colours_[0].clear();
  colours_[1].clear();
  tagTypes_.clear();
  tagSubtypes_.clear();
  // The cached indexes have to go whenever the tag tables are emptied, because FindCached uses
  // them without comparing them with the table's size.
  tagTypeCache_ = -1;
  tagSubtypeCache_ = -1;
  // -1 marks positions not yet read; AskPosition later puts 0 where the driver has none.
  positions_.fill(-1);
  query291_ = -1;
  optionWord_ = 0;
  printRotation_ = 0;
  halftone_ = false;
  knowsKinds314And315_ = false;
  formats_.clear();
}

// Most callers ignore the result on purpose: a failed exchange leaves the block untouched, so
// whatever was preset in it stands as the answer.
int TSVisor::Ask(PrinterEscapeChannel* dc, int16_t function, std::span<uint8_t> block, int16_t* reply) {
  return SendEscape(dc, function, block.size(), block.data(), reply);
}

// The counterpart of QueryPrinterDriver over a channel that is already open. An unanswered query
// gives 0, which the writers treat as no such setting.
int TSVisor::AskPosition(PrinterEscapeChannel* dc, int16_t query) {
  std::vector<uint8_t> q = DriverQuery::Make(query);
  int16_t reply = 0;
  SendEscape(dc, DF_Query, q, &reply);
  return reply == 1 ? GetI16(q, DriverQuery::Position) : 0;
}

// Fills the same blocks ReadDriverInfo would, without a single exchange, so the accessors need not
// know which kind of driver is in use.
void TSVisor::SetOtherDriverDefaults(TKadroPrinter* printer) {
  if (printer) printer->SetKadroDriver(false);
  dataVersion_ = 0;
  reserved_ = 0;
  long copies = printer ? printer->DeviceCapabilities(kadro::platform::DC_COPIES) : 0;
  // DeviceCapabilities may answer 0 or a negative number when the driver does not tell its copy
  // limit; 9999 then stands in for it.
  if (copies < 1) copies = 9999;
  PutI32(info6117_, 2, static_cast<int32_t>(copies));
  PutU16(info6117_, 6, 0);
  PutU16(info6117_, 10, 0);
  PutU16(info6117_, 12, 0);
  PutU16(block2_, 2, 0);
  PutU16(block3_, 2, 0);
  elements_.clear();
  SetShapeDefaults(1);
  SetInverseAndOutputDefaults();
  PutU16(block14_, 2, 0);
  PutU16(block4_, 2, 2);
  graphics_.clear();
  positions_.fill(0);
  colours_[0].clear();
  colours_[1].clear();
  optionWord_ = 0;
  halftone_ = false;
  query291_ = -1;
  printRotation_ = 0;
}

// Expects SetPrinter to have run for the same printer. The order inside matters, since several
// steps take their counts or conditions from blocks read before them. With quiet set, the label's
// cutter settings are not touched and its formats are not handed over when a printer is read.
void TSVisor::ReadDriverInfo(TKadroPrinter* printer, PrinterEscapeChannel* dc, bool quiet) {
  // The printer.
  printer_ = printer;
  if (!printer) {
    kadroDriver_ = false;
    ResetToDefaults();
    if (formatsHandler_) formatsHandler_({});
    return;
  }
  // Back to what is known before the driver says anything.
  ResetToDefaults();

  // Without a DC given, the label's own printer DC carries the exchange when it has one for this
  // printer; else a DC is made for the reading.
  std::unique_ptr<TKadroPrintDC> temporary;
  // Another driver is never asked anything, so no device context is made for it. A channel given
  // by the caller is used as it is.
  if (!dc && kadroDriver_) {
    TKadroPrintDC* labelDC = LabelPrintDC();
    // The label's own context may be borrowed only if it belongs to this very printer; otherwise
    // the answers would describe a different device.
    if (labelPrinter_ != nullptr && printer == labelPrinter_ && labelDC != nullptr && labelDC->IsValid()) {
      dc = labelDC->Channel();
    } else {
      temporary = std::make_unique<TKadroPrintDC>(printer->GetInfo(), printer->GetDevMode());
      dc = temporary->Channel();
    }
  }

  if (!kadroDriver_) {
    // Any other driver.
    SetOtherDriverDefaults(printer);
  } else {
    // Our driver: the driver information record.
    printer->SetKadroDriver(true);
    // Set before the request so that the word stays 1 for drivers before version 3, which are not
    // asked for this record.
    PutU16(info6117_, 6, 1);
    if (GetDriverVersion() >= 3) Ask(dc, DF_DriverInfo, info6117_);
    // The number at offset 2 is the copy limit, the field SetOtherDriverDefaults fills from
    // DC_COPIES. Without a usable answer it becomes 9999 here too.
    if (GetDriverVersion() < 3 || GetI32(info6117_, 2) < 1) PutI32(info6117_, 2, 9999);

    // Variable limits, the element count and the DEVMODE positions of the settings.
    Ask(dc, DF_VariableLimits, block2_);
    int16_t elementCount = 0;
    // Sent without a payload, the request answers the number of elements in the reply word.
    // ReadElements sends the same function with a buffer to get the table itself.
    SendEscape(dc, DF_Elements, 0, nullptr, &elementCount);
    positions_[CutCountSlot] = AskPosition(dc, 306);
    positions_[CutAtEndSlot] = AskPosition(dc, 307);
    positions_[CutterSlot] = AskPosition(dc, 219);
    positions_[CutterModeSlot] = AskPosition(dc, 382);
    positions_[RotationSlot] = AskPosition(dc, 304);

    // The label's cutter settings, when it still asks for them.
    if (!quiet && askDriverCutter_) ReadCutterForLabel(dc);

    // The element table.
    ReadElements(dc, elementCount);

    // Shapes, output mode, font styles, variable capabilities, printer variables.
    SetShapeDefaults(0);
    Ask(dc, DF_NativeBoxes, block10_);
    Ask(dc, DF_NativeLines, block11_);
    Ask(dc, DF_NativeEllipses, block17_);
    Ask(dc, DF_NativeInverseBoxes, block12_);
    Ask(dc, DF_OutputMode, block13_);
    Ask(dc, DF_FontStyles, block6_);
    Ask(dc, DF_VariableCaps, block8_);
    // For data versions below 2 the block announces only 4 bytes, so the picture counts at offsets
    // 4 and 6 lie outside what the driver is told it may fill.
    if (dataVersion_ < 2) PutU16(block14_, 0, 4);
    // Has to precede ReadPictures, which takes its two counts from this block.
    Ask(dc, DF_PrinterVariables, block14_);

    // Date and time pictures.
    if (GetDriverVersion() >= 2) ReadPictures(dc);

    // Print mode and value formats.
    Ask(dc, DF_PrintMode, block4_);
    ReadFormats(dc);

    // Graphics kept in the printer.
    ReadStoredGraphics(dc);

    // Names.
    Ask(dc, DF_Names, block6100_);

    // RFID tag types and their sub-types.
    ReadTagTypes(dc);
    ReadTagSubtypes(dc);

    // Storage locations, identity, synchronous printing: zero unless answered.
    ReadAnsweredOrZero(dc, DF_StoreLocations, store6134_);
    ReadAnsweredOrZero(dc, DF_Identity, block6123_);
    ReadAnsweredOrZero(dc, DF_Synch, block6133_);

    // The driver option word.
    {
      // Asked directly and not through QueryDriver, whose -1 for no answer would read as an option
      // word with every bit set.
      std::vector<uint8_t> q = DriverQuery::Make(251);
      int16_t reply = 0;
      SendEscape(dc, DF_Query, q, &reply);
      optionWord_ = reply == 1 ? GetI32(q, DriverQuery::Value) : 0;
    }

    // Colour lists.
    if (GetU16(info6117_, 10) != 0) ReadColourLists(dc);

    // Halftone bitmaps, print rotation and the value beside it.
    const int halftone = QueryDriver(dc, 497);
    // Only the values 0 to 2 count as support. No answer (-1) and anything from 3 up leave
    // halftone off.
    halftone_ = halftone >= 0 && halftone <= 2;
    printRotation_ = QueryDriver(dc, 304);
    // Query 291 is sent only if the driver answered the rotation query; otherwise the value stays
    // -1.
    query291_ = printRotation_ >= 0 ? QueryDriver(dc, 291) : -1;
  }

  // The temporary DC goes; the label gets the printer's formats.
  temporary.reset();
  if (!quiet && formatsHandler_) formatsHandler_(formats_);
}

// Runs once for a label: the flag cleared at the end keeps later readings from overwriting its
// cutter settings. A count of 5 at offset 4 gives {true, 1, 5}. Without a count, a positive answer
// to query 307 gives {true, 0, 1}, and if that is missing too, cutter_ stays as it was.
void TSVisor::ReadCutterForLabel(PrinterEscapeChannel* dc) {
  Ask(dc, DF_CutterInfo, block3_);
  const int16_t perCut = GetI16(block3_, 4);
  if (perCut > 0) {
    cutter_ = {true, 1, perCut};
  } else if (QueryDriver(dc, 307) > 0) {
    cutter_ = {true, 0, 1};
  }
  askDriverCutter_ = false;
}

void TSVisor::ReadElements(PrinterEscapeChannel* dc, int count) {
  elements_.clear();
  count = Bounded(count, MaxElements);
  if (count > 0) {
    // The table is one flat run of 26-byte records, so 3 elements need 78 bytes and the third
    // starts at 52. If the request fails, the listed elements exist but are all zero.
    std::vector<uint8_t> table(static_cast<size_t>(count) * 26, 0);
    Ask(dc, DF_Elements, table);
    elements_.resize(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) std::memcpy(elements_[i].data(), table.data() + 26 * i, 26);
    return;
  }
  // No elements listed: a cutter reported in the cutter block makes the one element.
  Ask(dc, DF_CutterInfo, block3_);
  // A count below 1 means no cutter, whatever the word at offset 2 says; clearing both makes the
  // next test fail and leaves the element list empty.
  if (GetI16(block3_, 4) < 1) {
    PutI16(block3_, 4, 0);
    PutU16(block3_, 2, 0);
  }
  if (GetU16(block3_, 2) != 0) {
    // Builds the record in the layout the driver's own elements have, so readers of the list see
    // no difference. The name is cut to 15 bytes, which leaves the last byte of its 16-byte field
    // as the ending zero, and 306 is the query number GetSettingPosition maps to the cut count.
    std::array<uint8_t, 26> cutter{};
    PutU16(cutter, 0, 26);
    PutText(cutter, 2, 16, kadro::platform::CutUtf8(LoadResString(CutterElementName), 15));
    PutU16(cutter, 18, 1);
    PutU16(cutter, 20, 306);
    PutI16(cutter, 22, GetI16(block3_, 4));
    PutI16(cutter, 24, GetI16(block3_, 6));
    elements_.push_back(cutter);
  }
}

// Both picture tables have 16-byte rows and differ only in function code and count, hence one
// loop. A count of 0 leaves the table empty, as ResetToDefaults made it.
void TSVisor::ReadPictures(PrinterEscapeChannel* dc) {
  const int dates = Bounded(GetI16(block14_, 4), MaxPictures);
  const int times = Bounded(GetI16(block14_, 6), MaxPictures);
  for (auto [function, count, table] : {std::tuple{DF_DatePictures, dates, &datePictures_},
                                        std::tuple{DF_TimePictures, times, &timePictures_}}) {
    if (count <= 0) continue;
    std::vector<uint8_t> buffer(static_cast<size_t>(count) * 16, 0);
    Ask(dc, function, buffer);
    table->resize(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) std::memcpy((*table)[i].data(), buffer.data() + 16 * i, 16);
  }
}

// Appends to formats_, which is empty only because ResetToDefaults ran earlier in the same
// reading; a second call on its own would double the list.
void TSVisor::ReadFormats(PrinterEscapeChannel* dc) {
  int16_t count = 0;
  SendEscape(dc, DF_ValueFormats, 0, nullptr, &count);
  const int n = Bounded(count, MaxValueFormats);
  if (n <= 0) return;
  std::vector<uint8_t> records(static_cast<size_t>(n) * 52, 0);
  Ask(dc, DF_ValueFormats, records);
  for (int i = 0; i < n; ++i) {
    DriverValueFormat f;
    // A record is 13 words of 4 bytes, 52 in all, so word 2 of record 1 is read at 52 + 8 = 60.
    for (int w = 0; w < 13; ++w) f.Words[w] = GetI32(records, 52 * i + 4 * w);
    formats_.push_back(f);
  }
}

void TSVisor::ReadStoredGraphics(PrinterEscapeChannel* dc) {
  graphics_.clear();
  if (GetDriverVersion() >= 3)
    Ask(dc, DF_GraphicMemory, block6112_);
  else
    PutU16(block6112_, 2, 0);
  // A zero at offset 2 means the printer keeps no graphics, and GetStoredGraphicSizes uses the
  // same word to refuse. Older drivers get that zero set above without being asked.
  if (GetU16(block6112_, 2) == 0) return;
  // If bit 0x10 is missing, the whole word is replaced by 31, which sets the five bits 0x01 to
  // 0x10.
  if (!(GetU16(block6112_, 56) & 0x10)) PutU16(block6112_, 56, 31);
  int16_t count = 0;
  SendEscape(dc, DF_StoredGraphics, 0, nullptr, &count);
  const int n = Bounded(count, MaxStoredGraphics);
  if (n <= 0) return;
  std::vector<uint8_t> table(static_cast<size_t>(n) * 266, 0);
  // Each row has to carry its own size before the request, since all rows travel in one buffer.
  for (int i = 0; i < n; ++i) PutU16(table, 266 * i, 266);
  Ask(dc, DF_StoredGraphics, table);
  graphics_.resize(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) std::memcpy(graphics_[i].data(), table.data() + 266 * i, 266);
}

void TSVisor::ReadTagTypes(PrinterEscapeChannel* dc) {
  ReadEntryTable(
      tagTypes_, 2, [&](std::span<uint8_t> entry) { Ask(dc, DF_TagType, entry); },
      [](const auto& entry) { return GetI16(entry, 4) == 0; });
  for (auto& type : tagTypes_) {
    // Byte 49 is the last of the 32-byte name at offset 18, and byte 149 the last of the 32-byte
    // text at 118. Zeroing them ends both texts inside their fields, even if the driver filled
    // them to the brim.
    type[49] = 0;
    type[149] = 0;
  }
}

void TSVisor::ReadTagSubtypes(PrinterEscapeChannel* dc) {
  ReadEntryTable(
      tagSubtypes_, 4, [&](std::span<uint8_t> entry) { Ask(dc, DF_TagSubtype, entry); },
      [](const auto& entry) { return GetI32(entry, 10) == 0; });
  for (auto& subtype : tagSubtypes_) subtype[45] = 0;  // the name ends inside its field
}

// The driver may have written into the block although it did not reply with 1, so the block is
// cleared a second time and no half-filled answer reaches the accessors.
void TSVisor::ReadAnsweredOrZero(PrinterEscapeChannel* dc, int16_t function, std::span<uint8_t> block) {
  std::fill(block.begin(), block.end(), 0);
  PutU16(block, 0, static_cast<uint16_t>(block.size()));
  int16_t reply = 0;
  Ask(dc, function, block, &reply);
  if (reply != 1) {
    std::fill(block.begin(), block.end(), 0);
    PutU16(block, 0, static_cast<uint16_t>(block.size()));
  }
}

// Works in two rounds: a 10-byte request per list brings its count at offset 4, then a larger
// buffer brings the colours.
void TSVisor::ReadColourLists(PrinterEscapeChannel* dc) {
  int counts[2] = {};
  for (int list = 0; list < 2; ++list) {
    std::array<uint8_t, 10> request{};
    PutU16(request, 0, 10);
    PutU16(request, 2, static_cast<uint16_t>(list));
    Ask(dc, DF_Colours, request);
    counts[list] = Bounded(GetI16(request, 4), MaxColours);
  }
  for (int list = 0; list < 2; ++list) {
    const int n = counts[list];
    if (n <= 0) continue;
    // Six bytes of header are followed by 4 bytes per colour, so 3 colours need 18 bytes and start
    // at offsets 6, 10 and 14.
    std::vector<uint8_t> buffer(static_cast<size_t>(n) * 4 + 6, 0);
    // The size word stays 10 however long the buffer is; the count at offset 4 tells the driver
    // how many colours are wanted.
    PutU16(buffer, 0, 10);
    PutU16(buffer, 2, static_cast<uint16_t>(list));
    PutU16(buffer, 4, static_cast<uint16_t>(n));
    Ask(dc, DF_Colours, buffer);
    for (int i = 0; i < n; ++i) colours_[list].push_back(GetU32(buffer, 6 + 4 * i));
  }
}

// ---------------------------------------------------------------------------------------------
// Accessors

std::pair<uint16_t, uint16_t> TSVisor::GetVariableCapabilities() const {
  return {GetU16(block8_, 2), GetU16(block8_, 4)};
}

// The pointer leads into elements_ and is good only until the next reading; an index outside the
// list gives null.
const std::array<uint8_t, 26>* TSVisor::GetObjectInfo(int i) const {
  return i >= 0 && i < GetObjectInfoCount() ? &elements_[static_cast<size_t>(i)] : nullptr;
}

std::vector<std::string> TSVisor::Pictures(const std::vector<std::array<uint8_t, 16>>& table) {
  std::vector<std::string> out;
  for (const auto& e : table) out.push_back(GetText(e, 0, 16));
  return out;
}

std::string TSVisor::GetStoredGraphic(int i) const {
  if (i < 0 || i >= GetStoredGraphicCount()) return {};
  return GetText(graphics_[static_cast<size_t>(i)], 4, 262);
}

// Every output may be null and is then skipped. When the printer keeps no graphics the answer is
// false and the outputs are not touched.
bool TSVisor::GetStoredGraphicSizes(std::vector<int>* first, std::vector<int>* second, int* kind, bool* flagA,
                                    bool* flagB) const {
  if (GetU16(block6112_, 2) == 0) return false;
  // Each list is a count followed by its 16-bit sizes: the first has its count at 4 and sizes from
  // 6, the second its count at 30 and sizes from 32.
  for (auto [list, countAt] : {std::pair{first, size_t{4}}, std::pair{second, size_t{30}}}) {
    if (!list) continue;
    list->clear();
    const int n = Bounded(GetI16(block6112_, countAt), MaxGraphicSizes);
    for (int i = 0; i < n; ++i) list->push_back(GetI16(block6112_, countAt + 2 + 2 * i));
  }
  if (kind) *kind = 7;
  if (flagA) *flagA = GetI16(block6112_, 58) != 0;
  if (flagB) *flagB = GetI16(block6112_, 60) != 0;
  return true;
}

// The index checks of the other location methods use this clamped count, which keeps their offsets
// inside the block.
int TSVisor::GetStoreLocationCount() const { return Bounded(GetI16(store6134_, 66), MaxStoreLocations); }

int TSVisor::GetMaxStoreNameLength() const { return GetI16(store6134_, 64); }

std::string TSVisor::GetStoreLocationName(int i) const {
  if (i < 0 || i >= GetStoreLocationCount()) return {};
  return GetText(store6134_, 68 + 64 * i, 64);
}

uint8_t TSVisor::GetStoreLocationFlags(int i) const {
  if (i < 0 || i >= GetStoreLocationCount()) return 0;
  // The flags are single bytes in a row from offset 582, apart from the names, which take 64 bytes
  // each from 68.
  return store6134_[582 + i];
}

// Appends the locations that have flag 1 to the text already there: "A" and a flagged location "B"
// give "A;B". The result is the number of all locations, flagged or not, and a null argument asks
// for that number alone.
int TSVisor::GetDownloadLocationList(std::string* out) const {
  const int n = GetStoreLocationCount();
  bool first = out && out->empty();
  for (int i = 0; i < n && out; ++i) {
    if (!(GetStoreLocationFlags(i) & 1)) continue;
    if (!first) *out += ListSeparator;
    *out += GetStoreLocationName(i);
    first = false;
  }
  return n;
}

bool TSVisor::HasStoreLocation() const {
  for (int i = 0; i < GetStoreLocationCount(); ++i)
    if (GetStoreLocationFlags(i) & 1) return true;
  return false;
}

int TSVisor::GetPrinterLanguage() const { return GetU16(block6123_, 66); }
int TSVisor::GetPrinterModel() const { return GetU16(block6123_, 68); }
bool TSVisor::IsSynchPrintSupported() const { return GetI16(block6133_, 24) > 0; }
bool TSVisor::IsObjectOutputMode() const { return GetU16(block13_, 2) == 3; }
bool TSVisor::IsObjectOutputModeOption() const { return IsObjectOutputMode() && (GetU16(info6117_, 18) & 1); }

uint16_t TSVisor::DriverFlagsOf(const std::array<uint8_t, 74>& info) { return GetU16(info, 8); }

bool TSVisor::UsePrinterSideValues(bool exportInProgress) const { return HasDriverFlag(KeepsValues) && exportInProgress; }

// Outside an export, the driver's word at offset 16 and the run mode decide. During one, the
// driver flag is required. A missing storage value or one up to 1 is then enough, while a higher
// one also needs flag 0x2 on the chosen location; an unknown location number has no flags and so
// gives false.
bool TSVisor::UsePrinterSideVariables(bool exportInProgress, std::optional<int> exportStorageValue,
                                      int exportStoreNumber, bool forbiddingRunMode) const {
  if (!exportInProgress) return GetU16(info6117_, 16) != 0 && !forbiddingRunMode;
  if (!HasDriverFlag(KeepsVariables)) return false;
  if (!exportStorageValue || *exportStorageValue <= 1) return true;
  return (GetStoreLocationFlags(exportStoreNumber) & 0x2) != 0;
}

// ---------------------------------------------------------------------------------------------
// RFID tag types

namespace {
int TagId(const std::array<uint8_t, 166>& t) { return GetI16(t, 4); }
int TagFlags(const std::array<uint8_t, 166>& t) { return GetI16(t, 6); }
// The mask splits the tag types into two kinds. With 0 the type has no sub-types and its own words
// answer the questions below; otherwise the answers come from the sub-types whose bits lie in the
// mask.
int32_t TagMask(const std::array<uint8_t, 166>& t) { return GetI32(t, 86); }
int32_t SubtypeBit(const std::array<uint8_t, 314>& s) { return GetI32(s, 10); }
int SubtypeFlags(const std::array<uint8_t, 314>& s) { return GetI16(s, 54); }
// Either of the two low bits is enough for a sub-type to be offered.
bool Selectable(const std::array<uint8_t, 314>& s) { return (SubtypeFlags(s) & 0x3) != 0; }

// The entry of a table that matches, trying the last one found first; `cache` keeps the index of
// the entry found, and a miss forgets it.
template <size_t N, typename Match>
const std::array<uint8_t, N>* FindCached(const std::vector<std::array<uint8_t, N>>& table, int& cache,
                                         Match match) {
  // The cached entry is tested again with the caller's own condition, so the searches by number
  // and by name can share one cache.
  if (cache >= 0 && match(table[static_cast<size_t>(cache)])) return &table[static_cast<size_t>(cache)];
  cache = -1;
  for (size_t i = 0; i < table.size(); ++i)
    if (match(table[i])) {
      cache = static_cast<int>(i);
      return &table[i];
    }
  return nullptr;
}
}  // namespace

// The pointer leads into tagTypes_ and must not be kept across another ReadDriverInfo, which
// empties and refills the table.
const std::array<uint8_t, 166>* TSVisor::FindTagType(int id) {
  return FindCached(tagTypes_, tagTypeCache_, [&](const auto& t) { return TagId(t) == id; });
}

const std::array<uint8_t, 166>* TSVisor::FindTagTypeByName(const std::string& name) {
  return FindCached(tagTypes_, tagTypeCache_, [&](const auto& t) { return GetText(t, 18, 32) == name; });
}

const std::array<uint8_t, 314>* TSVisor::FindTagSubtype(int32_t bit) {
  return FindCached(tagSubtypes_, tagSubtypeCache_, [&](const auto& s) { return SubtypeBit(s) == bit; });
}

std::vector<const std::array<uint8_t, 314>*> TSVisor::SubtypesOf(const std::array<uint8_t, 166>& type) const {
  std::vector<const std::array<uint8_t, 314>*> out;
  const int32_t mask = TagMask(type);
  if (mask == 0) return out;
  for (const auto& s : tagSubtypes_) {
    const int32_t v = SubtypeBit(s);
    // All bits of the sub-type have to lie in the mask: mask 0x5 takes 0x1 and 0x4, but neither
    // 0x2 nor 0x3. A zero bit is excluded on its own, since it would fit any mask.
    if (v != 0 && (v & mask) == v) out.push_back(&s);
  }
  return out;
}

int TSVisor::GetTagTypeOption(int id) {
  const auto* t = FindTagType(id);
  return t ? GetI16(*t, 64) : -1;
}

// A type with sub-types is never plain, whatever its flags say.
bool TSVisor::IsPlainTagType(int id) {
  const auto* t = FindTagType(id);
  return t && TagMask(*t) == 0 && HasFlags(TagFlags(*t), 0x4);
}

bool TSVisor::HasTagUserDataField(int id) {
  const auto* t = FindTagType(id);
  if (!t) return false;
  if (TagMask(*t) == 0) return HasFlags(TagFlags(*t), 0x10);
  for (const auto* s : SubtypesOf(*t))
    if (Selectable(*s)) return true;
  return false;
}

// For a type without sub-types the number at offset 90 decides; otherwise one sub-type with flag
// 0x4 is enough.
bool TSVisor::IsTagLockable(int id) {
  const auto* t = FindTagType(id);
  if (!t) return false;
  if (TagMask(*t) == 0) return GetI16(*t, 90) > 0;
  for (const auto* s : SubtypesOf(*t))
    if (HasFlags(SubtypeFlags(*s), 0x4)) return true;
  return false;
}

bool TSVisor::IsTagUsable(int id) {
  const auto* t = FindTagType(id);
  if (!t) return false;
  if (TagMask(*t) == 0) return IsPlainTagType(id) || HasTagUserDataField(id);
  for (const auto* s : SubtypesOf(*t))
    if (Selectable(*s)) return true;
  return false;
}

bool TSVisor::IsTagUsableFor(int id, int objectKind) {
  if (!IsTagUsable(id)) return false;
  // The lookup cannot give null here, because IsTagUsable has just found the same number.
  const int flags = TagFlags(*FindTagType(id));
  // These two flags exclude: 0x20 set keeps the type from kind 301, and 0x40 from kind 304. Any
  // other object kind is refused.
  if (objectKind == 301) return !HasFlags(flags, 0x20);
  if (objectKind == 304) return !HasFlags(flags, 0x40);
  return false;
}

bool TSVisor::HasTagRoomFor(int id, int fieldType) {
  const auto* t = FindTagType(id);
  if (!t) return false;
  if (TagMask(*t) == 0) {
    if (fieldType == 1) return HasFlags(TagFlags(*t), 0x800);
    // Either flag will do for field type 2. GetFieldReadSupport tells the two apart.
    if (fieldType == 2) return TagFlags(*t) & (0x80 | 0x100);
    return false;
  }
  for (const auto* s : SubtypesOf(*t))
    if (SubtypeBit(*s) == fieldType && Selectable(*s)) return true;
  return false;
}

int TSVisor::CountTagSubtypes(int id) {
  const auto* t = FindTagType(id);
  if (!t) return 0;
  if (TagMask(*t) == 0) return 1;
  return static_cast<int>(SubtypesOf(*t).size());
}

bool TSVisor::HasSeveralTagSubtypes(int id) {
  const auto* t = FindTagType(id);
  if (!t) return false;
  // Without sub-types there are at most two fields, so several means that the plain flag and the
  // user data flag are both set.
  if (TagMask(*t) == 0) return IsPlainTagType(id) && HasTagUserDataField(id);
  int selectable = 0;
  for (const auto* s : SubtypesOf(*t))
    if (Selectable(*s)) ++selectable;
  return selectable > 1;
}

// Bit 0 asks for the type itself, even when it has sub-types. An unknown type or a bit not in its
// mask gives 0.
int TSVisor::GetTagBlockSize(int id, int32_t bit) {
  const auto* t = FindTagType(id);
  if (!t) return 0;
  if (TagMask(*t) == 0 || bit == 0) return GetI16(*t, 14);
  for (const auto* s : SubtypesOf(*t))
    if (SubtypeBit(*s) == bit) return GetI16(*s, 8);
  return 0;
}

int TSVisor::GetTagMemorySize(int id, int32_t bit) {
  const auto* t = FindTagType(id);
  if (!t) return 0;
  // The size is the number at offset 10 times the block size at 14: 28 blocks of 4 bytes give 112.
  // Sub-types keep the same pair at 6 and 8.
  if (TagMask(*t) == 0 || bit == 0) return GetI16(*t, 10) * GetI16(*t, 14);
  for (const auto* s : SubtypesOf(*t))
    if (SubtypeBit(*s) == bit) return GetI16(*s, 6) * GetI16(*s, 8);
  return 0;
}

// Puts the question of IsTagLockable to the whole table and stops at the first type that meets it.
bool TSVisor::AnyTagTypeMarked() {
  for (const auto& t : tagTypes_) {
    if (TagMask(t) == 0) {
      if (GetU16(t, 90) > 0) return true;
    } else {
      for (const auto* s : SubtypesOf(t))
        if (HasFlags(SubtypeFlags(*s), 0x4)) return true;
    }
  }
  return false;
}

bool TSVisor::CanReadTagData(int id) {
  const auto* t = FindTagType(id);
  if (!t) return false;
  if (TagMask(*t) == 0) return HasFlags(TagFlags(*t), 0x10);
  for (const auto* s : SubtypesOf(*t))
    if (SubtypeFlags(*s) & 0x3) return true;
  return false;
}

bool TSVisor::CanReadTagIntoObjects(int id) {
  const auto* t = FindTagType(id);
  if (!t) return false;
  if (TagMask(*t) != 0) return CanReadTagData(id);
  return IsPlainTagType(id) || CanReadTagData(id);
}

int TSVisor::GetFieldReadSupport(int id, int32_t field) {
  const auto* t = FindTagType(id);
  if (!t) return 0;
  // The flags were read as a signed word; the cast drops the extended sign, so bit 0x8000 cannot
  // turn the number negative.
  const int flags = static_cast<uint16_t>(TagFlags(*t));
  if (TagMask(*t) == 0) {
    if (field == 1) return HasFlags(flags, 0x800) ? 2 : 0;
    // The answer is a pair of bits: flag 0x80 adds 2 and flag 0x100 adds 1, so both give 3. For a
    // type with sub-types the sub-type's whole flag word is returned instead.
    if (field == 2) return (HasFlags(flags, 0x80) ? 2 : 0) + (HasFlags(flags, 0x100) ? 1 : 0);
    return 0;
  }
  if (field == 0 || !HasFlags(TagMask(*t), field)) return 0;
  for (const auto* s : SubtypesOf(*t))
    if (SubtypeBit(*s) == field) return static_cast<uint16_t>(SubtypeFlags(*s));
  return 0;
}

namespace {
// The two fields of a tag type without field types, as its field-type list names them.
constexpr unsigned UniqueIdFieldName = 1377;
constexpr unsigned UserDataFieldName = 1376;
// What an object does with its tag data field: choices 0, 1 and 2.
constexpr unsigned DataFieldChoiceName = 9159;

// Texts and numbers live in two parallel lists, so items are added through here to keep the same
// index in both.
void AddComboItem(TComboBoxData& combo, const std::string& text, uint32_t data) {
  combo.Strings.push_back(text);
  combo.ItemDatas.push_back(data);
}

// The bits of choices 0, 1 and 2 in a tag type's own offer words, by field type and object kind.
std::array<int, 3> PlainChoiceBits(int objectKind, int32_t fieldType) {
  // The bits follow a pattern: field type 1 uses those of type 2 shifted left by 3, and kind 304
  // those of the other kinds shifted by 6, so 0x1 becomes 0x8, 0x40 and 0x200.
  if (objectKind == 304) return fieldType == 1 ? std::array<int, 3>{0x200, 0x400, 0x800} : std::array<int, 3>{0x40, 0x80, 0x100};
  return fieldType == 1 ? std::array<int, 3>{0x8, 0x10, 0x20} : std::array<int, 3>{0x1, 0x2, 0x4};
}
}  // namespace

// Takes the first item with the number. On a miss the selection stays as it is, and the false
// result lets callers fall back to another choice.
bool SelectComboItemById(TComboBoxData& combo, uint32_t id) {
  for (size_t i = 0; i < combo.ItemDatas.size(); ++i)
    if (combo.ItemDatas[i] == id) {
      combo.Select(static_cast<int>(i));
      return true;
    }
  return false;
}

bool TSVisor::FillTagTypeCombo(int objectKind, int currentTagType, TComboBoxData& combo) {
  combo.Clear();
  if (objectKind != 301 && objectKind != 304) return false;
  // In the order the list shows them: by name, so that the first shown is the one taken when
  // the object has no tag type yet.
  std::vector<std::pair<std::string, int>> usable;
  for (const auto& t : tagTypes_) {
    const int id = TagId(t);
    const std::string name = GetText(t, 18, 32);
    if (id != 0 && !name.empty() && IsTagUsableFor(id, objectKind)) usable.emplace_back(name, id);
  }
  // Pairs compare by name first and then by number, so types with the same name also come in a
  // fixed order.
  std::sort(usable.begin(), usable.end());
  for (const auto& [name, id] : usable) AddComboItem(combo, name, static_cast<uint32_t>(id));
  if (combo.Strings.empty()) return false;
  if (!SelectComboItemById(combo, static_cast<uint32_t>(currentTagType))) combo.Select(0);
  return true;
}

void TSVisor::FillTagSubtypeCombo(TComboBoxData& combo, int id) {
  // The selected number has to be taken before Clear. It is looked up again at the end; if the new
  // type does not offer it, no replacement is chosen here.
  const bool had = combo.SelIndex >= 0 && combo.SelIndex < static_cast<int>(combo.ItemDatas.size());
  const uint32_t kept = had ? combo.ItemDatas[static_cast<size_t>(combo.SelIndex)] : 0;
  combo.Clear();
  const auto* t = FindTagType(id);
  if (t == nullptr) return;
  if (TagMask(*t) == 0) {
    // The item numbers 1 and 2 are the field types the methods above test for a type without
    // sub-types.
    AddComboItem(combo, LoadResString(UniqueIdFieldName), 1);
    AddComboItem(combo, LoadResString(UserDataFieldName), 2);
  } else {
    for (const auto* sub : SubtypesOf(*t))
      if (Selectable(*sub)) AddComboItem(combo, GetText(*sub, 14, 32), static_cast<uint32_t>(SubtypeBit(*sub)));
  }
  if (had) SelectComboItemById(combo, kept);
}

// Works on a combo that is already filled. With sub-types it takes the first selectable one the
// combo holds; otherwise it prefers user data (2) over the unique id (1).
void TSVisor::SelectDefaultTagSubtype(TComboBoxData& combo, int id) {
  const auto* t = FindTagType(id);
  if (t == nullptr) return;
  if (TagMask(*t) != 0) {
    for (const auto* sub : SubtypesOf(*t))
      if (Selectable(*sub) && SelectComboItemById(combo, static_cast<uint32_t>(SubtypeBit(*sub)))) return;
    return;
  }
  if (HasTagUserDataField(id))
    SelectComboItemById(combo, 2);
  else if (IsPlainTagType(id))
    SelectComboItemById(combo, 1);
}

bool TSVisor::FillTagFieldCombo(TComboBoxData& combo, int id, int objectKind, int32_t fieldType, int current,
                                bool takeDefault) {
  combo.Clear();
  int offered = 0, preset = 0;
  // The bits for sub-types, in choice order and not in bit order: choice 0 is 0x80, choice 1 is
  // 0x40 and choice 2 is 0x100. Types without sub-types replace them with their own set.
  std::array<int, 3> bits{0x80, 0x40, 0x100};
  if (const auto* t = FindTagType(id)) {
    if (TagMask(*t) == 0) {
      if (fieldType == 1 || fieldType == 2) {
        bits = PlainChoiceBits(objectKind, fieldType);
        // The type's offered choices are at offset 70 and the preset at 72; a sub-type keeps the
        // same pair at 46 and 48.
        offered = static_cast<uint16_t>(GetI16(*t, 70));
        preset = static_cast<uint16_t>(GetI16(*t, 72));
      }
    } else if (fieldType != 0 && (fieldType & TagMask(*t)) == fieldType) {
      for (const auto* sub : SubtypesOf(*t))
        if (SubtypeBit(*sub) == fieldType) {
          offered = static_cast<uint16_t>(GetI16(*sub, 46));
          preset = static_cast<uint16_t>(GetI16(*sub, 48));
        }
    }
  }
  int wanted = current;
  if (takeDefault) {
    wanted = 0;
    // Counting down lets the lowest preset choice win: if choices 1 and 2 are both marked, 1 is
    // written last and stays. Without any mark the wanted choice is 0.
    for (int i = 2; i >= 0; --i)
      if (preset & bits[static_cast<size_t>(i)]) wanted = i;
  }
  for (int i = 0; i < 3; ++i)
    if (offered & bits[static_cast<size_t>(i)])
      AddComboItem(combo, LoadResString(DataFieldChoiceName + static_cast<unsigned>(i)), static_cast<uint32_t>(i));
  // With nothing offered the combo still shows choice 0, so there is a selection to read, while
  // false tells the caller that there is nothing to choose.
  if (combo.Strings.empty()) {
    AddComboItem(combo, LoadResString(DataFieldChoiceName), 0);
    combo.Select(0);
    return false;
  }
  if (!SelectComboItemById(combo, static_cast<uint32_t>(wanted))) combo.Select(0);
  return true;
}

int TSVisor::FitTagData(int id, int fieldType, int limit, const std::string& text, bool placeholder,
                        char* destination, int room) {
  const auto* t = FindTagType(id);
  if (!t) return 0;
  std::string data;
  int length = 0;
  if (!placeholder) {
    data = text;
    if (HasTagRoomFor(id, fieldType) && limit > 0 && static_cast<size_t>(limit) < data.size()) data.resize(limit);
    // A limit above the text length wins: "ABC" with limit 8 answers 8, with 3 bytes copied and 5
    // zeros behind them.
    length = std::max(static_cast<int>(data.size()), limit);
  } else if (TagMask(*t) != 0) {
    for (const auto* s : SubtypesOf(*t))
      if (SubtypeBit(*s) == fieldType) {
        length = GetI16(*s, 6) * GetI16(*s, 8);
        // The limit only narrows the sub-type's memory: with 8 blocks of 4 bytes, limit 12 gives
        // 12, while 0 or 40 leave 32.
        if (limit >= 1 && limit <= length) length = limit;
      }
    data.assign(static_cast<size_t>(std::max(length, 0)), '?');
  } else if (fieldType == 2) {
    length = limit >= 1 ? limit : GetI16(*t, 10) * GetI16(*t, 14);
    data.assign(static_cast<size_t>(std::max(length, 0)), '?');
  } else {
    // Any field type but 2 shows the type's own text at offset 118, and the limit plays no part.
    data = GetText(*t, 118, 32);
    length = static_cast<int>(data.size());
  }
  if (!destination || room <= 0) return 0;
  std::memset(destination, 0, static_cast<size_t>(room));
  // Keeps one byte for the ending zero, which the clearing above has already written: a room of 8
  // holds at most 7 bytes.
  if (length >= room) length = room - 1;
  // The length may exceed the text, so the copy is bounded by the text's size as well; otherwise
  // it would read past its end.
  const int copied = std::min(std::max(length, 0), static_cast<int>(data.size()));
  std::memcpy(destination, data.data(), static_cast<size_t>(copied));
  return length;
}
