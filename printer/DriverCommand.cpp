/*
 * Builds the query record sent to the driver and splits its list reply into value and name pairs.
 */
#include "printer/DriverCommand.h"

#include "platform/print/RecordBytes.h"

#include <cstdlib>

using namespace kadro::platform;

std::vector<uint8_t> DriverQuery::Make(int16_t code, size_t textRoom) {
  std::vector<uint8_t> q(Size + textRoom, 0);
  // The length word stays 43 even with text room: room for 100 gives 143 bytes, and the 100 goes
  // into TextLength.
  PutU16(q, 0, static_cast<uint16_t>(Size));
  PutI16(q, Code, code);
  if (textRoom) PutI16(q, TextLength, static_cast<int16_t>(textRoom));
  return q;
}

std::vector<DriverListItem> ParseDriverList(const std::string& text) {
  std::vector<DriverListItem> items;
  size_t pos = 0;
  while (pos < text.size()) {
    const size_t bar1 = text.find('|', pos);
    if (bar1 == std::string::npos) break;
    const size_t bar2 = text.find('|', bar1 + 1);
    // A pair counts only with its closing bar: "1|A|2|B" yields just the first.
    if (bar2 == std::string::npos) break;
    DriverListItem item;
    item.Value = static_cast<int32_t>(std::strtol(text.substr(pos, bar1 - pos).c_str(), nullptr, 10));
    item.Name = text.substr(bar1 + 1, bar2 - bar1 - 1);
    items.push_back(std::move(item));
    pos = bar2 + 1;
  }
  return items;
}
