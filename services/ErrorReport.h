// The central error report by message id.
//
// Outside silent mode the report goes to the error-handler server ("KLog5.ErrorHandler"), which
// shows the message. In silent mode (set while working for an automation, DDE or job client) it
// goes through the error handler into the silent-error server ("KLog5.SilentError") and becomes
// the application's last error, read by automation clients as ErrorID and DetailedMessage.
#pragma once

#include "platform/core/WinTypes.h"
#include "platform/ole/TAutoProxy.h"

#include <functional>
#include <string>

class TWindow;

// The application's last error recorded in silent mode.
struct TSilentError {
  long ErrorID = 0;
  std::string message;
  std::string detailedMessage;
};
extern TSilentError SilentError;

// Set for the duration of work done for an automation, DDE or job client.
extern bool SilentMode;

// Language identifier and help file handed to the error handler when it is bound.
extern long ErrorHandlerLanguageId;
extern std::string HelpFilePath;

class TIErrorHandlerProxy : public TAutoProxy {};
class TISilentErrorProxy : public TAutoProxy {};

TIErrorHandlerProxy* GetErrorHandlerProxy();
TISilentErrorProxy* GetSilentErrorProxy();
void ReleaseErrorHandlerProxy();
void ReleaseSilentErrorProxy();

// window null: the main window. id -2 is reported as 91083. answer receives the user's choice.
int ReportError(TWindow* window, int id, int* answer = nullptr, const char* text = nullptr);
int ReportErrorEx(int id, HWND window, int* answer, const char* text);

// How the report finds the active label window and activates it again afterwards, since the
// report's window may take the activation. The program installs these at start-up; without
// them no label window is restored.
struct TLabelWindowHooks {
  std::function<HWND()> Active;
  std::function<void(HWND)> Activate;
};
void SetLabelWindowHooks(TLabelWindowHooks hooks);
// Makes a label window (an MDI child's handle) the active one again, through the installed hook:
// after a window of its own (a dialog, a report) took the activation.
void ActivateLabelWindow(HWND child);

// The main window's handle, used when a report names no window (0 before it exists).
HWND MainWindowHandle();
