/*
 * Checks a value against a picture text that lists the permitted values, separated by commas or
 * carriage returns. Validation fetches the items by number, counting from 1, until one matches
 * exactly or an empty one comes back.
 */
#include "variables/TListPicture.h"

#include <memory>

#include "variables/TKadroFilterValidator.h"
#include "variables/TListValidator.h"

TListPicture::TListPicture() { Type = PictureList; }

std::unique_ptr<TPicture> TListPicture::Clone() const { return std::make_unique<TListPicture>(*this); }

std::string ListPictureItem(const std::string& list, int n) {
  size_t pos = 0;
  for (int item = 1; pos <= list.size(); ++item) {
    std::string value;
    if (pos < list.size() && list[pos] == '"') {
      ++pos;
      while (pos < list.size()) {
        if (list[pos] == '"') {
          // A doubled quote inside a quoted item stands for one quote: "5"" pipe" gives 5" pipe.
          if (pos + 1 < list.size() && list[pos + 1] == '"') {
            value += '"';
            pos += 2;
            continue;
          }
          ++pos;
          break;
        }
        value += list[pos++];
      }
      // Anything between the closing quote and the next separator belongs to no value.
      while (pos < list.size() && list[pos] != ',' && list[pos] != '\r') ++pos;
    } else {
      while (pos < list.size() && list[pos] != ',' && list[pos] != '\r') value += list[pos++];
    }
    if (item == n) return value;
    if (pos >= list.size()) break;
    ++pos;  // the separator
    // A carriage return and line feed count as one separator; otherwise the line feed would begin
    // the next item.
    if (pos < list.size() && list[pos - 1] == '\r' && list[pos] == '\n') ++pos;
  }
  return {};
}

bool TListPicture::IsValid(const TKadroContents& value) {
  if (Text.empty()) return false;
  const std::string v = value.Narrow();
  for (int n = 1;; ++n) {
    const std::string item = ListPictureItem(Text, n);
    // Past the last item the answer is empty, which ends the loop; an empty value is therefore
    // never valid.
    if (item.empty()) return false;
    if (item == v) return true;
  }
}

bool TListPicture::IsValidPicture(const std::string& picture, bool strict) {
  return !(picture.empty() && strict);
}

std::unique_ptr<TValidator> TListPicture::MakeValidator() {
  return std::make_unique<TListValidator>("[" + Text + "]", AutoFill);
}
