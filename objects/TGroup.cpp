#include "objects/TGroup.h"

TGroup::TGroup(TLabel* label, uint32_t id) : TObject(label, id) { Kind = KindGroup; }

// A copy names the same members but links none of them: the copy is not their group.
TGroup::TGroup(const TGroup& other) : TObject(other), MemberNames(other.MemberNames) {}

void TGroup::AddMember(TObject* member) {
  if (member == nullptr) return;
  Members.push_back(member);
  MemberNames.push_back(member->Name);
  member->Group = this;
}
