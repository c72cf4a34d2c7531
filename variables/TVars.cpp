/*
 * Keeps an ordered list of plain variable pointers and answers searches, free numbers and free
 * names over it. Detach, Remove and the destructor delete variables only when Owns is set, whereas
 * DeleteAll deletes them regardless and Flush leaves them alive. The searches walk from the front,
 * so the first match wins where IDs or names repeat. Nothing here enforces unique IDs or names: a
 * caller asks for a free one before it adds a variable.
 */
#include "variables/TVars.h"

#include <algorithm>
#include <set>

#include "platform/core/TextConv.h"
#include "variables/TVar.h"

namespace {
// One maker serves all lists of the program.
TVars::TAutomationObjectMaker VarListAutomationMaker = nullptr;
}

std::shared_ptr<TAutoDispatch> TVars::GetAutomationObject() {
  return VarListAutomationMaker ? VarListAutomationMaker(*this) : nullptr;
}

void TVars::SetAutomationObjectMaker(TAutomationObjectMaker maker) { VarListAutomationMaker = maker; }

TVars::~TVars() {
  if (Owns) DeleteAll();
}

void TVars::Add(TVar* var) {
  if (var) items_.insert(items_.begin(), var);
}

void TVars::Append(TVar* var) {
  if (var) items_.push_back(var);
}

void TVars::Insert(std::size_t at, TVar* var) {
  if (var) items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(std::min(at, items_.size())), var);
}

TVar* TVars::Find(const TVar* var) const { return var ? FindVarByID(*this, var->ID) : nullptr; }

bool TVars::DetachID(int id, bool destroy) {
  auto it = std::find_if(items_.begin(), items_.end(), [id](const TVar* v) { return v->ID == id; });
  if (it == items_.end()) return false;
  // The pointer is read before the erase, which invalidates the iterator.
  TVar* gone = *it;
  items_.erase(it);
  if (destroy && Owns) delete gone;
  return true;
}

bool TVars::Detach(const TVar* var, bool destroy) { return var != nullptr && DetachID(var->ID, destroy); }

bool TVars::Remove(TVar* var, bool destroy) {
  auto it = std::find(items_.begin(), items_.end(), var);
  if (it == items_.end()) return false;
  items_.erase(it);
  if (destroy && Owns) delete var;
  return true;
}

void TVars::Flush() { items_.clear(); }

void TVars::DeleteAll() {
  // The list is emptied before the first delete, so code run by a destructor cannot meet a deleted
  // variable in it.
  std::vector<TVar*> items;
  items.swap(items_);
  for (TVar* v : items) delete v;
}

TVar* FindVarByID(const TVars& list, int id) {
  for (TVar* v : list)
    if (v->ID == id) return v;
  return nullptr;
}

TVar* FindVarByName(const TVars& list, const std::string& name, int skipId) {
  for (TVar* v : list)
    if (v->ID != skipId && kadro::platform::EqualsNoCase(v->LongName, name)) return v;
  return nullptr;
}

TVar* FindVarByShortName(const TVars& list, const std::string& name, int skipId) {
  for (TVar* v : list)
    if (v->ID != skipId && kadro::platform::EqualsNoCase(v->Name, name)) return v;
  return nullptr;
}

int NextFreeVarID(const TVars& list, int start) {
  std::set<int> used;
  for (TVar* v : list) used.insert(v->ID);
  // With IDs 1, 2 and 4 in use, a start of 0 gives 3 and a start of 3 gives 5.
  int id = start + 1;
  while (used.count(id)) ++id;
  return id;
}

int FindFreeVarID(const TVars& a, const TVars& b, int start) {
  std::set<int> used;
  for (TVar* v : a) used.insert(v->ID);
  for (TVar* v : b) used.insert(v->ID);
  int id = start + 1;
  while (used.count(id)) ++id;
  return id;
}

std::string MakeUniqueVarName(const TVars& list, const std::string& name) {
  // Every variable's name counts, an unnumbered one's too.
  const auto taken = [&](const std::string& candidate) {
    return std::any_of(list.begin(), list.end(),
                       [&](const TVar* v) { return kadro::platform::EqualsNoCase(v->LongName, candidate); });
  };
  if (!taken(name)) return name;
  // With "Text" and "text2" in the list, "Text" becomes "Text3", since case is ignored.
  for (int n = 2;; ++n) {
    const std::string candidate = name + std::to_string(n);
    if (!taken(candidate)) return candidate;
  }
}
