// The dialog in which a label file is chosen to be inserted into a label: the file library's
// open dialog with a preview of the selected label or stock file (its picture, author,
// description and title).
#pragma once

#include "platform/utility/TPreviewOpenDialog.h"

class TLabelOpenDialog : public TPreviewOpenDialog {
 public:
  using TPreviewOpenDialog::TPreviewOpenDialog;

  // A name holding ".LBL" anywhere (backup copies too) is read as a label file, else one holding
  // ".STK" as a stock file; other files (text labels) leave the texts as they were. Answers 1.
  int LoadPreview(const std::string& fileName) override;
  int SecondHook() override { return 0; }
};
