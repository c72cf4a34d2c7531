// The save dialog of a print to file: the file the print run writes instead of the printer's
// port. It is the desktop's save dialog, started in the last print-file folder with the label's
// name; it adds the default extension to a name without one and asks before it replaces a file
// (the dialog comes back when the user does not want to).
#pragma once

#include <string>

class TWindow;

class TPrintFileDialog {
 public:
  // `defaultExt` without its dot ("prn"); `initialName` may be empty.
  TPrintFileDialog(TWindow* parent, std::string folder, std::string initialName, std::string defaultExt);

  // IDOK when a file was chosen, IDCANCEL when the user gave up.
  int Execute();
  // The path chosen, after Execute answered IDOK.
  const std::string& GetPath() const { return path_; }
  std::string GetFilter() const { return "Print file (*." + defaultExt_ + ")|*." + defaultExt_ + "|"; }

 private:
  TWindow* parent_;
  std::string folder_, name_, defaultExt_, path_;
};
