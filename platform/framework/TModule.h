// A module of the class framework: the program itself or a language resource module. Its
// resources (texts, menus, accelerators, dialog templates) come from a ResourceModule folder.
#pragma once

#include "platform/framework/TCursor.h"
#include "platform/resources/ResourceModule.h"

#include <map>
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
  // The program's own module ("kadro"), loaded once for the pictures and cursors that carry no
  // words, wherever they are drawn.
  static const TModule& ProgramPictures();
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
  const kadro::platform::DialogResource* LoadNamedDialog(const std::string& name) const;
  // Pictures and cursors: "pictures.txt" in the module's folder names a PNG file beside it for
  // each id, a cursor with its hot spot:
  //
  //   # id  kind    file           hot spot
  //   300   BITMAP  toolbar.png
  //   310   CURSOR  pen.png        2 14
  //
  // Null (nullopt) when the module has no such resource or its file is not a readable picture.
  // A standard cursor id (IDC_*) is always there.
  std::shared_ptr<const TBitmap> LoadBitmap(unsigned id) const;
  std::optional<TCursor> LoadCursor(unsigned id) const;

 protected:
  void SetResources(std::shared_ptr<const kadro::platform::ResourceModule> resources, bool program) {
    resources_ = std::move(resources);
    program_ = program;
  }

 private:
  std::string name_;
  std::shared_ptr<const kadro::platform::ResourceModule> resources_;
  bool program_ = false;
  struct TPictureEntry {
    bool cursor = false;
    std::string file;
    POINT hotSpot{};
    std::shared_ptr<const TBitmap> loaded;
    bool tried = false;
  };
  // The pictures of the module, read on first use; each file is decoded once.
  const TPictureEntry* FindPicture(unsigned id) const;
  mutable std::optional<std::map<unsigned, TPictureEntry>> pictures_;
};
