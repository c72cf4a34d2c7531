#include "labelfile/kadroDocument.h"

#include "labelfile/TStockDocument.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <fstream>
#include <map>

#include "services/DocFileAccess.h"
#include "services/ErrorReport.h"
#include "services/MessageIds.h"
#include "services/RunLog.h"
#include "services/StringResources.h"
#include "services/TKadroProfile.h"
#include "services/TDeskTop.h"
#include "label/TLabel.h"
#include "labelfile/OlePartList.h"
#include "labelfile/kadroDocManager.h"
#include "objects/TOleObject.h"
#include "platform/core/FileAccess.h"
#include "platform/framework/TApplication.h"
#include "platform/framework/TOleView.h"
#include "platform/core/FileAttributes.h"
#include "platform/core/TextConv.h"
#include "platform/core/Process.h"
#include "platform/core/SystemTime.h"
#include "platform/ole/TOcPropertySet.h"

namespace {

constexpr int kNoDefaultStream = 10001;
constexpr unsigned kUntitled = 32503;
constexpr unsigned kReadOnlySuffix = 9095;
constexpr const char* kDefaultStream = "Contents";
constexpr const char* kPreview = "KADRO Preview";
constexpr const char* kLargePreview = "KADRO Preview Big";
constexpr DWORD kStreamRead = STGM_READ | STGM_SHARE_EXCLUSIVE;
constexpr DWORD kStreamWrite = STGM_READWRITE | STGM_SHARE_EXCLUSIVE;
constexpr int kSummaryRoom = 261;

// The summary texts: set, property id, index into SummaryTexts.
struct SummaryProperty {
  const FMTID* set;
  PROPID id;
  int index;
};
const SummaryProperty kSummary[] = {
    {&FMTID_SummaryInformation, 2, 0}, {&FMTID_SummaryInformation, 3, 1},
    {&FMTID_SummaryInformation, 4, 2}, {&FMTID_SummaryInformation, 5, 3},
    {&FMTID_SummaryInformation, 6, 4}, {&FMTID_SummaryInformation, 9, 5},
    {&FMTID_DocSummaryInformation, 2, 6},
};
// The summary information's stamps of a save (its standard property ids).
constexpr PROPID kLastSavedBy = 8;
constexpr PROPID kCreated = 12;
constexpr PROPID kLastSaved = 13;
constexpr PROPID kApplicationName = 18;


}  // namespace

const std::array<const char*, 57>& kadroDocument::StreamNames() {
  static const std::array<const char*, 57> names = {
      "",                        // 0: the default stream
      "V30 Data", "V2R3 Data", "Vivar", "V2R4 Data", "V2R5 Data", "V21R2 Data", "V21R6 Data", "Vivar2",
      "V26 Data", "V3 Data", "V31 Data", "", "V32 Data", "V32 CP Storages", "V32 Background Picture",
      "V322 Data", "V33 Data", "V33 Revision History Data", "V36 Data", "V364 Data", "", "V365 Data",
      "V365+ Data", "V40 Data", "V401 Data", "OEM Data", "V402 Data", "V403 Data", "V404 Data",
      "RFIDTag Data", "V41 Data", "", "V5 Data", "V501 Data", "V502 Data", "", "V503 Data",
      "Barcodes Data", "Embedded Graphics Data", "", "V503 Enh Data", "RFID Plugin Data", "V52 Data", "",
      "Justification Stream Data", "GS1 128 CheckDigit Stream Data", "RTF Variable Height",
      "GS1 Expanded Stacked", "Marker Line", "Barcode Mils", "Barcode Codepage", "V54 Data",
      "Barcode Prefered Print", "V6 Data", "", "V61 Data"};
  return names;
}

bool kadroDocument::IsNeverCreated(int n) { return n == 3 || n == 8 || StreamNames()[static_cast<size_t>(n)][0] == '\0'; }

kadroDocument::kadroDocument(TDocument*, kadroDocManager* manager) : TCommonDocData(false), manager_(manager) {
  Label->Document = this;
}

