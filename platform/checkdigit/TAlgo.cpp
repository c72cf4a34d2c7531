/*
 * Computes check characters with a set of algorithms and offers them under numeric identifiers.
 * Each algorithm turns its text into numbers, refuses characters outside its alphabet and reports
 * through the Fail or Ok helper, keeping no state between calls. A table ties an identifier to a
 * name, a check length, a capitals flag and a function. Calc copies the caller's buffer into a
 * string for Check, which looks up the table, raises letters where flagged and calls the function.
 */
#include "platform/checkdigit/TAlgo.h"

#include "platform/checkdigit/TCheckDigitDialog.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <string_view>
#include <vector>

namespace kadro::platform::checkdigit {
namespace {

constexpr std::string_view kCode39 = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%";
// Code 93 values 43 to 46 are its four shift characters, which have no character of their own;
// we write them as "(", ")", "[" and "]" so a check pair is always two characters.
constexpr std::string_view kCode93 = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%()[]";
constexpr std::string_view kCodabar = "0123456789-$:/.+ABCD";
constexpr std::string_view kAlnum36 = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";

bool AllDigits(const std::string& s) {
  return std::all_of(s.begin(), s.end(), [](unsigned char c) { return c >= '0' && c <= '9'; });
}

std::string Fail(int* error, int code) {
  if (error) *error = code;
  return {};
}

std::string Ok(int* error, std::string check) {
  if (error) *error = TAlgo::Ok;
  return check;
}

// Values of each character in an alphabet, or -1 for a character outside it.
bool Values(const std::string& text, std::string_view alphabet, std::vector<int>& out) {
  out.clear();
  for (unsigned char c : text) {
    auto pos = alphabet.find(static_cast<char>(c));
    // The four shift characters sit at 43 to 46: they may come out as check characters but are
    // refused in the data.
    if (pos == std::string_view::npos || (pos >= 43 && alphabet == kCode93)) return false;
    out.push_back(static_cast<int>(pos));
  }
  return true;
}

// Sum of weighted values, the weights running from the rightmost character as 1, 2, ... max, 1 ...
int WeightedFromRight(const std::vector<int>& values, int maxWeight) {
  int sum = 0, weight = 1;
  for (auto it = values.rbegin(); it != values.rend(); ++it) {
    sum += *it * weight;
    weight = weight == maxWeight ? 1 : weight + 1;
  }
  return sum;
}

}  // namespace

std::string Gs1Mod10(const std::string& digits, int* error) {
  if (!AllDigits(digits)) return Fail(error, TAlgo::BadCharacter);
  // The rightmost data digit (next to the check digit) weighs 3, then 1, 3, 1 ...
  int sum = 0, weight = 3;
  for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
    sum += (*it - '0') * weight;
    // 4 - weight swaps 3 and 1. For "123" the sum is 3*3 + 2*1 + 1*3 = 14, so the check digit is
    // 6; the outer % 10 below turns 10 into 0 when the sum is a multiple of ten.
    weight = 4 - weight;
  }
  return Ok(error, std::string(1, static_cast<char>('0' + (10 - sum % 10) % 10)));
}

std::string Luhn(const std::string& digits, int* error) {
  if (!AllDigits(digits)) return Fail(error, TAlgo::BadCharacter);
  int sum = 0;
  bool twice = true;
  for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
    int d = *it - '0';
    // Taking 9 off equals adding the two digits of the doubled value: 8 gives 16, then 7. For "18"
    // the sum is 7 + 1 = 8 and the check digit 2.
    if (twice) d = d * 2 > 9 ? d * 2 - 9 : d * 2;
    sum += d;
    twice = !twice;
  }
  return Ok(error, std::string(1, static_cast<char>('0' + (10 - sum % 10) % 10)));
}

