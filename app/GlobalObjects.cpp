#include "app/GlobalObjects.h"

#include "app/ErrorReport.h"
#include "app/TDeskTop.h"

void ConstructGlobals() { DeskTop.Load(); }

void DestructGlobals() {
  if (!DeskTop.AutomationLaunch) DeskTop.Save(false);
  ReleaseErrorHandlerProxy();
  ReleaseSilentErrorProxy();
}
