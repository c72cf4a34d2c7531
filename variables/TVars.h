// A list of variables: the label's own list, which owns them, or a list that only points to
// variables owned elsewhere (a function's inputs and outputs, a list handed to automation).
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "platform/ole/TAutoServed.h"

class TLabel;
class TVar;

// Served to automation clients as a variable list.
class TVars : public TAutoServed {
 public:
  explicit TVars(TLabel* label = nullptr, bool owns = false) : Label(label), Owns(owns) {}
  ~TVars() override;
  TVars(const TVars&) = delete;
  TVars& operator=(const TVars&) = delete;

  // Appends; an owning list takes ownership.
  void Add(TVar* var);
  // Takes the variable out of the list (an owning list deletes it when `destroy` is set).
  bool Remove(TVar* var, bool destroy);
  // Empties the list without deleting anything (also in an owning list: the caller owns them).
  void Flush();
  void DeleteAll();

  std::size_t Size() const { return items_.size(); }
  bool Empty() const { return items_.empty(); }
  TVar* operator[](std::size_t i) const { return items_[i]; }
  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }

  TLabel* Label;
  bool Owns;

 private:
  std::vector<TVar*> items_;
};

// The first variable with the ID, or null.
TVar* FindVarByID(const TVars& list, int id);
// The first variable whose LongName equals the name ignoring case and whose ID is not skipId
// (-1 skips none).
TVar* FindVarByName(const TVars& list, const std::string& name, int skipId);
// The same on the 12-character short Name.
TVar* FindVarByShortName(const TVars& list, const std::string& name, int skipId);
// The smallest ID above start that no variable of the list has.
int NextFreeVarID(const TVars& list, int start);
// The smallest ID above start that neither list uses.
int FindFreeVarID(const TVars& a, const TVars& b, int start);
// The name itself when free, else the name followed by 2, 3, ... (the first free one).
std::string MakeUniqueVarName(const TVars& list, const std::string& name);