kadroDocument::~kadroDocument() {
  // The views read the label, which goes with this part of the document.
  DeleteViews();
  for (int n = 0; n < TIO::kStreamCount; ++n) {
    if (Label == nullptr) break;
    Label->AttachInStream(nullptr, n);
    Label->AttachOutStream(nullptr, n);
  }
  if (Label != nullptr && Label->Document == this) Label->Document = nullptr;
}

bool kadroDocument::ReadOnlyOpenSet() const { return manager_ != nullptr && manager_->bReadOnlyOpen; }

// ---------------------------------------------------------------------------------------------
// Text-label test, open mode, InitDoc

bool kadroDocument::IsTextLabelFile(const std::string& path) {
  if (path.empty() || !kadro::platform::IsRegularFile(path)) return false;
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  // A text label is read whole into memory; one larger than any label could be (a sparse file
  // of a gigabyte) is no text label, and the compound-file reader refuses it by its size.
  constexpr std::streamoff kMaxTextLabel = std::streamoff{64} << 20;
  in.seekg(0, std::ios::end);
  if (!in || in.tellg() > kMaxTextLabel) return false;
  in.seekg(0);
  char buffer[512] = {};
  in.read(buffer, 511);
  const char* at = buffer;
  int matches = 0;
  while (matches < 5) {
    const char* found = std::strstr(at, "\r\n");
    if (found == nullptr) break;
    ++matches;
    at = found + 2;
  }
  if (matches < 5) return false;
  TKadroProfile profile("GENERAL", path);
  char magic[20] = {};
  profile.GetString("Magic", magic, sizeof magic, "");
  return std::strcmp(magic, "KadroLabel") == 0;
}

bool kadroDocument::PrepareOpen() {
  if (IsTextLabelFile(GetDocPath())) TextLabel = true;
  const std::string& path = GetDocPath();
  bool readOnly = false;
  if (!path.empty()) {
    const DWORD attributes = GetFileAttributes(path);
    readOnly = attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_READONLY) != 0;
  }
  readOnlyFile_ = readOnly;
  openMode_ = ReadOnlyOpenSet() || readOnly ? ReadOnlyMode : ReadWriteMode;
  return true;
}

namespace {

bool HasStream(const TOcStorage& storage, const char* name) {
  for (const STATSTG& e : storage.EnumElements())
    if (e.type == STGTY_STREAM && kadro::platform::EqualsNoCase(e.name, name)) return true;
  return false;
}

}  // namespace

bool kadroDocument::OpenStorage(DWORD mode) {
  const std::string& path = GetDocPath();
  std::string error;
  if (path.empty()) {
    storage_ = TOcStorage::Create("", STGM_READWRITE | STGM_SHARE_EXCLUSIVE | STGM_TRANSACTED, &error);
  } else {
    storage_ = TOcStorage::Open(path, mode, &error);
  }
  oc_.SetStorage(storage_.get());
  if (!storage_) WriteRunLog("...cannot open the storage of %s: %s\r\n", path.c_str(), error.c_str());
  return storage_ != nullptr;
}

bool kadroDocument::InitDoc() {
  WriteRunLog("...InitDoc BEGIN\r\n");
  if (Label != nullptr && GetDocPath().empty() && Label->GetPrinter().ErrorCode == 4104)
    Label->GetPrinter().ClearErrorCode();
  const std::string& path = GetDocPath();
  // A FIFO or a device named as a label is refused at once: reading it could wait for ever.
  if (!path.empty() && kadro::platform::PathExists(path) && !kadro::platform::IsRegularFile(path)) {
    WriteRunLog("...InitDoc %s is not a file\r\n", path.c_str());
    return false;
  }
  if (IsTextLabelFile(path)) {
    WriteRunLog("....IsTextFile = true\r\n");
    PrepareOpen();
    if (readOnlyFile_)
      WriteRunLog("....The file \"%s\" has FILE_ATTRIBUTE_READONLY enabled.\r\n", path.c_str());
    TextLabel = true;
    return true;
  }
  WriteRunLog("...InitDoc END (TOleDocument::InitDoc() called after!)\r\n");
  PrepareOpen();
  if (OpenStorage(openMode_)) return true;
  if ((openMode_ & 3) == STGM_READ || GetDocPath().empty()) return false;
  WriteRunLog("...InitDoc TOleDocument::InitDoc() failed! Trying ReadOnly open!\r\n");
  if (manager_ != nullptr) manager_->bReadOnlyOpen = true;
  openMode_ = ReadOnlyMode;
  return OpenStorage(openMode_);
}

