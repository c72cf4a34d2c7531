// Pictures: how a variable's value is typed, checked, counted and printed.
//
// Every variable owns an input picture (values are typed, checked, parsed and counted against it)
// and an output picture (it shapes the printed text); both are of one class. TPicture itself is
// the plain picture (type 0): it accepts any text and converts nothing. The subclasses handle
// dates (1), times (2), numbers (3), money (4), lists of allowed values (5) and character codes
// (6). An operation that a picture does not handle answers -2, and the caller applies its own
// default.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/utility/TKadroContents.h"
#include "variables/TVarIncrement.h"

class TIO;
class TLabelCore;
class TEdit;
class TValidator;

enum PictureType : int32_t {
  PicturePlain = 0,
  PictureDate = 1,
  PictureTime = 2,
  PictureNumber = 3,
  PictureMoney = 4,
  PictureList = 5,
  PictureBinary = 6,
};

// A native value handed to FormatValue: a date, a time of day or a number.
struct TPictureValue {
  enum Kind { Date, Time, Real } kind = Real;
  int Day = 1, Month = 1, Year = 2000;
  int Hour = 0, Minute = 0, Second = 0;
  double Number = 0;

  static TPictureValue FromDate(int day, int month, int year);
  static TPictureValue FromTime(int hour, int minute, int second);
  static TPictureValue FromReal(double value);
};

// The items of a picture combo box, in order.
using TPictureCombo = std::vector<std::string>;

class TPicture {
 public:
  TPicture();
  TPicture(const TPicture& other);
  TPicture& operator=(const TPicture&) = delete;
  virtual ~TPicture();
  // A new picture of the same class holding the same state (the copy constructor by class).
  virtual std::unique_ptr<TPicture> Clone() const;

  virtual void Reset();
  virtual void AllocateValues(int count);
  virtual void StoreValueAt(int index);
  virtual void LoadValueAt(int index);
  virtual bool IsValid(const TKadroContents& value);
  virtual bool IsValidPicture(const std::string& picture, bool strict);
  virtual int GetSampleValue(TKadroContents& out, bool force);
  virtual int CompareValues(const TKadroContents& a, const TKadroContents& b);
  virtual int AddStep(TKadroContents& value, const TVarIncrement& increment,
                      int incrementType);                                       // 9
  virtual int FormatValue(TKadroContents& out, const TPictureValue& value);
  virtual int Normalize(TKadroContents value, TKadroContents& out);
  virtual int Convert(const TKadroContents& in, TKadroContents& out,
                      TPicture* inputPicture);                                  // 12
  // Gives the edit the validator of the picture's values: 0, or -2 when the picture has none.
  virtual int AttachValidator(TEdit* edit);
  // The validator of typed values; none for a picture that takes any text.
  virtual std::unique_ptr<TValidator> MakeValidator();
  virtual void FillPictureCombo(TPictureCombo& combo, bool printerPictures, TLabelCore* label,
                                bool includeOutputOnly);                        // 14
  virtual bool FillPictureComboForFormat(TPictureCombo& combo, bool printerPictures,
                                         TLabelCore* label, bool includeOutputOnly, int formatId,
                                         int requiredLength);                   // 15
  virtual bool HasPicturesForFormat(int formatId, int requiredLength, TLabelCore* label,
                                    bool defaultPicturesSkipped);               // 16
  virtual int PassThrough(int value);
  // Reads the text and the auto-fill flag; the caller has read the type to build the class.
  virtual bool Load(TIO& io);
  // Writes type, text and auto-fill under the input or the output keys.
  virtual bool Save(TIO& io, bool input);
  virtual bool IsPrinterPicture(const std::string& text, TLabelCore* label);
  virtual int GetPrinterPictures(std::vector<std::string>* out, TLabelCore* label);

  int32_t GetType() const { return Type; }
  const std::string& GetText() const { return Text; }
  void SetText(const std::string& text) { Text = text; }

  std::string Text;
  int32_t Type = PicturePlain;
  bool AutoFill = false;
  int32_t ValueCount = 0;
  bool Parsed = false;

 protected:
  // The candidate picture texts of this type: the printer's clock pictures, or DefaultPictures.
  std::vector<std::string> CandidatePictures(bool printerPictures, TLabelCore* label,
                                             bool includeOutputOnly) const;
  bool IsClockPicture() const { return Type == PictureDate || Type == PictureTime; }
};

// Builds the picture class of a type number; a number outside 1 to 6 gives a plain picture.
std::unique_ptr<TPicture> MakePicture(int type);

// The predefined pictures (app/DefaultPictures.h) are what the picture combos offer.

// Whether a label preview picture is being rendered: pictures then show real current values.
extern bool LabelPreviewRendering;
