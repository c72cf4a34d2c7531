// The check-digit function: its input's printed text followed by the check characters of a named
// algorithm of the check-digit library, into its output.
#pragma once

#include <string>

#include "functions/TOperator.h"

class TAlgo;

class TAlgoOperator : public TOperator {
 public:
  explicit TAlgoOperator(const TOperator& common);
  TAlgoOperator(TLabelCore* label, int id);

  bool Load(TIO& io, TVars& variables) override;
  bool Save(TIO& io) override;
  int Evaluate() override;
  void CopyFrom(const TOperator& other) override;
  void UpdateOutputDefinition() override;
  // The base lines and "FuncAlgoName=<name>\r\n".
  int GetDescriptionText(char* buffer, int size, bool append) const override;

  std::string AlgoName;

  // The library the function asks; the program's own one unless a caller sets another.
  static TAlgo* Library();
  static void SetLibraryForTesting(TAlgo* algo);
};
