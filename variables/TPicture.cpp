/*
 * Gives the plain picture's behaviour, which a subclass inherits wherever it does not override,
 * together with the makers of native values and the factory that turns a type number into a
 * picture. The combo methods draw their texts from one candidate list, taken from the label's
 * printer or from the predefined pictures. The two methods that work for a format try each
 * candidate by placing it in Text, converting an empty value with it and letting the format judge
 * the result. Text is therefore working state during those calls and is put back before they
 * return.
 */
#include "variables/TPicture.h"

#include "variables/TKadroFilterValidator.h"

#include <algorithm>

#include "services/DefaultPictures.h"
#include "services/TIO.h"
#include "variables/TBinaryPicture.h"
#include "variables/TDatePicture.h"
#include "variables/TFPPicture.h"
#include "variables/TFormat.h"
#include "variables/TListPicture.h"
#include "variables/TVarLabelLink.h"

bool LabelPreviewRendering = false;

// Sets the date fields and leaves the others at their defaults, so a reader must look at kind
// first. FromTime(8, 30, 0) likewise still holds day 1, month 1 of 2000.
TPictureValue TPictureValue::FromDate(int day, int month, int year) {
  TPictureValue v;
  v.kind = Date;
  v.Day = day;
  v.Month = month;
  v.Year = year;
  return v;
}

TPictureValue TPictureValue::FromTime(int hour, int minute, int second) {
  TPictureValue v;
  v.kind = Time;
  v.Hour = hour;
  v.Minute = minute;
  v.Second = second;
  return v;
}

TPictureValue TPictureValue::FromReal(double value) {
  TPictureValue v;
  v.kind = Real;
  v.Number = value;
  return v;
}

TPicture::TPicture() = default;
TPicture::TPicture(const TPicture& other) = default;
TPicture::~TPicture() = default;

// Builds a plain TPicture, so a subclass has to override this or its clone would lose its class.
std::unique_ptr<TPicture> TPicture::Clone() const { return std::make_unique<TPicture>(*this); }

void TPicture::Reset() { Parsed = false; }
// Notes the count and no more: plain text has no parsed value to keep per label, so storing and
// loading a slot do nothing.
void TPicture::AllocateValues(int count) { ValueCount = count; }
void TPicture::StoreValueAt(int) {}
void TPicture::LoadValueAt(int) {}
bool TPicture::IsValid(const TKadroContents&) { return true; }
bool TPicture::IsValidPicture(const std::string&, bool) { return true; }
int TPicture::GetSampleValue(TKadroContents&, bool) { return -2; }
int TPicture::CompareValues(const TKadroContents&, const TKadroContents&) { return -2; }
int TPicture::AddStep(TKadroContents&, const TVarIncrement&, int) { return -2; }
int TPicture::FormatValue(TKadroContents&, const TPictureValue&) { return -2; }

// Leaves the output untouched along with the -2; TVar::SetValue then stores the text as it came.
int TPicture::Normalize(TKadroContents, TKadroContents&) {
  Parsed = false;
  return -2;
}

// Copying counts as a successful conversion, hence 0 and not -2.
int TPicture::Convert(const TKadroContents& in, TKadroContents& out, TPicture*) {
  out = in;
  return 0;
}

int TPicture::AttachValidator(TEdit* edit) {
  std::unique_ptr<TValidator> validator = MakeValidator();
  return validator ? AttachValidatorTo(edit, std::move(validator)) : -2;
}

std::unique_ptr<TValidator> TPicture::MakeValidator() { return nullptr; }

std::vector<std::string> TPicture::CandidatePictures(bool printerPictures, TLabelCore* label,
                                                     bool includeOutputOnly) const {
  // Without a label, or for a type that is neither date nor time, the request for printer pictures
  // falls through to the predefined ones.
  if (printerPictures && IsClockPicture() && label)
    return varlink::PrinterClockPictures(label, Type == PictureDate);
  std::vector<std::string> list;
  for (const auto& p : DefaultPictures)
    if (p && p->Type == Type && (includeOutputOnly || !p->JustOutput)) list.push_back(p->Picture);
  return list;
}

void TPicture::FillPictureCombo(TPictureCombo& combo, bool printerPictures, TLabelCore* label,
                                bool includeOutputOnly) {
  combo = CandidatePictures(printerPictures, label, includeOutputOnly);
}

