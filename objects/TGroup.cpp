#include "objects/TGroup.h"

#include "labelfile/TIO.h"

TGroup::TGroup(TLabel* label, uint32_t id) : TObject(label, id) { Kind = KindGroup; }

// A copy names the same members but links none of them: the copy is not their group.
TGroup::TGroup(const TGroup& other) : TObject(other), MemberNames(other.MemberNames) {}

void TGroup::AddMember(TObject* member) {
  if (member == nullptr) return;
  Members.push_back(member);
  MemberNames.push_back(member->Name);
  member->Group = this;
}

void TGroup::Save(TIO& io, bool) {
  std::vector<std::string> names;
  if (!Members.empty())
    for (const TObject* m : Members) names.push_back(m->Name);
  else
    names = MemberNames;
  io.WriteInt(static_cast<int>(names.size()));
  for (const std::string& n : names) io.WriteString(n);
}

void TGroup::Load(TIO& io, bool, bool) {
  int count = 0;
  io.ReadInt(count);
  if (count < 0) throw TXIO("a group with a negative member count");
  // Each name is read before the next is asked for: a count larger than the stream ends in
  // the stream's own exception, never in a large allocation.
  MemberNames.clear();
  Members.clear();
  for (int i = 0; i < count; ++i) {
    std::string name;
    io.ReadString(name);
    MemberNames.push_back(std::move(name));
  }
}
