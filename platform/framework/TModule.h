// A module of the class framework: the program itself or a language resource module. Its
// resources (texts, menus, accelerators, dialog templates) come from a ResourceModule folder.
#pragma once

#include "platform/resources/ResourceModule.h"

#include <memory>
#include <optional>
#include <string>

class TModule {
 public:
  // A module without resources.
  explicit TModule(const std::string& name);
  // A language module by its file name ("RESENG.DLL"); IsLoaded() tells whether it was found.
  static std::unique_ptr<TModule> LoadLanguageModule(const std::string& moduleFileName);
  // The program's own module: its resources in the program data folder's "program" folder.
  static std::unique_ptr<TModule> LoadProgramModule(const std::string& name);
  TModule(const std::string& name, std::shared_ptr<const kadro::platform::ResourceModule> resources);
  virtual ~TModule() = default;

  const std::string& GetName() const { return name_; }
  void SetName(const std::string& name) { name_ = name; }
  bool IsLoaded() const { return resources_ && resources_->IsLoaded(); }
  const kadro::platform::ResourceModule* Resources() const { return resources_.get(); }

  // The program file's path for the program module, the module's folder for a language module.
  std::string GetModuleFileName() const;

  std::optional<std::string> LoadString(unsigned id) const;
  const kadro::platform::MenuResource* LoadMenu(unsigned id) const;
  const std::vector<kadro::platform::AcceleratorEntry>* LoadAccelerators(unsigned id) const;
  const kadro::platform::DialogResource* LoadDialog(unsigned id) const;

 protected:
  void SetResources(std::shared_ptr<const kadro::platform::ResourceModule> resources, bool program) {
    resources_ = std::move(resources);
    program_ = program;
  }

 private:
  std::string name_;
  std::shared_ptr<const kadro::platform::ResourceModule> resources_;
  bool program_ = false;
};
