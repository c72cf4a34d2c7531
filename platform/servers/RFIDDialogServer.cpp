/*
 * Serves the RFID dialog and the EPC conversions to automation clients. For a dialog, Invoke picks
 * a mode and RunDialog loads the exchange file into an ExchangeIni, lets TRFIDDialogWindow edit it
 * in memory, and saves it only when the dialog ends with OK. The window offers the tag types found
 * in the file and the label's variables, and CloseWindow writes the choices back. Conversions
 * bypass the file: Convert passes the work to the EPC codec and leaves errorCode and errorText for
 * later calls to read.
 */
#include "platform/servers/RFIDDialogServer.h"

#include "platform/core/TextConv.h"
#include "platform/framework/TControl.h"
#include "platform/servers/EpcCodec.h"
#include "platform/servers/ServerDialogTemplates.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace kadro::platform {
namespace {

// The message id the server reports for a conversion it cannot do.
constexpr int32_t kConversionFailed = 32553;

// Ids of the two list boxes; they have to agree with the controls of the dialog's template.
constexpr int kTypeListId = 101;
constexpr int kVariableListId = 102;

// Strips spaces and tabs only. Text made of nothing else comes out empty, as both ends meet.
std::string Trim(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
  return s.substr(b, e - b);
}

int32_t MemberId(const std::shared_ptr<TAutoDispatch>& d, const char* name) { return d ? d->GetIdOfName(name) : -1; }

// Calls a member by its name. A null object, an unknown name and a refused call all give an empty
// value, so ListLabelVariables can go from object to object without checking each step.
TAutoVal CallByName(const std::shared_ptr<TAutoDispatch>& d, const char* name, TDispatchKind kind,
                    std::vector<TAutoVal> args = {}) {
  const int32_t id = MemberId(d, name);
  if (id < 0) return {};
  bool ok = true;
  TAutoVal v = d->Invoke(id, kind, args, ok);
  return ok ? v : TAutoVal();
}

}  // namespace

// --- the exchange file -----------------------------------------------------------------------

bool ExchangeIni::Load(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // A file that cannot be opened leaves the sections already held as they were, since they are
  // cleared only after this.
  if (!in) return false;
  sections_.clear();
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::string t = Trim(line);
    // Blank lines and comments are not kept, so a later Save writes the file without them.
    if (t.empty() || t[0] == ';') continue;
    // Tested before the search for '=', so a bracketed name that holds an equals sign still opens
    // a section.
    if (t.front() == '[' && t.back() == ']') {
      sections_.push_back({t.substr(1, t.size() - 2), {}});
      continue;
    }
    const size_t eq = line.find('=');
    // A line without '=' is dropped, and so is one that comes before the first section, which
    // would have nowhere to go.
    if (eq == std::string::npos || sections_.empty()) continue;
    // Only the first '=' divides, and only the key is trimmed: " a = b=c" gives key "a" and value
    // " b=c", its leading space kept.
    sections_.back().Lines.emplace_back(Trim(line.substr(0, eq)), line.substr(eq + 1));
  }
  return true;
}

bool ExchangeIni::Save(const std::string& path) const {
  std::ostringstream out;
  for (const Section& s : sections_) {
    out << "[" << s.Name << "]\r\n";
    for (const auto& [k, v] : s.Lines) out << k << "=" << v << "\r\n";
  }
  // The text is put together in memory first; the file is opened, and emptied, only once all of it
  // is ready.
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file << out.str();
  // Flushed before the state is read, so that a write error held back by buffering still counts as
  // a failure.
  file.flush();
  return static_cast<bool>(file);
}

// The first section of that name wins, whatever its case. The pointer leads into sections_, so
// adding a section can make it invalid.
ExchangeIni::Section* ExchangeIni::Find(const std::string& name) {
  for (Section& s : sections_)
    if (EqualsNoCase(s.Name, name)) return &s;
  return nullptr;
}

