// In-band commands inside printed text: ESC ESC "#", a length of three decimal digits and that
// many bytes of payload mark a value the label printer keeps itself (a clock in the form of its
// picture, or the number of a variable it keeps, such as a concatenation input it computes).
// The driver splits a text record into plain runs and kept values and puts its own values in.
#pragma once

#include <array>
#include <cstdint>
#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kadro::platform {

struct InBandPart {
  bool Kept = false;  // a value the printer keeps: Text is the command's payload
  std::string Text;
};

// The command for a payload; nothing for payloads longer than 999 bytes.
std::optional<std::string> MakeInBandCommand(const std::string& payload);
// The plain runs and kept values of a text, in order. A command whose length is no three digits
// or runs past the end of the text is no command: its bytes stay plain text.
std::vector<InBandPart> SplitInBand(const std::string& text);
// The text as the printer prints it: each kept value replaced by what the resolver gives for its
// payload (the payload itself when the resolver has nothing).
std::string ResolveInBand(const std::string& text,
                          const std::function<std::optional<std::string>(const std::string& payload)>& resolver);
// The value of a clock the printer keeps, printed in the form of its picture (one of the printer's
// date or time pictures) at the moment given: YYYY, YY, MM, DD, DDD and JJJ (day of the year), WW
// (week of the year, from its first Monday), hh, mm, ss and AM (hours of 12 with AM or PM).
// Other characters print as they are.
std::string FormatPrinterClock(const std::string& picture, const std::tm& at);
// The moment a kept clock shows: the printer's own moment moved by the clock's offsets, days,
// months and years for a date, hours, minutes and seconds for a time. Offsets past the end of a
// month or a day carry into the next one.
std::tm ShiftPrinterClock(const std::tm& at, const std::array<int16_t, 3>& offsets, bool date);
// A variable the printer keeps, named by its number: the payload is the number written with at
// least three digits ("ESC ESC #003007" names variable 7, "ESC ESC #00520001" variable 20001).
std::string InBandVariableReference(int id);
// The variable number of such a payload, else nothing.
std::optional<int> InBandVariableNumber(const std::string& payload);

}  // namespace kadro::platform
