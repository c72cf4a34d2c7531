// The language resource module: the texts, menus, dialog templates and accelerator tables of one
// user-interface language, addressed by number.
//
// A module is a folder under <program data>/lang/ named by its three-letter language code; the
// module name "RESENG.DLL" selects lang/ENG. Its string table is "strings.txt" together with any
// "strings-<area>.txt" beside it (one file per area of the program), UTF-8 text:
//
//   # a comment
//   1593 = The operation failed.\nDetails follow.
//
// one "id = text" per line; in the text "\n", "\r", "\t" and "\\" stand for a line break, a
// carriage return, a tab and a backslash. Blanks around "=" are not part of the text.
//
// Menus, accelerators and dialog templates come from "menus*.txt", "accelerators*.txt" and
// "dialogs*.txt" in the same folder, in the form described in ResourceScript.h.
#pragma once

#include "platform/resources/ResourceScript.h"

#include <map>
#include <memory>
#include <optional>
#include <string>

namespace kadro::platform {

class ResourceModule {
 public:
  // Loads the module by its file name ("RESENG.DLL") or its code ("ENG"). Check IsLoaded().
  explicit ResourceModule(const std::string& moduleName);
  // Loads a module from an explicit folder (tests, translators).
  static ResourceModule FromFolder(const std::string& folder, const std::string& code);

  bool IsLoaded() const { return loaded_; }
  const std::string& Code() const { return code_; }
  const std::string& Folder() const { return folder_; }

  // The text of a string id, or nullopt when the module has none. In a language module other than
  // English, a text that is missing, empty or not readable text (broken UTF-8, nothing but blanks
  // and control characters) is taken from the English module.
  std::optional<std::string> LoadString(unsigned id) const;
  // Whether a text has something to show: well-formed UTF-8 with a visible character.
  static bool IsUsableText(const std::string& text);
  static constexpr const char* kFallbackCode = "ENG";
  size_t StringCount() const { return strings_.size(); }

  // Null when the module has no such resource.
  const MenuResource* LoadMenu(unsigned id) const;
  // The ids of every menu the module holds (tools and tests that go over all).
  std::vector<unsigned> MenuIds() const;
  const std::vector<AcceleratorEntry>* LoadAccelerators(unsigned id) const;
  const DialogResource* LoadDialog(unsigned id) const;
  // A named dialog block (a page of a multi-page dialog); null when the module has none.
  const DialogResource* LoadNamedDialog(const std::string& name) const;
  // The ids and names of every dialog block the module holds (tools and tests that go over all).
  std::vector<unsigned> DialogIds() const;
  std::vector<std::string> DialogNames() const;
  // Statements of the resource files that could not be read ("<file> line N: what").
  const std::vector<std::string>& ScriptErrors() const { return script_.errors; }

  // "RESENG.DLL" -> "ENG"; "ENG" -> "ENG".
  static std::string CodeFromModuleName(const std::string& moduleName);
  // Folder of a module code under the program data folder.
  static std::string FolderOf(const std::string& code);

  // Parses one string table text into id -> text; bad lines are skipped.
  static std::map<unsigned, std::string> ParseStringTable(const std::string& text);

 private:
  ResourceModule() = default;
  void LoadFolder();

  bool loaded_ = false;
  std::string code_;
  std::string folder_;
  std::map<unsigned, std::string> strings_;
  ResourceScript script_;
  bool languageModule_ = false;  // one of the program data's language folders
  // The English module, loaded the first time a text of this one is unusable.
  mutable std::shared_ptr<const ResourceModule> fallback_;
};

}  // namespace kadro::platform
