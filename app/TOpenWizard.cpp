#include "app/TOpenWizard.h"

#include "app/ToolbarCalls.h"

#include "platform/framework/Messages.h"
#include "services/StartState.h"
#include "services/StringResources.h"
#include "services/TDeskTop.h"
#include "services/TRegProfile.h"
#include "services/MessageIds.h"

#include <algorithm>
#include <filesystem>
#include <string>

DEFINE_RESPONSE_TABLE1(TOpenWizard, TWizzard)
EV_CHILD_NOTIFY(TOpenWizard::RecentListId, LBN_SELCHANGE, EvRecentSelChange),
EV_CHILD_NOTIFY(TOpenWizard::RecentListId, LBN_DBLCLK, EvRecentDblClk),
END_RESPONSE_TABLE;

namespace {

constexpr size_t kShortPathLimit = 40;

size_t CharacterCount(const std::string& text) {
  return static_cast<size_t>(std::count_if(text.begin(), text.end(),
                                           [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// A file as the list keeps it: by its full path, so that a name typed relative to the folder
// the program started in still opens from any other, and names the same file only once. An
// address is no path of this machine and stays as it is.
std::string RecentFilePath(const std::string& path) {
  if (path.find("://") != std::string::npos) return path;
  std::error_code ec;
  const std::filesystem::path full = std::filesystem::absolute(path, ec);
  return ec ? path : full.lexically_normal().string();
}

}  // namespace

std::vector<std::string> ReadRecentFiles() {
  TRegProfile mru("MRU", true, false);
  // The count comes from the settings file: a huge one must not turn into endless reads.
  const long count = std::clamp<long>(mru.GetInt("Count", 4), 0, MaxRecentFiles);
  std::vector<std::string> files;
  for (long i = 0; i < count; ++i) {
    const std::string name = "MRU" + std::to_string(i);
    std::string value = mru.GetString(name.c_str(), "");
    if (value.size() > 259) value.resize(259);
    if (!value.empty()) files.push_back(value);
  }
  return files;
}

void AddToRecentFiles(const std::string& name) {
  // Unattended runs and the recovery of documents after a restart leave the user's list alone.
  if (name.empty() || DeskTop.UnattendedStart || RestartRecoveryActive) return;
  const std::string path = RecentFilePath(name).substr(0, 259);
  TRegProfile mru("MRU", true, false);
  const long count = std::clamp<long>(mru.GetInt("Count", 4), 0, MaxRecentFiles);
  std::vector<std::string> files = ReadRecentFiles();
  files.erase(std::remove(files.begin(), files.end(), path), files.end());
  files.insert(files.begin(), path);
  if (files.size() > static_cast<size_t>(count)) files.resize(static_cast<size_t>(count));
  for (long i = 0; i < count; ++i) {
    const std::string name = "MRU" + std::to_string(i);
    mru.SetString(name.c_str(), i < static_cast<long>(files.size()) ? files[static_cast<size_t>(i)] : std::string());
  }
  // The toolbar library's menu shows the list as it is now.
  BarsAddMRUItem(path);
}

std::string RecentFileDisplayName(const std::string& path) {
  if (CharacterCount(path) <= kShortPathLimit) return path;
  const auto slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  std::string last = folder;
  if (folder.size() >= 2) {
    const auto before = folder.rfind('/', folder.size() - 2);
    if (before != std::string::npos) last = folder.substr(before);
  }
  return "/..." + last + name;
}

TOpenWizard::TOpenWizard(TWindow* parent, TModule* module)
    : TWizzard(parent, {"IDSEC_OPENGENERAL", 7521}, {1470, 1471, 0}, PictureId, 44, module, 62) {
  newLabel_ = new TRadioButton(this, NewLabelId);
  recent_ = new TRadioButton(this, RecentId);
  list_ = new TListBox(this, RecentListId);
  otherFile_ = new TRadioButton(this, OtherFileId);
}

TRadioButton* TOpenWizard::Option(int id) const {
  return id == NewLabelId ? newLabel_ : id == RecentId ? recent_ : id == OtherFileId ? otherFile_ : nullptr;
}

void TOpenWizard::SetupWindow() {
  TWizzard::SetupWindow();
  ShowCheckBoxes();
  SetCaption(LoadResString(Msg::Welcome));

  list_->ClearList();
  recentFiles_ = ReadRecentFiles();
  for (const auto& file : recentFiles_) list_->AddString(RecentFileDisplayName(file));

  if (recentFiles_.empty()) {
    list_->EnableWindow(false);
    recent_->EnableWindow(false);
    newLabel_->Check();
    recent_->Uncheck();
    otherFile_->Uncheck();
  } else {
    recent_->Check();
    recent_->SetFocus();
    newLabel_->Uncheck();
    otherFile_->Uncheck();
    list_->SetSelIndex(0);
  }
  ChangeProperty();
  ShowCheckBoxes();
}

void TOpenWizard::ShowCheckBoxes() {
  // One page has no page-by-page mode to choose. The other box is the setting that brought the
  // wizard up, so the user can turn it off for the next start here, where it shows.
  HideCheckBoxes(true, false);
  OpenDialogBox()->ShowWindow(SW_SHOW);
  OpenDialogBox()->EnableWindow(true);
  OpenDialogBox()->SetCheck((DeskTop.WizardUsage & TDeskTop::WizardOpen) != 0 ? BF_CHECKED : BF_UNCHECKED);
}

bool TOpenWizard::CanClose() {
  const bool answer = TWizzard::CanClose();
  if (newLabel_->GetCheck() == BF_CHECKED) {
    OpenWizardResult = NewFileCommand;
  } else if (otherFile_->GetCheck() == BF_CHECKED) {
    OpenWizardResult = OpenFileCommand;
  } else {
    const int selected = list_->GetSelIndex();
    if (selected < 0 || selected >= static_cast<int>(recentFiles_.size())) return false;
    ChosenPath = recentFiles_[static_cast<size_t>(selected)];
    OpenWizardResult = OpenChosenCommand;
  }
  return answer;
}

void TOpenWizard::EvRecentSelChange() {
  newLabel_->Uncheck();
  otherFile_->Uncheck();
  recent_->Check();
}

void TOpenWizard::EvRecentDblClk() { CloseWindow(IDOK); }

void TOpenWizard::CBOpenDialogClicked() {
  if (OpenDialogBox()->GetCheck() == BF_CHECKED)
    DeskTop.WizardUsage |= TDeskTop::WizardOpen;
  else
    DeskTop.WizardUsage &= ~TDeskTop::WizardOpen;
  DeskTop.Save(false);
}