namespace {
std::string Mod11(const std::string& digits, int* error, int firstWeight, int lastWeight) {
  if (!AllDigits(digits)) return Fail(error, TAlgo::BadCharacter);
  int sum = 0, weight = firstWeight;
  for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
    sum += (*it - '0') * weight;
    weight = weight == lastWeight ? firstWeight : weight + 1;
  }
  // With weights 2 to 7, "123" gives 3*2 + 2*3 + 1*4 = 16, remainder 5, check 6. Remainder 1 gives
  // 10, written as "X" to stay one character.
  int check = (11 - sum % 11) % 11;
  return Ok(error, check == 10 ? std::string("X") : std::string(1, static_cast<char>('0' + check)));
}
}  // namespace

std::string Mod11Isbn(const std::string& digits, int* error) {
  // An ISBN-10 has nine data digits; longer data would repeat the weights, which ISBN never does.
  return Mod11(digits, error, 2, 10);
}

std::string Mod11Weights27(const std::string& digits, int* error) { return Mod11(digits, error, 2, 7); }

std::string Mod43(const std::string& text, int* error) {
  std::vector<int> v;
  if (!Values(text, kCode39, v)) return Fail(error, TAlgo::BadCharacter);
  int sum = 0;
  for (int x : v) sum += x;
  return Ok(error, std::string(1, kCode39[sum % 43]));
}

std::string Mod47(const std::string& text, int* error) {
  std::vector<int> v;
  if (!Values(text, kCode93, v)) return Fail(error, TAlgo::BadCharacter);
  int c = WeightedFromRight(v, 20) % 47;
  // C counts as the rightmost character for K, so it must be appended between the two sums. For
  // "A", C is 10 ("A") and K is 10*1 + 10*2 = 30 ("U").
  v.push_back(c);
  int k = WeightedFromRight(v, 15) % 47;
  return Ok(error, std::string{kCode93[c], kCode93[k]});
}

std::string Mod16Codabar(const std::string& text, int* error) {
  std::vector<int> v;
  if (!Values(text, kCodabar, v)) return Fail(error, TAlgo::BadCharacter);
  int sum = 0;
  for (int x : v) sum += x;
  // The check value fills the sum up to a multiple of 16. It stays in 0..15, so it never picks A
  // to D, which sit at 16 to 19.
  return Ok(error, std::string(1, kCodabar[(16 - sum % 16) % 16]));
}

std::string Iso7064Mod11_2(const std::string& digits, int* error) {
  if (!AllDigits(digits)) return Fail(error, TAlgo::BadCharacter);
  int p = 0;
  for (char c : digits) p = (p + (c - '0')) * 2 % 11;
  // p lies in 0..10, so the difference stays positive. For "12" p is 2, then (2 + 2) * 2 = 8, and
  // the check digit is 4.
  int check = (12 - p) % 11;
  return Ok(error, check == 10 ? std::string("X") : std::string(1, static_cast<char>('0' + check)));
}

std::string Iso7064Mod37_36(const std::string& text, int* error) {
  std::vector<int> v;
  if (!Values(text, kAlnum36, v)) return Fail(error, TAlgo::BadCharacter);
  // Hybrid system: the product carried from one character to the next stays in 1..36.
  int p = 36;
  for (int x : v) {
    int s = (p + x) % 36;
    // A zero would make p zero and break the range, so 36 stands in for it. For "A" s is 46 % 36 =
    // 10, p becomes 20 and the check value 17 is "H".
    if (s == 0) s = 36;
    p = s * 2 % 37;
  }
  return Ok(error, std::string(1, kAlnum36[(37 - p) % 36]));
}

std::string Iso7064Mod97_10(const std::string& text, int* error) {
  std::vector<int> v;
  if (!Values(text, kAlnum36, v)) return Fail(error, TAlgo::BadCharacter);
  int r = 0;
  // A letter counts as two decimal digits, so it shifts the remainder by two places. Reducing at
  // each step keeps long data from overflowing.
  for (int x : v) r = (x < 10 ? r * 10 + x : r * 100 + x) % 97;
  // Leaves two places for the check digits. "A1" gives 101 % 97 = 4, then 400 % 97 = 12 and check
  // 86. As r is at most 96, check lies in 2..98 and fits two digits.
  r = r * 100 % 97;
  int check = 98 - r;
  return Ok(error, std::string{static_cast<char>('0' + check / 10), static_cast<char>('0' + check % 10)});
}

}  // namespace kadro::platform::checkdigit

