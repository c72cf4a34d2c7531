/*
 * Turns the comma-separated text of a print request into a TPrintRequest and writes the settings
 * that go on as job lines. ParsePrint cuts up to four positional fields and gives the uncut
 * remainder to ReadOptions; ParseSession reads just a quantity and a skip. Bad numbers do not stop
 * the parsing: they are clamped or read as 0, and flags in the request record an unreadable
 * quantity or a number that was too large.
 */
#include "automation/TPrintRequest.h"

#include <cctype>

namespace {

// Removes spaces only, and leaves those in front, which matters to the keyword test in
// ReadQuantity.
std::string TrimRight(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

std::string Upper(std::string s) {
  // The cast to unsigned char is needed because toupper is undefined for negative values, which a
  // plain char above 127 can be.
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

std::string TrimBoth(const std::string& s) {
  const size_t from = s.find_first_not_of(' ');
  if (from == std::string::npos) return std::string();
  return s.substr(from, s.find_last_not_of(' ') - from + 1);
}

// Leading blanks, an optional sign, the digits up to the first other character; none reads 0.
// A number beyond 32 bits reads as the nearest end, and *tooLarge says so.
int ReadNumber(const std::string& s, bool* hadDigit = nullptr, bool* tooLarge = nullptr) {
  size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  bool negative = false;
  // One sign at most: "--5" stops at the second sign, has no digit and reads 0.
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
  long long value = 0;
  bool digit = false;
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
    digit = true;
    // Digits stop being added once the value reaches 10^12, so it stays below 10^13 and cannot
    // overflow, yet is still far enough beyond 32 bits to be clamped below.
    if (value < 1000000000000LL) value = value * 10 + (s[i] - '0');
  }
  if (hadDigit) *hadDigit = digit;
  if (negative) value = -value;
  // Set but never cleared here, so one flag can be shared by several fields and remembers any
  // overflow among them.
  if (tooLarge && (value > 2147483647LL || value < -2147483648LL)) *tooLarge = true;
  if (value > 2147483647LL) value = 2147483647LL;
  if (value < -2147483648LL) value = -2147483648LL;
  return static_cast<int>(value);
}

void ReadQuantity(const std::string& field, TPrintRequest& r) {
  const std::string upper = Upper(field);
  r.QuantityIsWord = upper == "UNLIMITED" || upper == "VARIABLE";
  if (upper == "UNLIMITED") {
    r.Quantity = -1;
  } else if (upper == "VARIABLE") {
    r.Quantity = -2;
  } else {
    bool digit = false;
    r.Quantity = ReadNumber(field, &digit, &r.TooLarge);
    // One digit is enough: "12abc" reads 12 and counts as readable, while "abc" reads 0 and does
    // not.
    r.QuantityUnreadable = !digit;
  }
}

// Cuts the next comma-separated field off `rest`; false when nothing is left.
bool NextField(std::string& rest, bool& more, std::string& field) {
  // The end is marked by `more`, not by an empty `rest`: "5," still yields a second, empty field,
  // which reads 0.
  if (!more) return false;
  const size_t comma = rest.find(',');
  if (comma == std::string::npos) {
    field = TrimRight(rest);
    more = false;
    rest.clear();
  } else {
    field = TrimRight(rest.substr(0, comma));
    rest = rest.substr(comma + 1);
  }
  return true;
}

void ReadOptions(const std::string& text, TPrintRequest& r) {
  // The first word ends at a comma, every later one at a comma or an equals sign.
  size_t pos = 0;
  bool first = true;
  while (pos <= text.size()) {
    // As the first word "SIMULATE=1" is taken whole and matches nothing; as a later word it is cut
    // at the equals sign and SIMULATE is recognised.
    const size_t end = first ? text.find(',', pos) : text.find_first_of(",=", pos);
    const std::string raw = text.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
    first = false;
    const std::string word = Upper(TrimBoth(raw));
    if (word == "SIMULATE") r.Simulate = true;
    if (word == "DISABLERFID") r.DisableRFID = true;
    if (word == "STOPUPDATES") r.StopUpdates = true;
    if (word == "RECALLPRINTING") r.RecallPrinting = true;
    if (word == "NORMALPRINTING") r.NormalPrinting = true;
    if (word == "PUREPRINT") r.PurePrint = true;
    // Only this word is compared as written, and only after RECALLPRINTING; its value runs to
    // the next "=" or the end, commas included, so it must be the last option.
    if (raw == "STORELOCATION" && r.RecallPrinting && end != std::string::npos && text[end] == '=') {
      // In "RECALLPRINTING,STORELOCATION=A,B" the location becomes "A,B" and parsing ends; with
      // "A,B=C" it is the same, and C is read as the next word.
      const size_t next = text.find('=', end + 1);
      r.StoreLocation = text.substr(end + 1, next == std::string::npos ? std::string::npos : next - end - 1);
      if (next == std::string::npos) return;
      pos = next + 1;
      continue;
    }
    if (end == std::string::npos) return;
    pos = end + 1;
  }
}

}  // namespace

TPrintRequest TPrintRequest::ParsePrint(const std::string& text) {
  TPrintRequest r;
  std::string rest = text;
  bool more = true;
  std::string field;
  // The result needs no check: `more` starts true, so even an empty text gives one empty field,
  // which marks the quantity unreadable.
  NextField(rest, more, field);
  ReadQuantity(field, r);
  if (NextField(rest, more, field)) r.Skip = ReadNumber(field, nullptr, &r.TooLarge);
  if (NextField(rest, more, field)) r.Copies = ReadNumber(field, nullptr, &r.TooLarge);
  if (NextField(rest, more, field)) r.Sets = ReadNumber(field, nullptr, &r.TooLarge);
  if (more) ReadOptions(rest, r);
  // Covers fields left empty, zero or negative: "5,,0" prints one copy. Quantity and Skip keep
  // what was read.
  if (r.Copies < 1) r.Copies = 1;
  if (r.Sets < 1) r.Sets = 1;
  return r;
}

TPrintRequest TPrintRequest::ParseSession(const std::string& text) {
  TPrintRequest r;
  const size_t comma = text.find(',');
  ReadQuantity(TrimRight(text.substr(0, comma)), r);
  // Anything after a second comma is ignored, since ReadNumber stops there: "5,2,9" gives a skip
  // of 2.
  if (comma != std::string::npos) r.Skip = ReadNumber(TrimRight(text.substr(comma + 1)), nullptr, &r.TooLarge);
  return r;
}

std::string TPrintRequest::JobLines() const {
  std::string lines;
  if (DisableRFID) lines += "WriteRFID=NO\r\n";
  if (PurePrint) lines += "PurePrint=YES\r\n";
  // The recall and normal lines are written either way, as YES or NO; the others appear only when
  // their option was given.
  lines += RecallPrinting ? "RecallPrinting=YES\r\n" : "RecallPrinting=NO\r\n";
  lines += NormalPrinting ? "NormalPrinting=YES\r\n" : "NormalPrinting=NO\r\n";
  if (!StoreLocation.empty()) lines += "StoreLocation=" + StoreLocation + "\r\n";
  return lines;
}
