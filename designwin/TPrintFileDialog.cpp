#include "designwin/TPrintFileDialog.h"

#include "platform/core/FileAccess.h"
#include "platform/framework/ModalResponder.h"
#include "platform/framework/TControl.h"

TPrintFileDialog::TPrintFileDialog(TWindow* parent, std::string folder, const std::string& initialName,
                                   std::string defaultExt)
    : TDialog(parent, 0), folder_(std::move(folder)), defaultExt_(std::move(defaultExt)) {
  SetCaption("Print to file");
  new TStatic(this, -1, "File name:");
  name_ = new TEdit(this, IdFileName, initialName);
  new TButton(this, IDOK, "Save", true);
  new TButton(this, IDCANCEL, "Cancel");
}

bool TPrintFileDialog::CanClose() {
  std::string name = name_->GetText();
  // A dialog without a name does not close with OK.
  if (name.empty()) return false;
  if (name.find('.', name.find_last_of('/') == std::string::npos ? 0 : name.find_last_of('/')) == std::string::npos)
    name += "." + defaultExt_;
  std::string path = name.front() == '/' || folder_.empty() ? name : folder_ + "/" + name;
  if (kadro::platform::PathExists(path) &&
      kadro::platform::MessageBox(0, path + " already exists.\nDo you want to replace it?", GetCaption(),
                                  MB_YESNO | MB_ICONWARNING) != IDYES)
    return false;
  path_ = std::move(path);
  return TDialog::CanClose();
}