const ExchangeIni::Section* ExchangeIni::Find(const std::string& name) const {
  for (const Section& s : sections_)
    if (EqualsNoCase(s.Name, name)) return &s;
  return nullptr;
}

// The default stands in for a missing section or key only; a key that is present without a value
// gives an empty string.
std::string ExchangeIni::Get(const std::string& section, const std::string& key, const std::string& def) const {
  if (const Section* s = Find(section))
    for (const auto& [k, v] : s->Lines)
      if (EqualsNoCase(k, key)) return v;
  return def;
}

// Changes a value in its place, or adds the key at the end of its section and the section at the
// end of the file, so the order of what was there is kept.
void ExchangeIni::Set(const std::string& section, const std::string& key, const std::string& value) {
  Section* s = Find(section);
  if (s == nullptr) {
    sections_.push_back({section, {}});
    s = &sections_.back();
  }
  for (auto& [k, v] : s->Lines)
    if (EqualsNoCase(k, key)) {
      v = value;
      return;
    }
  s->Lines.emplace_back(key, value);
}

// --- the dialog --------------------------------------------------------------------------------

TRFIDDialogWindow::TRFIDDialogWindow(TWindow* parent, int mode, ExchangeIni& ini, std::vector<TLabelVariableEntry> variables)
    : TDialog(parent, RfidTagTemplate, ServerDialogModule(RfidTagTemplate)),
      mode_(mode),
      ini_(ini),
      variables_(std::move(variables)) {
  static const char* const kCaptions[] = {"RFID Tag", "RFID Settings", "RFID Read Range", "RFID Read and Store"};
  // A mode outside 0 to 3 takes the first caption.
  SetCaption(kCaptions[mode_ >= 0 && mode_ <= 3 ? mode_ : 0]);
  typeList_ = new TListBox(this, kTypeListId);
  variableList_ = new TListBox(this, kVariableListId);
  // Texts and places come from the template.
  new TButton(this, IDOK, std::string(), true);
  new TButton(this, IDCANCEL);
}

std::vector<std::string> TRFIDDialogWindow::Variables() const {
  std::vector<std::string> names;
  for (const TLabelVariableEntry& v : variables_) names.push_back(v.Name);
  return names;
}

void TRFIDDialogWindow::SetupWindow() {
  TDialog::SetupWindow();
  // The printer's tag types, the current one selected.
  const int count = std::atoi(ini_.Get("GENERAL", "nRFIDs", "0").c_str());
  // Compared as text below. A type without an nID reads as empty and so does not match the "-1"
  // that stands for no current type.
  const std::string current = ini_.Get("RFIDData", "nID", "-1");
  typeSections_.clear();
  for (int i = 0; i < count && i < 256; ++i) {
    const std::string section = "kdmRFID" + std::to_string(i);
    const int at = typeList_->AddString(ini_.Get(section, "szName"));
    if (at < 0) continue;
    // Maps a list row to the number of its kdmRFID section, by the row AddString returned. Rows
    // that no section has claimed hold -1.
    if (static_cast<size_t>(at) >= typeSections_.size()) typeSections_.resize(static_cast<size_t>(at) + 1, -1);
    typeSections_[static_cast<size_t>(at)] = i;
    if (ini_.Get(section, "nID") == current) typeList_->SetSelIndex(at);
  }
  // Read after the list is filled and the current type selected: CloseWindow compares with this
  // row to tell whether the user picked another type.
  shownType_ = typeList_->GetSelIndex();
  for (const TLabelVariableEntry& v : variables_) variableList_->AddString(v.Name);
}

// Gives -1 for a row outside the map, which includes the negative row of a list without a
// selection.
int TRFIDDialogWindow::TypeSectionAt(int row) const {
  if (row < 0 || static_cast<size_t>(row) >= typeSections_.size()) return -1;
  return typeSections_[static_cast<size_t>(row)];
}

