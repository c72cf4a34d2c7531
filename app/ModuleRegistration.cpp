/*
 * Holds the registration tables of the application and its three document types, and builds from
 * them the templates whose factories make the documents and their views. The getters hand out
 * pointers into one set of templates made on first use. Separately, RegisterInfo and
 * UnRegisterInfo write and remove the default-icon keys and then call the desktop-file functions,
 * which report their own failures and can also be called alone.
 */
#include "app/ModuleRegistration.h"

#include "app/DocumentWindows.h"
#include "labelfile/kadroDocManager.h"
#include "labelfile/TStockDocument.h"
#include "labelfile/kadroDocument.h"
#include "platform/core/DesktopFiles.h"
#include "platform/core/Folders.h"
#include "platform/registry/Registry.h"
#include "services/RunLog.h"

#include <cstdio>

// The seven data formats a label offers: the program's own clipboard format, the embedding and
// link sources, and the static pictures (metafile, bitmap, DIB, enhanced metafile), each as
// "format, aspect, medium, direction" (direction 1 get, 3 get and set).
#define KADRO_LABEL_FORMATS                                                                             \
  {"format0", "KDROLabel,1,1,3"}, {"format1", "Embed Source,1,8,1"}, {"format2", "3,1,0x420,3"},        \
      {"format3", "2,1,0x410,3"}, {"format4", "8,1,0x401,3"}, {"format5", "Link Source,1,4,1"},         \
      {"format6", "14,1,0x440,3"}

TRegList AppRegInfo = {
    {"progid", "Tessaly2.Application"},
    {"clsid", "{6B2E41D3-94A0-4C1E-8F0D-5A7C3B19E2D4}"},
    {"appname", "kadro"},
    {"description", "kadro"},
    {"cmdline", "/Automation"},
    {"usage", "2"},
};

const TRegList LabelRegInfo = {
    {"progid", "dadodudaz6.Document.1"}, {"description", "kadro label"}, {"extension", "lbl"},
    {"docfilter", "*.lbl"},              {"docflags", "0x4c200002"},       {"menuname", "kadroView"},
    KADRO_LABEL_FORMATS,
};

// Unlike the two label lists, this one declares no data formats and names a view menu of its own.
const TRegList StockRegInfo = {
    {"progid", "dadodudaz6.Stock.1"}, {"description", "kadro stock"}, {"extension", "stk"},
    {"docfilter", "*.stk"},           {"docflags", "0x4e000002"},       {"menuname", "stockView"},
};

const TRegList TextLabelRegInfo = {
    {"progid", "dadodudaz6.Document.2"}, {"description", "kadro label (text)"}, {"extension", "lbt"},
    {"docfilter", "*.lbt"},              {"docflags", "0x4e200002"},              {"menuname", "kadroView"},
    KADRO_LABEL_FORMATS,
};

std::unique_ptr<TOcRegistrar> Registrar;

