// The linear function: y = a x + b, or y = b + x / a in its dividing mode, from a numeric input;
// a and b are constants or the values of other inputs.
#pragma once

#include <string>

#include "functions/TOperator.h"

class TLinFuncOperator : public TOperator {
 public:
  explicit TLinFuncOperator(const TOperator& common);
  TLinFuncOperator(TLabelCore* label, int id);

  bool Load(TIO& io, TVars& variables) override;
  bool Save(TIO& io) override;
  int Evaluate() override;
  void CopyFrom(const TOperator& other) override;
  void ReplaceVariable(TVar* oldVar, TVar* newVar) override;
  void SaveLinksByName() override;
  void RestoreLinksByName() override;

  std::string AConst, BConst;
  bool bVarA = false, bVarB = false;
  TVar* VarA = nullptr;
  TVar* VarB = nullptr;
  TVar* InVar = nullptr;
  std::string InVarName, VarAName, VarBName;
  bool Divide = false;

 private:
  void InitKind();
};

// A number written at the start of a text as C reads it ("12abc" is 12, nothing readable is 0),
// with '.' as the decimal point whatever the user's locale.
double ReadLeadingDouble(const std::string& text);
// The number with that many decimals, rounded as printf rounds, with '.' as the decimal point
// whatever the user's locale.
std::string FormatFixed(double value, int decimals);
// The whole number at the start of a text as C reads a long (blanks and a sign allowed).
long ReadLeadingLong(const std::string& text);