// ---------------------------------------------------------------------------------------------
// Open

namespace {

// A read that broke off. One with its own message says that; a damaged file's (its data broke off
// or made no sense, and only a text says where) is a label file that could not be read.
void ReportReadFailure(TWindow* window, const TXOwl& e) {
  const bool damaged = e.ResId() == 0 && dynamic_cast<const TXIO*>(&e) != nullptr;
  ReportError(window, e.ResId() != 0 ? static_cast<int>(e.ResId()) : damaged ? Msg::LabelFileNotRead : -2, nullptr,
              e.why().c_str());
}

}  // namespace

bool kadroDocument::Open(int, const std::string& path) {
  SetDirty(false);
  if (!path.empty()) SetDocPath(path);
  if (TextLabel) {
    Label->SetTextFormat(true);
    try {
      if (!Label->Read()) return false;
    } catch (const TXOwl& e) {
      ReportReadFailure(Label->Window, e);
      return false;
    }
    open_ = true;
    // A label that had to move to another printer is not the file any more.
    if (Label->DocumentModified) SetDirty(true);
    TDocumentParts parts(oc_);
    Label->ConnectOleParts(parts, 0);
    return true;
  }
  if (!storage_ && !OpenStorage(openMode_)) return false;
  if (!LoadOlePartList(oc_)) return false;

  std::map<int, std::unique_ptr<TOcStream>> streams;
  std::unique_ptr<TOcStream> contents = storage_->OpenStream(kDefaultStream, kStreamRead);
  for (int n = 1; n < TIO::kStreamCount; ++n) {
    const char* name = StreamNames()[static_cast<size_t>(n)];
    if (name[0] == '\0') continue;
    if (auto s = storage_->OpenStream(name, kStreamRead)) {
      streams[n] = std::move(s);
    } else if (HasStream(*storage_, name)) {
      // There but unreadable (its sectors cut away): reading on without it would give another
      // label than the one saved.
      ReportError(Label->Window, Msg::LabelFileNotRead, nullptr, ("The stream \"" + std::string(name) + "\" of the label file is damaged: " +
                                               storage_->LastError()).c_str());
      return false;
    }
  }
  if (!contents) {
    ReportError(Label->Window, kNoDefaultStream);
    return false;
  }
  DefaultInStream = contents.get();
  Label->AttachInStream(contents.get(), 0);
  for (auto& [n, s] : streams) Label->AttachInStream(s.get(), n);
  Label->GetIO().NameStream(0, kDefaultStream);
  for (int n = 1; n < TIO::kStreamCount; ++n) Label->GetIO().NameStream(n, StreamNames()[static_cast<size_t>(n)]);
  bool ok = false;
  Label->GetIO().ClearDamage();
  try {
    ok = Label->Read();
  } catch (const TXOwl& e) {
    ReportReadFailure(Label->Window, e);
    ok = false;
  }
  if (ok && !Label->GetIO().Damage().empty()) {
    WriteRunLog("...%s\r\n", Label->GetIO().Damage().c_str());
    ReportError(Label->Window, Msg::LabelFileNotRead, nullptr, Label->GetIO().Damage().c_str());
    ok = false;
  }
  Label->GetIO().ClearDamage();
  for (int n = 0; n < TIO::kStreamCount; ++n) {
    Label->AttachInStream(nullptr, n);
    Label->GetIO().NameStream(n, std::string());
  }
  DefaultInStream = nullptr;
  if (!ok) return false;
  open_ = true;
  if (Label->DocumentModified) SetDirty(true);
  TDocumentParts parts(oc_);
  Label->ConnectOleParts(parts, 0);
  return true;
}

