// The splash window shown while the program starts in front of a user: the program's picture
// with a one-line status field under it, into which the printer check writes its progress.
#pragma once

#include "platform/framework/TDialog.h"
#include "services/TStartupProgress.h"

#include <string>

class TBitmapButton;

class TSplashDialog : public TDialog, public TStartupProgress {
 public:
  static constexpr int kWidth = 504;
  static constexpr int kHeight = 404 + 20;

  TSplashDialog(TWindow* parent, unsigned resId, TModule* module);

  // Shows first followed by second in the status field and repaints the window at once.
  bool ShowStatus(const std::string& first, const std::string& second) override;
  // Paints the window and its children and puts them on the display now: the start that shows
  // the splash keeps the loop from doing it.
  bool PaintNow();
  // The status field's font: the dialog font face, known only once the language module is loaded.
  void SetStatusFont(const std::string& face);

  TBitmapButton* Picture() const { return picture_; }
  TEdit* StatusField() const { return status_; }

 protected:
  void SetupWindow() override;

 private:
  TBitmapButton* picture_;
  TButton* background_;
  TEdit* status_;
};
