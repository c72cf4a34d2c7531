/*
 * Turns a module name or a folder into look-up tables held in memory. The constructor and
 * FromFolder settle code_ and folder_, then LoadFolder reads the matching text files:
 * ParseStringTable supplies strings_, and script_ collects menus, accelerators and dialogs. After
 * that the other Load methods only search those maps, and the pointers they return lead into
 * script_, so they live no longer than the module. LoadString does more than search: it may build
 * a second module for English on first need and keep it in fallback_.
 */
#include "platform/resources/ResourceModule.h"

#include "platform/core/Folders.h"
#include "platform/core/TextConv.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <vector>
#include <sstream>

namespace kadro::platform {

// The steps build on each other: path, then ".DLL", then "RES", then trailing digits.
// "lib/reseng32.dll" becomes "RESENG32.DLL", "RESENG32", "ENG32" and at last "ENG". The size
// checks keep a bare ".DLL" or "RES" from shrinking to nothing.
std::string ResourceModule::CodeFromModuleName(const std::string& moduleName) {
  std::string name = moduleName;
  const auto slash = name.find_last_of("/\\");
  if (slash != std::string::npos) name = name.substr(slash + 1);
  std::string upper = ToUpperAscii(name);
  if (upper.size() > 4 && upper.compare(upper.size() - 4, 4, ".DLL") == 0) upper.resize(upper.size() - 4);
  if (upper.size() > 3 && upper.rfind("RES", 0) == 0) upper = upper.substr(3);
  // Older module names carry the platform's word size after the code ("RESENG32.DLL").
  if (upper.size() > 3 && upper.find_first_not_of("0123456789", 3) == std::string::npos) upper.resize(3);
  return upper;
}

std::string ResourceModule::FolderOf(const std::string& code) {
  return JoinPath(JoinPath(ProgramDataDir(), "lang"), code);
}

ResourceModule::ResourceModule(const std::string& moduleName) {
  code_ = CodeFromModuleName(moduleName);
  folder_ = FolderOf(code_);
  languageModule_ = true;
  LoadFolder();
}

// languageModule_ stays false here, so LoadString on such a module does not turn to English and
// shows its gaps as they are.
ResourceModule ResourceModule::FromFolder(const std::string& folder, const std::string& code) {
  ResourceModule m;
  m.code_ = code;
  m.folder_ = folder;
  m.LoadFolder();
  return m;
}

void ResourceModule::LoadFolder() {
  // "strings.txt" and any "strings-<area>.txt" beside it, read in name order.
  std::error_code ec;
  std::vector<std::string> files;
  // With the error code passed in, a folder that does not exist gives an empty loop in place of an
  // exception, and the module stays unloaded.
  for (const auto& entry : std::filesystem::directory_iterator(folder_, ec)) {
    const std::string name = entry.path().filename().string();
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".txt") == 0 && name.rfind("strings", 0) == 0)
      files.push_back(entry.path().string());
  }
  std::vector<std::string> scripts;
  for (const auto& entry : std::filesystem::directory_iterator(folder_, ec)) {
    const std::string name = entry.path().filename().string();
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".txt") == 0 &&
        (name.rfind("menus", 0) == 0 || name.rfind("accelerators", 0) == 0 || name.rfind("dialogs", 0) == 0))
      scripts.push_back(entry.path().string());
  }
  if (files.empty() && scripts.empty()) return;
  // Directory iteration has no fixed order, and a later file overrides an id of an earlier one.
  // Sorting makes the winner the same on every load.
  std::sort(files.begin(), files.end());
  std::sort(scripts.begin(), scripts.end());
  auto readAll = [](const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  };
  for (const auto& file : files)
    for (auto& [id, text] : ParseStringTable(readAll(file))) strings_[id] = std::move(text);
  for (const auto& file : scripts) {
    // Parse appends to errors, so only the entries from this index on belong to the current file;
    // earlier ones already carry their own file's name.
    const size_t before = script_.errors.size();
    script_.Parse(readAll(file));
    const std::string name = std::filesystem::path(file).filename().string();
    for (size_t i = before; i < script_.errors.size(); ++i) script_.errors[i] = name + " " + script_.errors[i];
  }
  loaded_ = true;
}

