/*
 * Finds out which foreign formats the importer libraries offer and runs a chosen one.
 * TImporterList probes each entry and numbers the formats of the valid ones in one combined
 * sequence, from which the filter text is built. Find turns a chosen filter position back into an
 * importer and a format, and ImportToTemporaryFile passes these to ConvertWithImporter, which
 * loads the library afresh. The importer number indexes DeskTop.ImportFilters there, so the list
 * must have been built from the same entries in the same order.
 */
#include "app/TImporter.h"

#include "app/kadroApp.h"
#include "platform/core/Folders.h"
#include "services/ErrorReport.h"
#include "services/StringResources.h"
#include "services/TDeskTop.h"
#include "services/MessageIds.h"

#include <cstring>
#include <filesystem>

using kadro::platform::SharedLibrary;

namespace {

using GetFormatNamesFn = int (*)(char*);
using GetFileMasksFn = void (*)(char*);

std::string Field(const std::vector<char>& block, int field, int i) {
  const size_t at = static_cast<size_t>(i) * static_cast<size_t>(field);
  // The whole field must lie inside the block: with 10-byte fields, i = 2 covers bytes 20 to 29
  // and needs at least 30 bytes. Otherwise the answer is empty, as it is for an importer that was
  // never filled.
  if (i < 0 || at + static_cast<size_t>(field) > block.size()) return {};
  const char* text = block.data() + at;
  return std::string(text, strnlen(text, static_cast<size_t>(field)));
}

}  // namespace

std::string ImporterLibraryPath(const std::string& entry) {
  if (entry.empty()) return {};
  if (entry.front() == '/') return entry;
  // A relative path with a folder in it, such as "lib/x.so", gets an empty answer; only a bare
  // name is joined to the program's folder.
  if (entry.find('/') != std::string::npos) return {};
  return kadro::platform::JoinPath(kadro::platform::ProgramDir(), entry);
}

TImporter::~TImporter() = default;

void TImporter::Probe(const std::string& entry, int first) {
  std::string error;
  library = SharedLibrary::Open(ImporterLibraryPath(entry), &error);
  auto getNames = library ? reinterpret_cast<GetFormatNamesFn>(library->Symbol("GetFormatNames", &error)) : nullptr;
  auto getMasks = library ? reinterpret_cast<GetFileMasksFn>(library->Symbol("GetFileMasks", &error)) : nullptr;
  if (!getNames || !getMasks) {
    valid = false;
  } else {
    // The null call asks for the count alone. It must come first, because the fill calls get no
    // buffer size and rely on blocks already made large enough: 3 formats need 96 bytes of names
    // and 30 of masks.
    const int count = getNames(nullptr);
    if (count < 1 || count > ImporterMaxFormats) {
      valid = false;
    } else {
      formatCount = count;
      firstIndex = first;
      formatNames.assign(static_cast<size_t>(count) * ImporterNameField, '\0');
      fileMasks.assign(static_cast<size_t>(count) * ImporterMaskField, '\0');
      getNames(formatNames.data());
      getMasks(fileMasks.data());
    }
  }
  // Unloading ends the life of both function pointers, so names and masks have to be copied out
  // before this.
  library.reset();
}

std::string TImporter::FormatName(int i) const { return Field(formatNames, ImporterNameField, i); }
std::string TImporter::FileMask(int i) const { return Field(fileMasks, ImporterMaskField, i); }

TImporterList::TImporterList(const std::vector<std::string>& entries) {
  for (const auto& entry : entries) {
    auto importer = std::make_unique<TImporter>();
    importer->Probe(entry, total_);
    if (importer->valid) total_ += importer->formatCount;
    // An importer that failed its probe is kept too, so that list positions still match the
    // entries. Libraries with 2 formats, a failed probe and 3 formats get firstIndex 0, -1 and 2,
    // and the total is 5.
    importers_.push_back(std::move(importer));
  }
}

std::string TImporterList::FilterText() const {
  std::string text;
  for (const auto& importer : importers_) {
    if (!importer->valid) continue;
    for (int i = 0; i < importer->formatCount; ++i) text += importer->FormatName(i) + "|" + importer->FileMask(i) + "|";
  }
  return text;
}

bool TImporterList::Find(int filter, int& importer, int& format) const {
  for (size_t i = 0; i < importers_.size(); ++i) {
    const TImporter& candidate = *importers_[i];
    if (!candidate.valid) continue;
    // firstIndex counts from 0 and filter from 1. With firstIndex 2 and 3 formats, positions 3 to
    // 5 match, and position 3 gives format 1. Without a match the two outputs stay untouched.
    if (candidate.firstIndex < filter && candidate.firstIndex + candidate.formatCount >= filter) {
      importer = static_cast<int>(i);
      format = filter - candidate.firstIndex;
      return true;
    }
  }
  return false;
}

std::string ImportToTemporaryFile(int importer, int format, const std::string& source) {
  const std::string folder = DeskTop.ImportDir.empty() ? kadro::platform::TempDir() : DeskTop.ImportDir;
  // The file is made before the conversion because the library is given a path to write to. On
  // success it is left to the caller.
  std::string temporary = kadro::platform::MakeTempFile(folder, "kimp");
  if (temporary.empty()) return {};
  if (!kadroApp::ConvertWithImporter(importer, format, source, temporary)) {
    std::error_code ignored;
    std::filesystem::remove(temporary, ignored);
    return {};
  }
  return temporary;
}

bool kadroApp::ConvertWithImporter(int importer, int format, const std::string& source, const std::string& target) {
  using ConvertFileFn = int (*)(const char*, const char*, int);
  using ShowErrorMsgFn = void (*)(HWND, const char*, const char*);
  using GetErrorMsgFn = void (*)(char*, int);

  if (importer < 0 || importer >= DeskTop.ImportFilterCount ||
      importer >= static_cast<int>(DeskTop.ImportFilters.size()))
    return false;
  std::string error;
  const auto library = SharedLibrary::Open(ImporterLibraryPath(DeskTop.ImportFilters[static_cast<size_t>(importer)]), &error);
  if (!library) return false;
  const auto convert = reinterpret_cast<ConvertFileFn>(library->Symbol("ConvertFile", &error));
  const auto showError = reinterpret_cast<ShowErrorMsgFn>(library->Symbol("ShowErrorMsg", &error));
  const auto getError = reinterpret_cast<GetErrorMsgFn>(library->Symbol("GetErrorMsg", &error));
  // ConvertFile is the one export required here; the two error functions are checked for null
  // where they are used.
  if (!convert) return false;

  const int result = convert(source.c_str(), target.c_str(), format);
  if (result == 0) return true;
  if (result < 0) {
    const std::string text = LoadResString(Msg::FileNotImported);
    const std::string caption = LoadResString(Msg::Import);
    if (SilentMode) {
      // A silent run shows no box: the importer's text goes into SilentError. The library is told
      // 255 of the 256 bytes, and the last one is set to zero afterwards, so the text ends even if
      // the library did not end it.
      char buffer[256] = {};
      if (getError) getError(buffer, 255);
      buffer[255] = '\0';
      SilentError.ErrorID = result;
      SilentError.detailedMessage = buffer;
    } else if (showError) {
      showError(MainWindowHandle(), text.c_str(), caption.c_str());
    }
    return false;
  }
  // A positive result is one of the program's own message ids and is reported as such.
  ReportError(nullptr, result);
  return false;
}
