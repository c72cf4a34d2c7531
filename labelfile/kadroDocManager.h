// The program's document manager: the class library's manager with the program's template
// match and the showing and hiding of the text-label template.
#pragma once

#include "platform/framework/TDocManager.h"

class kadroDocManager : public TDocManager {
 public:
  kadroDocManager(int mode, TApplication* app, std::vector<TDocTemplate*> templates);

  // Hides the text-label template (hidden, filter "*.999") / gives it back "*.lbt", visible.
  void HideTextLabelTemplate();
  void ShowTextLabelTemplate();
  // While set, the save-changes question answers No and documents open read-only.
  void SetNoSavePrompt(bool flag) { noSavePrompt_ = flag; }
  bool GetNoSavePrompt() const { return noSavePrompt_; }
  // Documents open read-only while set (also set after a file could not be opened for writing).
  bool bReadOnlyOpen = false;
  // The counter of the titles of documents without a path.
  int UntitledIndex = 0;

 private:
  TDocTemplate* TextLabelTemplate() const;
  bool noSavePrompt_ = false;
};
