// The check-digit library: named check-digit algorithms that the check-digit function of a label,
// the check-digit tool and the barcode engine share. One object serves the whole program.
//
// Calc works on narrow text in place: the data buffer has room for at least ten more bytes than
// its text, and the library may normalise the text (letters to upper case for the alphabets that
// have no lower case). The check characters go into their own buffer as a zero-terminated text.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace kadro::platform {
class ResourceModule;
}
class TWindow;

class TAlgo {
 public:
  // Calc results.
  enum : int {
    Ok = 0,
    UnknownAlgorithm = 1,
    BadCharacter = 2,   // a character outside the algorithm's alphabet
    EmptyData = 3,      // the algorithm needs at least one character
    NoRoom = 4,         // the check buffer cannot hold the check characters and the zero
    NoCheckPossible = 5 // the algorithm has no valid check character for this data
  };

  TAlgo();

  // Remembers the data folder and the language module; the algorithms need neither, but the
  // check-digit tool shows its texts through them.
  void Setup(const std::string& systemFolder, const kadro::platform::ResourceModule* module);
  const std::string& SystemFolder() const { return systemFolder_; }

  // The identifier of the algorithm of that name (letter case ignored), or -1.
  int GetID(const std::string& name) const;
  // The number of check characters the algorithm adds; 0 for an unknown id.
  int GetCDLen(int id) const;
  // Computes the check characters of data into check (size bytes, zero-terminated).
  int Calc(int id, char* data, char* check, int size) const;
  // The same on strings: the check characters, or "" when Calc fails (error in *error).
  std::string Check(int id, std::string& data, int* error = nullptr) const;

  // The algorithms in identifier order, for lists in the user interface.
  int GetCount() const;
  std::string GetName(int id) const;
  std::vector<std::string> GetNames() const;

  // The check-digit tool of the application menu (TCheckDigitDialog), opened on the algorithm
  // given (-1: the first); answers the dialog's result.
  int Manipulate(TWindow* parentWindow, int algorithmId);

 private:
  std::string systemFolder_;
  const kadro::platform::ResourceModule* module_ = nullptr;
};

// The algorithms themselves, for the barcode engine and tests. Each answers the check
// characters or sets *error (TAlgo result codes) and answers "".
namespace kadro::platform::checkdigit {
std::string Gs1Mod10(const std::string& digits, int* error);
std::string Luhn(const std::string& digits, int* error);
std::string Mod11Isbn(const std::string& digits, int* error);     // weights 2..10 from the right, 10 = "X"
std::string Mod11Weights27(const std::string& digits, int* error);// weights 2..7 repeating, 10 = "X"
std::string Mod43(const std::string& text, int* error);            // Code 39 alphabet
std::string Mod47(const std::string& text, int* error);            // Code 93: two characters C and K
std::string Mod16Codabar(const std::string& text, int* error);     // Codabar, start and stop included
std::string Iso7064Mod11_2(const std::string& digits, int* error);
std::string Iso7064Mod37_36(const std::string& text, int* error);
std::string Iso7064Mod97_10(const std::string& text, int* error);  // two digits; letters count 10..35
}  // namespace kadro::platform::checkdigit
