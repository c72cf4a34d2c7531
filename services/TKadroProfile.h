// Fast read-only INI access: one INI file is held in memory at a time, cut into lines, and
// searched there. TKadroProfile reads one section of a file, or INI text held in memory
// (wrapped in a temporary file whose one section is "Buffer").
#pragma once

#include <string>

// Reads key of section from file into buffer (at most size - 1 characters), the default when
// missing; returns the length put in buffer. No file name: 0 and the default is not copied.
int ReadProfileString(const char* section, const char* key, const char* def, char* buffer, int size,
                      const char* fileName);
int ReadProfileInt(const char* section, const char* key, int def, const char* fileName);
// Frees the cached file.
void DropProfileCache();

class TKadroProfile {
 public:
  TKadroProfile(const std::string& section, const std::string& fileName);
  // INI text in memory: read through its section "Buffer".
  explicit TKadroProfile(const std::string& text);
  ~TKadroProfile();
  TKadroProfile(const TKadroProfile&) = delete;
  TKadroProfile& operator=(const TKadroProfile&) = delete;

  int GetInt(const char* key, int def) const;
  bool GetString(const char* key, char* buffer, int size, const char* def) const;
  std::string ReadString(const char* key, const char* def = "") const;

  const std::string& FileName() const { return fileName_; }

 private:
  std::string section_;
  std::string fileName_;
  bool fromText_ = false;
};
