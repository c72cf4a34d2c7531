// Importers of foreign label formats: shared libraries named in the preferences (section
// "Import"), each knowing one or more formats, that turn a file of such a format into the
// program's text-label form.
//
// A library exports, with C linkage:
//   int  GetFormatNames(char* names)        null: the number of formats; else fills count x 32 bytes
//   void GetFileMasks(char* masks)          fills count x 10 bytes, one mask per format
//   int  ConvertFile(const char* source, const char* target, int format)   format from 1;
//        0 done, below 0 the importer's error, above 0 one of our message ids
//   void ShowErrorMsg(HWND owner, const char* text, const char* caption)
//   void GetErrorMsg(char* buffer, int size)
#pragma once

#include "platform/core/SharedLibrary.h"

#include <memory>
#include <string>
#include <vector>

// The room of one format name and one file mask in the blocks the library fills.
inline constexpr int ImporterNameField = 32;
inline constexpr int ImporterMaskField = 10;
// More formats than this in one library is taken for a fault of the library.
inline constexpr int ImporterMaxFormats = 256;

class TImporter {
 public:
  TImporter() = default;
  ~TImporter();
  TImporter(const TImporter&) = delete;
  TImporter& operator=(const TImporter&) = delete;

  // Loads the library, reads its formats and unloads it again. `firstIndex` is the number of
  // formats gathered before this importer. Leaves the importer not valid when the library cannot
  // be loaded, lacks an export, or reports a count outside 1 to ImporterMaxFormats.
  void Probe(const std::string& entry, int firstIndex);

  // Name and mask of format i (from 0), read within their fields whether zero-terminated or not.
  std::string FormatName(int i) const;
  std::string FileMask(int i) const;

  std::string name;
  int formatCount = 0;
  std::vector<char> formatNames;  // formatCount x ImporterNameField
  std::vector<char> fileMasks;    // formatCount x ImporterMaskField
  std::shared_ptr<kadro::platform::SharedLibrary> library;
  int firstIndex = -1;  // position of the first format in the combined list, from 0
  bool valid = true;
};

// The importers of the preferences' list, probed in order, with their combined filter.
class TImporterList {
 public:
  explicit TImporterList(const std::vector<std::string>& entries);

  int TotalFormats() const { return total_; }
  const std::vector<std::unique_ptr<TImporter>>& Importers() const { return importers_; }
  // "name|mask|" for every format of every valid importer, whole: no format loses its position.
  std::string FilterText() const;
  // The importer (from 0, its position in the list) and format (from 1) of the chosen filter
  // position (from 1); false when no valid importer holds it.
  bool Find(int filter, int& importer, int& format) const;

 private:
  std::vector<std::unique_ptr<TImporter>> importers_;
  int total_ = 0;
};

// The library file of an importer entry: an absolute path as it stands, else a name in the
// program's folder. The system's library search is never asked, so no other folder can
// slip a library in.
std::string ImporterLibraryPath(const std::string& entry);

// Converts `source` with the importer into a fresh temporary file of the import folder (prefix
// "kimp", created exclusively) and answers its path; on failure nothing is left and "" answered.
std::string ImportToTemporaryFile(int importer, int format, const std::string& source);
