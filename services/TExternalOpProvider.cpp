/*
 * Fills a fixed table of provider records from registry entries, passes each new record to the
 * init callback, and empties the table on release. The slots own the records, so a pointer to one
 * ends with its slot's content.
 */
#include "services/TExternalOpProvider.h"

#include "services/RunLog.h"
#include "services/TRegProfile.h"
#include "platform/framework/TXOwl.h"

#include <cstdio>

std::array<std::unique_ptr<TExternalOpProvider>, kMaxExternalProviders> ExternalProviders;

TExternalOpProvider::~TExternalOpProvider() { Server.reset(); }

void ReadExternalProviders(const TRegProfile& special, const TProviderInit& init, const TProviderFailure& failure) {
  const long count = special.GetInt("nExtProviders", 0);
  for (int i = 0; i < count && i < kMaxExternalProviders; ++i) {
    char key[48];
    std::snprintf(key, sizeof key, "ExtProviderClass%d", i + 1);
    const std::string className = special.GetString(key, "xxxx");
    WriteRunLog(".CP: %s\r\n", className.c_str());
    // Key numbers start at 1 and slots at 0: ExtProviderClass3 belongs to slot 2. A skipped entry
    // leaves its slot untouched and does not renumber the later ones.
    if (className == "xxxx") continue;
    try {
      WriteRunLog("Create...\r\n");
      auto& slot = ExternalProviders[static_cast<size_t>(i)];
      slot = std::make_unique<TExternalOpProvider>();
      WriteRunLog("Set Num...\r\n");
      slot->Number = i + 1;
      WriteRunLog("ClassName: %s\r\n", className.c_str());
      slot->ClassName = className;
      WriteRunLog("Calling INIT\r\n");
      if (init) init(*slot);
      WriteRunLog("INIT OK\r\n");
    } catch (const xmsg& e) {
      if (failure) failure(e.why());
    }
  }
}

void ReleaseExternalProviders() {
  for (auto& slot : ExternalProviders) slot.reset();
}
