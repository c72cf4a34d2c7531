// A group of objects (319): it points to its members, each of which points back to it; the
// label's list owns the members.
#pragma once

#include <string>
#include <vector>

#include "objects/TObject.h"

class TGroup : public TObject {
 public:
  TGroup(TLabel* label, uint32_t id);
  TGroup(const TGroup& other);

  std::unique_ptr<TObject> Clone() override { return std::make_unique<TGroup>(*this); }
  void AddMember(TObject* member);
  // A group's record is its members' names and nothing else: the members' own records stand in
  // their families, and the reader links them by name.
  void Save(TIO& io, bool defaultsOnly) override;
  void Load(TIO& io, bool defaultsOnly, bool keepNames) override;

  std::vector<TObject*> Members;      // not owned
  std::vector<std::string> MemberNames;
};
