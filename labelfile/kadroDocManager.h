// The program's document manager: the class library's manager with the program's template
// match, the file commands New, New stock, Save and Close, the document messages, and the
// showing and hiding of the text-label template.
//
// Opening a file by its path (the command line, job files, dropped files, automation) goes
// through OpenDocument; FindDocument finds a document already open under a path.
#pragma once

#include "label/TLabelDocument.h"
#include "platform/framework/TDocManager.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// A bounded list of paths as the file dialogs fill it: the room counts every entry's bytes and
// terminator and the closing empty entry; an entry that does not fit is refused.
class TPathList {
 public:
  explicit TPathList(size_t capacity) : capacity_(capacity) {}
  bool Add(const std::string& entry);
  void Clear() {
    entries_.clear();
    used_ = 0;
  }
  const std::vector<std::string>& Entries() const { return entries_; }
  bool Empty() const { return entries_.empty(); }
  std::string First() const { return entries_.empty() ? std::string() : entries_.front(); }
  // The entries as a file dialog hands its selection over: each ended by a zero, then a zero.
  std::string Buffer() const {
    std::string out;
    for (const std::string& e : entries_) out += e + '\0';
    return out + '\0';
  }

 private:
  size_t capacity_;
  size_t used_ = 0;
  std::vector<std::string> entries_;
};

// A document already open (the open road's message).
inline constexpr unsigned kMsgAlreadyOpen = 32512;
// The save-changes question.
inline constexpr unsigned kMsgSaveChanges = 32508;

class kadroDocManager : public TDocManager {
  DECLARE_RESPONSE_TABLE(kadroDocManager);

 public:
  kadroDocManager(int mode, TApplication* app, std::vector<TDocTemplate*> templates);

  // The first template, in list order, that has a filter, is not hidden and one of whose
  // ";"-separated patterns matches the path; null when none.
  TDocTemplate* FindTemplateForPath(const std::string& path) const;
  TDocTemplate* MatchTemplate(const std::string& path) const override { return FindTemplateForPath(path); }
  // Path against one pattern: the path is cut at a "?" (the version suffix), its base name and
  // extension (both needed) are matched against the pattern's parts before and after its last
  // dot (a pattern without a dot matches nothing).
  static bool MatchFileSpec(const std::string& path, const std::string& pattern);
  // "*" ends the comparison with a match; the pattern's end matches the name's end or a double
  // quote; "?" matches one character but not the end; other characters ignore case.
  static bool MatchWildcard(const char* name, const char* pattern);

  // The document open under the path, else a new one read from the file through the matching
  // template (with its view). Null when no template matches or the file cannot be read.
  TDocument* OpenDocument(const std::string& path);
  // The open road of the program's own paths (command line, job files, automation, recent
  // files): the document open under the path, else one made through its template and read; a
  // ".stk" file is a stock, a name no visible template knows is a label. Flags as CreateDoc's
  // (dtNoAutoView: no window). Null when it cannot be read.
  TDocument* OpenFile(const std::string& path, uint32_t flags = 0);

  // Hides the text-label template (hidden, filter "*.999") / gives it back "*.lbt", visible.
  void HideTextLabelTemplate();
  void ShowTextLabelTemplate();
  // While set, the save-changes question answers No and documents open read-only.
  void SetNoSavePrompt(bool flag) { noSavePrompt_ = flag; }
  bool GetNoSavePrompt() const { return noSavePrompt_; }
  // Documents open read-only while set (also set after a file could not be opened for writing).
  bool bReadOnlyOpen = false;
  // While set, the open command reads a file that is open already once more instead of refusing
  // it: a template is only read, and what it gives becomes a new label of its own.
  bool OpenCopiesOfOpenFiles = false;
  // Whether the open dialog offers stock files; the road that opens label templates does not.
  bool OpenOffersStocks = true;
  // Files chosen in the last open dialog; 0 outside an open.
  int SelectedFileCount = 0;
  // The counter of the titles of documents without a path.
  int UntitledIndex = 0;

