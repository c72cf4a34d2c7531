/*
 * Packs commands into ordinary text and takes them out again, and computes the date and time texts
 * a printer's clock would print. A command is an intro, a three-digit byte count and the payload,
 * so MakeInBandCommand and SplitInBand must agree on that layout. ResolveInBand builds on the
 * split and replaces each payload through a callback. For the clock, ShiftPrinterClock moves a
 * moment by offsets and FormatPrinterClock writes a moment by a picture. The functions keep no
 * state between calls.
 */
#include "platform/print/labeldriver/InBandCommands.h"

#include <cctype>
#include <cstdio>
#include <cstring>

namespace kadro::platform {

namespace {
constexpr const char kIntro[] = "\x1b\x1b#";
constexpr size_t kIntroLength = 3;
// The largest count that three digits can hold.
constexpr size_t kMaxPayload = 999;

bool Digits(const std::string& text, size_t at, size_t count) {
  if (at + count > text.size()) return false;
  for (size_t i = at; i < at + count; ++i)
    if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
  return true;
}
}  // namespace

// The count is in bytes and padded to three digits: payload "007" becomes the intro, "003", "007".
std::optional<std::string> MakeInBandCommand(const std::string& payload) {
  if (payload.size() > kMaxPayload) return std::nullopt;
  std::string length = std::to_string(payload.size());
  while (length.size() < 3) length = "0" + length;
  return std::string(kIntro, kIntroLength) + length + payload;
}

std::vector<InBandPart> SplitInBand(const std::string& text) {
  std::vector<InBandPart> parts;
  std::string plain;
  size_t i = 0;
  while (i < text.size()) {
    // An intro without three digits, or with a count running past the end of the text, is no
    // command: its bytes stay plain text and the scan moves on by one byte.
    if (text.compare(i, kIntroLength, kIntro, kIntroLength) == 0 && Digits(text, i + kIntroLength, 3)) {
      const size_t length = static_cast<size_t>(std::stoi(text.substr(i + kIntroLength, 3)));
      const size_t start = i + kIntroLength + 3;
      if (start + length <= text.size()) {
        if (!plain.empty()) parts.push_back({false, plain});
        plain.clear();
        // The payload is taken by its count and not searched, so an intro inside it starts no new
        // command. A count of 000 gives a kept part with empty text.
        parts.push_back({true, text.substr(start, length)});
        i = start + length;
        continue;
      }
    }
    plain += text[i++];
  }
  if (!plain.empty()) parts.push_back({false, plain});
  return parts;
}

std::string ResolveInBand(const std::string& text,
                          const std::function<std::optional<std::string>(const std::string& payload)>& resolver) {
  std::string out;
  for (const InBandPart& part : SplitInBand(text)) {
    if (!part.Kept) {
      out += part.Text;
      continue;
    }
    std::optional<std::string> value = resolver ? resolver(part.Text) : std::nullopt;
    // Without a resolver, or when it has no value, the payload itself is printed. A resolved value
    // is not searched for further commands.
    out += value ? *value : part.Text;
  }
  return out;
}

// The offsets are day, month, year for a date and hour, minute, second for a time. Out-of-range
// fields are carried over by mktime: 31 January plus one month becomes 3 March, or 2 March in a
// leap year. A moment mktime cannot express comes back unshifted.
std::tm ShiftPrinterClock(const std::tm& at, const std::array<int16_t, 3>& offsets, bool date) {
  if (offsets == std::array<int16_t, 3>{}) return at;
  std::tm moved = at;
  if (date) {
    moved.tm_mday += offsets[0];
    moved.tm_mon += offsets[1];
    moved.tm_year += offsets[2];
  } else {
    moved.tm_hour += offsets[0];
    moved.tm_min += offsets[1];
    moved.tm_sec += offsets[2];
  }
  // The wall clock moved: whether summer time holds is worked out for the new moment.
  moved.tm_isdst = -1;
  if (std::mktime(&moved) == static_cast<std::time_t>(-1)) return at;
  return moved;
}

// Tokens are case-sensitive (MM is the month, mm the minute), and longer ones are tested first, or
// YYYY would be read as YY twice. Characters that start no token are copied.
std::string FormatPrinterClock(const std::string& picture, const std::tm& at) {
  // AM or PM anywhere in the picture turns hh to twelve hours: "hh:mm PM" at 00:05 gives "12:05
  // AM".
  const bool twelve = picture.find("AM") != std::string::npos || picture.find("PM") != std::string::npos;
  const auto number = [](int value, int width) {
    std::string digits = std::to_string(value);
    return digits.size() < static_cast<size_t>(width) ? std::string(width - digits.size(), '0') + digits : digits;
  };
  const auto starts = [&](size_t i, const char* token) { return picture.compare(i, std::strlen(token), token) == 0; };
  std::string out;
  for (size_t i = 0; i < picture.size();) {
    if (starts(i, "YYYY")) {
      out += number(at.tm_year + 1900, 4), i += 4;
    } else if (starts(i, "YY")) {
      out += number((at.tm_year + 1900) % 100, 2), i += 2;
    } else if (starts(i, "DDD") || starts(i, "JJJ")) {
      out += number(at.tm_yday + 1, 3), i += 3;
    } else if (starts(i, "DD")) {
      out += number(at.tm_mday, 2), i += 2;
    } else if (starts(i, "MM")) {
      out += number(at.tm_mon + 1, 2), i += 2;
    } else if (starts(i, "WW")) {
      // Weeks begin on Monday; the days before the year's first Monday are week 0.
      out += number((at.tm_yday + 7 - (at.tm_wday + 6) % 7) / 7, 2), i += 2;
    } else if (starts(i, "hh")) {
      const int hour = twelve ? (at.tm_hour % 12 == 0 ? 12 : at.tm_hour % 12) : at.tm_hour;
      out += number(hour, 2), i += 2;
    } else if (starts(i, "mm")) {
      out += number(at.tm_min, 2), i += 2;
    } else if (starts(i, "ss")) {
      out += number(at.tm_sec, 2), i += 2;
    } else if (starts(i, "AM") || starts(i, "PM")) {
      out += at.tm_hour < 12 ? "AM" : "PM", i += 2;
    } else {
      out += picture[i++];
    }
  }
  return out;
}

std::optional<int> InBandVariableNumber(const std::string& payload) {
  // At most five digits, so stoi cannot overflow: "007" gives 7, while "12" is no variable number.
  if (payload.size() < 3 || payload.size() > 5 || !Digits(payload, 0, payload.size())) return std::nullopt;
  return std::stoi(payload);
}

std::string InBandVariableReference(int id) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%03d", id);
  // The digits are far below the payload limit, so the optional always holds a value. Ids from 0
  // to 99999 can be read back by InBandVariableNumber.
  return *MakeInBandCommand(digits);
}

}  // namespace kadro::platform
