// Binary pictures (type 6): a value typed as decimal character codes separated by commas
// ("65,66,67") prints as the characters themselves ("ABC").
#pragma once

#include "variables/TPicture.h"

class TBinaryPicture : public TPicture {
 public:
  TBinaryPicture();
  TBinaryPicture(const TBinaryPicture& other) = default;
  std::unique_ptr<TPicture> Clone() const override;

  bool IsValid(const TKadroContents& value) override;
  std::unique_ptr<TValidator> MakeValidator() override;
  int CompareValues(const TKadroContents& a, const TKadroContents& b) override;
  int AddStep(TKadroContents& value, const TVarIncrement& increment, int incrementType) override;
  int Convert(const TKadroContents& in, TKadroContents& out, TPicture* inputPicture) override;

  static bool DecodeCodes(const TKadroContents& text, TKadroContents& out);
};