// ---------------------------------------------------------------------------------------------
// Commit

TOcStorage* kadroDocument::NewRootStorage() {
  const std::string& path = GetDocPath();
  if (path.empty()) return nullptr;
  std::unique_ptr<TOcStorage> fresh = TOcStorage::Open(path, ReadWriteMode);
  if (fresh) {
    // The file there is replaced as a whole: what it held goes, in the copy only, until commit.
    for (const STATSTG& e : fresh->EnumElements()) fresh->DestroyElement(e.name);
  } else if (!TOcStorage::IsStorageFile(path)) {
    fresh = TOcStorage::Create(path, ReadWriteMode | STGM_CREATE);
  }
  if (!fresh) return nullptr;
  storage_ = std::move(fresh);
  oc_.SetStorage(storage_.get());
  return storage_.get();
}

bool kadroDocument::WritePreviews() {
  struct Preview {
    const char* name;
    bool large;
  };
  for (const Preview& p : {Preview{kPreview, false}, Preview{kLargePreview, true}}) {
    std::unique_ptr<TOcStream> stream = storage_->CreateStream(p.name, kStreamWrite);
    if (!stream) continue;
    DefaultOutStream = stream.get();
    TIO io;
    io.AttachOutStream(0, stream.get());
    if (p.large)
      Label->WriteLargePreview(io);
    else
      Label->WritePreviewPicture(io);
    io.Flush();
    DefaultOutStream = nullptr;
  }
  return true;
}

std::optional<FILETIME> kadroDocument::MadeTime() const {
  if (!storage_) return std::nullopt;
  std::unique_ptr<TOcPropertySet> ps = TOcPropertySet::Open(*storage_, FMTID_SummaryInformation);
  TPropVariant created;
  if (!ps || !ps->ReadProperty(kCreated, created) || created.vt != VT_FILETIME) return std::nullopt;
  return created.filetime;
}

// What every save leaves in the summary information besides the label's texts: who saved it
// last, when the label was made and last saved, and the program that wrote it. The time the
// label was made stays what it was, also in a file saved under another name.
bool kadroDocument::StampSummaryProperties(const std::optional<FILETIME>& made) {
  std::unique_ptr<TOcPropertySet> ps = TOcPropertySet::Open(*storage_, FMTID_SummaryInformation);
  if (!ps) ps = TOcPropertySet::Create(*storage_, FMTID_SummaryInformation);
  if (!ps) return false;
  // Windows file times count 100 ns steps from 1601.
  const uint64_t ticks = static_cast<uint64_t>(kadro::platform::NowMilliseconds() + 11644473600000LL) * 10000u;
  TPropVariant now;
  now.vt = VT_FILETIME;
  now.filetime.dwLowDateTime = static_cast<DWORD>(ticks & 0xFFFFFFFFu);
  now.filetime.dwHighDateTime = static_cast<DWORD>(ticks >> 32);
  TPropVariant created;
  TPropVariant madeThen = now;
  if (made) madeThen.filetime = *made;
  const bool ok = ps->WriteProperty(kLastSavedBy, TPropVariant::WideText(
                                                      kadro::platform::Utf8ToUtf16(kadro::platform::CurrentUserName()))) &&
                  (ps->ReadProperty(kCreated, created) || ps->WriteProperty(kCreated, madeThen)) &&
                  ps->WriteProperty(kLastSaved, now) && ps->WriteProperty(kApplicationName, TPropVariant::WideText(u"kadro"));
  return ps->Commit() && ok;
}

