#include "printer/LzPackEscape.h"

#include <algorithm>
#include <cstring>
#include <vector>

// The packer must choose exactly the back-references of a plain scan over every earlier
// position: for each step the longest match (limited to the bytes left and to its own distance,
// so that a match never reaches the current position) at a distance from 3 up to 100000, the
// shortest distance among equally long ones. Scanning 100000 positions per step is quadratic on
// data that does not repeat, so the candidates are found through chains instead:
//
// - every position is chained to the nearest earlier position whose four bytes hash alike, so a
//   chain walked from a position visits the earlier positions with the same four bytes in order
//   of rising distance (positions of other bytes on the way are passed over);
// - a candidate can beat the best length L only when it matches every byte from 0 to L, so it
//   lies on the chain of the four bytes at any offset k from 0 to L-3; the rarest of those is
//   walked (on a label raster most bytes are white and their chain holds nearly every position,
//   while the bytes of a frame or a glyph have one position a row), each candidate compared in
//   full;
// - a better candidate found, the walk goes on from where it stopped, since every position
//   before it was either too near or no better;
// - inside a run of one byte value, every distance up to the run's length matches as far as it
//   reaches, so the best of those is taken at once instead of being found one distance at a time.
namespace {

constexpr size_t Window = 100000;
constexpr uint32_t None = 0xFFFFFFFFu;
constexpr int HashBits = 18;

uint32_t Key4(const uint8_t* s) {
  uint32_t k;
  std::memcpy(&k, s, 4);
  return k;
}

uint32_t HashOf(uint32_t key) { return (key * 2654435761u) >> (32 - HashBits); }

size_t VarintSize(uint32_t v) {
  if (v < 0x80u) return 1;
  if (v < 0x4000u) return 2;
  if (v < 0x200000u) return 3;
  if (v < 0x10000000u) return 4;
  return 5;
}

uint8_t* PutVarint(uint8_t* out, uint32_t v) {
  const size_t n = VarintSize(v);
  for (size_t i = n; i-- > 0;) {
    const uint8_t group = static_cast<uint8_t>((v >> (7 * i)) & 0x7F);
    *out++ = i ? static_cast<uint8_t>(group | 0x80) : group;
  }
  return out;
}

// The chains of a stretch [base, end) of the input, rebuilt as the packer moves on so that memory
// stays near a few bytes per position of the stretch whatever the input's size; the buffers are
// kept between stretches.
struct HashChains {
  size_t base = 0;
  std::vector<uint32_t> previous;  // by position - base: the nearest earlier one hashing alike
  std::vector<uint32_t> head;
  std::vector<uint32_t> count;     // positions of the stretch by hash

  void Build(const uint8_t* s, size_t begin, size_t end) {
    base = begin;
    const size_t n = end > begin ? end - begin : 0;
    previous.resize(n);
    head.assign(size_t{1} << HashBits, None);
    count.assign(size_t{1} << HashBits, 0);
    for (size_t i = 0; i < n; ++i) {
      const uint32_t h = HashOf(Key4(s + begin + i));
      previous[i] = head[h];
      head[h] = static_cast<uint32_t>(begin + i);
      ++count[h];
    }
  }
  uint32_t Previous(size_t pos) const { return previous[pos - base]; }
  uint32_t Count(uint32_t key) const { return count[HashOf(key)]; }
};

class MatchFinder {
 public:
  MatchFinder(const uint8_t* s, size_t n, size_t stretch) : s_(s), n_(n), stretch_(std::max<size_t>(stretch, 1)) {}

  // The best (length, distance) at p with r bytes left; length 3 when nothing longer exists.
  void Find(size_t p, size_t r, size_t* bestLength, size_t* bestDistance) {
    CoverPosition(p);
    const size_t w = std::min(p, Window);
    size_t length = 3;
    size_t distance = 0;
    const size_t most = std::min(r, w);  // no match can be longer
    keyOffset_ = 0;
    keyCount_ = None;
    keysChecked_ = 0;
    cursor_ = None;
    cursorOffset_ = None;
    TakeRun(p, r, w, &length, &distance);
    while (length < most) {
      if (!NextBetter(p, r, w, &length, &distance)) break;
    }
    *bestLength = length;
    *bestDistance = distance;
  }

 private:
  size_t CommonLength(size_t a, size_t b, size_t limit) const {
    size_t i = 0;
    while (i + 8 <= limit) {
      uint64_t x, y;
      std::memcpy(&x, s_ + a + i, 8);
      std::memcpy(&y, s_ + b + i, 8);
      if (x != y) return i + static_cast<size_t>(__builtin_ctzll(x ^ y) / 8);
      i += 8;
    }
    while (i < limit && s_[a + i] == s_[b + i]) ++i;
    return i;
  }