namespace {

namespace cd = kadro::platform::checkdigit;

struct Algorithm {
  const char* name;
  // Read by GetCDLen alone, so it must be kept equal to the length of what compute returns.
  int checkLength;
  bool upperCase;  // the alphabet has capitals only: small letters are raised before computing
  std::string (*compute)(const std::string&, int*);
};

// Identifiers are indexes into this table; new algorithms go at the end so that stored
// identifiers keep their meaning.
const std::array<Algorithm, 10> kAlgorithms{{
    {"GS1 Modulo 10", 1, false, cd::Gs1Mod10},
    {"Luhn Modulo 10", 1, false, cd::Luhn},
    {"Modulo 11", 1, false, cd::Mod11Weights27},
    {"ISBN Modulo 11", 1, false, cd::Mod11Isbn},
    {"Modulo 16 Codabar", 1, true, cd::Mod16Codabar},
    {"Modulo 43", 1, true, cd::Mod43},
    {"Modulo 47", 2, true, cd::Mod47},
    {"ISO 7064 Mod 11-2", 1, false, cd::Iso7064Mod11_2},
    {"ISO 7064 Mod 37-36", 1, true, cd::Iso7064Mod37_36},
    {"ISO 7064 Mod 97-10", 2, true, cd::Iso7064Mod97_10},
}};

bool EqualNoCase(const std::string& a, const char* b) {
  size_t n = std::strlen(b);
  if (a.size() != n) return false;
  for (size_t i = 0; i < n; ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

const Algorithm* Find(int id) {
  if (id < 0 || id >= static_cast<int>(kAlgorithms.size())) return nullptr;
  return &kAlgorithms[static_cast<size_t>(id)];
}

}  // namespace

TAlgo::TAlgo() = default;

// Only the module's pointer is kept, so the module must outlive its use by Manipulate.
void TAlgo::Setup(const std::string& systemFolder, const kadro::platform::ResourceModule* module) {
  systemFolder_ = systemFolder;
  module_ = module;
}

int TAlgo::GetID(const std::string& name) const {
  for (size_t i = 0; i < kAlgorithms.size(); ++i)
    if (EqualNoCase(name, kAlgorithms[i].name)) return static_cast<int>(i);
  return -1;
}

int TAlgo::GetCDLen(int id) const {
  const Algorithm* a = Find(id);
  return a ? a->checkLength : 0;
}

std::string TAlgo::Check(int id, std::string& data, int* error) const {
  const Algorithm* a = Find(id);
  if (!a) {
    if (error) *error = UnknownAlgorithm;
    return {};
  }
  // Raises the caller's own string before the alphabet is tested, so data can come back changed
  // even when compute fails.
  if (a->upperCase)
    for (char& c : data) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return a->compute(data, error);
}

int TAlgo::Calc(int id, char* data, char* check, int size) const {
  if (check && size > 0) check[0] = '\0';
  if (!data) return EmptyData;
  std::string text(data);
  int error = Ok;
  std::string digits = Check(id, text, &error);
  if (error != Ok) return error;
  // Normalising never changes the length, so the caller's buffer holds the text.
  std::memcpy(data, text.data(), text.size());
  // The text is already written back here, so NoRoom can come with raised letters in data. A
  // two-character check needs a size of 3.
  if (!check || static_cast<int>(digits.size()) + 1 > size) return NoRoom;
  std::memcpy(check, digits.c_str(), digits.size() + 1);
  return Ok;
}

int TAlgo::GetCount() const { return static_cast<int>(kAlgorithms.size()); }

std::string TAlgo::GetName(int id) const {
  const Algorithm* a = Find(id);
  return a ? a->name : "";
}

std::vector<std::string> TAlgo::GetNames() const {
  std::vector<std::string> names;
  for (const auto& a : kAlgorithms) names.emplace_back(a.name);
  return names;
}

int TAlgo::Manipulate(TWindow* parentWindow, int algorithmId) {
  TCheckDigitDialog dialog(parentWindow, *this, algorithmId, module_);
  return dialog.Execute();
}
