// The image library's dialog for choosing a picture file: the picture files of a folder in a
// list and the chosen name in an edit. Without a display a responder fills the edit and answers
// OK, as with every dialog of the framework.
#pragma once

#include <string>
#include <vector>

#include "platform/framework/TDialog.h"

class TEdit;
class TListBox;
class TStatic;

class TPictureOpenDialog : public TDialog {
 public:
  static constexpr unsigned ResId = 36;
  static constexpr int NameId = 1152, FilesId = 1120, FolderId = 1088;

  // `name` receives the chosen path on OK; `folder` is where the list starts.
  TPictureOpenDialog(TWindow* parent, std::string& name, std::string folder, TModule* module = nullptr);

  // The picture files the image library reads, by extension, in name order.
  static std::vector<std::string> PictureFiles(const std::string& folder);

  TEdit* NameEdit() const { return nameEdit_; }
  TListBox* FilesList() const { return files_; }

  bool CanClose() override;

 protected:
  void SetupWindow() override;

 private:
  void FileChosen();

  std::string& name_;
  std::string folder_;
  TEdit* nameEdit_;
  TListBox* files_;
  TStatic* folderText_;

  DECLARE_RESPONSE_TABLE(TPictureOpenDialog);
};

// The image library's open call: true with the chosen path in `name`, false when cancelled.
// `kind` and `flags` select what the library offers (6: every picture format it reads);
// `language` is the three-letter code of the dialog's texts.
bool dedoz4Open(TWindow* owner, std::string& name, const std::string& startFolder, int kind,
                const std::string& language, int flags);
