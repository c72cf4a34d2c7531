/*
 * Handles values typed as comma-separated decimal codes and printed as the characters with those
 * codes. DecodeCodes is the shared core: Convert uses it to print and CompareValues to order,
 * while IsValid and the validator's check look at the typed text alone. Such a value has no step,
 * so AddStep leaves it untouched.
 */
#include "variables/TBinaryPicture.h"

#include <memory>

#include "variables/TKadroFilterValidator.h"

#include <cstdlib>
#include <vector>

#include "variables/VarText.h"

TBinaryPicture::TBinaryPicture() { Type = PictureBinary; }

std::unique_ptr<TPicture> TBinaryPicture::Clone() const { return std::make_unique<TBinaryPicture>(*this); }

// An empty text gives no codes, but an empty piece between commas gives code 0, as strtol finds no
// digits there: "65,,66" becomes 65, 0, 66.
bool TBinaryPicture::DecodeCodes(const TKadroContents& text, TKadroContents& out) {
  const std::string s = text.Narrow();
  std::vector<uint32_t> codes;
  if (!s.empty()) {
    size_t start = 0;
    while (true) {
      const size_t comma = s.find(',', start);
      const std::string piece = s.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
      const long code = std::strtol(piece.c_str(), nullptr, 10);
      codes.push_back(static_cast<uint32_t>(code) & 0xFFu);
      if (comma == std::string::npos) break;
      start = comma + 1;
    }
  }
  out = TKadroContents(vartext::Encode(codes));
  return true;
}

bool TBinaryPicture::IsValid(const TKadroContents& value) {
  for (char c : value.Narrow())
    if (!((c >= '0' && c <= '9') || c == ',')) return false;
  return true;
}

// Comparing codes rather than text makes "065" equal to "65" and puts "100" above "65".
int TBinaryPicture::CompareValues(const TKadroContents& a, const TKadroContents& b) {
  TKadroContents da, db;
  DecodeCodes(a, da);
  DecodeCodes(b, db);
  const auto ca = vartext::Decode(da.Narrow()), cb = vartext::Decode(db.Narrow());
  if (ca == cb) return 0;
  return ca > cb ? 1 : -1;
}

int TBinaryPicture::AddStep(TKadroContents&, const TVarIncrement&, int) { return 0; }

int TBinaryPicture::Convert(const TKadroContents& in, TKadroContents& out, TPicture*) {
  DecodeCodes(in, out);
  return 0;
}

std::unique_ptr<TValidator> TBinaryPicture::MakeValidator() {
  // A code above 255 would print as its low eight bits, not as typed.
  auto printable = [](const std::string& text) {
    long code = 0;
    for (char c : text) {
      if (c == ',') {
        code = 0;
        continue;
      }
      code = code * 10 + (c - '0');
      // Leaving at the first excess also keeps a long run of digits from overflowing the number.
      if (code > 255) return false;
    }
    return true;
  };
  return std::make_unique<TKadroFilterValidator>("0-9,", printable);
}
