/*
 * Lets the user pick one existing picture file and hands its path back through a caller's string.
 * The open call takes one of two routes: the desktop chooser with a preview pane when there is a
 * display and no dialog responder, otherwise the framework dialog. That dialog lists one folder's
 * pictures, copies a selected name into the edit, and takes its result from the edit alone, so
 * typed and picked names pass the same check in CanClose. Both routes share one extension table.
 */
#include "platform/imaging/TPictureOpenDialog.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

#include "platform/core/TextConv.h"
#include "platform/filelib/FileDialogs.h"
#include "platform/framework/Messages.h"
#include "platform/framework/ModalResponder.h"
#include "platform/framework/TWindowBackend.h"
#include "platform/imaging/ImageLibrary.h"

namespace {

// The extensions of the picture files the library reads.
const char* const kPictureKinds[] = {".png", ".jpg", ".jpeg", ".bmp", ".dib", ".pcx", ".gif", ".tif", ".tiff",
                                     ".wmf", ".emf"};

// Compares the extension in lower case, so "A.JPG" matches ".jpg"; the file's content is not
// looked at. The cast to unsigned char matters because tolower is undefined for negative char
// values.
bool PictureOpenIsPicture(const std::filesystem::path& p) {
  std::string ext = p.extension().string();
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return std::any_of(std::begin(kPictureKinds), std::end(kPictureKinds), [&](const char* k) { return ext == k; });
}

}  // namespace

DEFINE_RESPONSE_TABLE1(TPictureOpenDialog, TDialog)
EV_CHILD_NOTIFY(TPictureOpenDialog::FilesId, LBN_SELCHANGE, FileChosen),
EV_CHILD_NOTIFY(TPictureOpenDialog::FilesId, LBN_DBLCLK, CmOk),
END_RESPONSE_TABLE;

// Keeps a reference to `name`, so the caller's string must outlive the dialog.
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
  // With the error code, a folder that cannot be opened gives an empty list instead of an
  // exception.
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
    if (entry.is_regular_file(ec) && PictureOpenIsPicture(entry.path())) out.push_back(entry.path().filename().string());
  // Directory order is unspecified, hence the sort; it compares bytes, so "B.png" comes before
  // "a.png".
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
  // A negative index means no selection, and the edit then keeps its text.
  if (sel >= 0) nameEdit_->SetText(files_->GetString(sel));
}

bool TPictureOpenDialog::CanClose() {
  const std::string typed = nameEdit_->GetText();
  if (typed.empty()) return false;
  std::filesystem::path p(typed);
  // With folder "/pics", "a.png" becomes "/pics/a.png"; an absolute path ignores the folder.
  if (p.is_relative() && !folder_.empty()) p = std::filesystem::path(folder_) / p;
  std::error_code ec;
  // Only an existing regular file is a choice; a folder, device or pipe is not.
  if (!std::filesystem::is_regular_file(p, ec)) return false;
  // Written only after the checks pass, so a refused name leaves the caller's string unchanged.
  // Normalizing is purely textual: "/pics/../a.png" becomes "/a.png".
  name_ = p.lexically_normal().string();
  return true;
}

bool dedoz4Open(TWindow* owner, std::string& name, const std::string& startFolder, int /*kind*/,
                const std::string& /*language*/, int /*flags*/) {
  // On a display a person gets the desktop's file chooser, which moves between folders, with the
  // picture drawn beside the list by the library's own readers.
  if (GetWindowBackend().HasDisplay() && !GetDialogResponder()) {
    namespace fl = kadro::platform::filelib;
    std::string patterns;
    // Builds "*.png;*.jpg;..." from the table, with the semicolon only between patterns.
    for (const char* kind : kPictureKinds) patterns += std::string(patterns.empty() ? "*" : ";*") + kind;
    std::vector<uint8_t> block = fl::NewDialogBlock();
    fl::PutBlockValue(block, fl::OwnerOffset, static_cast<uint32_t>(owner != nullptr ? owner->GetHandle() : 0));
    fl::PutBlockText(block, fl::FilterOffset, kadro::platform::Utf8ToUtf16("Pictures|" + patterns + "|All files|*|"));
    fl::PutBlockText(block, fl::InitialFolderOffset, kadro::platform::Utf8ToUtf16(startFolder));
    fl::PutBlockValue(block, fl::FlagsOffset, fl::DialogHideReadOnly);
    const auto preview = [](const std::string& path) {
      fl::TFileChooser::Preview pane;
      std::error_code ec;
      // Other files leave the pane's picture as constructed.
      if (std::filesystem::is_regular_file(path, ec) && PictureOpenIsPicture(path)) pane.picture = kadro::platform::imaging::ReadImageFile(path);
      return pane;
    };
    if (fl::KadroFileOpenDialog(block, preview) != 0) return false;
    const std::vector<std::u16string> chosen = fl::GetChosenList(block);
    if (chosen.empty()) return false;
    name = kadro::platform::Utf16ToUtf8(chosen.front());
    return true;
  }
  // A local string takes the result, so `name` keeps its value on cancel.
  std::string chosen;
  TPictureOpenDialog dialog(owner, chosen, startFolder);
  if (dialog.Execute() != IDOK || chosen.empty()) return false;
  name = chosen;
  return true;
}
