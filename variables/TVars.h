// A list of variables: the label's own list, which owns them, or a list that only points to
// variables owned elsewhere (a function's inputs and outputs, a list handed to automation).
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "platform/ole/TAutoServed.h"

class TAutoDispatch;
class TLabelCore;
class TVar;

// Served to automation clients as a variable list.
class TVars : public TAutoServed {
 public:
  explicit TVars(TLabelCore* label = nullptr, bool owns = false) : Label(label), Owns(owns) {}
  ~TVars() override;
  TVars(const TVars&) = delete;
  TVars& operator=(const TVars&) = delete;

  // Puts the variable in front: the variable added last comes first when the list is walked.
  // No test for duplicates of ID or name. An owning list takes ownership.
  void Add(TVar* var);
  // Puts the variable at the back. Readers of a stored list (label file, clipboard, undo record,
  // a function's inputs and outputs) append, so a list read and written again keeps its order.
  void Append(TVar* var);
  // Puts the variable at the place (the back when the place is past the end).
  void Insert(std::size_t at, TVar* var);
  // Elements are equal when their variables have the same ID: the first element with the ID of
  // `var` (which may be another object) leaves the list; it is destroyed when `destroy` is set
  // and the list owns its variables. False when no element has the ID.
  bool Detach(const TVar* var, bool destroy);
  bool DetachID(int id, bool destroy);
  // The first element with the ID of `var`, or null.
  TVar* Find(const TVar* var) const;
  // Takes out this very object (never another one with its ID): for lists that keep variables
  // whose IDs may repeat, such as the label's parked variables, and for owners that must free
  // exactly what they hand over.
  bool Remove(TVar* var, bool destroy);
  // Empties the list without deleting anything (also in an owning list: the caller owns them).
  void Flush();
  void DeleteAll();

  // A new automation face ("IVariableList") bound to this list; null while the program serves
  // no automation (no maker installed).
  std::shared_ptr<TAutoDispatch> GetAutomationObject();
  using TAutomationObjectMaker = std::shared_ptr<TAutoDispatch> (*)(TVars&);
  static void SetAutomationObjectMaker(TAutomationObjectMaker maker);

  std::size_t Size() const { return items_.size(); }
  bool Empty() const { return items_.empty(); }
  TVar* operator[](std::size_t i) const { return items_[i]; }
  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }

  TLabelCore* Label;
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
