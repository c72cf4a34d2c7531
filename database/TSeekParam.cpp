/*
 * Loads, saves and creates the conditions of a database lookup. Reading and writing mirror each
 * other: a count, then field, relation and variable ID for each condition, so a change to one side
 * needs the same change on the other. IDs are resolved during the read, so the variable list must
 * already be filled.
 */
#include "database/TSeekParam.h"

#include "services/TIO.h"
#include "services/TProfileIO.h"
#include "variables/TVar.h"
#include "variables/TVars.h"

bool TSeekParam::Load(TIO& io, const TVars& vars) {
  int id = -1;
  io.ReadString(Field);
  int relation = 0;
  io.ReadInt(relation);
  Relation = relation;
  io.ReadInt(id);
  Variable = FindVarByID(vars, id);
  return true;
}

void TSeekParam::Save(TIO& io) const {
  io.WriteString(Field);
  io.WriteInt(Relation);
  io.WriteInt(Variable ? Variable->ID : -1);
}

const char* TSeekParam::OperatorText(int32_t relation) {
  switch (relation) {
    case 1: return " > ";
    case 2: return " >= ";
    case 3: return " < ";
    case 4: return " <= ";
    case 5: return " <> ";
    case 6: return " LIKE ";
    default: return " = ";
  }
}

const char* TSeekParam::OperatorText() const { return OperatorText(Relation); }

TSeekParam* TSeekParams::Create(const std::string& field) {
  auto param = std::make_unique<TSeekParam>(Label);
  param->Field = field;
  // Taken before the move, which leaves param empty. The list owns the condition, so the returned
  // pointer lasts only until Flush.
  TSeekParam* made = param.get();
  Add(std::move(param));
  return made;
}

void TSeekParams::Read(TIO& io, const TVars& vars) {
  int count = 0;
  io.ReadInt(count);
  Flush();
  auto* profile = dynamic_cast<TProfileIO*>(&io);
  if (profile) profile->StartCounter(3);
  for (int i = 0; i < count; ++i) {
    auto param = std::make_unique<TSeekParam>(Label);
    param->Load(io, vars);
    // The condition is read in full before it is dropped, so the next one starts at its own field:
    // of three stored with one unresolved, two remain.
    if (param->Variable) Add(std::move(param));
  }
  if (profile) profile->StopCounter();
}

void TSeekParams::Write(TIO& io) const {
  io.WriteInt(GetItemsInContainer());
  auto* profile = dynamic_cast<TProfileIO*>(&io);
  if (profile) profile->StartCounter(3);
  for (const auto& param : items_) param->Save(io);
  if (profile) profile->StopCounter();
}