// Takes the choices over into the exchange data, in mode 0 and on OK only, while the lists can
// still be asked. The other modes close without changing a value.
void TRFIDDialogWindow::CloseWindow(int retVal) {
  if (retVal == IDOK && mode_ == 0 && typeList_ != nullptr && variableList_ != nullptr) {
    const int typeRow = typeList_->GetSelIndex();
    const int variableRow = variableList_->GetSelIndex();
    // The type goes before the variable: WriteChosenType sets the field's nBlocks to 0, and that
    // makes WriteChosenVariable size the field for the new type. The other way round, the reset
    // would wipe the block count just worked out.
    if (typeRow != shownType_ && TypeSectionAt(typeRow) >= 0) WriteChosenType(TypeSectionAt(typeRow));
    // The row serves directly as an index into variables_, so the list must keep the order in
    // which SetupWindow added the names.
    if (variableRow >= 0 && static_cast<size_t>(variableRow) < variables_.size())
      WriteChosenVariable(variables_[static_cast<size_t>(variableRow)]);
    // A tag the user set up is a tag the label uses.
    if (typeRow != shownType_ || variableRow >= 0) ini_.Set("GENERAL", "bUseRFTagInLabel", "1");
  }
  TDialog::CloseWindow(retVal);
}

// Looks up how many blocks a data field may fill. If several sections match, the last one counts,
// as neither loop stops at a hit.
int TRFIDDialogWindow::BlocksOfField(uint32_t fieldType) const {
  // A field type names its own blocks; a tag type without field types has one memory.
  int blocks = 0;
  if (fieldType != 0) {
    const int fieldTypes = std::atoi(ini_.Get("GENERAL", "nRFIDFieldTypes", "0").c_str());
    for (int j = 0; j < fieldTypes && j < 256; ++j) {
      const std::string section = "kdmRfidFieldType" + std::to_string(j);
      if (std::strtoul(ini_.Get(section, "FieldTypeID", "0").c_str(), nullptr, 10) == fieldType)
        blocks = std::atoi(ini_.Get(section, "nBlocks", "0").c_str());
    }
  } else {
    // Reads the nID as it stands now, so after WriteChosenType this is the newly chosen type.
    const std::string current = ini_.Get("RFIDData", "nID", "-1");
    const int count = std::atoi(ini_.Get("GENERAL", "nRFIDs", "0").c_str());
    for (int i = 0; i < count && i < 256; ++i) {
      const std::string section = "kdmRFID" + std::to_string(i);
      if (ini_.Get(section, "nID") == current) blocks = std::atoi(ini_.Get(section, "nBlocks", "0").c_str());
    }
  }
  // An unknown type or a count of 0 still gives one block, and no count goes above 4096.
  return std::clamp(blocks, 1, 4096);
}

void TRFIDDialogWindow::WriteChosenType(int section) {
  const std::string type = "kdmRFID" + std::to_string(section);
  ini_.Set("RFIDData", "nID", ini_.Get(type, "nID", "-1"));
  // Another type brings its own memory: one data field of the first field type it offers
  // (SupportedDataFields holds their bits), without blocks until data is given.
  const uint32_t offered = static_cast<uint32_t>(std::strtoul(ini_.Get(type, "SupportedDataFields", "0").c_str(), nullptr, 10));
  // Stays 0 when no listed field type is offered; BlocksOfField then goes by the tag type's own
  // block count.
  uint32_t fieldType = 0;
  const int fieldTypes = std::atoi(ini_.Get("GENERAL", "nRFIDFieldTypes", "0").c_str());
  for (int j = 0; j < fieldTypes && j < 256; ++j) {
    const std::string id = ini_.Get("kdmRfidFieldType" + std::to_string(j), "FieldTypeID", "0");
    const uint32_t bit = static_cast<uint32_t>(std::strtoul(id.c_str(), nullptr, 10));
    // All bits of the id must be offered. With 6 offered and ids 1, 2 and 4 listed, 1 fails (1 & 6
    // is 0) and 2 is taken; the break keeps 4 from replacing it.
    if (bit != 0 && (bit & offered) == bit) {
      fieldType = bit;
      break;
    }
  }
  ini_.Set("RFIDData", "NumOfDataFields", "1");
  static const char* const kFreshField[][2] = {
      {"nBlocks", "0"}, {"bIsEPC", "0"}, {"EPCHeader", "0"}, {"EPCEncodingID", "0"}, {"IsReadStoreRequired", "0"},
      {"nBlockStart", "0"}, {"nBlockLockStart", "0"}, {"nBlockLockNumber", "0"}, {"bHasUnifiedBlocks", "0"}};
  // Overwrites what the previous type left in these keys; other keys of the section stay.
  for (const auto& [key, value] : kFreshField) ini_.Set("RFIDDataField0", key, value);
  ini_.Set("RFIDDataField0", "FieldTypeID", std::to_string(fieldType));
}

