// The GS1 application identifiers the program knows: read at start-up from "APPI.DEF" in the
// system folder into one global list, which the GS1-128 function and its wizard search. The GS1
// rules are not built in; each entry brings its length, character class and check-digit rule.
//
// An entry may be a group: its value is put together from sub-fields, each defined in a section
// of its own named after the group ("<group>1", "<group>2", ...). The list then holds the plain
// entry (without the group name), a copy of it with ID + 2000 that carries the group name and the
// IDs of the sub-fields, and the sub-fields themselves, each pointing back to that copy.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TAppID {
 public:
  // Attribute bits.
  static constexpr uint8_t FixedLength = 1;
  static constexpr uint8_t NumericOnly = 2;
  static constexpr uint8_t MinLenApplies = 4;
  // The element is followed by FNC1 although its length is fixed.
  static constexpr uint8_t AlwaysSeparated = 8;
  // A group's copy takes the entry's ID plus this.
  static constexpr int32_t GroupCopyOffset = 2000;

  // Reads section "AI<n>", or "<group><n>" when a group name is given (the entry is then a group
  // member), of the INI file; the description is taken in the language of the three-letter code,
  // else from "Description". Answers 1 when read, 0 when the section is missing ("ID" absent or
  // -1) or its "AppID" is empty or negative.
  int LoadFromDef(const std::string& fileName, const std::string& languageCode, int n,
                  const std::string& group = std::string());

  bool IsFixedLength() const { return (Attributes & FixedLength) != 0; }
  bool IsNumeric() const { return (Attributes & NumericOnly) != 0; }

  int32_t ID = -1;
  char AppID[5] = {};  // the identifier's digits, at most 4, trailing blanks removed
  std::string Description;
  std::string Format;  // GS1 notation of the value, such as an..20 or n14
  int32_t MaxLen = 10;
  int32_t MinLen = 0;
  uint8_t Attributes = 0;
  bool CheckDigit = false;
  std::string Group;
  std::vector<int32_t> GroupMembers;  // IDs of the sub-fields; only in a group's copy
  bool IsGroupMember = false;
  TAppID* ParentGroup = nullptr;  // for a sub-field: the group's copy (owned by the list)
  bool UseMultiplier = false;     // a digit follows the identifier (decimal places and the like)
  bool UseLength = false;         // the value is 2 x multiplier + 1 long
};

// The global list; it owns its entries and keeps their addresses while they are in it.
class TAppIDs {
 public:
  TAppIDs() = default;
  TAppIDs(const TAppIDs&) = delete;
  TAppIDs& operator=(const TAppIDs&) = delete;

  TAppID* Add(std::unique_ptr<TAppID> entry);
  // Deletes every entry.
  void Flush() { items_.clear(); }

  std::size_t Size() const { return items_.size(); }
  bool Empty() const { return items_.empty(); }
  TAppID* operator[](std::size_t i) const { return items_[i].get(); }

  class const_iterator {
   public:
    using Inner = std::vector<std::unique_ptr<TAppID>>::const_iterator;
    explicit const_iterator(Inner it) : it_(it) {}
    TAppID* operator*() const { return it_->get(); }
    const_iterator& operator++() {
      ++it_;
      return *this;
    }
    bool operator!=(const const_iterator& o) const { return it_ != o.it_; }
    bool operator==(const const_iterator& o) const { return it_ == o.it_; }

   private:
    Inner it_;
  };
  const_iterator begin() const { return const_iterator(items_.begin()); }
  const_iterator end() const { return const_iterator(items_.end()); }

 private:
  std::vector<std::unique_ptr<TAppID>> items_;
};

TAppIDs& AppIDList();

// The answer when there was no memory for an entry.
constexpr int AppIDOutOfMemory = 32761;

// Empties the list and reads "APPI.DEF" (found whatever the letter case of its name) from the
// folder, descriptions in the language of the three-letter code ("ENG", "GER", ...). Entries are
// read from "AI1" upwards; the first missing or invalid section ends the list, so a missing file
// gives an empty list. Answers 0, or 32761 when memory ran out (the list keeps what was read).
int LoadApplicationIdentifiers(const std::string& systemFolder, const std::string& languageCode);
// The same with a language id of the program's language table (1 English, 4 German, ...).
int LoadApplicationIdentifiers(const std::string& systemFolder, int languageId);
// Empties the list (at exit).
void ClearApplicationIdentifiers();

// The first entry with the ID, or null.
TAppID* FindAppID(int id);
// The plain entry of an identifier: the first whose AppID equals the code exactly, that is no
// group member and not a group's copy; null when there is none.
TAppID* FindAppIDByCode(const std::string& code);
