// "KLog5.ErrorHandler": shows an error message by id with its details, and
// "KLog5.SilentError": the sink that records the last error instead of showing it.
//
// The error handler owns the message catalogue: the text of an id comes from the current
// language module; "%s" in it takes the caller's insert text.
#pragma once

#include "platform/framework/Messages.h"
#include "platform/ole/TAutoDispatch.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kadro::platform {

// What the error handler shows for one report.
struct ShownError {
  intptr_t window = 0;
  int32_t id = 0;
  std::string insert;                                  // the caller's insert text
  std::string details;                                 // joined detail texts
  std::vector<std::pair<int32_t, std::string>> entries;  // numbered detail entries
  std::string message;                                 // the message as composed
  std::string detailedMessage;                         // message plus details
  UINT style = MB_OK | MB_ICONERROR;                   // the buttons and icon the message takes
};

// Shows a message and returns the error handler's answer code (1 OK, 2 Cancel, 4 Yes, 8 No).
// Unset, the message goes to the framework's message box with the buttons of its style.
void SetErrorDisplay(std::function<int32_t(const ShownError&)> display);
// Where message texts come from; unset, the English language module is used.
void SetMessageCatalog(std::function<std::optional<std::string>(unsigned id)> catalog);

// The buttons a message id is shown with: a question gets those its callers read the answer
// of (MB_YESNO, MB_OKCANCEL); any other message MB_OK.
UINT QuestionButtons(int32_t id);
// The error handler's answer code for a message box's button (IDYES -> 4, IDNO -> 8, ...).
int32_t AnswerCode(int pressed);

// Composes the message and detailed message of a report (exposed for tests).
void ComposeError(ShownError& e);

class SilentErrorServer : public TAutoDispatch {
 public:
  TAutoVal Invoke(int32_t dispId, TDispatchKind kind, std::vector<TAutoVal>& args, bool& ok) override;
  void Record(const ShownError& e);

  int32_t errorId = 0;
  std::string message;
  std::string detailedMessage;
};

class ErrorHandlerServer : public TAutoDispatch {
 public:
  TAutoVal Invoke(int32_t dispId, TDispatchKind kind, std::vector<TAutoVal>& args, bool& ok) override;

  int32_t applicationCode = 0;
  int32_t languageId = 0;
  std::string helpFile;
  int32_t mode = 0;

 private:
  std::vector<std::pair<int32_t, std::string>> entries_;
};

}  // namespace kadro::platform
