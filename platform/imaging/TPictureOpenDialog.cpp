#include "platform/imaging/TPictureOpenDialog.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

#include "platform/framework/Messages.h"

namespace {

bool PictureOpenIsPicture(const std::filesystem::path& p) {
  std::string ext = p.extension().string();
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  static const char* const kinds[] = {".png", ".jpg", ".jpeg", ".bmp", ".dib", ".pcx", ".gif", ".tif", ".tiff",
                                      ".wmf", ".emf"};
  return std::any_of(std::begin(kinds), std::end(kinds), [&](const char* k) { return ext == k; });
}

}  // namespace

DEFINE_RESPONSE_TABLE1(TPictureOpenDialog, TDialog)
EV_CHILD_NOTIFY(TPictureOpenDialog::FilesId, LBN_SELCHANGE, FileChosen),
EV_CHILD_NOTIFY(TPictureOpenDialog::FilesId, LBN_DBLCLK, CmOk),
END_RESPONSE_TABLE;

TPictureOpenDialog::TPictureOpenDialog(TWindow* parent, std::string& name, std::string folder, TModule* module)
    : TDialog(parent, ResId, module), name_(name), folder_(std::move(folder)) {
  nameEdit_ = new TEdit(this, NameId);
  files_ = new TListBox(this, FilesId);
  folderText_ = new TStatic(this, FolderId);
}

std::vector<std::string> TPictureOpenDialog::PictureFiles(const std::string& folder) {
  std::vector<std::string> out;
  std::error_code ec;
  if (folder.empty()) return out;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
    if (entry.is_regular_file(ec) && PictureOpenIsPicture(entry.path())) out.push_back(entry.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

void TPictureOpenDialog::SetupWindow() {
  TDialog::SetupWindow();
  folderText_->SetText(folder_);
  files_->ClearList();
  for (const std::string& f : PictureFiles(folder_)) files_->AddString(f);
  nameEdit_->SetText(name_);
}

void TPictureOpenDialog::FileChosen() {
  const int sel = files_->GetSelIndex();
  if (sel >= 0) nameEdit_->SetText(files_->GetString(sel));
}

bool TPictureOpenDialog::CanClose() {
  const std::string typed = nameEdit_->GetText();
  if (typed.empty()) return false;
  std::filesystem::path p(typed);
  if (p.is_relative() && !folder_.empty()) p = std::filesystem::path(folder_) / p;
  std::error_code ec;
  // Only an existing regular file is a choice; a folder, device or pipe is not.
  if (!std::filesystem::is_regular_file(p, ec)) return false;
  name_ = p.lexically_normal().string();
  return true;
}

bool dedoz4Open(TWindow* owner, std::string& name, const std::string& startFolder, int /*kind*/,
                const std::string& /*language*/, int /*flags*/) {
  std::string chosen;
  TPictureOpenDialog dialog(owner, chosen, startFolder);
  if (dialog.Execute() != IDOK || chosen.empty()) return false;
  name = chosen;
  return true;
}
