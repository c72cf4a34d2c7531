// The save dialog of a print to file: the file the print run writes instead of the printer's
// port. It starts in the last print-file folder with the label's name, adds the default
// extension to a name without one and asks before it replaces a file.
#pragma once

#include "platform/framework/TDialog.h"

#include <string>

class TPrintFileDialog : public TDialog {
 public:
  enum : int { IdFileName = 1152 };

  // `defaultExt` without its dot ("prn"); `initialName` may be empty.
  TPrintFileDialog(TWindow* parent, std::string folder, const std::string& initialName, std::string defaultExt);

  // The path chosen, after Execute answered IDOK.
  const std::string& GetPath() const { return path_; }
  std::string GetFilter() const { return "Print file (*." + defaultExt_ + ")|*." + defaultExt_ + "|"; }

 protected:
  bool CanClose() override;

 private:
  std::string folder_, defaultExt_, path_;
  TEdit* name_ = nullptr;
};
