// A file-open dialog with a preview pane: while the user moves from file to file, the dialog asks
// LoadPreview for the selected one, which fills the preview picture and the three preview texts.
// The dialog itself is the file library's open dialog.
#pragma once

#include "platform/framework/TWindow.h"
#include "platform/gdi/TDib.h"

#include <array>
#include <optional>
#include <string>

class TModule;

class TPreviewOpenDialog : public TWindow {
 public:
  // The texts of the pane, in its order.
  enum PreviewText { AuthorText = 0, DescriptionText = 1, TitleText = 2 };

  // filter: "description|patterns|..." of the files offered; folder: where the dialog starts.
  TPreviewOpenDialog(TWindow* parent, const std::string& filter, const std::string& folder, unsigned templateId,
                     const std::string& title, TModule* module = nullptr, unsigned flags = 0);

  // Runs the dialog: IDOK with the chosen file in GetFileName, else IDCANCEL.
  int Execute();
  const std::string& GetFileName() const { return fileName_; }
  unsigned GetTemplateId() const { return templateId_; }

  // Fills the pane for a file; answers 1 (the pane keeps whatever the loader left).
  virtual int LoadPreview(const std::string& fileName) = 0;
  // The second hook of the pane; 0 by default.
  virtual int SecondHook() { return 0; }

  // The pane: the picture (none when the file has no preview) and the texts.
  std::optional<TDib> Preview;
  std::array<std::string, 3> PreviewTexts;

  // What the selection in the running dialog became: the pane is loaded for it.
  void SelectionChanged(const std::string& fileName) { LoadPreview(fileName); }

 private:
  std::string filter_, folder_, fileName_;
  unsigned templateId_;
  unsigned flags_;
};