  // --- the file dialogs and the open road -------------------------------------------------------
  // The mark a position of an open dialog carries when the document is to open read-only.
  static constexpr int ReadOnlyMark = 0xFF00;
  // The templates the open dialog offers (those not hidden, then the stock template: stock files
  // open there as they do from the command line), and those a document may be saved with: the
  // same; with same-class-only, those of the document's kind.
  std::vector<TDocTemplate*> GetNewTemplates() const;
  std::vector<TDocTemplate*> GetSaveTemplates(TDocument& doc, bool sameClassOnly) const;
  // "description (filter)|filter|" for each template.
  static std::string GetTemplateDescription(const std::vector<TDocTemplate*>& templates);
  // Save: the position of the document's template (0 when absent); open: the first selected one.
  int PreselectTemplate(const std::vector<TDocTemplate*>& templates, TDocument* doc, bool save) const;
  // Marks the template chosen in the dialog's block as the selected one and, with a folder chosen,
  // remembers the folder; answers the template's 1-based position.
  int TakeChosenTemplate(const std::vector<TDocTemplate*>& templates, const std::vector<uint8_t>& block,
                         const std::string& chosenFolder);
  void FillFileDialogBlock(std::vector<uint8_t>& block, const std::vector<TDocTemplate*>& templates,
                           const std::string& folder, int index, uint32_t flags, bool save) const;
  // The dialog of the open road and of the save road: the 1-based filter position chosen (0 when
  // cancelled or refused), in open mode with ReadOnlyMark when the file is to open read-only.
  // Open mode fills the lists with one path, or a folder and the names chosen in it.
  int SelectDocPaths(const std::vector<TDocTemplate*>& templates, TPathList& localPaths, TPathList& chosenPaths,
                     uint32_t flags, bool save, TDocument* doc);
  // The dialog for one file: the 1-based filter position chosen (0 when cancelled or refused) and
  // the file's local path, cut to size. In open mode the file is opened through the file library
  // (read-only when the box was ticked); a failure says so. Both roads of the program choose
  // through SelectDocPaths; this one answers the class library's own single-file selection.
  int SelectDocPath(const std::vector<TDocTemplate*>& templates, std::string& path, size_t size, uint32_t flags,
                    bool save, TDocument* doc) override;
  // The save dialog for a document: the template chosen, the document's path set; null when
  // cancelled or refused.
  TDocTemplate* SelectSaveTemplate(TDocument& doc, bool sameClassOnly);
  // The open road of the open command: one document per file chosen; the path is not used.
  TDocument* CreateAnyDoc(const std::string& path, uint32_t flags) override;
  // With EnableLBTFiles off, a label document's ".lbt" path becomes ".lbl".
  void RenameTextLabelPath(TDocument& doc);
  // What the program does with a file just opened or saved under a new name (its recent-file
  // list); none below the program.
  static inline std::function<void(const std::string&)> RecentFileHook;

  void CmFileNew() override;
  void CmFileNewStock();
  void CmFileOpen() override;
  void CmFileSave() override;
  void CmFileSaveAs() override;
  void CmFileClose() override;
  // The save-changes check: a modified document is dropped unasked while documents open
  // read-only, the save prompt is off, a silent call runs or the program serves automation;
  // otherwise message 32508 asks Yes, No or Cancel. Yes saves a document that has a writable
  // file of its own; one that would need a new name stays open.
  bool FlushDocument(TDocument& doc) override;
  void CeFileNew(TCommandEnabler& ce) override;
  void CeFileSave(TCommandEnabler& ce) override;
  void CeFileSaveAs(TCommandEnabler& ce) override;
  // Id 32504 while the suppression is set: nothing, 0. In a silent call nothing is shown (the
  // first message becomes the application's last error, its detail the document's path);
  // otherwise a box owned by the main
  // window captioned "<product> - <document title>".
  int PostDocMessage(TDocument& doc, unsigned id, int boxType) override;

 private:
  TDocTemplate* TextLabelTemplate() const;
  // The text-label template's visibility for the length of a save: hidden while EnableLBTFiles
  // is off, and visible again afterwards.
  void ApplyTextLabelSetting();
  // A command asked for its help topic instead: the flag is cleared and help shown.
  bool HelpInstead(unsigned commandId);
  bool PrintJobsRunning() const;
  // The read-only decision of the open road for one file (the run log says why).
  void DecideReadOnly(const std::string& fullPath, const std::string& listed, bool libraryReadOnly);
  TDocTemplate* StockTemplate() const;
  // The template a file chosen in the open dialog is read with (the filter chosen, or the kind
  // its name says).
  TDocTemplate* TemplateForChosenFile(TDocTemplate* chosen, const std::string& path) const;
  // Whether a path names a stock file (".stk", in any case).
  static bool IsStockPath(const std::string& path);
  TDocTemplate* LabelTemplate() const;
  // Save As steps: the document of the chosen template that is to be written.
  TDocument* ConvertForSaveAs(TDocument& doc, TDocTemplate* chosen, const std::string& previousPath,
                              const std::u16string& openedPath);
  // The save-changes check's copy through a temporary document; false when its commit failed.
  bool SaveCopy(TDocument& doc, TDocTemplate* chosen);
  static void AddRecent(TDocument& doc);
  static bool DocumentReadOnly(TDocument& doc);
  // The proposed name of a copy: the folder, the copy prefix of the language module, the gap and
  // the file's name.
  static std::string CopyPathFor(const std::string& path, const char* gap);
  bool OtherDocumentWithPath(TDocument& doc) const;
  // Hands the document's label to a new document of the template (the old one goes).
  TDocument* RecreateWith(TDocument& doc, TDocTemplate* tpl, bool stock);
  bool noSavePrompt_ = false;
};
