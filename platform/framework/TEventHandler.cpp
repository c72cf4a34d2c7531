#include "platform/framework/TEventHandler.h"

bool TEventHandler::Find(TEventInfo&) { return false; }

bool TEventHandler::DispatchCommand(UINT id) {
  TEventInfo info{WM_COMMAND, id};
  if (!Find(info)) return false;
  Dispatch(info, id, 0);
  return true;
}

bool TEventHandler::DispatchCommandEnable(TCommandEnabler& ce) {
  TEventInfo info{WM_COMMAND_ENABLE, ce.Id};
  if (!Find(info)) return false;
  Dispatch(info, reinterpret_cast<WPARAM>(&ce), 0);
  // An enabler that ran has answered, even when it left the command as it was.
  ce.Handled = true;
  return true;
}

bool TEventHandler::HasCommand(UINT id) {
  TEventInfo info{WM_COMMAND, id};
  return Find(info);
}