const MenuResource* ResourceModule::LoadMenu(unsigned id) const {
  auto it = script_.menus.find(id);
  return it == script_.menus.end() ? nullptr : &it->second;
}

std::vector<unsigned> ResourceModule::MenuIds() const {
  std::vector<unsigned> ids;
  for (const auto& [id, menu] : script_.menus) ids.push_back(id);
  return ids;
}

const std::vector<AcceleratorEntry>* ResourceModule::LoadAccelerators(unsigned id) const {
  auto it = script_.accelerators.find(id);
  return it == script_.accelerators.end() ? nullptr : &it->second;
}

const DialogResource* ResourceModule::LoadDialog(unsigned id) const {
  auto it = script_.dialogs.find(id);
  return it == script_.dialogs.end() ? nullptr : &it->second;
}

std::vector<unsigned> ResourceModule::DialogIds() const {
  std::vector<unsigned> ids;
  for (const auto& [id, block] : script_.dialogs) ids.push_back(id);
  return ids;
}

std::vector<std::string> ResourceModule::DialogNames() const {
  std::vector<std::string> names;
  for (const auto& [name, block] : script_.namedDialogs) names.push_back(name);
  return names;
}

const DialogResource* ResourceModule::LoadNamedDialog(const std::string& name) const {
  auto it = script_.namedDialogs.find(name);
  return it == script_.namedDialogs.end() ? nullptr : &it->second;
}

std::map<unsigned, std::string> ResourceModule::ParseStringTable(const std::string& text) {
  std::map<unsigned, std::string> out;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    size_t i = 0;
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    if (i >= line.size() || line[i] == '#') continue;
    size_t digits = i;
    while (digits < line.size() && line[digits] >= '0' && line[digits] <= '9') ++digits;
    // Ten digits at most keep stoull from throwing on a number too large for it. The check after
    // it refuses what does not fit 32 bits: 4294967295 passes, 4294967296 is skipped.
    if (digits == i || digits - i > 10) continue;
    const unsigned long long id = std::stoull(line.substr(i, digits - i));
    if (id > 0xFFFFFFFFull) continue;
    size_t eq = digits;
    while (eq < line.size() && (line[eq] == ' ' || line[eq] == '\t')) ++eq;
    if (eq >= line.size() || line[eq] != '=') continue;
    size_t v = eq + 1;
    while (v < line.size() && (line[v] == ' ' || line[v] == '\t')) ++v;
    std::string value;
    for (size_t k = v; k < line.size(); ++k) {
      // A backslash takes the next character with it, and a character other than n, r or t stands
      // for itself. A single backslash at the very end of the line is kept, and so are blanks at
      // the end of the text.
      if (line[k] == '\\' && k + 1 < line.size()) {
        const char e = line[++k];
        value += e == 'n' ? '\n' : e == 'r' ? '\r' : e == 't' ? '\t' : e;
      } else {
        value += line[k];
      }
    }
    out[static_cast<unsigned>(id)] = value;
  }
  return out;
}

bool ResourceModule::IsUsableText(const std::string& text) {
  if (!IsValidUtf8(text)) return false;
  // One visible unit is enough. A text of only line breaks and blanks is unusable, while a single
  // "." among them makes it usable.
  for (char16_t c : Utf8ToUtf16(text))
    if (c > 0x20 && c != 0x7F && c != 0xFFFD && !(c >= 0x80 && c < 0xA0)) return true;
  return false;
}

std::optional<std::string> ResourceModule::LoadString(unsigned id) const {
  auto it = strings_.find(id);
  if (it != strings_.end() && IsUsableText(it->second)) return it->second;
  // A translation that is missing, empty or garbled would leave a message box blank: the
  // English text of the same id says at least what happened.
  if (languageModule_ && code_ != kFallbackCode) {
    // The module built here has the fallback code itself, so its own LoadString fails the test
    // above and the recursion ends after one step.
    if (!fallback_) fallback_ = std::make_shared<const ResourceModule>(ResourceModule(kFallbackCode));
    if (auto english = fallback_->LoadString(id)) return english;
  }
  if (it == strings_.end()) return std::nullopt;
  // The id exists here but its text is unusable and English gave nothing, so the caller gets the
  // text as stored, possibly empty.
  return it->second;
}

}  // namespace kadro::platform
