#include "platform/utility/TBitmapButton.h"

#include "platform/core/Folders.h"

TBitmapButton::TBitmapButton(TWindow* parent, int id, unsigned bitmapResId, const std::string& fileName,
                             TModule* module)
    : TButton(parent, id, std::string(), false, module), bitmapResId_(bitmapResId) {
  Attr.Style |= BS_OWNERDRAW;
  const std::string path = kadro::platform::JoinPath(kadro::platform::ProgramDataDir(), fileName);
  if (!fileName.empty() && kadro::platform::FileExists(path)) pictureFile_ = path;
}
