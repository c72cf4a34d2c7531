// The outside automation servers that supply external functions and contents: up to 15, named
// in the machine-wide registry section "Special" ("nExtProviders", "ExtProviderClass1" ...).
// The function engine fills in the rest of each record from its provider cache and binds the
// server.
#pragma once

#include "platform/ole/TAutoProxy.h"

#include <array>
#include <functional>
#include <memory>
#include <string>

class TRegProfile;

class TExternalOpProvider {
 public:
  TExternalOpProvider() = default;
  // Releases the bound server, if any.
  ~TExternalOpProvider();
  TExternalOpProvider(const TExternalOpProvider&) = delete;
  TExternalOpProvider& operator=(const TExternalOpProvider&) = delete;

  int InterfaceVersion = 0;
  int Number = 0;                 // 1-based entry number in "Special"
  std::string ClassName;          // ProgID of the provider's server
  std::string InternalName;
  std::string ContentsProviderName;
  std::string FunctionName;
  bool IsFunction = false;
  bool IsContentsProvider = false;
  bool HasSetup = false;
  bool NeedsLabelStorage = false;
  std::string SetupName;
  int State = 0;
  std::unique_ptr<TAutoProxy> Server;  // bound by the function engine
  bool StateFlag = false;
  bool BindTried = false;  // binding on first use has been tried (and is not tried again)
};

constexpr int kMaxExternalProviders = 15;
// Slot i holds the provider numbered i + 1, or null.
extern std::array<std::unique_ptr<TExternalOpProvider>, kMaxExternalProviders> ExternalProviders;

// Initialises one provider through the function engine; may throw the class library's
// exception (xmsg), whose text is shown.
using TProviderInit = std::function<void(TExternalOpProvider&)>;
// Shows a provider's failure (the message box "Contents Provider Error").
using TProviderFailure = std::function<void(const std::string& text)>;

// Reads the providers named in special into their slots, logging each step to the run log.
// A provider whose initialisation throws stays in its slot; failure shows the text and the
// next entry follows. Entries past the 15th are not read.
void ReadExternalProviders(const TRegProfile& special, const TProviderInit& init, const TProviderFailure& failure);
// Deletes every provider and empties its slot.
void ReleaseExternalProviders();