void TRFIDDialogWindow::WriteChosenVariable(const TLabelVariableEntry& variable) {
  // The first data field takes the variable's value as text, over all its blocks as one: a value
  // longer than one block fills the blocks after it.
  if (std::atoi(ini_.Get("RFIDData", "NumOfDataFields", "0").c_str()) < 1) {
    // Without a data field yet, one is made with field type 0, which sizes it by the tag type.
    ini_.Set("RFIDData", "NumOfDataFields", "1");
    ini_.Set("RFIDDataField0", "FieldTypeID", "0");
  }
  // A field that already has blocks keeps its count and its bHasUnifiedBlocks; only an unsized one
  // is filled in here. A field type of 8 blocks gives "8" and "1", one of a single block "1" and
  // "0".
  if (std::atoi(ini_.Get("RFIDDataField0", "nBlocks", "0").c_str()) < 1) {
    const uint32_t fieldType =
        static_cast<uint32_t>(std::strtoul(ini_.Get("RFIDDataField0", "FieldTypeID", "0").c_str(), nullptr, 10));
    const int blocks = BlocksOfField(fieldType);
    ini_.Set("RFIDDataField0", "nBlocks", std::to_string(blocks));
    ini_.Set("RFIDDataField0", "bHasUnifiedBlocks", blocks > 1 ? "1" : "0");
  }
  ini_.Set("0RFIDBlockData0", "nNum", "1");
  ini_.Set("0RFIDBlockData0", "nType", "4");
  ini_.Set("0RFIDBlockData0", "Data", "");
  // The link to the variable is its id, not its name; a variable that reported no id is written as
  // -1.
  ini_.Set("0RFIDBlockData0", "VarID", std::to_string(variable.Id));
}

// --- the server --------------------------------------------------------------------------------

std::vector<TLabelVariableEntry> ListLabelVariables(const std::shared_ptr<TAutoDispatch>& label) {
  std::vector<TLabelVariableEntry> found;
  const auto vars = CallByName(label, "Variables", TDispatchKind::PropertyGet).AsDispatch();
  const int count = CallByName(vars, "Count", TDispatchKind::PropertyGet).AsLong();
  // The collection counts from 1. The upper bound limits the loop whatever count the label
  // reports.
  for (int i = 1; i <= count && i <= 100000; ++i) {
    const auto var = CallByName(vars, "Item", TDispatchKind::Method, {int32_t(i)}).AsDispatch();
    const std::string name = Utf16ToUtf8(CallByName(var, "Name", TDispatchKind::PropertyGet).AsText());
    const TAutoVal id = CallByName(var, "ID", TDispatchKind::PropertyGet);
    // A variable without a name is left out, as the list could not show it.
    if (!name.empty()) found.push_back({name, id.IsEmpty() ? -1 : static_cast<int32_t>(id.AsLong())});
  }
  return found;
}

