// The program's document manager: the class library's manager with the program's template
// match, the file commands New, New stock, Save and Close, the document messages, and the
// showing and hiding of the text-label template.
//
// Opening a file by its path (the command line, job files, dropped files, automation) goes
// through OpenDocument; FindDocument finds a document already open under a path.
#pragma once

#include "platform/framework/TDocManager.h"

#include <string>

// One-shot, program-wide: the next message 32504 (a file that could not be opened) is not
// shown, because the label reader already said why (or the user chose not to open it).
extern bool SuppressOpenFailureMessage;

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

  // Hides the text-label template (hidden, filter "*.999") / gives it back "*.lbt", visible.
  void HideTextLabelTemplate();
  void ShowTextLabelTemplate();
  // While set, the save-changes question answers No and documents open read-only.
  void SetNoSavePrompt(bool flag) { noSavePrompt_ = flag; }
  bool GetNoSavePrompt() const { return noSavePrompt_; }
  // Documents open read-only while set (also set after a file could not be opened for writing).
  bool bReadOnlyOpen = false;
  // Files chosen in the last open dialog; 0 outside an open.
  int SelectedFileCount = 0;
  // The counter of the titles of documents without a path.
  int UntitledIndex = 0;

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
  bool noSavePrompt_ = false;
};
