/*
 * Keeps one window of the first external provider in step with a wizard page. Show binds the
 * provider through Proxy, hands it the current label and object, then creates the window once and
 * reuses it on later showings. The destructor asks the provider to destroy it. window_ holds the
 * handle, and zero means there is nothing to hide or destroy. Exceptions derived from
 * std::exception end in both places and do not reach the wizard.
 */
#include "wizards/TScriptSetupWindow.h"

#include "functions/ExternalProviderInit.h"
#include "functions/TExternalOpProviderStorage.h"
#include "functions/TExternalOperator.h"
#include "functions/TIKCPLib4Proxy.h"
#include "label/TLabel.h"
#include "platform/framework/TWindow.h"
#include "services/TExternalOpProvider.h"

#include <exception>

TScriptSetupWindow::TScriptSetupWindow() : provider_(ExternalProviders[0].get()) {}

TScriptSetupWindow::~TScriptSetupWindow() {
  if (window_ == 0) return;
  if (TIKCPLib4Proxy* proxy = Proxy()) {
    try {
      proxy->DestroySetupWindow();
    } catch (const std::exception&) {
    }
  }
}

TIKCPLib4Proxy* TScriptSetupWindow::Proxy() const {
  return provider_ != nullptr ? BindExternalProvider(*provider_) : nullptr;
}

void TScriptSetupWindow::Show(TWindow& wizard, bool shown, TLabel* label, TObject* object) {
  TIKCPLib4Proxy* proxy = Proxy();
  if (proxy == nullptr) return;
  try {
    if (!shown) {
      if (window_ != 0) proxy->HideSetupWindow();
      return;
    }
    // Whatever an earlier showing handed over is let go first, since label or object may be null
    // this time and would then not be replaced.
    proxy->ReleaseObjects();
    if (label != nullptr)
      if (auto face = label->GetAutomationObject()) proxy->PutLabel(face);
    if (auto face = TExternalOperator::ObjectFace(object)) proxy->PutLabelObject(face);
    if (label != nullptr && provider_->NeedsLabelStorage)
      if (const TExternalOpProviderStorage* record = label->FindProviderStorage(provider_->InternalName)) {
        if (provider_->InterfaceVersion >= 6)
          proxy->PutLabelStorageW(record->FileName, 0);
        else
          proxy->PutLabelStorage(record->FileName);
      }
    if (window_ == 0) {
      // The provider's window fills the page area below the header.
      const RECT r = wizard.GetClientRect();
      // A client area of 600 by 500 at the origin gives a window at 0, 90 that is 594 wide and 350
      // high, which leaves 60 below it.
      window_ = proxy->CreateSetupWindow(static_cast<int>(wizard.GetHandle()), r.left, r.top + 90,
                                         r.right - r.left - 6, r.bottom - r.top - 150);
    }
    proxy->ShowSetupWindow();
    proxy->ActivateSetupWindow();
  } catch (const std::exception&) {
    // A provider that fails leaves the page empty; the finish asks it again.
  }
}
