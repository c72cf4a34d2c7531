/*
 * Reads a chosen label or stock file with its loader and copies the preview picture and three
 * texts into the dialog; a file that does not open leaves the old texts standing.
 */
#include "designwin/TLabelOpenDialog.h"

#include "labelfile/TKadroLoader.h"
#include "platform/core/FileAttributes.h"
#include "platform/core/TextConv.h"

#include <memory>

namespace {

template <class Loader>
bool LoadWith(const std::string& fileName, TPreviewOpenDialog& dialog) {
  Loader loader;
  loader.SetDocPath(fileName);
  if (!loader.InitDoc() || !loader.Open(0, std::string())) return false;
  if (loader.Preview) dialog.Preview = *loader.Preview;
  dialog.PreviewTexts[TPreviewOpenDialog::AuthorText] = loader.Author;
  dialog.PreviewTexts[TPreviewOpenDialog::DescriptionText] = loader.Description;
  dialog.PreviewTexts[TPreviewOpenDialog::TitleText] = loader.Title;
  return true;
}

}  // namespace

int TLabelOpenDialog::LoadPreview(const std::string& fileName) {
  // Cleared before any test, so a missing, unknown or unreadable file does not show the picture of
  // the one selected before.
  Preview.reset();
  if (GetFileAttributes(fileName) == INVALID_FILE_ATTRIBUTES) return 1;
  const std::string upper = kadro::platform::ToUpperAscii(fileName);
  try {
    if (upper.find(".LBL") != std::string::npos)
      LoadWith<TKadroLoader>(fileName, *this);
    else if (upper.find(".STK") != std::string::npos)
      LoadWith<TStockLoader>(fileName, *this);
  } catch (const std::exception&) {
    Preview.reset();
  }
  return 1;
}