bool kadroDocument::CommitCompound() {
  // Read before a new path's storage takes the place of the one the label came from.
  const std::optional<FILETIME> made = MadeTime();
  if (storage_ && storage_->GetPath() == GetDocPath() && !storage_->IsReadOnly()) {
    if (!SaveOlePartList(oc_, *storage_, true, true)) {
      storage_->Revert();
      return false;
    }
  } else {
    // The document was given a new path, or has no file yet: a new storage there, into which
    // the OLE parts copy their data from the old one.
    std::unique_ptr<TOcStorage> old = std::move(storage_);
    oc_.SetStorage(old.get());
    std::unique_ptr<TOcStorage> fresh;
    if (!GetDocPath().empty()) {
      fresh = TOcStorage::Open(GetDocPath(), ReadWriteMode);
      if (fresh) {
        // The file there is replaced as a whole, in the copy only until the commit.
        for (const STATSTG& e : fresh->EnumElements()) fresh->DestroyElement(e.name);
      } else if (!TOcStorage::IsStorageFile(GetDocPath())) {
        fresh = TOcStorage::Create(GetDocPath(), ReadWriteMode | STGM_CREATE);
      }
    }
    bool listed = false;
    if (fresh) {
      if (old) {
        listed = SaveOlePartList(oc_, *fresh, false, true);
      } else {
        oc_.SetStorage(fresh.get());
        listed = SaveOlePartList(oc_, *fresh, true, true);
      }
    }
    if (!listed) {
      storage_ = std::move(old);
      oc_.SetStorage(storage_.get());
      return false;
    }
    storage_ = std::move(fresh);
    oc_.SetStorage(storage_.get());
  }

  std::unique_ptr<TOcStream> contents = storage_->CreateStream(kDefaultStream, kStreamWrite);
  std::map<int, std::unique_ptr<TOcStream>> streams;
  for (int n = 1; n < TIO::kStreamCount; ++n) {
    if (IsNeverCreated(n)) continue;
    streams[n] = storage_->CreateStream(StreamNames()[static_cast<size_t>(n)], kStreamWrite);
  }
  bool ok = contents != nullptr;
  for (auto& [n, s] : streams)
    if (!s) ok = false;
  auto detach = [&] {
    for (int n = 0; n < TIO::kStreamCount; ++n) Label->AttachOutStream(nullptr, n);
    DefaultOutStream = nullptr;
  };
  if (!ok) {
    storage_->Revert();
    throw TXOwl(static_cast<unsigned>(kNoDefaultStream));
  }
  DefaultOutStream = contents.get();
  Label->AttachOutStream(contents.get(), 0);
  for (auto& [n, s] : streams) Label->AttachOutStream(s.get(), n);
  bool written = false;
  try {
    written = Label->Write();
    // The summary sets went in with the settings block.
  } catch (...) {
    detach();
    storage_->Revert();
    throw;
  }
  detach();
  contents.reset();
  streams.clear();
  if (!written) {
    storage_->Revert();
    return false;
  }
  WritePreviews();
  if (!StampSummaryProperties(made))
    WriteRunLog("...the summary information of %s could not be written\r\n", GetDocPath().c_str());
  if (!storage_->Commit()) {
    WriteRunLog("...commit of %s failed: %s\r\n", GetDocPath().c_str(), storage_->LastError().c_str());
    storage_->Revert();
    return false;
  }
  return true;
}

