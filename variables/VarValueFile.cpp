/*
 * Saves the remembered values and clock roll-over state of variables as lines of text and applies
 * them again later. The writer builds the whole text in memory, with up to two lines for a
 * variable, before it touches the disk. The reader tells the kinds of line apart by field count
 * and keyword, then matches variables by LongName. Both sides use the same two tests, CarriesValue
 * and RollsByClock, so a line reaches only a variable that would write that kind itself.
 */
#include "variables/VarValueFile.h"

#include <cstdio>
#include <ctime>
#include <fstream>
#include <string>
#include <vector>

#include "services/TextHelpers.h"
#include "platform/core/SystemTime.h"
#include "variables/TPromptVar.h"
#include "variables/TVar.h"
#include "variables/TVars.h"

namespace {

const char* const kRolloverDate = "ROLLOVERDATE";
const char* const kRolloverTime = "ROLLOVERTIME";

// The static_casts to TPromptVar in the writer and the reader rest on this test.
bool CarriesValue(const TVar* v) {
  const auto* p = dynamic_cast<const TPromptVar*>(v);
  return p && p->DefaultType != 0 && p->DynamicValue;
}
bool RollsByClock(const TVar* v) { return v->RollOver && v->DataChange; }
// These types store a time of day; the others store a date, and type 8 adds a time to it.
bool RollsByTime(int type) { return type == 0 || type == 2 || type == 3; }

// Decimal with leading blanks and a sign; stops at the first other character; 0 without digits.
long ReadNumber(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  long n = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    if (n < 100000000L) n = n * 10 + (text[i] - '0');
  }
  return negative ? -n : n;
}

// Gives at least one field even for an empty line, so the reader may use fields[0] unchecked.
// Neighbouring tabs give an empty field between them.
std::vector<std::string> SplitTabs(const std::string& line) {
  std::vector<std::string> fields;
  size_t start = 0;
  while (true) {
    const size_t tab = line.find('\t', start);
    fields.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
    if (tab == std::string::npos) return fields;
    start = tab + 1;
  }
}

// Seconds since 1970 of a local calendar time, and back.
long long LocalSeconds(const SYSTEMTIME& t) {
  std::tm tm{};
  // std::tm counts years from 1900 and months from 0, so March 2024 becomes 124 and 2.
  tm.tm_year = t.wYear - 1900;
  tm.tm_mon = t.wMonth - 1;
  tm.tm_mday = t.wDay;
  tm.tm_hour = t.wHour;
  tm.tm_min = t.wMinute;
  tm.tm_sec = t.wSecond;
  // A negative value lets mktime work out whether daylight saving applies.
  tm.tm_isdst = -1;
  return static_cast<long long>(std::mktime(&tm));
}
void SetTimeOfDayFromSeconds(SYSTEMTIME& t, long long seconds) {
  const std::time_t when = static_cast<std::time_t>(seconds);
  std::tm tm{};
  // A failed conversion leaves the time in t as it was; the date is not touched in either case.
  if (!localtime_r(&when, &tm)) return;
  t.wHour = static_cast<WORD>(tm.tm_hour);
  t.wMinute = static_cast<WORD>(tm.tm_min);
  t.wSecond = static_cast<WORD>(tm.tm_sec);
}

}  // namespace

