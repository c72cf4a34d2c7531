// Answers for modal dialogs and message boxes when there is no display. A test installs a
// responder to script the user's answers; an unattended run leaves none installed, and every
// dialog and message box then answers with its default button.
#pragma once

#include "platform/core/WinTypes.h"

#include <functional>
#include <string>

class TWindow;

// Called with the dialog after its set-up (controls made, transfer data in); may change the
// controls and answers the id of the button to press (IDOK, IDCANCEL, ...).
using TDialogResponder = std::function<int(TWindow& dialog)>;

struct TMessageBoxInfo {
  HWND owner = 0;
  std::string text;
  std::string caption;
  UINT type = 0;
};
using TMessageBoxResponder = std::function<int(const TMessageBoxInfo& box)>;
// Shows a message box's text where a headless run can be read (standard error, the run log).
using TMessageBoxDisplay = std::function<void(const TMessageBoxInfo& box)>;

void SetDialogResponder(TDialogResponder responder);
const TDialogResponder& GetDialogResponder();
void SetMessageBoxResponder(TMessageBoxResponder responder);
void SetMessageBoxDisplay(TMessageBoxDisplay display);
bool HasMessageBoxDisplay();
// Whether a responder answers message boxes in place of a user (a test scripting one).
bool HasMessageBoxResponder();

// Shows what a modal dialog says (caption and static texts) and the button it is answered with,
// through the message-box display: a run without display and without responder tells its
// reader what it answered on the user's behalf.
void ShowUnattendedDialog(TWindow& dialog, int answer);

// The default button of a message-box type (MB_OKCANCEL | MB_DEFBUTTON2 -> IDCANCEL).
int DefaultMessageBoxAnswer(UINT type);

namespace kadro::platform {

// A message box: the display back end shows it; without display the text goes to the installed
// display (standard error when none) and the answer comes from the responder or the default
// button.
int MessageBox(HWND owner, const std::string& text, const std::string& caption, UINT type);

// How many message boxes are on the screen now (nested boxes count each). While one is up the
// user can answer only it, as with a modal dialog.
int MessageBoxesShown();

}  // namespace kadro::platform