  void TakeRun(size_t p, size_t r, size_t w, size_t* length, size_t* distance) const {
    // Ahead first, so that the scan back never goes further than what the step can gain.
    const uint8_t b = s_[p];
    size_t ahead = 0;
    const size_t aheadLimit = std::min(r, w);
    while (ahead < aheadLimit && s_[p + ahead] == b) ++ahead;
    if (ahead < 4) return;
    size_t back = 0;
    while (back < ahead && s_[p - 1 - back] == b) ++back;
    const size_t m = std::min(back, ahead);
    if (m > *length) {
      *length = m;
      *distance = m;
    }
  }

  // Looks for the nearest candidate beyond the current best distance that is longer than the
  // current best; true when one was found (length and distance updated).
  bool NextBetter(size_t p, size_t r, size_t w, size_t* length, size_t* distance) {
    const size_t L = *length;
    if (L + 1 > r) return false;
    // The rarest four bytes among offsets 0 to L-3; offsets looked at before keep their counts.
    for (; keysChecked_ <= L - 3; ++keysChecked_) {
      const uint32_t c = chains_.Count(Key4(s_ + p + keysChecked_));
      if (c < keyCount_) {
        keyCount_ = c;
        keyOffset_ = keysChecked_;
      }
    }
    const size_t q = p + keyOffset_;
    const size_t minDistance = std::max(*distance, L) + 1;
    if (minDistance > w || q < minDistance) return false;
    const size_t hi = q - minDistance;  // highest position a candidate may have on q's chain
    const size_t lo = q - w;
    const uint32_t key = Key4(s_ + q);
    // The walk of the same chain goes on where it stopped.
    size_t pos = cursorOffset_ == keyOffset_ ? cursor_ : chains_.Previous(q);
    cursorOffset_ = keyOffset_;
    for (; pos != None && pos >= lo; pos = chains_.Previous(pos)) {
      if (pos > hi || Key4(s_ + pos) != key) continue;
      const size_t d = q - pos;
      const size_t got = CommonLength(p - d, p, std::min(r, d));
      if (got > L) {
        *length = got;
        *distance = d;
        cursor_ = chains_.Previous(pos);
        return true;
      }
    }
    cursor_ = None;
    return false;
  }

  // Every position a step at p can look at lies within the window before p or within the window
  // after it (the four bytes of a chain, at most a window ahead).
  void CoverPosition(size_t p) {
    if (built_ && p < stretchEnd_) return;
    built_ = true;
    stretchEnd_ = std::min(n_, p + stretch_);
    const size_t begin = p > Window ? p - Window : 0;
    const size_t end = n_ >= 3 ? std::min(stretchEnd_ + Window, n_ - 3) : begin;
    chains_.Build(s_, begin, end);
  }

  const uint8_t* s_;
  size_t n_;
  size_t stretch_;
  size_t stretchEnd_ = 0;
  bool built_ = false;
  HashChains chains_;
  // The offset from the current position of the four bytes whose chain is walked, their count,
  // and the offsets looked at so far (all of them up to the best length - 3).
  size_t keyOffset_ = 0;
  uint32_t keyCount_ = None;
  size_t keysChecked_ = 0;
  // Where the walk of the chain at cursorOffset_ stopped.
  size_t cursor_ = None;
  size_t cursorOffset_ = None;
};

uint8_t* PutLiteral(uint8_t* out, uint8_t b, uint8_t escape) {
  *out++ = b;
  if (b == escape) *out++ = 0x00;
  return out;
}

bool WorthAReference(size_t length, size_t distance) {
  if (length >= 8) return true;
  switch (length) {
    case 4: return distance <= 127;
    case 5: return distance <= 0x3FFF;
    case 6: return distance <= 0x1FFFFF;
    case 7: return distance <= 0xFFFFFFF;
    default: return false;
  }
}

}  // namespace

size_t LzPackEscape(const uint8_t* source, uint8_t* destination, size_t length) {
  return LzPackEscape(source, destination, length, LzPackStretch);
}

size_t LzPackEscape(const uint8_t* source, uint8_t* destination, size_t length, size_t stretch) {
  if (length == 0) return 0;
  size_t counts[256] = {};
  for (size_t i = 0; i < length; ++i) ++counts[source[i]];
  uint8_t escape = 0;
  for (int v = 1; v < 256; ++v)
    if (counts[v] < counts[escape]) escape = static_cast<uint8_t>(v);

  uint8_t* out = destination;
  *out++ = escape;
  MatchFinder finder(source, length, stretch);
  size_t p = 0;
  size_t r = length;
  while (r > 3) {
    size_t bestLength = 3, bestDistance = 0;
    finder.Find(p, r, &bestLength, &bestDistance);
    if (bestDistance != 0 && WorthAReference(bestLength, bestDistance)) {
      *out++ = escape;
      out = PutVarint(out, static_cast<uint32_t>(bestLength));
      out = PutVarint(out, static_cast<uint32_t>(bestDistance));
      p += bestLength;
      r -= bestLength;
    } else {
      out = PutLiteral(out, source[p], escape);
      ++p;
      --r;
    }
  }
  while (r > 0) {
    out = PutLiteral(out, source[p], escape);
    ++p;
    --r;
  }
  return static_cast<size_t>(out - destination);
}
