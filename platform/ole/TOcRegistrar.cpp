/*
 * Turns the registration switches of a command line into writes and deletes under
 * HKEY_CLASSES_ROOT, then runs the application that the factory makes. The constructor collects
 * the options into one bit mask and acts on the two registration switches at once, so the class
 * store has changed before Run is called. Registering and unregistering walk the same registration
 * info and template list, which must therefore name the same ids both times. Run does not look at
 * the options; the caller decides whether to go on after a registration.
 */
#include "platform/ole/TOcRegistrar.h"

#include "platform/core/Folders.h"
#include "platform/core/TextConv.h"
#include "platform/framework/TApplication.h"
#include "platform/framework/TCmdLine.h"
#include "platform/registry/Registry.h"

using kadro::platform::EqualsNoCase;

namespace {

// Creates the key when it is missing. A key that cannot be created is skipped without a report,
// and the entries after it are still tried.
void SetDefault(const std::string& key, const std::string& value) {
  HKEY h = 0;
  if (RegCreateKeyEx(HKEY_CLASSES_ROOT, key, KEY_ALL_ACCESS, &h) != ERROR_SUCCESS) return;
  kadro::platform::RegSetString(h, "", value);
  RegCloseKey(h);
}

// Answers "" for a missing key, which UnregisterApp can compare with a program id because it has
// already skipped empty ids.
std::string DefaultOf(const std::string& key) {
  HKEY h = 0;
  std::string value;
  if (RegOpenKeyEx(HKEY_CLASSES_ROOT, key, KEY_READ, &h) != ERROR_SUCCESS) return value;
  kadro::platform::RegGetString(h, "", &value);
  RegCloseKey(h);
  return value;
}

std::string Quoted(const std::string& path) { return "\"" + path + "\""; }

}  // namespace

TOcRegistrar::TOcRegistrar(const TRegList& regInfo, TAppFactory factory, const std::string& cmdLine,
                           std::vector<TDocTemplate*> templates, HINSTANCE)
    : regInfo_(regInfo), factory_(std::move(factory)), templates_(std::move(templates)) {
  TCmdLine line(cmdLine);
  for (auto kind = line.NextToken(); kind != TCmdLine::Done; kind = line.NextToken()) {
    if (kind != TCmdLine::Option) continue;
    const std::string& opt = line.GetToken();
    if (EqualsNoCase(opt, "RegServer")) options_ |= amRegServer;
    if (EqualsNoCase(opt, "UnregServer")) options_ |= amUnregServer;
    if (EqualsNoCase(opt, "TypeLib")) options_ |= amTypeLib;
    if (EqualsNoCase(opt, "Embedding")) options_ |= amEmbedding;
    if (EqualsNoCase(opt, "Automation")) options_ |= amAutomation;
  }
  // Removal comes first, so a command line with both switches ends with a fresh registration
  // rather than none.
  if (IsUnregisterRequested()) UnregisterApp();
  if (IsRegisterRequested()) RegisterApp();
}

TOcRegistrar::~TOcRegistrar() = default;

void TOcRegistrar::RegisterApp() {
  const std::string program = kadro::platform::ProgramFile();
  const std::string progId = regInfo_.Get("progid");
  const std::string clsid = regInfo_.Get("clsid");
  const std::string description = regInfo_.Get("description");
  if (!progId.empty()) {
    SetDefault(progId, description);
    if (!clsid.empty()) SetDefault(progId + "\\CLSID", clsid);
  }
  if (!clsid.empty()) {
    const std::string key = "CLSID\\" + clsid;
    SetDefault(key, description);
    if (!progId.empty()) SetDefault(key + "\\ProgID", progId);
    std::string server = Quoted(program);
    // The extra arguments stay outside the quotes: a cmdline of "-x" gives "<program path>" -x.
    if (auto cmd = regInfo_.Lookup("cmdline"); cmd && !cmd->empty()) server += " " + *cmd;
    SetDefault(key + "\\LocalServer32", server);
  }
  for (const TDocTemplate* t : templates_) {
    const TRegList& doc = t->GetRegList();
    const std::string docProgId = doc.Get("progid");
    if (docProgId.empty()) continue;
    SetDefault(docProgId, doc.Get("description"));
    SetDefault(docProgId + "\\DefaultIcon", Quoted(program) + ",0");
    SetDefault(docProgId + "\\shell\\open\\command", Quoted(program) + " \"%1\"");
    const std::string ext = doc.Get("extension");
    // The class store keys extensions with their dot, so "abc" in the template becomes ".abc".
    if (!ext.empty() && (t->GetFlags() & dtRegisterExt)) SetDefault("." + ext, docProgId);
  }
}

void TOcRegistrar::UnregisterApp() {
  const std::string progId = regInfo_.Get("progid");
  const std::string clsid = regInfo_.Get("clsid");
  if (!progId.empty()) RegDeleteTree(HKEY_CLASSES_ROOT, progId);
  if (!clsid.empty()) RegDeleteTree(HKEY_CLASSES_ROOT, "CLSID\\" + clsid);
  for (const TDocTemplate* t : templates_) {
    const TRegList& doc = t->GetRegList();
    const std::string docProgId = doc.Get("progid");
    if (docProgId.empty()) continue;
    RegDeleteTree(HKEY_CLASSES_ROOT, docProgId);
    const std::string ext = doc.Get("extension");
    if (!ext.empty() && DefaultOf("." + ext) == docProgId) RegDeleteTree(HKEY_CLASSES_ROOT, "." + ext);
  }
}

int TOcRegistrar::Run() {
  if (!factory_) return 0;
  app_ = factory_(*this);
  if (!app_) return 0;
  // The guard empties app_ on each way out of Run, an exception included, while the application
  // still exists for as long as its own Run lasts.
  struct Reset {
    std::unique_ptr<TApplication>& app;
    ~Reset() { app.reset(); }
  } reset{app_};
  return app_->Run();
}
