// What a label keeps of its variables, functions and databases beside the lists themselves: the
// variables and functions the wizards took out so that Undo can bring them back, the records the
// outside function providers keep with the label, and the label file's parts for all of them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "functions/TExternalOpProviderStorage.h"
#include "variables/TVars.h"

class TIO;
class TKadroDatabase;
class TLabel;
class TOperator;
class TOperators;
class TVar;

class TLabelVariableRegistry {
 public:
  explicit TLabelVariableRegistry(TLabel& label);
  ~TLabelVariableRegistry();
  TLabelVariableRegistry(const TLabelVariableRegistry&) = delete;
  TLabelVariableRegistry& operator=(const TLabelVariableRegistry&) = delete;

  // --- parked variables and functions ---
  // A variable taken out of the label's own list by a client stays alive, unwritten, until the
  // label goes (clients and functions may still refer to it).
  // The wizards park the variable an object no longer shows, so that Undo can bring it back.
  void ParkVariable(TVar* variable);
  // Puts this very parked variable back into the label's variables at the place it left; false
  // when it is not parked.
  bool UnparkVariable(TVar* variable);
  // Whether a variable parked under the ID could still come back (Undo): a new variable must
  // not take that ID.
  bool IsParkedVariableID(int32_t id) const;
  // The wizards park a function whose output an object no longer shows (a concatenation or a
  // currency conversion replaced by another source): out of the functions and of its inputs'
  // consumers, with its outputs, so that Undo can bring it back.
  void ParkFunction(TOperator* function);
  // Brings back the parked function that computes the variable, at its place and wired to its
  // inputs again (parked inputs come back too); null when no parked function computes it.
  TOperator* UnparkFunctionOf(const TVar* output);
  bool HasParkedFunctionOf(const TVar* output) const;
  // The variable is gone for good: it no longer waits among the parked ones.
  void ForgetParked(TVar* variable);
  const TVars& Parked() const { return ParkedVars; }
  // Drops every parked function and variable (the label empties itself).
  void DropParked();

  // --- the label file's parts ---
  // The variables part: the records of `list` in their four families, then the variable value
  // file beside the label file (never for a clipboard copy, never for a label without a path).
  bool WriteVariables(TVars& list, TIO& io, bool clipboard);
  bool ReadVariables(TVars& list, TIO& io, bool clipboard);
  // The functions part: the provider storages, then the functions of `list` by kind.
  bool WriteFunctions(const TOperators& list, TIO& io, bool clipboard);
  bool WriteFunctions(const std::vector<TOperator*>& list, TIO& io, bool clipboard);
  bool ReadFunctions(TOperators& list, TIO& io, bool clipboard);
  // The databases part of old files (the definitions of the look-up functions).
  bool WriteDatabases(TIO& io, bool clipboard);
  bool ReadDatabases(std::vector<std::shared_ptr<TKadroDatabase>>& list, TIO& io, bool clipboard);
  // The variable value file of the label: the label file's path with ".dvv" for its extension;
  // empty for a label that was never saved.
  std::string VariableValueFilePath() const;

  // --- the outside providers' records ---
  // The storage record of the provider of that internal name (ignoring case), or null.
  TExternalOpProviderStorage* FindProviderStorage(const std::string& name) const;
  // Gives every provider that keeps data with labels its record in this label.
  void MakeProviderStorages();

 private:
  TLabel& label_;
  // Variables a client took out of the label's list: owned here, never written, freed with the
  // label; with the place in the list each one left.
  TVars ParkedVars;
  std::map<const TVar*, std::size_t> ParkedPlaces;
  // Functions a wizard replaced, with the IDs of their inputs and the place each left.
  struct TParkedFunction {
    std::unique_ptr<TOperator> Function;
    std::vector<int32_t> InputIds;
    std::size_t Place = 0;
  };
  std::vector<TParkedFunction> ParkedFunctions;
  // The data of the outside function providers that keep storage with a label, by provider slot.
  std::array<std::unique_ptr<TExternalOpProviderStorage>, 15> ProviderStorages;
};
