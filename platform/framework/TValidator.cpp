/*
 * Checks edit text against a character set or a picture template, working on whole code points
 * rather than UTF-8 bytes. The filter expands its set once, when it is built, and then looks up
 * each character. The picture check decodes picture and text on each call and lets PictureMatcher
 * collect the text positions a match can reach: the end of the text means a whole match, one past
 * it means the text ran out while the picture wanted more. Typing accepts either result,
 * completion only the first.
 */
#include "platform/framework/TValidator.h"

#include <cctype>
#include <algorithm>
#include <set>

#include "platform/core/TextConv.h"
#include "platform/framework/ModalResponder.h"

namespace {

// Joins surrogate pairs, so that one element is one character: D83D DE00 becomes 0x10000 + (0x3D
// << 10) + 0x200 = 0x1F600.
std::u32string Decode(const std::string& text) {
  std::u32string out;
  const std::u16string wide = kadro::platform::Utf8ToUtf16(text);
  for (size_t i = 0; i < wide.size(); ++i) {
    char32_t c = wide[i];
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < wide.size()) {
      c = 0x10000 + ((c - 0xD800) << 10) + (wide[i + 1] - 0xDC00);
      ++i;
    }
    out += c;
  }
  return out;
}

}  // namespace

// The base validator accepts any text and leaves it as it is; derived classes override what they
// need.
void TValidator::Error(TWindow*) {}
bool TValidator::IsValidInput(std::string&, bool) { return true; }
bool TValidator::IsValid(const std::string&) { return true; }
unsigned TValidator::Transfer(std::string&, void*, int) { return 0; }
bool TValidator::Adjust(std::string&, unsigned&, unsigned&, int) { return false; }

// ---------------------------------------------------------------------------------------------

TFilterValidator::TFilterValidator(const std::string& set) {
  const std::u32string s = Decode(set);
  for (size_t i = 0; i < s.size(); ++i) {
    // A range needs a character on both sides of the minus and must not run backwards. In "0-9,.-"
    // the first three characters become ten digits and the last minus stands for itself; "9-0"
    // adds just its three characters.
    if (i + 2 < s.size() && s[i + 1] == U'-' && s[i + 2] >= s[i]) {
      for (char32_t c = s[i]; c <= s[i + 2]; ++c) chars_ += c;
      i += 2;
      continue;
    }
    chars_ += s[i];
  }
}

bool TFilterValidator::Accepts(char32_t c) const { return chars_.find(c) != std::u32string::npos; }

// The qualified call bypasses virtual dispatch, so a derived class's stricter IsValid does not
// apply while the user is still typing.
bool TFilterValidator::IsValidInput(std::string& text, bool) { return TFilterValidator::IsValid(text); }

bool TFilterValidator::IsValid(const std::string& text) {
  for (char32_t c : Decode(text))
    if (!Accepts(c)) return false;
  return true;
}

// ---------------------------------------------------------------------------------------------

namespace {

// Matches picture items against the text. Each call answers the text positions that the picture
// part [p, end) can reach from position t; reaching the end of the text in the middle of the
// part counts as the "partial" position text.size() + 1.
class PictureMatcher {
 public:
  PictureMatcher(const std::u32string& picture, const std::u32string& text) : pic_(picture), text_(text) {}

  std::set<size_t> Sequence(size_t p, size_t end, size_t t) {
    // Alternatives at this level.
    std::set<size_t> result;
    // The loop runs through i == end, so that the last alternative, which no comma follows, is
    // matched too. Results of the alternatives are merged, since a later item may fit only one of
    // them.
    size_t start = p;
    for (size_t i = p; i <= end; ++i) {
      if (i == end || pic_[i] == U',') {
        for (size_t r : Items(start, i, t)) result.insert(r);
        start = i + 1;
      } else if (pic_[i] == U';') {
        ++i;
      } else if (pic_[i] == U'{' || pic_[i] == U'[') {
        i = std::min(Close(i), end - 1);  // a bracketed part holds its own alternatives
      }
    }
    return result;
  }

  size_t Partial() const { return text_.size() + 1; }

 private:
  // The position just after the bracket that closes the one at i.
  size_t Close(size_t i) const {
    // The result is the index of the closing bracket itself, so callers add one to step past it.
    // Both bracket kinds share one depth count.
    int depth = 0;
    for (size_t j = i; j < pic_.size(); ++j) {
      if (pic_[j] == U';') {
        ++j;
        continue;
      }
      if (pic_[j] == U'{' || pic_[j] == U'[') ++depth;
      if (pic_[j] == U'}' || pic_[j] == U']') {
        if (--depth == 0) return j;
      }
    }
    return pic_.size() - 1;
  }

