#include "platform/utility/TBitmapButton.h"

#include "platform/core/Folders.h"
#include "platform/framework/SysColors.h"
#include "platform/framework/TModule.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/gdi/TBitmap.h"
#include "platform/gdi/TDC.h"

TBitmapButton::TBitmapButton(TWindow* parent, int id, unsigned bitmapResId, const std::string& fileName,
                             TModule* module)
    : TButton(parent, id, std::string(), false, module), bitmapResId_(bitmapResId) {
  // A picture is no stop of the keyboard: a dialog's focus starts on its controls, and Enter
  // reaches the default button instead of a picture that does nothing with it.
  Attr.Style = (Attr.Style | BS_OWNERDRAW) & ~WS_TABSTOP;
  const std::string path = kadro::platform::JoinPath(kadro::platform::ProgramDataDir(), fileName);
  if (!fileName.empty() && kadro::platform::FileExists(path)) pictureFile_ = path;
}

void TBitmapButton::Paint(TDC& dc, bool, const RECT&) {
  const RECT client = GetClientRect();
  dc.FillRect(client, TBrush(GetSysColor(COLOR_BTNFACE)));
  TModule* module = GetModule();
  const std::shared_ptr<const TBitmap> picture = module && bitmapResId_ ? module->LoadBitmap(bitmapResId_) : nullptr;
  if (!picture) return;
  TBitmap copy = *picture;
  TMemoryDC memory(dc);
  memory.SelectObject(copy);
  const int x = (client.right - client.left - copy.Width()) / 2, y = (client.bottom - client.top - copy.Height()) / 2;
  dc.BitBlt(x, y, copy.Width(), copy.Height(), memory, 0, 0, SRCCOPY);
  memory.RestoreBitmap();
}