bool kadroDocument::Commit(bool) {
  bool result = false;
  // A document opened read-only never writes over its file.
  if (IsReadOnly() && (TextLabel || (storage_ && storage_->GetPath() == GetDocPath()))) return false;
  if (TextLabel) {
    Label->SetTextFormat(true);
    try {
      // The writer starts from an empty file and renames it over the old one when complete;
      // the old file is never deleted first.
      result = Label->Write();
    } catch (const TXOwl& e) {
      ReportError(Label->Window, e.ResId() ? static_cast<int>(e.ResId()) : -2, nullptr, e.why().c_str());
      result = false;
    }
  } else {
    try {
      result = CommitCompound();
    } catch (const TXIO& e) {
      // A stream that failed midway: the storage was not committed.
      ReportError(Label->Window, e.ResId() ? static_cast<int>(e.ResId()) : -2, nullptr, e.why().c_str());
      result = false;
    }
  }
  // Only a save that reached the disk clears the modified flag: after a failure the changes are
  // still only in the document.
  if (result) {
    SetDirty(false);
    NotifyCommitted();
  }
  if (result && !OpenedFilePath_.IsEmpty() && IsHttpPathW(OpenedFilePath_.Wide())) {
    // Web paths are stored back by the file library; none is configured in this program, so the
    // local file is what was saved.
  }
  return result;
}

// ---------------------------------------------------------------------------------------------
// Close, revert, path and title

bool kadroDocument::Close() {
  open_ = false;
  return true;
}

bool kadroDocument::Revert(bool) {
  if (TextLabel) {
    SetDirty(false);
    return true;
  }
  if (storage_) storage_->Revert();
  SetDirty(false);
  return true;
}

bool kadroDocument::SetDocPath(const std::string& path) {
  // An untitled label given back its empty path (a cancelled Save As) keeps the name it shows;
  // only a label that had a file takes a new untitled number.
  const bool keepUntitledName = path.empty() && GetDocPath().empty() && !title_.empty();
  TDocument::SetDocPath(path);
  if (keepUntitledName) return true;
  std::string title = path.empty() ? std::string() : GetFileTitle(path);
  if (title.size() > 260) title.resize(260);
  if (title.empty()) {
    title = LoadResString(kUntitled);
    if (manager_ != nullptr && (manager_->GetMode() & dmMDI) != 0) title += std::to_string(++manager_->UntitledIndex);
  }
  if (ReadOnlyOpenSet()) title += " - " + LoadResString(kReadOnlySuffix);
  title_ = title;
  // The windows that show the label take its new name (Save As renames an open label).
  for (TView* view : GetViews())
    if (auto* shown = dynamic_cast<TOleView*>(view)) shown->SetDocTitle(title_, 0);
  return true;
}

void kadroDocument::SetOpenedFilePath(const std::u16string& path) {
  std::u16string before;
  SplitVersionQuery(path, before, nullptr);
  OpenedFilePath_ = TKadroContents(before);
}

TAutoObject* kadroDocument::CreateAutomationObject() { return nullptr; }

// ---------------------------------------------------------------------------------------------
// Summary property sets

bool kadroDocument::ExchangeSummaryProperties(bool write) {
  if (!storage_ || TextLabel || Label == nullptr) return false;
  TKadroContents* texts = Label->GetSettings().SummaryTexts;
  if (write) {
    bool outcome = false;
    for (const FMTID* set : {&FMTID_SummaryInformation, &FMTID_DocSummaryInformation}) {
      std::unique_ptr<TOcPropertySet> ps = TOcPropertySet::Open(*storage_, *set);
      if (!ps) ps = TOcPropertySet::Create(*storage_, *set);
      if (!ps) return false;
      outcome = true;
      for (const SummaryProperty& p : kSummary) {
        if (p.set != set) continue;
        if (!ps->WriteProperty(p.id, TPropVariant::WideText(texts[p.index].Wide()))) {
          outcome = false;
          break;
        }
      }
      if (!ps->Commit()) outcome = false;
    }
    return outcome;
  }
  bool outcome = false;
  for (const STATPROPSETSTG& entry : TOcPropertySet::Enum(*storage_)) {
    std::unique_ptr<TOcPropertySet> ps = TOcPropertySet::Open(*storage_, entry.fmtid);
    if (!ps) return outcome;
    const bool summary = entry.fmtid == FMTID_SummaryInformation;
    const bool docSummary = entry.fmtid == FMTID_DocSummaryInformation;
    if (summary || docSummary) {
      bool result = true;
      for (const STATPROPSTG& prop : ps->EnumProperties()) {
        TPropVariant value;
        if (!ps->ReadProperty(prop.propid, value)) {
          result = false;
          break;
        }
        const std::u16string text = FormatPropertyValue(value, kSummaryRoom);
        for (const SummaryProperty& p : kSummary)
          if (*p.set == entry.fmtid && p.id == prop.propid) texts[p.index] = TKadroContents(text);
      }
      outcome = result;
    }
    if (!outcome) break;
  }
  return outcome;
}

