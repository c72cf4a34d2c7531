// The document manager of the class framework and its document templates. A template ties a
// file type (registration list, file filter, flags, folder) to a document and view class; the
// manager keeps the templates in their order and the open documents.
#pragma once

#include "platform/framework/TRegList.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class TApplication;
class TDocManager;

// Template flags.
inline constexpr uint32_t dtOverwritePrompt = 0x00000002;
inline constexpr uint32_t dtRegisterExt = 0x00200000;
inline constexpr uint32_t dtHidden = 0x02000000;
inline constexpr uint32_t dtUpdateDir = 0x04000000;
inline constexpr uint32_t dtAutoOpen = 0x08000000;
inline constexpr uint32_t dtAutoDelete = 0x40000000;

// Document manager modes.
inline constexpr int dmSDI = 0x0001;
inline constexpr int dmMDI = 0x0002;
inline constexpr int dmMenu = 0x0004;

class TDocument {
 public:
  virtual ~TDocument() = default;
  const std::string& GetDocPath() const { return path_; }
  void SetDocPath(const std::string& path) { path_ = path; }
  virtual bool IsOpen() const { return false; }
  virtual bool Close() { return true; }

 private:
  std::string path_;
};

class TDocTemplate {
 public:
  // The registration list gives the description, filter ("docfilter"), extension and flags
  // ("docflags", a number in C notation).
  explicit TDocTemplate(const TRegList& regList);
  virtual ~TDocTemplate() = default;

  const TRegList& GetRegList() const { return regList_; }
  const std::string& GetFileFilter() const { return filter_; }
  void SetFileFilter(const std::string& filter) { filter_ = filter; }
  const std::string& GetDescription() const { return description_; }
  uint32_t GetFlags() const { return flags_; }
  void SetFlag(uint32_t flag) { flags_ |= flag; }
  void ClearFlag(uint32_t flag) { flags_ &= ~flag; }
  bool IsVisible() const { return (flags_ & dtHidden) == 0; }
  const std::string& GetDirectory() const { return directory_; }
  void SetDirectory(const std::string& dir) { directory_ = dir; }
  // Whether a path matches one of the ";"-separated patterns of the filter (any letter case).
  bool IsMyKindOfFile(const std::string& path) const;

 private:
  TRegList regList_;
  std::string filter_;
  std::string description_;
  uint32_t flags_ = 0;
  std::string directory_;
};

class TDocManager {
 public:
  TDocManager(int mode, TApplication* app, std::vector<TDocTemplate*> templates);
  virtual ~TDocManager();

  int GetMode() const { return mode_; }
  const std::vector<TDocTemplate*>& GetTemplates() const { return templates_; }
  // The first visible template whose filter matches the path, in list order; null when none.
  virtual TDocTemplate* MatchTemplate(const std::string& path) const;

  const std::vector<std::unique_ptr<TDocument>>& GetDocuments() const { return documents_; }
  TDocument* FirstDocument() const { return documents_.empty() ? nullptr : documents_.front().get(); }
  void AddDocument(std::unique_ptr<TDocument> doc) { documents_.push_back(std::move(doc)); }
  // Deletes a document (closing it first when open).
  void DeleteDocument(TDocument* doc);

 private:
  int mode_;
  TApplication* app_;
  std::vector<TDocTemplate*> templates_;
  std::vector<std::unique_ptr<TDocument>> documents_;
};

// Matches a file name against one wildcard pattern ("*.lbl", "label?.*"), ignoring letter case.
bool MatchFilePattern(const std::string& pattern, const std::string& name);
