#include "services/PasswordScramble.h"

#include "services/TRegProfile.h"

std::string PasswordScrambleKey() {
  TRegProfile special("Special", false, false);
  std::string key = special.GetString("PasswordScrambleKey", DefaultPasswordScrambleKey);
  return key.empty() ? std::string(DefaultPasswordScrambleKey) : key;
}

namespace {

// The scrambled text must survive every label form, the text form included, so it may hold no
// zero, line break or other control character: printable ASCII turns within printable ASCII
// (95 places) and bytes from 0x80 up turn within 0x80-0xFF (128 places); control characters,
// which a typed password never holds, stay as they are.
unsigned char Turn(unsigned char c, unsigned amount, bool forward) {
  unsigned base = 0, span = 0;
  if (c >= 0x20 && c <= 0x7E) {
    base = 0x20;
    span = 95;
  } else if (c >= 0x80) {
    base = 0x80;
    span = 128;
  } else {
    return c;
  }
  const unsigned step = amount % span;
  const unsigned pos = c - base;
  const unsigned moved = forward ? (pos + step) % span : (pos + span - step) % span;
  return static_cast<unsigned char>(base + moved);
}

int Scramble(std::string_view key, std::string_view text, std::string& out, bool forward) {
  if (key.size() < 2) return 0;
  std::string result(text.size(), '\0');
  for (size_t i = 0; i < text.size(); ++i) {
    const auto k = static_cast<unsigned char>(key[i % key.size()]);
    // The key character's value and its position spread the amounts over the whole span.
    const unsigned amount = k + 7u * static_cast<unsigned>(i % key.size());
    result[i] = static_cast<char>(Turn(static_cast<unsigned char>(text[i]), amount, forward));
  }
  out = std::move(result);
  return static_cast<int>(text.size());
}

}  // namespace

int ScrambleText(std::string_view key, std::string_view text, std::string& out) {
  return Scramble(key, text, out, true);
}

int UnscrambleText(std::string_view key, std::string_view text, std::string& out) {
  return Scramble(key, text, out, false);
}
