#include "designwin/TKadroFrame.h"

#include "services/RunLog.h"
#include "services/TDeskTop.h"
#include "platform/framework/TModule.h"

TKadroFrame::TKadroFrame(const std::string& title, unsigned menuResId, TMDIClient& client, bool trackMenuSelection,
                         TModule* module)
    : TDecoratedMDIFrame(title, 0, client, trackMenuSelection, module) {
  languageModule_ = TModule::LoadLanguageModule(DeskTop.CurrentModule);
  if (!languageModule_->IsLoaded()) {
    WriteRunLog(".....Language module %s not found, using RESENG.DLL\r\n", DeskTop.CurrentModule.c_str());
    languageModule_ = TModule::LoadLanguageModule("RESENG.DLL");
  }
  SetModule(languageModule_.get());
  if (menuResId) AssignMenu(menuResId);
}

TKadroFrame::~TKadroFrame() {
  // The children still use the module while they go.
  Destroy();
  while (!GetChildren().empty()) delete GetChildren().back();
}

void TKadroFrame::SetupWindow() {
  TDecoratedMDIFrame::SetupWindow();
  if (!startupPosted_) {
    startupPosted_ = true;
    PostMessage(WM_COMMAND, CM_STARTUP_DONE, 0);
  }
}
