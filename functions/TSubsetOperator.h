// The subset function: a stretch of its input's printed text, or one field of a delimited text,
// into its output. The field extraction is shared with the rest of the program.
#pragma once

#include <string>

#include "functions/TOperator.h"

class TSubsetOperator : public TOperator {
 public:
  explicit TSubsetOperator(const TOperator& common);
  TSubsetOperator(TLabelCore* label, int id);

  bool Load(TIO& io, TVars& variables) override;
  bool Save(TIO& io) override;
  int Evaluate() override;
  void CopyFrom(const TOperator& other) override;
  void UpdateOutputDefinition() override;

  int32_t Offset = 0;
  int32_t Length = 10;
  bool Delimited = false;
  char Delimiter = '"';
  char Separator = ',';
  int32_t FieldNumber = 1;

 private:
  void InitKind();
};

// Field n (from 1) of a delimited text: fields end at the separator or a CR outside quotes; the
// quote character switches quoting and a doubled one inside a field stands for itself. start and
// end (when given) receive where the field's text stands in the whole text, or 0 and 0.
std::string ExtractDelimitedField(const std::string& text, int n, char quote, char separator, int* start = nullptr,
                                  int* end = nullptr);
std::u16string ExtractDelimitedFieldW(const std::u16string& text, int n, char16_t quote, char16_t separator,
                                      int* start = nullptr, int* end = nullptr);
