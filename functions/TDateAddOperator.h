// The date-addition function: the date of a date variable plus years, months and days (each fixed
// or taken from another input), in the output's date picture.
#pragma once

#include <string>

#include "functions/TOperator.h"

class TDateAddOperator : public TOperator {
 public:
  // Results outside these years are refused rather than written with a wrong century.
  static constexpr int kFirstYear = 1601;
  static constexpr int kLastYear = 9999;

  explicit TDateAddOperator(const TOperator& common);
  TDateAddOperator(TLabelCore* label, int id);

  bool Load(TIO& io, TVars& variables) override;
  bool Save(TIO& io) override;
  int Evaluate() override;
  void CopyFrom(const TOperator& other) override;
  void UpdateOutputDefinition() override;
  void ReplaceVariable(TVar* oldVar, TVar* newVar) override;
  void SaveLinksByName() override;
  void RestoreLinksByName() override;

  bool bVarDay = false, bVarMonth = false, bVarYear = false;
  int32_t Days = 0, Months = 0, Years = 0;
  TVar* DayVar = nullptr;
  TVar* MonthVar = nullptr;
  TVar* YearVar = nullptr;
  TVar* InVar = nullptr;
  std::string DayVarName, MonthVarName, YearVarName, InVarName;

 private:
  void InitKind();
};
