/*
 * Gets a provider's names, kinds and setup answers into its record, either from values stored per
 * user under keys that end in the provider's number, or by binding its server and asking.
 * InitExternalProviders tries the stored values first; if they do not fit, it asks the proxy,
 * stores the answers and unbinds. BindExternalProvider asks the same questions but leaves the
 * proxy in the record's Server, where later calls find it. Both go through WriteSetupKeys and
 * AskNames, so the setup fields must be filled before the first of these is called.
 */
#include "functions/ExternalProviderInit.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "services/ErrorReport.h"
#include "services/LanguageCodes.h"
#include "services/RunLog.h"
#include "services/TExternalOpProvider.h"
#include "services/TRegProfile.h"
#include "functions/TIKCPLib4Proxy.h"
#include "platform/core/TextConv.h"

namespace {

// Raising this number makes every cache written under the old one fail the check in
// InitExternalProviders, so the providers are asked anew at the next start.
constexpr int kCacheVersion = 3;
// The highest interface version offered to a provider, and also the one from which its
// wide-character members are used instead of the narrow ones.
constexpr int kHighestVersion = 6;

// One section holds the values of all providers, so the number keeps them apart:
// "ExtProviderCPName" and 3 give "ExtProviderCPName3". The longest name used here has 28
// characters, which leaves ample room in the 64 for any int.
std::string Key(const char* name, int number) {
  char key[64];
  std::snprintf(key, sizeof key, "%s%d", name, number);
  return key;
}

std::string Narrow(const std::u16string& s) { return kadro::platform::Utf16ToUtf8(s); }

// The setup and storage answers of a provider of version 4 and later.
void WriteSetupKeys(TRegProfile& special, const TExternalOpProvider& p) {
  // Up to version 3 the setup questions are not asked, so what is stored then is whatever the
  // record already held.
  special.SetInt(Key("ExtProviderHasSetup", p.Number).c_str(), p.HasSetup ? 1 : 0);
  special.SetString(Key("ExtProviderSetupName", p.Number).c_str(), p.SetupName);
  special.SetInt(Key("ExtProviderNeedsLabelStorage", p.Number).c_str(), p.NeedsLabelStorage ? 1 : 0);
}

// The names and kinds, asked with the members of the provider's version, each written at once.
void AskNames(TIKCPLib4Proxy& proxy, TRegProfile& special, TExternalOpProvider& p, int version, bool log) {
  // Version 6 answers in UTF-16, which is converted to UTF-8 for the record and the cache;
  // versions below it are asked through the narrow members.
  const bool wide = version >= kHighestVersion;
  p.InternalName = wide ? Narrow(proxy.GetInternalNameW()) : proxy.GetInternalName();
  if (log) WriteRunLog("....InternalName\n");
  special.SetString(Key("ExtProviderInternalName", p.Number).c_str(), p.InternalName);
  p.ContentsProviderName = wide ? Narrow(proxy.GetCPNameW()) : proxy.GetCPName();
  if (log) WriteRunLog("....CPName\n");
  special.SetString(Key("ExtProviderCPName", p.Number).c_str(), p.ContentsProviderName);
  p.FunctionName = wide ? Narrow(proxy.GetFunctionNameW()) : proxy.GetFunctionName();
  if (log) WriteRunLog("....FunctionName\n");
  special.SetString(Key("ExtProviderFunctionName", p.Number).c_str(), p.FunctionName);
  if (log) WriteRunLog("....ExtProviderFunctionName\n");
  p.IsFunction = proxy.GetIsFunction() != 0;
  special.SetInt(Key("ExtProviderIsFunction", p.Number).c_str(), p.IsFunction ? 1 : 0);
  if (log) WriteRunLog("....ExtProviderIsFunction\n");
  p.IsContentsProvider = proxy.GetIsCP() != 0;
  special.SetInt(Key("ExtProviderIsCP", p.Number).c_str(), p.IsContentsProvider ? 1 : 0);
  if (log) WriteRunLog("....ExtProviderIsCP\n");
}

}  // namespace

