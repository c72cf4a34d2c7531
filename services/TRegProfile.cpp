/*
 * Reads, writes and deletes the named values of one registry section. The constructor opens the
 * keys once and the methods work on those handles: writes and deletions go to sectionKey_, while
 * reads try it first and then, in a per-user section with fallback, fallbackKey_. When sectionKey_
 * is null, reads give the caller's default and writes do nothing.
 */
#include "services/TRegProfile.h"

#include "services/StartState.h"

#include <cstdlib>
#include <cstring>
#include <vector>

TRegProfile::TRegProfile(const char* section, bool perUser, bool fallback)
    : section_(section ? section : ""), perUser_(perUser), fallback_(fallback) {
  RegOpenKeyEx(HKEY_LOCAL_MACHINE, ProductRegistryKey, KEY_READ, &machineRoot_);
  RegCreateKeyEx(HKEY_CURRENT_USER, ProductRegistryKey, KEY_READ | KEY_SET_VALUE | KEY_CREATE_SUB_KEY, &userRoot_);
  if (section_.empty()) {
    // Shares the handle of machineRoot_, so the destructor compares the two before closing.
    sectionKey_ = machineRoot_;
  } else if (perUser_) {
    if (userRoot_)
      RegCreateKeyEx(userRoot_, section_, KEY_READ | KEY_SET_VALUE | KEY_CREATE_SUB_KEY, &sectionKey_);
    // Opened rather than created, so looking for a machine-wide value does not add the section
    // there.
    if (fallback_ && machineRoot_) RegOpenKeyEx(machineRoot_, section_, KEY_READ, &fallbackKey_);
  } else if (MachineKeyWritable) {
    RegCreateKeyEx(HKEY_LOCAL_MACHINE, std::string(ProductRegistryKey) + "\\" + section_, KEY_READ, &sectionKey_);
  } else if (machineRoot_) {
    RegOpenKeyEx(machineRoot_, section_, KEY_READ, &sectionKey_);
  }
}

TRegProfile::~TRegProfile() {
  if (fallbackKey_) RegCloseKey(fallbackKey_);
  if (sectionKey_ && sectionKey_ != machineRoot_) RegCloseKey(sectionKey_);
  if (userRoot_) RegCloseKey(userRoot_);
  if (machineRoot_) RegCloseKey(machineRoot_);
}

bool TRegProfile::ReadRaw(HKEY key, const char* valueName, DWORD* type, BYTE* data, DWORD* size) const {
  return key && RegQueryValueEx(key, valueName, type, data, size) == ERROR_SUCCESS;
}

namespace {

// A number stored as text reads as its leading decimal number: blanks, an optional sign and the
// digits up to the first other character ("12px" is 12); a text without digits reads as 0.
// strtol saturates instead of overflowing.
long LeadingDecimal(const char* text) { return std::strtol(text, nullptr, 10); }

}  // namespace

long TRegProfile::GetInt(const char* valueName, long def) const {
  if (!sectionKey_) return def;
  DWORD type = 0;
  BYTE buf[4] = {};
  DWORD size = sizeof buf;
  bool read = ReadRaw(sectionKey_, valueName, &type, buf, &size);
  if (!read && perUser_ && fallback_) {
    // The query uses size as input and output, so the failed attempt may have changed it.
    size = sizeof buf;
    read = ReadRaw(fallbackKey_, valueName, &type, buf, &size);
  }
  // The text "123" with its terminator also takes exactly 4 bytes, so the size alone cannot tell
  // it from a number.
  const bool textType = type == REG_SZ || type == REG_EXPAND_SZ;
  // Bytes are joined lowest first: hex 10 27 00 00 gives 10000.
  if (read && !textType && size == 4)
    return static_cast<LONG>(buf[0] | (buf[1] << 8) | (buf[2] << 16) | (static_cast<DWORD>(buf[3]) << 24));
  // A text value (too long for the 4-byte read, or read as text) is taken as a decimal number.
  DWORD probeType = 0;
  DWORD probeSize = 0;
  HKEY textKey = 0;
  // A query without a buffer can succeed at any length, which reveals the type of a text too long
  // for buf.
  if (ReadRaw(sectionKey_, valueName, &probeType, nullptr, &probeSize))
    textKey = sectionKey_;
  else if (perUser_ && fallback_ && ReadRaw(fallbackKey_, valueName, &probeType, nullptr, &probeSize))
    textKey = fallbackKey_;
  if (textKey && (probeType == REG_SZ || probeType == REG_EXPAND_SZ)) {
    char text[21] = {};
    // One byte less than the zeroed array, so the text stays terminated even if it was stored
    // without a terminator. A value over 20 bytes fails this read and gives def.
    DWORD textSize = 20;
    if (ReadRaw(textKey, valueName, &probeType, reinterpret_cast<BYTE*>(text), &textSize))
      return LeadingDecimal(text);
  }
  return def;
}

bool TRegProfile::GetString(const char* valueName, char* buffer, int size, const char* def) const {
  if (!buffer || size < 1) return true;
  // The default goes in first, so both early returns below leave it in the buffer.
  std::strncpy(buffer, def ? def : "", static_cast<size_t>(size));
  buffer[size - 1] = 0;
  if (!sectionKey_) return true;
  // A stored value over 512 bytes does not fit and counts as a failed read.
  BYTE data[512];
  DWORD type = 0, got = sizeof data;
  bool read = ReadRaw(sectionKey_, valueName, &type, data, &got);
  if (!read && perUser_ && fallback_) {
    got = sizeof data;
    read = ReadRaw(fallbackKey_, valueName, &type, data, &got);
  }
  if (!read) return true;
  const size_t n = std::min<size_t>(got, static_cast<size_t>(size - 1));
  std::memcpy(buffer, data, n);
  buffer[n] = 0;
  return true;
}

std::string TRegProfile::GetString(const char* valueName, const std::string& def) const {
  // Holds the 512 bytes the other overload can read, plus a terminator.
  std::vector<char> buf(513);
  GetString(valueName, buf.data(), static_cast<int>(buf.size()), def.c_str());
  return std::string(buf.data());
}

void TRegProfile::SetInt(const char* valueName, long value) {
  // A negative value keeps its bits: -1 is stored as 0xFFFFFFFF, which GetInt turns back into -1.
  if (sectionKey_) kadro::platform::RegSetDword(sectionKey_, valueName, static_cast<DWORD>(value));
}

void TRegProfile::SetString(const char* valueName, const std::string& value) {
  if (sectionKey_) kadro::platform::RegSetString(sectionKey_, valueName, value);
}

// Only the section's own value goes; with fallback, later reads find the machine-wide one again.
void TRegProfile::DeleteValue(const char* valueName) {
  if (sectionKey_) RegDeleteValue(sectionKey_, valueName);
}
