// The document manager of the class framework and its document templates. A template ties a
// file type (registration list, file filter, flags, folder) to a document and view class; the
// manager keeps the templates in their order and the open documents.
#pragma once

#include "platform/framework/TEventHandler.h"
#include "platform/framework/TRegList.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class TApplication;
class TDocManager;
class TDocTemplate;
class TView;

// Template flags.
inline constexpr uint32_t dtOverwritePrompt = 0x00000002;
inline constexpr uint32_t dtRegisterExt = 0x00200000;
inline constexpr uint32_t dtSelected = 0x01000000;
inline constexpr uint32_t dtHidden = 0x02000000;
inline constexpr uint32_t dtUpdateDir = 0x04000000;
inline constexpr uint32_t dtAutoOpen = 0x08000000;
inline constexpr uint32_t dtAutoDelete = 0x40000000;
// Flags of a document's creation: a new document (no path, nothing read); a document without a
// view.
inline constexpr uint32_t dtNewDoc = 0x80000000;
inline constexpr uint32_t dtNoAutoView = 0x20000000;

// The file commands of the document manager.
inline constexpr unsigned CM_FILENEW = 24331;
inline constexpr unsigned CM_FILEOPEN = 24332;
inline constexpr unsigned CM_FILESAVE = 24333;
inline constexpr unsigned CM_FILESAVEAS = 24334;
inline constexpr unsigned CM_FILEREVERT = 24335;
inline constexpr unsigned CM_FILECLOSE = 24339;
// The document message of a file that could not be opened.
inline constexpr unsigned IDS_UNABLEOPEN = 32504;

// Document manager modes.
inline constexpr int dmSDI = 0x0001;
inline constexpr int dmMDI = 0x0002;
inline constexpr int dmMenu = 0x0004;

// A document: the data behind one file, shown in its views. The document manager creates it
// through its template: SetDocPath, then (unless new) InitDoc and Open; Commit saves; Close ends.
class TDocument {
 public:
  TDocument() = default;
  virtual ~TDocument();
  TDocument(const TDocument&) = delete;
  TDocument& operator=(const TDocument&) = delete;

  const std::string& GetDocPath() const { return path_; }
  virtual bool SetDocPath(const std::string& path) {
    path_ = path;
    return true;
  }
  virtual bool InitDoc() { return true; }
  virtual bool Open(int /*mode*/, const std::string& /*path*/ = std::string()) { return true; }
  virtual bool Commit(bool /*force*/) { return true; }
  // Tells each view that the document now stands saved as it shows it; a document calls it after
  // a commit that reached its file.
  void NotifyCommitted();
  // Tells each view that the modified flag changed by a road other than the view's own (an
  // automation client's change), so what the view shows of unsaved changes follows.
  void NotifyModifiedChanged();
  virtual bool IsOpen() const { return false; }
  virtual bool IsDirty() const { return false; }
  // A document that keeps no modified flag ignores it.
  virtual void SetDirty(bool) {}
  virtual bool Close() { return true; }
  // The name shown in captions: the file name, or what the document makes of having none.
  virtual std::string GetTitle() const;

  TDocTemplate* GetTemplate() const { return template_; }
  void SetTemplate(TDocTemplate* t) { template_ = t; }
  TDocManager* GetDocManager() const { return manager_; }
  // The views showing the document, in the order they were made (a view leaves the list when it
  // is deleted).
  const std::vector<TView*>& GetViews() const { return views_; }
  TView* GetFirstView() const { return views_.empty() ? nullptr : views_.front(); }

 protected:
  // Deletes every view with its frame. A document whose views read its own data calls it first
  // in its destructor: the base's destructor runs after that data is gone.
  void DeleteViews();

 private:
  friend class TView;
  friend class TDocManager;
  std::string path_;
  TDocTemplate* template_ = nullptr;
  TDocManager* manager_ = nullptr;
  std::vector<TView*> views_;
};

// A view of a document: what shows it in a window. The window holds the view (a window view is
// both), and the document knows its views.
class TView {
 public:
  explicit TView(TDocument& doc);
  virtual ~TView();
  TView(const TView&) = delete;
  TView& operator=(const TView&) = delete;

  TDocument& GetDocument() const { return *doc_; }
  virtual class TWindow* GetWindow() = 0;
  // The name the template's menu name refers to ("kadroView", "stockView" ...).
  virtual const char* GetViewName() const = 0;
  // Whether the view lets its document close now.
  virtual bool CanClose() { return true; }
  // The document was saved: what the view shows of unsaved changes goes.
  virtual void DocumentCommitted() {}
  // The document's modified flag changed (see TDocument::NotifyModifiedChanged).
  virtual void DocumentModifiedChanged() {}

