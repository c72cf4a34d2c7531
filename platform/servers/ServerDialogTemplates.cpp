/*
 * Picks the application as the template's source if it can load it, otherwise the English module,
 * which is loaded once and kept.
 */
#include "platform/servers/ServerDialogTemplates.h"

#include "platform/framework/TApplication.h"
#include "platform/framework/TModule.h"

#include <memory>

namespace kadro::platform {

TModule* ServerDialogModule(unsigned templateId) {
  TApplication* app = TApplication::Current();
  if (app != nullptr && app->LoadDialog(templateId) != nullptr) return app;
  static const std::unique_ptr<TModule> english = TModule::LoadLanguageModule("RESENG.DLL");
  return english.get();
}

}  // namespace kadro::platform
