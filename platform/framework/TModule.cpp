/*
 * Gives access to one module's strings, menus, dialogs, pictures and cursors, and answers empty
 * for a module without resources. Text-like resources are passed straight on from the shared
 * ResourceModule, while pictures go through an index parsed from pictures.txt on the first
 * request. A listed image is decoded only when its id is first asked for; LoadBitmap and
 * LoadCursor both draw on that cached entry, told apart by its cursor flag.
 */
#include "platform/framework/TModule.h"

#include "platform/core/Folders.h"
#include "platform/gdi/TBitmap.h"
#include "platform/gdi/TDib.h"
#include "platform/imaging/ImageLibrary.h"

#include <algorithm>
#include <fstream>
#include <sstream>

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

const TModule& TModule::ProgramPictures() {
  // A function-local static: the module is created on the first call and the returned reference
  // stays valid until the program ends.
  static const std::unique_ptr<TModule> module = LoadProgramModule("kadro");
  return *module;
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

const kadro::platform::DialogResource* TModule::LoadNamedDialog(const std::string& name) const {
  return resources_ ? resources_->LoadNamedDialog(name) : nullptr;
}

namespace {

// A picture's file is a plain name in the module's folder: a name reaching elsewhere is refused.
bool IsPlainFileName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
         name.find('\\') == std::string::npos;
}

}  // namespace

const TModule::TPictureEntry* TModule::FindPicture(unsigned id) const {
  if (!resources_ || !resources_->IsLoaded()) return nullptr;
  // An engaged but empty map records that the index was read, so a missing pictures.txt is not
  // opened again on each request.
  if (!pictures_) {
    pictures_.emplace();
    std::ifstream in(kadro::platform::JoinPath(resources_->Folder(), "pictures.txt"));
    std::string line;
    while (std::getline(in, line)) {
      const size_t hash = line.find('#');
      if (hash != std::string::npos) line.erase(hash);
      std::istringstream fields(line);
      unsigned pictureId = 0;
      std::string kind, file;
      // Blank and comment-only lines fail the extraction here and are skipped along with malformed
      // ones.
      if (!(fields >> pictureId >> kind >> file) || !IsPlainFileName(file)) continue;
      TPictureEntry entry;
      entry.file = file;
      if (kind == "CURSOR") {
        entry.cursor = true;
        int x = 0, y = 0;
        // Unless both numbers are present, the hot spot stays at 0, 0.
        if (fields >> x >> y) entry.hotSpot = POINT{x, y};
      } else if (kind != "BITMAP") {
        continue;
      }
      (*pictures_)[pictureId] = std::move(entry);
    }
  }
  auto it = pictures_->find(id);
  if (it == pictures_->end()) return nullptr;
  TPictureEntry& entry = it->second;
  if (!entry.tried) {
    // Set before the read, so an unreadable file is tried once and afterwards answers null without
    // touching the disk.
    entry.tried = true;
    if (auto dib = kadro::platform::imaging::ReadImageFile(kadro::platform::JoinPath(resources_->Folder(), entry.file)))
      entry.loaded = std::make_shared<const TBitmap>(dib->ToBitmap());
  }
  return entry.loaded ? &entry : nullptr;
}

std::shared_ptr<const TBitmap> TModule::LoadBitmap(unsigned id) const {
  const TPictureEntry* entry = FindPicture(id);
  return entry && !entry->cursor ? entry->loaded : nullptr;
}

std::optional<TCursor> TModule::LoadCursor(unsigned id) const {
  // Standard ids are answered before the index, so a picture listed under an id in this range
  // cannot be loaded as a cursor.
  if (id >= IDC_ARROW && id <= IDC_HAND) return TCursor(id);
  const TPictureEntry* entry = FindPicture(id);
  if (!entry || !entry->cursor) return std::nullopt;
  // A hot spot off the picture would put the pointer's position outside it: keep it on.
  const POINT hot{std::clamp<LONG>(entry->hotSpot.x, 0, std::max(0, entry->loaded->Width() - 1)),
                  std::clamp<LONG>(entry->hotSpot.y, 0, std::max(0, entry->loaded->Height() - 1))};
  // For a picture 16 wide, a listed x of 20 has become 15 here, and -3 has become 0.
  return TCursor(entry->loaded, hot);
}