 private:
  TDocument* doc_;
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

  // What the template makes: its document class and its view class. A template without a
  // document factory makes no documents.
  using TDocFactory = std::function<std::unique_ptr<TDocument>(TDocManager& manager, TDocument* parent)>;
  using TViewFactory = std::function<TView*(TDocument& doc)>;
  void SetDocFactory(TDocFactory f) { docFactory_ = std::move(f); }
  void SetViewFactory(TViewFactory f) { viewFactory_ = std::move(f); }
  std::unique_ptr<TDocument> ConstructDoc(TDocManager& manager, TDocument* parent) const {
    return docFactory_ ? docFactory_(manager, parent) : nullptr;
  }
  TView* ConstructView(TDocument& doc) const { return viewFactory_ ? viewFactory_(doc) : nullptr; }

 private:
  TRegList regList_;
  std::string filter_;
  std::string description_;
  uint32_t flags_ = 0;
  std::string directory_;
  TDocFactory docFactory_;
  TViewFactory viewFactory_;
};

// The document manager: the templates, the open documents and the file commands. It is an
// event handler on the application's command route (the application asks it after its own
// table), so the file commands reach it from any window.
class TDocManager : public TEventHandler {
  DECLARE_RESPONSE_TABLE(TDocManager);

 public:
  TDocManager(int mode, TApplication* app, std::vector<TDocTemplate*> templates);
  ~TDocManager() override;

  int GetMode() const { return mode_; }
  TApplication* GetApplication() const { return app_; }
  const std::vector<TDocTemplate*>& GetTemplates() const { return templates_; }
  // The first visible template whose filter matches the path, in list order; null when none.
  virtual TDocTemplate* MatchTemplate(const std::string& path) const;

  const std::vector<std::unique_ptr<TDocument>>& GetDocuments() const { return documents_; }
  TDocument* FirstDocument() const { return documents_.empty() ? nullptr : documents_.front().get(); }
  void AddDocument(std::unique_ptr<TDocument> doc);
  // Deletes a document: its views close (the application hears of each), then the document
  // closes when open and goes.
  void DeleteDocument(TDocument* doc);
  // The open document with exactly this path; null when none (an empty path finds nothing).
  TDocument* FindDocument(const std::string& path) const;

  // Creates a document of the template: made by the template, given the path, and, unless the
  // flags say new, initialised and read. Unless the flags say no view, the template's view is
  // made and the application told (EvNewView). Null when the template makes no document or the
  // document cannot be read (nothing is left behind then).
  virtual TDocument* CreateDoc(TDocTemplate* tpl, const std::string& path, TDocument* parent = nullptr,
                               uint32_t flags = 0);
  // Makes the template's view of a document and tells the application; null when it makes none.
  TView* CreateView(TDocument& doc);
  // The document of the active MDI child's view of the main window; null when none.
  virtual TDocument* GetCurrentDoc() const;

  // The open road with a path: the matching template's document. Without a path the file is
  // chosen through SelectDocPath first.
  virtual TDocument* CreateAnyDoc(const std::string& path, uint32_t flags);
  // Chooses one file among the templates' filters: the 1-based position of the template chosen,
  // 0 when nothing was chosen; the path receives the file, cut to size. The library has no dialog
  // of its own: a program that opens files by dialog answers this.
  virtual int SelectDocPath(const std::vector<TDocTemplate*>& /*templates*/, std::string& path, size_t /*size*/,
                            uint32_t /*flags*/, bool /*save*/, TDocument* /*doc*/) {
    path.clear();
    return 0;
  }
  // Whether a document may close: a modified one asks to be saved (Yes saves, No drops the
  // changes, Cancel keeps it open).
  virtual bool FlushDocument(TDocument& doc);
  // Shows a message about a document; the answer is the button pressed.
  virtual int PostDocMessage(TDocument& doc, unsigned id, int boxType);

  // The file commands.
  virtual void CmFileNew();
  virtual void CmFileOpen();
  virtual void CmFileSave();
  virtual void CmFileSaveAs();
  virtual void CmFileClose();
  virtual void CeFileNew(TCommandEnabler& ce);
  virtual void CeFileOpen(TCommandEnabler& ce);
  virtual void CeFileSave(TCommandEnabler& ce);
  virtual void CeFileSaveAs(TCommandEnabler& ce);
  virtual void CeFileClose(TCommandEnabler& ce);

 private:
  int mode_;
  TApplication* app_;
  std::vector<TDocTemplate*> templates_;
  std::vector<std::unique_ptr<TDocument>> documents_;
};

// Matches a file name against one wildcard pattern ("*.lbl", "label?.*"), ignoring letter case.
bool MatchFilePattern(const std::string& pattern, const std::string& name);