long kadroDocument::GetDevModeSize() const {
  return Label != nullptr ? TSharedDevMode::GetDevModeSize(Label->GetPrinter()) : 0;
}

std::string kadroDocument::OpenSharedDevMode() {
  if (Label == nullptr) return std::string();
  // A publication that fails keeps its new name: a later update then reports the missing block.
  const std::string name = sharedDevMode_.Open(Label->GetPrinter());
  DevModeMappingName = sharedDevMode_.Name();
  return name;
}

bool kadroDocument::UpdateSharedDevMode() {
  if (Label == nullptr) return false;
  bool orientationChanged = false;
  if (!sharedDevMode_.Update(Label->GetPrinter(), &orientationChanged, DeskTop.DevModeDriverVersionCompatibiltyMerge))
    return false;
  // A new orientation fits zoom and view extent again at the binding.
  if (orientationChanged) Label->SetZoomInitialised(false);
  Label->Orientation = Label->GetPrinter().GetDevMode().dmOrientation();
  Label->Binding.ChangePrinter(true, false, true);
  return true;
}

bool kadroDocument::CloseSharedDevMode() {
  const bool closed = sharedDevMode_.Close();
  if (closed) DevModeMappingName.clear();
  return closed;
}

// --- label files read in by a label ----------------------------------------------------------

namespace {

bool SamePathIgnoringCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// An open label document, read as it is.
class OpenDocumentReading : public TLabelFileReading {
 public:
  explicit OpenDocumentReading(kadroDocument& doc) : doc_(doc) {}
  TLabel* GetLabel() override { return doc_.GetLabel(); }

 private:
  kadroDocument& doc_;
};

// A label file opened read-only for the reading, closed when it ends.
class OpenedFileReading : public TLabelFileReading {
 public:
  explicit OpenedFileReading(std::unique_ptr<kadroDocument> doc) : doc_(std::move(doc)) {}
  ~OpenedFileReading() override { doc_->Close(); }
  TLabel* GetLabel() override { return doc_->GetLabel(); }

 private:
  std::unique_ptr<kadroDocument> doc_;
};

std::unique_ptr<TLabelFileReading> ReadLabelFileForLabel(const std::string& path) {
  TApplication* app = TApplication::Current();
  auto* manager = app != nullptr ? dynamic_cast<kadroDocManager*>(app->GetDocManager()) : nullptr;
  if (manager != nullptr)
    for (const auto& doc : manager->GetDocuments())
      if (SamePathIgnoringCase(doc->GetDocPath(), path)) {
        auto* label = dynamic_cast<kadroDocument*>(doc.get());
        if (label == nullptr) return nullptr;
        return std::make_unique<OpenDocumentReading>(*label);
      }
  auto opened = std::make_unique<kadroDocument>(nullptr, manager);
  const bool silent = SilentMode;
  SilentMode = true;
  if (manager != nullptr) manager->bReadOnlyOpen = true;
  const bool ok = opened->SetDocPath(path) && opened->InitDoc() && opened->Open(0);
  if (manager != nullptr) manager->bReadOnlyOpen = false;
  SilentMode = silent;
  if (!ok) {
    opened->Close();
    return nullptr;
  }
  return std::make_unique<OpenedFileReading>(std::move(opened));
}

// Every program that has label documents lets a label read other label files through them.
[[maybe_unused]] const bool kLabelFileReaderInstalled = (LabelFileReader() = ReadLabelFileForLabel, true);

}  // namespace