// Answers 0 when the file was saved, 1 when the dialog ended without OK, and 2 when the file could
// not be read or written. Without OK the edits are dropped with the local ini and the file stays
// untouched.
long RFIDDialogServer::RunDialog(int mode, intptr_t parent, const std::string& file,
                                 const std::shared_ptr<TAutoDispatch>& label) {
  ExchangeIni ini;
  if (file.empty() || !ini.Load(file)) return 2;
  TRFIDDialogWindow dialog(parent ? TWindow::FromHandle(static_cast<HWND>(parent)) : nullptr, mode, ini,
                           ListLabelVariables(label));
  if (dialog.Execute() != IDOK) return 1;
  return ini.Save(file) ? 0 : 2;
}

// Answers 0 with the result in out, or 1 with out empty and the reason in errorCode and errorText.
// Both are reset first, so they describe the latest conversion only.
long RFIDDialogServer::Convert(int mode, const std::string& input, std::string& out) {
  out.clear();
  errorCode = 0;
  errorText.clear();
  const std::vector<std::string> values = SplitConversionInput(input);
  const int first = values.empty() ? 0 : std::atoi(values[0].c_str());
  // The first value is the number the conversion goes by, the rest are its parts. Empty input is
  // handled apart because begin() + 1 would step past the end.
  const std::vector<std::string> parts(values.empty() ? values.begin() : values.begin() + 1, values.end());
  std::string error;
  switch (mode) {
    case 1:
      if (EncodeEpc(first, parts, out, error)) return 0;
      break;
    case 2: {
      std::vector<int> bits;
      if (EpcPartLengths(first, parts, bits, error)) {
        // Lengths are joined by bars, with none in front: 3, 20 and 24 become "3|20|24".
        for (size_t i = 0; i < bits.size(); ++i) out += (i ? "|" : "") + std::to_string(bits[i]);
        return 0;
      }
      break;
    }
    case 3: out = std::to_string(EpcEncodingOfHeader(first)); return 0;
    case 4: out = std::to_string(EpcBitLength(first)); return 0;
    default: error = "Unknown conversion " + std::to_string(mode) + ".";
  }
  // Reached by failures only, as each success returns above. An encoder may have written part of
  // its result by then, so it is cleared again.
  out.clear();
  errorCode = kConversionFailed;
  errorText = error;
  return 1;
}

// A case that lacks its arguments, or is called in the wrong way, breaks out to the shared end,
// where ok turns false.
TAutoVal RFIDDialogServer::Invoke(int32_t dispId, TDispatchKind kind, std::vector<TAutoVal>& args, bool& ok) {
  ok = true;
  switch (dispId) {
    case 1: return TAutoVal(int32_t{0});
    case 2:
    case 8:
    case 9:
    case 203: {
      if (args.size() < 2) break;
      // Members 2, 9, 8 and 203 open the same dialog in modes 0, 1, 2 and 3.
      const int mode = dispId == 2 ? 0 : dispId == 9 ? 1 : dispId == 8 ? 2 : 3;
      const std::shared_ptr<TAutoDispatch> label = args.size() > 2 ? args[2].AsDispatch() : nullptr;
      return TAutoVal(int32_t(RunDialog(mode, args[0].AsLong(), Utf16ToUtf8(args[1].AsText()), label)));
    }
    case 3: {
      if (args.size() < 3 || !args[2].Is<std::u16string*>()) break;
      std::string out;
      // The caller's text is set on failure too, to an empty string; the returned code tells the
      // two apart.
      const long r = Convert(args[0].AsLong(), Utf16ToUtf8(args[1].AsText()), out);
      *args[2].Get<std::u16string*>() = Utf8ToUtf16(out);
      return TAutoVal(int32_t(r));
    }
    case 4:
      if (kind != TDispatchKind::PropertyGet) break;
      return TAutoVal(errorCode);
    case 202:
      if (args.empty() || !args[0].Is<std::u16string*>()) break;
      *args[0].Get<std::u16string*>() = Utf8ToUtf16(errorText);
      return {};
    default: break;
  }
  ok = false;
  return {};
}

}  // namespace kadro::platform
