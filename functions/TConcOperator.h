// The concatenation function: joins the printed texts of its inputs, in a stored order and with a
// separator, into its output variable, and sizes the output from its inputs.
#pragma once

#include <string>
#include <vector>

#include "functions/TOperator.h"

struct TVarObjectView;

class TConcOperator : public TOperator {
 public:
  static constexpr int kMaxEntries = 512;
  static constexpr int kMaxLength = 4095;

  // For the wizards: with makeOutput a new output variable named from "Concatenate" joins the
  // list and the function's outputs.
  TConcOperator(TLabelCore* label, int id, TVars* variables, char makeOutput);
  // The label reader's: the kind built from the common part already read.
  explicit TConcOperator(const TOperator& common);

  void GetPrinterComposition(std::string& out) override;
  std::unique_ptr<TOperator> Clone(TVars& variables) const override;
  bool Load(TIO& io, TVars& variables) override;
  bool Save(TIO& io) override;
  int Evaluate() override;
  void CopyFrom(const TOperator& other) override;
  void UpdateOutputDefinition() override;
  void SaveLinksByName() override;
  void RestoreLinksByName() override;
  bool IsPrinterComputable() const override;

  // Around a wizard's rebuilding of an object: the inputs are remembered by the names of the
  // objects showing them and the order is rebuilt from those names afterwards.
  void SaveObjectLinks(const TVarObjectView* rebuilt);
  void RestoreObjectLinks(const TVarObjectView* rebuilt, const std::string& rebuiltName);
  // The printer-kept clock among the inputs (searched through nested concatenations).
  bool FindPrinterClockInput(TVar*& clock) const;

  // Appends a variable to the order (and to the inputs when it is new there).
  void AppendEntry(TVar* var);

  char Separator[5] = {};
  int32_t nVariables = 0;
  std::vector<int32_t> Order;      // variable IDs, nVariables of them
  std::vector<int32_t> Positions;  // positions in InVars while links are saved
  std::vector<std::string> ObjectLinkNames;
  bool ObjectLinksSaved = false;

 private:
  void InitKind();
  std::string Composition(int depth);
};
