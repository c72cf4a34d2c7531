#include "platform/framework/TModule.h"

#include "platform/core/Folders.h"

using kadro::platform::ResourceModule;

TModule::TModule(const std::string& name) : name_(name) {}

TModule::TModule(const std::string& name, std::shared_ptr<const ResourceModule> resources)
    : name_(name), resources_(std::move(resources)) {}

std::unique_ptr<TModule> TModule::LoadLanguageModule(const std::string& moduleFileName) {
  return std::make_unique<TModule>(moduleFileName, std::make_shared<ResourceModule>(moduleFileName));
}

std::unique_ptr<TModule> TModule::LoadProgramModule(const std::string& name) {
  const std::string folder = kadro::platform::JoinPath(kadro::platform::ProgramDataDir(), "program");
  auto m = std::make_unique<TModule>(name,
                                     std::make_shared<ResourceModule>(ResourceModule::FromFolder(folder, "PROGRAM")));
  m->program_ = true;
  return m;
}

std::string TModule::GetModuleFileName() const {
  if (program_) return kadro::platform::ProgramFile();
  return resources_ ? resources_->Folder() : std::string();
}

std::optional<std::string> TModule::LoadString(unsigned id) const {
  return resources_ ? resources_->LoadString(id) : std::nullopt;
}

const kadro::platform::MenuResource* TModule::LoadMenu(unsigned id) const {
  return resources_ ? resources_->LoadMenu(id) : nullptr;
}

const std::vector<kadro::platform::AcceleratorEntry>* TModule::LoadAccelerators(unsigned id) const {
  return resources_ ? resources_->LoadAccelerators(id) : nullptr;
}

const kadro::platform::DialogResource* TModule::LoadDialog(unsigned id) const {
  return resources_ ? resources_->LoadDialog(id) : nullptr;
}
