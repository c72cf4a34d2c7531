/*
 * Reads application identifiers from a definition file into one process-wide list and searches it.
 * LoadApplicationIdentifiers empties the list, then has LoadFromDef read the sections AI1, AI2 and
 * so on until one answers 0. An entry that names a group is doubled and the group's sections are
 * read right after it, so the list runs plain entry, copy, sub-fields. Flushing deletes the
 * entries, so a pointer from a finder must not be kept across a reload or clear.
 */
#include "functions/TAppID.h"

#include "services/DataFiles.h"
#include "services/LanguageCodes.h"
#include "services/TKadroProfile.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

std::string ReadText(const TKadroProfile& profile, const char* key, int capacity, const char* def) {
  // One char more than the capacity, for the closing zero: a capacity of 4 needs a buffer of 5.
  std::vector<char> buffer(static_cast<size_t>(capacity) + 1);
  profile.GetString(key, buffer.data(), capacity + 1, def);
  return std::string(buffer.data());
}

}  // namespace

int TAppID::LoadFromDef(const std::string& fileName, const std::string& languageCode, int n,
                        const std::string& group) {
  char section[300];
  if (group.empty())
    std::snprintf(section, sizeof section, "AI%d", n);
  else
    std::snprintf(section, sizeof section, "%s%d", group.c_str(), n);
  IsGroupMember = !group.empty();
  TKadroProfile profile(section, fileName);

  ID = profile.GetInt("ID", -1);
  if (ID == -1) return 0;

  const std::string descriptionKey = "Description" + languageCode;
  Description = ReadText(profile, descriptionKey.c_str(), 255, "");
  if (Description.empty()) Description = ReadText(profile, "Description", 255, "");

  // The limit of 4 characters keeps the copy below inside AppID[5] with its closing zero. A
  // missing key reads as "-1" and so ends in the refusal below.
  std::string code = ReadText(profile, "AppID", 4, "-1");
  while (!code.empty() && code.back() == ' ') code.pop_back();
  // An identifier that is missing, negative or empty would put a bare value into the data.
  if (code.empty() || std::atoi(code.c_str()) < 0 || code[0] == '-') return 0;
  std::memset(AppID, 0, sizeof AppID);
  std::memcpy(AppID, code.data(), code.size());

  MaxLen = profile.GetInt("MaxLen", 10);
  MinLen = profile.GetInt("MinLen", 0);
  Attributes = static_cast<uint8_t>(profile.GetInt("Attributes", 0));
  CheckDigit = profile.GetInt("CheckDigit", 0) != 0;
  Group = ReadText(profile, "Group", 255, "");

  // UseLength is read only when UseMultiplier is off, and then switches UseMultiplier on as well.
  // Test UseLength first to tell the two cases apart.
  UseMultiplier = profile.GetInt("UseMultiplier", 0) != 0;
  UseLength = false;
  if (!UseMultiplier) {
    UseLength = profile.GetInt("UseLength", 0) != 0;
    if (UseLength) UseMultiplier = true;
  }

  Format = ReadText(profile, "Format", 255, "");
  // Without a Format the notation is built from the rules: Attributes 2 with MaxLen 10 gives
  // "n..10", Attributes 3 with MaxLen 14 gives "n14".
  if (Format.empty()) {
    Format = IsNumeric() ? "n" : "an";
    if (!IsFixedLength()) Format += "..";
    Format += std::to_string(MaxLen);
  }
  return 1;
}

TAppID* TAppIDs::Add(std::unique_ptr<TAppID> entry) {
  items_.push_back(std::move(entry));
  return items_.back().get();
}

TAppIDs& AppIDList() {
  static TAppIDs list;
  return list;
}

int LoadApplicationIdentifiers(const std::string& systemFolder, const std::string& languageCode) {
  TAppIDs& list = AppIDList();
  list.Flush();
  const std::string path = FindDataFile(systemFolder, "APPI.DEF");
  // The reader keeps the last file it read; a reload must see the file as it is now.
  DropProfileCache();
  int answer = 0;
  try {
    for (int n = 1;; ++n) {
      auto entry = std::make_unique<TAppID>();
      if (!entry->LoadFromDef(path, languageCode, n)) break;
      TAppID* plain = list.Add(std::move(entry));
      if (plain->Group.empty()) continue;

      const std::string group = plain->Group;
      // The copy must be made before the plain entry's Group is cleared, as it is the one that
      // keeps the name. An entry with ID 5 gets a copy with ID 2005.
      auto copy = std::make_unique<TAppID>(*plain);
      copy->ID = plain->ID + TAppID::GroupCopyOffset;
      plain->Group.clear();
      TAppID* groupCopy = list.Add(std::move(copy));
      for (int m = 1;; ++m) {
        auto member = std::make_unique<TAppID>();
        if (!member->LoadFromDef(path, languageCode, m, group)) break;
        member->Group = group;
        member->ParentGroup = groupCopy;
        // Taken before the move, which leaves member null.
        const int32_t memberId = member->ID;
        list.Add(std::move(member));
        groupCopy->GroupMembers.push_back(memberId);
      }
    }
  } catch (const std::bad_alloc&) {
    answer = AppIDOutOfMemory;
  }
  DropProfileCache();
  return answer;
}

int LoadApplicationIdentifiers(const std::string& systemFolder, int languageId) {
  return LoadApplicationIdentifiers(systemFolder, LanguageCodeOf(languageId));
}

void ClearApplicationIdentifiers() { AppIDList().Flush(); }

TAppID* FindAppID(int id) {
  for (TAppID* entry : AppIDList())
    if (entry->ID == id) return entry;
  return nullptr;
}

TAppID* FindAppIDByCode(const std::string& code) {
  // The comparison is textual, so "01" does not match "1".
  for (TAppID* entry : AppIDList())
    if (!entry->IsGroupMember && entry->ID < TAppID::GroupCopyOffset && code == entry->AppID) return entry;
  return nullptr;
}
