// A button that shows a picture: a bitmap resource of the module or a picture file. When
// neither can be found the button stays empty.
#pragma once

#include "platform/framework/TControl.h"

#include <string>

class TBitmapButton : public TButton {
 public:
  // bitmapResId: a bitmap of the module; fileName: a picture file in the program data folder.
  TBitmapButton(TWindow* parent, int id, unsigned bitmapResId, const std::string& fileName,
                TModule* module = nullptr);
  const char* Kind() const override { return "OWNERBUTTON"; }
  // The picture file in use, or empty when the button has no picture.
  const std::string& GetPictureFile() const { return pictureFile_; }
  unsigned GetBitmapResId() const { return bitmapResId_; }
  // The button's face with its bitmap in the middle.
  void Paint(TDC& dc, bool erase, const RECT& rect) override;

 private:
  unsigned bitmapResId_;
  std::string pictureFile_;
};