namespace {

// The caller owns the result. A manager that is no kadroDocManager reaches the document as a null
// pointer, since the cast yields null instead of throwing.
std::unique_ptr<TDocument> MakeLabelDocument(TDocManager& manager, TDocument* parent) {
  return std::make_unique<kadroDocument>(parent, dynamic_cast<kadroDocManager*>(&manager));
}

std::unique_ptr<TDocument> MakeStockDocument(TDocManager& manager, TDocument* parent) {
  return std::make_unique<TStockDocument>(parent, dynamic_cast<kadroDocManager*>(&manager));
}

// The label and text-label templates make label documents, the stock template stock documents;
// each is shown in the program's document view.
struct Templates {
  Templates() {
    for (TDocTemplate* t : {&label, &textLabel}) t->SetDocFactory(MakeLabelDocument);
    stock.SetDocFactory(MakeStockDocument);
    for (TDocTemplate* t : {&label, &stock, &textLabel}) t->SetViewFactory(MakeDocumentView);
  }
  TDocTemplate label{LabelRegInfo};
  TDocTemplate stock{StockRegInfo};
  TDocTemplate textLabel{TextLabelRegInfo};
};

// One set for the whole run: the pointers the getters return are the same on every call and stay
// valid until the program's static objects are destroyed.
Templates& AllTemplates() {
  static Templates t;
  return t;
}

void SetDefaultValue(const std::string& key, const std::string& value) {
  HKEY h = 0;
  if (RegCreateKeyEx(HKEY_CLASSES_ROOT, key, KEY_ALL_ACCESS, &h) != ERROR_SUCCESS) return;
  // The empty name addresses the key's default value, which is where an icon location is looked
  // up.
  kadro::platform::RegSetString(h, "", value);
  RegCloseKey(h);
}

void DeleteWithDefaultIcon(const std::string& key) {
  HKEY h = 0;
  // Opens the key, or creates it when it is missing; the handle must be closed before the key
  // itself is deleted below.
  if (RegCreateKeyEx(HKEY_CLASSES_ROOT, key, KEY_ALL_ACCESS, &h) == ERROR_SUCCESS) {
    RegDeleteTree(h, "DefaultIcon");
    RegCloseKey(h);
  }
  // Takes the whole key with whatever else is stored under it, not just the icon, and also clears
  // away a key that the call above had to create.
  RegDeleteTree(HKEY_CLASSES_ROOT, key);
}

}  // namespace

TDocTemplate* GetLabelTemplate() { return &AllTemplates().label; }
TDocTemplate* GetStockTemplate() { return &AllTemplates().stock; }
TDocTemplate* GetAltLabelTemplate() { return &AllTemplates().textLabel; }

std::vector<TDocTemplate*> DocumentTemplates() { return {GetLabelTemplate(), GetStockTemplate(), GetAltLabelTemplate()}; }

void RegisterInfo() {
  std::string path = kadro::platform::ProgramFile().substr(0, 260);
  SetDefaultValue("kadro.Application\\DefaultIcon", path);
  // The number after the comma selects an icon within the file: /opt/kadro becomes /opt/kadro,1.
  // The first key takes the bare path, so the suffix is added only after it is written.
  path += ",1";
  SetDefaultValue("kadro6.Document.1\\DefaultIcon", path);
  // The answer is dropped here; a failure has already been reported by the function itself.
  RegisterDesktopFiles();
}

void UnRegisterInfo() {
  DeleteWithDefaultIcon("kadro.Application");
  DeleteWithDefaultIcon("kadro6.Document.1");
  UnregisterDesktopFiles();
}

bool RegisterDesktopFiles() {
  namespace p = kadro::platform;
  // Counts as success, with no message and nothing put into the user's folder.
  if (p::DesktopFilesInstalledWithProgram()) return true;
  const std::string folder = p::UserDesktopDataDir();
  std::string error;
  if (!p::InstallUserDesktopFiles(folder, nullptr, &error)) {
    std::fprintf(stderr, "kadro: the menu entry and file types were not installed: %s\n", error.c_str());
    WriteRunLog(".Desktop files not installed: %s\r\n", error.c_str());
    return false;
  }
  std::printf("kadro: menu entry, file types (.lbl, .lbt, .job) and icon installed for you in %s\n", folder.c_str());
  return true;
}

bool UnregisterDesktopFiles() {
  namespace p = kadro::platform;
  // There is no test for a packaged program here, unlike on registering: removal from the user's
  // folder is tried either way.
  const std::string folder = p::UserDesktopDataDir();
  std::string error;
  if (!p::RemoveUserDesktopFiles(folder, &error)) {
    std::fprintf(stderr, "kadro: the menu entry and file types were not all removed: %s\n", error.c_str());
    WriteRunLog(".Desktop files not removed: %s\r\n", error.c_str());
    return false;
  }
  return true;
}
