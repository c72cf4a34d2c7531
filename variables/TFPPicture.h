// Number pictures (type 3) and money pictures (type 4, a number with a currency symbol).
//
// Picture characters: "9" and "#" stand for digits, "," and "." for separators; which separator
// is the decimal one follows ApplyNumberPicture. A "9" anywhere asks for a leading zero before
// the decimal separator of values below 1.
#pragma once

#include <string>

#include "variables/TIntlFormat.h"
#include "variables/TPicture.h"

class TFPPicture : public TPicture {
 public:
  TFPPicture();
  explicit TFPPicture(const std::string& text);
  TFPPicture(const TFPPicture& other) = default;
  std::unique_ptr<TPicture> Clone() const override;

  bool IsValid(const TKadroContents& value) override;
  bool IsValidPicture(const std::string& picture, bool strict) override;
  int GetSampleValue(TKadroContents& out, bool force) override;
  int CompareValues(const TKadroContents& a, const TKadroContents& b) override;
  int AddStep(TKadroContents& value, const TVarIncrement& increment, int incrementType) override;
  int FormatValue(TKadroContents& out, const TPictureValue& value) override;
  int Normalize(TKadroContents value, TKadroContents& out) override;
  int Convert(const TKadroContents& in, TKadroContents& out, TPicture* inputPicture) override;
  std::unique_ptr<TValidator> MakeValidator() override;

  // The picture's separators, decimals and leading-zero rule written into the record.
  static void ApplyNumberPicture(const std::string& picture, TIntlFormat& record);
  // The number's text; decimals -1 takes the record's. Answers 1 for values >= 0, else -1.
  static int FormatNumber(const TIntlFormat& record, double value, int decimals, bool minus,
                          std::string& out);
  static double ParseNumber(const TIntlFormat& record, const std::string& text);
  // Reads a text through the picture into the current value and answers it.
  double ParseNumberText(const std::string& text);
  // Whether the text reads back as typed: one minus at the start, the picture's separators only,
  // one decimal separator, no thousands separator after it (decorations of money removed).
  virtual bool PrintsAsTyped(const std::string& text) const;
  // Reads a value written in this picture's own form (the money picture strips its symbol).
  virtual double ReadValue(const std::string& text) { return ParseNumberText(text); }

  double Current = 0;

 protected:
  // The number written with this picture's separators and decimals.
  std::string NumberText(double value) const;
  // The characters a value may hold.
  virtual std::string AllowedCharacters() const { return "0123456789,.-"; }
  // The same as a validator's character set.
  virtual std::string ValidatorSet() const { return "0-9,.-"; }
};

class TMoneyPicture : public TFPPicture {
 public:
  TMoneyPicture();
  explicit TMoneyPicture(const std::string& text);
  TMoneyPicture(const TMoneyPicture& other) = default;
  std::unique_ptr<TPicture> Clone() const override;

  int GetSampleValue(TKadroContents& out, bool force) override;
  int CompareValues(const TKadroContents& a, const TKadroContents& b) override;
  int FormatValue(TKadroContents& out, const TPictureValue& value) override;
  int Convert(const TKadroContents& in, TKadroContents& out, TPicture* inputPicture) override;
  double ReadValue(const std::string& text) override { return StripMoney(text); }
  bool PrintsAsTyped(const std::string& text) const override;
  // The base fields, then the symbol (a 5-byte character buffer) and the placement; the money
  // keys are the same for input and output pictures.
  bool Load(TIO& io) override;
  bool Save(TIO& io, bool input) override;

  // Removes the symbol as placed, then reads the number.
  double StripMoney(const std::string& text);
  // The text decorated with the symbol as Placement says.
  std::string Decorate(const std::string& number) const;

  std::string Symbol;  // at most 4 characters
  int32_t Placement = 0;

 protected:
  std::string AllowedCharacters() const override;
  std::string ValidatorSet() const override;
};
