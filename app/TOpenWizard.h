// The open wizard: after a start without any window, asks whether to start a new label, open a
// recently used file or choose another file. It opens nothing itself: it answers a command
// (OpenWizardResult) and, for a recent file, its path.
#pragma once

#include "platform/utility/TWizzard.h"

#include <string>
#include <vector>

class TListBox;
class TRadioButton;

// The recent files of the toolbar library, in the user's registry section "MRU": "Count"
// (default 4, taken within 0 to MaxRecentFiles) and "MRU0", "MRU1", ...; empty values skipped.
inline constexpr int MaxRecentFiles = 16;
std::vector<std::string> ReadRecentFiles();
// Moves a file to the top of the recent-file list (kept at the list's length) under its full
// path; an empty path changes nothing.
void AddToRecentFiles(const std::string& path);
// A recent file as the list shows it: the path itself up to 40 characters, else
// "/.../folder/name.ext" (the last folder and the file's name).
std::string RecentFileDisplayName(const std::string& path);

class TOpenWizard : public TWizzard {
 public:
  static constexpr int NewLabelId = 201;
  static constexpr int RecentId = 202;
  static constexpr int RecentListId = 203;
  static constexpr int OtherFileId = 204;
  static constexpr int NewFileCommand = 24331;
  static constexpr int OpenFileCommand = 24332;
  static constexpr int OpenChosenCommand = 24350;
  // The picture beside the pages.
  static constexpr unsigned PictureId = 1536;

  explicit TOpenWizard(TWindow* parent, TModule* module = nullptr);

  int OpenWizardResult = 0;
  std::string ChosenPath;
  const std::vector<std::string>& RecentFiles() const { return recentFiles_; }
  TListBox* RecentList() const { return list_; }
  TRadioButton* Option(int id) const;

  bool CanClose() override;
  bool CanGoNext() override { return false; }
  // The "show at start" box: ticked, the wizard comes up at the next start that opens nothing
  // (preference WizardUsage, its open-wizard bit); the preferences are saved at once.
  void CBOpenDialogClicked() override;

 protected:
  void SetupWindow() override;
  void EvRecentSelChange();
  void EvRecentDblClk();

 private:
  void ShowCheckBoxes();
  std::vector<std::string> recentFiles_;
  TRadioButton* newLabel_;
  TRadioButton* recent_;
  TRadioButton* otherFile_;
  TListBox* list_;

  DECLARE_RESPONSE_TABLE(TOpenWizard);
};
