// One section of the product's registry key. Per-user sections read the user's value first and
// may fall back to the machine-wide one; machine-wide sections are read-only.
#pragma once

#include "platform/registry/Registry.h"

#include <string>

// The product's key under both roots.
inline constexpr const char* ProductRegistryKey = "SOFTWARE\\OrvekTechnologies\\Zarezur Ida\\2.0";

class TRegProfile {
 public:
  // section null or empty: the product key itself, read-only.
  TRegProfile(const char* section, bool perUser, bool fallback);
  ~TRegProfile();
  TRegProfile(const TRegProfile&) = delete;
  TRegProfile& operator=(const TRegProfile&) = delete;

  long GetInt(const char* valueName, long def) const;
  bool GetString(const char* valueName, char* buffer, int size, const char* def) const;
  std::string GetString(const char* valueName, const std::string& def = "") const;
  void SetInt(const char* valueName, long value);
  void SetString(const char* valueName, const std::string& value);
  void DeleteValue(const char* valueName);

 private:
  bool ReadRaw(HKEY key, const char* valueName, DWORD* type, BYTE* data, DWORD* size) const;

  std::string section_;
  bool perUser_ = false;
  bool fallback_ = false;
  HKEY machineRoot_ = 0;
  HKEY userRoot_ = 0;
  HKEY sectionKey_ = 0;
  HKEY fallbackKey_ = 0;
};