void InitExternalProviders(TExternalOpProvider& p) {
  TRegProfile special("Special", true, true);
  const int n = p.Number;
  // The stored version and language must be read before the current ones are written over them, or
  // the comparison below would always succeed.
  const long cacheVersion = special.GetInt(Key("ExtProviderCacheVersion", n).c_str(), 0);
  special.SetInt(Key("ExtProviderCacheVersion", n).c_str(), kCacheVersion);
  const long cacheLanguage = special.GetInt(Key("ExtProviderCacheLanguage", n).c_str(), 0);
  const int language = CurrentLanguageId();
  special.SetInt(Key("ExtProviderCacheLanguage", n).c_str(), language);
  const std::string cpName = special.GetString(Key("ExtProviderCPName", n).c_str());
  const std::string functionName = special.GetString(Key("ExtProviderFunctionName", n).c_str());
  // One name is enough, since a provider may be a function or a contents provider only. The
  // language counts because the provider is initialized with it: a cache stored under another
  // language is dropped, as is one with version 2 or with no version, which reads as 0.
  const bool valid = (!cpName.empty() || !functionName.empty()) && cacheVersion == kCacheVersion &&
                     cacheLanguage == language;
  if (valid) {
    p.ContentsProviderName = cpName;
    p.FunctionName = functionName;
    p.IsFunction = special.GetInt(Key("ExtProviderIsFunction", n).c_str(), 0) != 0;
    p.IsContentsProvider = special.GetInt(Key("ExtProviderIsCP", n).c_str(), 0) != 0;
    p.HasSetup = special.GetInt(Key("ExtProviderHasSetup", n).c_str(), 0) != 0;
    p.SetupName = special.GetString(Key("ExtProviderSetupName", n).c_str());
    p.NeedsLabelStorage = special.GetInt(Key("ExtProviderNeedsLabelStorage", n).c_str(), 0) != 0;
    p.InternalName = special.GetString(Key("ExtProviderInternalName", n).c_str());
    // A cache without this key counts as interface version 2, below the versions that have setup
    // answers.
    p.InterfaceVersion = static_cast<int>(special.GetInt(Key("ExtProviderInterfaceVersion", n).c_str(), 2));
    WriteRunLog("....End Init\n");
    return;
  }
  auto proxy = std::make_unique<TIKCPLib4Proxy>();
  WriteRunLog("....%s\r\n", p.ClassName.c_str());
  if (!proxy->Bind(p.ClassName)) {
    WriteRunLog(".....Bind error for %s: %s\n", p.ClassName.c_str(), proxy->LastError().c_str());
  } else {
    // A member that fails leaves with its exception; the record keeps the bound proxy, which the
    // binding on first use then answers without asking again.
    try {
      // The first call passes zeros and serves to learn which version the provider speaks; only
      // from version 4 on does a second call follow with the agreed version and the language.
      int version = proxy->Initialize(0, 0, kHighestVersion, HelpFilePath);
      if (version > 3) {
        WriteRunLog("....Interface version %i\r\n", version);
        // The version passed is capped at ours: a provider that answered 8 is initialized with 6,
        // one that answered 5 with 5. The answer to this call replaces the first and decides which
        // members are asked below.
        version = proxy->Initialize(std::min(version, kHighestVersion), language, kHighestVersion, HelpFilePath);
      }
      p.InterfaceVersion = version;
      if (version > 3) {
        p.HasSetup = proxy->GetHasSetup() != 0;
        if (version < kHighestVersion) {
          p.SetupName = proxy->GetSetupName();
        } else {
          WriteRunLog("....Start SetupName\r\n");
          p.SetupName = Narrow(proxy->GetSetupNameW());
          WriteRunLog("....Get SetupName\r\n");
          WriteRunLog("....Free SetupName\r\n");
        }
        p.NeedsLabelStorage = proxy->GetNeedsLabelStorage() != 0;
        WriteRunLog("....NeedsLabelStorager\n");
      }
      WriteSetupKeys(special, p);
      AskNames(*proxy, special, p, version, true);
      special.SetInt(Key("ExtProviderInterfaceVersion", n).c_str(), version);
      WriteRunLog("....ExtProviderInterfaceVersion\n");
    } catch (...) {
      // The proxy has to move into the record before the exception goes on, since the local
      // pointer would otherwise destroy it while unwinding.
      p.Server = std::move(proxy);
      throw;
    }
    // Reached only when every question was answered. Server and BindTried stay untouched, so
    // BindExternalProvider can still bind the provider when it is needed.
    proxy->Unbind();
  }
  proxy.reset();
  WriteRunLog("....Delete Provider\n");
  WriteRunLog("....CoFreeUnusedLibraries\n");
  WriteRunLog("....End Init\n");
}

TIKCPLib4Proxy* BindExternalProvider(TExternalOpProvider& p) {
  // A failed attempt leaves Server empty and BindTried set, so later calls end here with null
  // instead of binding again. A proxy kept by InitExternalProviders after a failure is returned
  // here too.
  if (p.Server || p.BindTried) return dynamic_cast<TIKCPLib4Proxy*>(p.Server.get());
  p.BindTried = true;
  auto proxy = std::make_unique<TIKCPLib4Proxy>();
  if (!proxy->Bind(p.ClassName)) {
    WriteRunLog(".....Bind error for %s: %s\n", p.ClassName.c_str(), proxy->LastError().c_str());
    return nullptr;
  }
  // Taken before the move below, which leaves the local pointer empty.
  TIKCPLib4Proxy* bound = proxy.get();
  // The record keeps the proxy from here on, also when a member below fails.
  p.Server = std::move(proxy);
  int version = bound->Initialize(0, 0, kHighestVersion, HelpFilePath);
  if (version > 3) {
    bound->Initialize(std::min(version, kHighestVersion), CurrentLanguageId(), kHighestVersion, HelpFilePath);
    // Here the second call's answer is not used; the capped first answer decides between narrow
    // and wide members in AskNames.
    version = std::min(version, kHighestVersion);
  }
  p.InterfaceVersion = version;
  TRegProfile special("Special", true, true);
  WriteSetupKeys(special, p);
  AskNames(*bound, special, p, version, false);
  return bound;
}

TExternalOpProvider* FindExtProvider(const std::string& name) {
  // Slots may be empty and are passed over; null means that no record carries the name.
  for (auto& slot : ExternalProviders)
    if (slot && kadro::platform::EqualsNoCase(slot->InternalName, name)) return slot.get();
  return nullptr;
}