  // One item's end in the picture.
  size_t ItemEnd(size_t p, size_t end) const {
    if (pic_[p] == U';') return std::min(p + 2, end);
    if (pic_[p] == U'{' || pic_[p] == U'[') return std::min(Close(p) + 1, end);
    if (pic_[p] == U'*') {
      size_t q = p + 1;
      while (q < end && pic_[q] >= U'0' && pic_[q] <= U'9') ++q;
      return q < end ? ItemEnd(q, end) : end;
    }
    return p + 1;
  }

  std::set<size_t> Items(size_t p, size_t end, size_t t) {
    if (p >= end) return {t};
    // Once the text has run out, the remaining items cannot change the answer.
    if (t == Partial()) return {t};
    const size_t next = ItemEnd(p, end);
    std::set<size_t> result;
    for (size_t r : Item(p, next, t)) {
      for (size_t x : Items(next, end, r)) result.insert(x);
    }
    return result;
  }

  std::set<size_t> Item(size_t p, size_t next, size_t t) {
    const char32_t c = pic_[p];
    if (c == U'{') return Sequence(p + 1, next - 1, t);
    if (c == U'[') {
      std::set<size_t> r = Sequence(p + 1, next - 1, t);
      // Skipping the optional part leaves the position where it was.
      r.insert(t);
      return r;
    }
    if (c == U'*') {
      size_t q = p + 1;
      int count = -1;
      if (q < next && pic_[q] >= U'0' && pic_[q] <= U'9') {
        count = 0;
        while (q < next && pic_[q] >= U'0' && pic_[q] <= U'9') count = count * 10 + static_cast<int>(pic_[q++] - U'0');
      }
      // The count stands after the star. "*3#" on "12" goes 0, 1, 2 and then Partial (3), so it is
      // fine while typing but not complete; on "1a" the second round finds nothing and the match
      // fails. Without a count, each number of repeats, zero included, is a result.
      std::set<size_t> current{t}, all;
      if (count < 0) all.insert(t);
      // The bound ends an open repeat that has reached Partial, which is kept from round to round.
      // Other repeats that consume nothing are dropped below.
      for (int n = 0; count < 0 ? n <= static_cast<int>(text_.size()) : n < count; ++n) {
        std::set<size_t> following;
        for (size_t x : current)
          for (size_t y : Items(q, next, x))
            if (y != x || y == Partial()) following.insert(y);
        if (following.empty()) {
          if (count >= 0) return {};  // fewer than the fixed count
          break;
        }
        current = following;
        if (count < 0) all.insert(current.begin(), current.end());
      }
      return count < 0 ? all : current;
    }
    if (t >= text_.size()) return {Partial()};
    const char32_t x = text_[t];
    // std::isalpha is asked about ASCII only; any character from 128 on counts as a letter.
    const bool letter = x < 128 ? std::isalpha(static_cast<int>(x)) != 0 : true;
    switch (c) {
      case U'#':
        return x >= U'0' && x <= U'9' ? std::set<size_t>{t + 1} : std::set<size_t>{};
      case U'?':
      case U'&':
        return letter ? std::set<size_t>{t + 1} : std::set<size_t>{};
      case U'@':
      case U'!':
        return {t + 1};
      case U';':
        return p + 1 < next && pic_[p + 1] == x ? std::set<size_t>{t + 1} : std::set<size_t>{};
      default:
        return c == x ? std::set<size_t>{t + 1} : std::set<size_t>{};
    }
  }

  // Held by reference: both strings must outlive the matcher, so don't pass temporaries.
  const std::u32string& pic_;
  const std::u32string& text_;
};

}  // namespace

TPXPictureValidator::TPXPictureValidator(const std::string& picture, bool autoFill)
    : picture_(picture), autoFill_(autoFill) {}

bool TPXPictureValidator::IsValidInput(std::string& text, bool) {
  const std::u32string pic = Decode(picture_), t = Decode(text);
  PictureMatcher m(pic, t);
  const std::set<size_t> ends = m.Sequence(0, pic.size(), 0);
  return ends.count(t.size()) > 0 || ends.count(m.Partial()) > 0;
}

bool TPXPictureValidator::IsValid(const std::string& text) {
  const std::u32string pic = Decode(picture_), t = Decode(text);
  PictureMatcher m(pic, t);
  // Partial() is size + 1 and so can never pass for a complete match.
  return m.Sequence(0, pic.size(), 0).count(t.size()) > 0;
}