bool TPicture::FillPictureComboForFormat(TPictureCombo& combo, bool printerPictures, TLabelCore* label,
                                         bool includeOutputOnly, int formatId, int requiredLength) {
  if (!label) return false;
  TFormat* format = FindFormatByID(varlink::Formats(label), formatId);
  if (!format) return false;
  // Cleared only once the label and the format are found; an earlier false leaves the combo as it
  // was.
  combo.clear();
  // Convert works from Text, so each candidate is put there in turn and the picture's own text is
  // restored after the loop.
  const std::string kept = Text;
  for (const std::string& candidate : CandidatePictures(printerPictures, label, includeOutputOnly)) {
    Text = candidate;
    TKadroContents sample;
    Convert(TKadroContents(std::string()), sample, this);
    if (!format->IsValidValue(sample, nullptr)) continue;
    // The length is that of the picture text in bytes, and 0 accepts any length: with 8 required,
    // HH:MM:SS stays and HH:MM goes.
    if (requiredLength != 0 && static_cast<int>(candidate.size()) != requiredLength) continue;
    combo.push_back(candidate);
  }
  Text = kept;
  return !combo.empty();
}

bool TPicture::HasPicturesForFormat(int formatId, int requiredLength, TLabelCore* label,
                                    bool defaultPicturesSkipped) {
  if (!label) return false;
  TFormat* format = FindFormatByID(varlink::Formats(label), formatId);
  if (!format) return false;
  std::vector<std::string> candidates;
  if (IsClockPicture()) candidates = varlink::PrinterClockPictures(label, Type == PictureDate);
  if (!defaultPicturesSkipped) {
    // False and a null label lead to the predefined pictures, here with the output-only ones
    // included.
    const auto defaults = CandidatePictures(false, nullptr, true);
    candidates.insert(candidates.end(), defaults.begin(), defaults.end());
  }
  const std::string kept = Text;
  bool found = false;
  for (const std::string& candidate : candidates) {
    Text = candidate;
    TKadroContents sample;
    Convert(TKadroContents(std::string()), sample, this);
    if (format->IsValidValue(sample, nullptr) &&
        (requiredLength == 0 || static_cast<int>(candidate.size()) == requiredLength)) {
      found = true;
      // Leaves the loop and does not return, so that Text is still restored below.
      break;
    }
  }
  Text = kept;
  return found;
}

int TPicture::PassThrough(int value) { return value; }

// Reads in the order in which Save writes after the type, so the two have to change together.
bool TPicture::Load(TIO& io) {
  io.ReadString(Text);
  io.ReadBool(AutoFill);
  return true;
}

bool TPicture::Save(TIO& io, bool input) {
  io.WriteInt(Type, input ? "InPicType" : "OutPicType");
  io.WriteString(Text, input ? "InPicture" : "OutPicture");
  io.WriteBool(AutoFill, input ? "InAutoFill" : "OutAutoFill");
  return true;
}

bool TPicture::IsPrinterPicture(const std::string& text, TLabelCore* label) {
  // With no label to ask, any text passes as a printer picture.
  if (!label) return true;
  if (!IsClockPicture()) return false;
  const auto list = varlink::PrinterClockPictures(label, Type == PictureDate);
  return std::find(list.begin(), list.end(), text) != list.end();
}

// The list may be null when just the count is wanted; a result of 0 from the first test leaves it
// unchanged.
int TPicture::GetPrinterPictures(std::vector<std::string>* out, TLabelCore* label) {
  if (!label || !IsClockPicture()) return 0;
  auto list = varlink::PrinterClockPictures(label, Type == PictureDate);
  const int count = static_cast<int>(list.size());
  if (out) *out = std::move(list);
  return count;
}

std::unique_ptr<TPicture> MakePicture(int type) {
  switch (type) {
    case PictureDate:
      return std::make_unique<TDatePicture>();
    case PictureTime:
      return std::make_unique<TTimePicture>();
    case PictureNumber:
      return std::make_unique<TFPPicture>();
    case PictureMoney:
      return std::make_unique<TMoneyPicture>();
    case PictureList:
      return std::make_unique<TListPicture>();
    case PictureBinary:
      return std::make_unique<TBinaryPicture>();
    default:
      return std::make_unique<TPicture>();
  }
}