int WriteVarValueFile(const TVars& vars, const std::string& path) {
  if (path.empty()) return 0;
  std::string text;
  int lines = 0;
  for (TVar* v : vars) {
    if (CarriesValue(v)) {
      const auto* p = static_cast<const TPromptVar*>(v);
      const std::string escaped = EncodeSpecialChars(TKadroContents(p->DefaultValue.Narrow()), true, true).Narrow();
      text += v->LongName + "\t" + escaped + "\t" + std::to_string(p->RememberedCounter);
      // A value line has four fields, or three when the value is empty. It must not reach five,
      // the count by which the reader knows a clock line.
      if (!p->DefaultValue.IsEmpty()) text += "\t" + escaped;
      text += "\r\n";
      ++lines;
    }
    // Not an alternative to the value line: a prompted variable that also rolls over by the clock
    // writes both, and both are counted.
    if (RollsByClock(v)) {
      if (RollsByTime(v->DateRolloverType)) {
        const SYSTEMTIME& t = v->LastRolloverTime;
        text += v->LongName + "\t" + std::to_string(t.wHour) + "\t" + std::to_string(t.wMinute) + "\t" +
                std::to_string(t.wSecond) + "\t" + kRolloverTime + "\r\n";
      } else {
        const SYSTEMTIME& d = v->LastRolloverDate;
        text += v->LongName + "\t" + std::to_string(d.wDay) + "\t" + std::to_string(d.wMonth) + "\t" +
                std::to_string(d.wYear) + "\t" + kRolloverDate;
        if (v->DateRolloverType == 8) {
          // Only the time of day is read back; today's date makes the seconds a defined time.
          SYSTEMTIME at = kadro::platform::GetLocalTime();
          at.wHour = v->LastDailyRollover.wHour;
          at.wMinute = v->LastDailyRollover.wMinute;
          at.wSecond = v->LastDailyRollover.wSecond;
          // A blank, not a tab, comes before the seconds, so the line keeps its five fields.
          text += " " + std::to_string(LocalSeconds(at));
        }
        text += "\r\n";
      }
      ++lines;
    }
  }
  if (lines == 0) {
    // An old file left here would hand its outdated values back at the next reading.
    std::remove(path.c_str());
    return 0;
  }
  // A new file beside the old one, put in its place only once it is whole: a full disk or a
  // crash never leaves a cut file for the next opening of the label.
  const std::string fresh = path + ".new";
  {
    std::ofstream out(fresh, std::ios::binary | std::ios::trunc);
    if (!out) return 0;
    out << text;
    out.flush();
    // The flush before this test brings out errors of buffered writes, such as a full disk, while
    // the old file is still in place.
    if (!out) {
      out.close();
      std::remove(fresh.c_str());
      return 0;
    }
  }
  // If the rename fails, the old file stays and the new one is removed.
  if (std::rename(fresh.c_str(), path.c_str()) != 0) {
    std::remove(fresh.c_str());
    return 0;
  }
  return lines;
}

int ApplyVarValueFile(TVars& vars, const std::string& path) {
  if (path.empty()) return 0;
  std::ifstream in(path, std::ios::binary);
  if (!in) return 0;
  const std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  int complete = 0;
  size_t start = 0;
  while (true) {
    const size_t lf = all.find('\n', start);
    if (lf == std::string::npos) break;  // a last line without its line break is ignored
    std::string line = all.substr(start, lf - start);
    start = lf + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Counted before the fields are examined, so empty lines and lines that match no variable are
    // included in the answer.
    ++complete;
    const std::vector<std::string> fields = SplitTabs(line);
    const std::string& name = fields[0];
    if (fields.size() == 5 && line.find(kRolloverDate) != std::string::npos) {
      SYSTEMTIME date{};
      date.wDay = static_cast<WORD>(ReadNumber(fields[1]));
      date.wMonth = static_cast<WORD>(ReadNumber(fields[2]));
      date.wYear = static_cast<WORD>(ReadNumber(fields[3]));
      const size_t word = line.find(kRolloverDate);
      const size_t after = word + std::string(kRolloverDate).size();
      for (TVar* v : vars) {
        // The name must match in case as well, unlike in FindVarByName. The loop does not stop at
        // the first match, so all variables sharing the name take the state.
        if (!RollsByClock(v) || v->LongName != name) continue;
        if (v->DateRolloverType == 8) {
          SYSTEMTIME at = date;
          // When nothing follows the keyword, the current time of day is used.
          if (after < line.size())
            SetTimeOfDayFromSeconds(at, ReadNumber(line.substr(after + 1)));
          else {
            const SYSTEMTIME now = kadro::platform::GetLocalTime();
            at.wHour = now.wHour;
            at.wMinute = now.wMinute;
            at.wSecond = now.wSecond;
          }
          v->LastDailyRollover = at;
        }
        v->LastRolloverDate = date;
      }
      continue;
    }
    if (fields.size() == 5 && line.find(kRolloverTime) != std::string::npos) {
      for (TVar* v : vars) {
        if (!RollsByClock(v) || v->LongName != name) continue;
        v->LastRolloverTime.wHour = static_cast<WORD>(ReadNumber(fields[1]));
        v->LastRolloverTime.wMinute = static_cast<WORD>(ReadNumber(fields[2]));
        v->LastRolloverTime.wSecond = static_cast<WORD>(ReadNumber(fields[3]));
      }
      continue;
    }
    // Without a third field there is no counter to restore, so the line is passed over.
    if (fields.size() < 3) continue;
    for (TVar* v : vars) {
      if (!CarriesValue(v) || v->LongName != name) continue;
      auto* p = static_cast<TPromptVar*>(v);
      // The fourth field is the value when present. A three-field line was written for an empty
      // value, and its second field is then empty.
      const std::string& raw = fields.size() > 3 ? fields[3] : fields[1];
      const TKadroContents value = DecodeSpecialChars(TKadroContents(raw), true);
      // Both are set, so the restored value is the current one as well as the next default.
      p->DefaultValue = value;
      p->Value = value;
      p->RememberedCounter = static_cast<int32_t>(ReadNumber(fields[2]));
    }
  }
  return complete;
}
