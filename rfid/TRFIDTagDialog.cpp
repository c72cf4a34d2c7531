// The outside RFID dialog: the tag goes out in the exchange file and comes back when the user
// accepts.
#include "variables/TLabelCore.h"
#include "platform/framework/TWindow.h"
#include "rfid/TRFIDTag.h"
#include "rfid/TRFIDTagManager.h"
#include "services/ErrorReport.h"
#include "services/RunLog.h"
#include "services/TIRFIDDialogProxy.h"
#include "services/MessageIds.h"

bool TRFIDTag::ConnectDialog() {
  if (DialogProxy) return DialogProxy->IsBound();
  DialogProxy = std::make_unique<TIRFIDDialogProxy>();
  if (!DialogProxy->Bind(TIRFIDDialogProxy::ProgId)) {
    WriteRunLog(".....Bind error for %s: %s\n", TIRFIDDialogProxy::ProgId, DialogProxy->LastBindError().c_str());
    return false;
  }
  DialogProxy->Initialize(6, static_cast<int32_t>(ErrorHandlerLanguageId), HelpFilePath);
  return true;
}

bool TRFIDTag::ShowRFIDDialog(int mode, DetailedReadRecord* record, TWindow* parent) {
  if (Label == nullptr) return false;
  // The manager's end removes the exchange file on every path.
  TRFIDTagManager manager(this, Label, nullptr, nullptr);
  // The exchange file, with the object's read binding when there is one.
  if (!manager.WriteExchangeFile()) return false;
  if (record != nullptr && !manager.WriteDetailedRead(*record)) return false;
  // The server.
  if (!ConnectDialog()) return false;
  // The dialog of the mode; only 0 means the user accepted. The label's automation object
  // goes with it (the dialog lists the label's variables through it) when the program serves
  // automation.
  TWindow* owner = parent != nullptr ? parent : Label->Window;
  const long window = owner != nullptr ? static_cast<long>(owner->GetHandle()) : 0;
  const std::shared_ptr<TAutoDispatch> labelObject = Label->GetAutomationObject();
  const std::string& file = manager.GetExchangeFile();
  long answer = -1;
  switch (mode) {
    case 0: answer = DialogProxy->ShowTagDialog(window, file, labelObject); break;
    case 1: answer = DialogProxy->ShowDialogMode1(window, file, labelObject); break;
    case 2: answer = DialogProxy->ShowObjectDialog(window, file, labelObject); break;
    case 3: answer = DialogProxy->ShowDialogMode3(window, file, labelObject); break;
    default: return false;
  }
  if (answer != 0) return false;
  // An object's read binding takes back only its three values.
  if (record != nullptr) {
    if (!manager.ReadDetailedRead(*record)) {
      ReportError(owner, Msg::RfidDataFileNotRead, nullptr, ("IniFileName=" + file).c_str());
      return false;
    }
    return true;
  }
  // The whole tag.
  return manager.ReadExchangeFile();
}
