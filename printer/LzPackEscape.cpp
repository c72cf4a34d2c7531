#include "printer/LzPackEscape.h"

#include <algorithm>
#include <cstring>
#include <vector>

// The packer must choose exactly the back-references of a plain scan over every earlier
// position: for each step the longest match (limited to the bytes left and to its own distance,
// so that a match never reaches the current position) at a distance from 3 up to 100000, the
// shortest distance among equally long ones. Scanning 100000 positions per step is quadratic on
// data that does not repeat, so the candidates are found through an index instead:
//
// - every position is sorted by the four bytes that start there, positions ascending within a
//   group of equal bytes;
// - a candidate can beat the best length L only when it matches byte L as well, so it is looked
//   up in the group of the four bytes that end at offset L: those are exactly the candidates
//   whose bytes L-3 to L agree, visited in order of rising distance by walking the group down;
// - inside a run of one byte value, every distance up to the run's length matches as far as it
//   reaches, so the best of those is taken at once instead of being found one distance at a time.
namespace {

constexpr size_t Window = 100000;

uint32_t Key4(const uint8_t* s) {
  uint32_t k;
  std::memcpy(&k, s, 4);
  return k;
}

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

// The positions of a stretch [base, end) of the input sorted by the four bytes that start there
// (stable, so ascending within a group of equal bytes), the index of every position in that
// order, and the nearest earlier position of the stretch with the same four bytes. The stretch
// is rebuilt as the packer moves on, so that memory stays near a few times the stretch, whatever
// the input's size; the buffers are kept between stretches.
struct FourByteIndex {
  static constexpr uint32_t None = 0xFFFFFFFFu;
  size_t base = 0;
  std::vector<uint32_t> sorted;
  std::vector<uint32_t> rank;      // by position - base
  std::vector<uint32_t> previous;  // by position - base
  std::vector<uint32_t> scratch;

  void Build(const uint8_t* s, size_t begin, size_t end) {
    base = begin;
    const size_t count = end > begin ? end - begin : 0;
    sorted.resize(count);
    scratch.resize(count);
    for (size_t i = 0; i < count; ++i) sorted[i] = static_cast<uint32_t>(begin + i);
    for (int pass = 0; pass < 4; ++pass) {
      size_t buckets[257] = {};
      for (size_t i = 0; i < count; ++i) ++buckets[s[sorted[i] + pass] + 1];
      for (int b = 0; b < 256; ++b) buckets[b + 1] += buckets[b];
      for (size_t i = 0; i < count; ++i) scratch[buckets[s[sorted[i] + pass]]++] = sorted[i];
      sorted.swap(scratch);
    }
    // The first pass sorted by byte 0, the last by byte 3: groups of equal four bytes are
    // contiguous either way.
    rank.resize(count);
    previous.resize(count);
    for (size_t i = 0; i < count; ++i) {
      rank[sorted[i] - begin] = static_cast<uint32_t>(i);
      previous[sorted[i] - begin] =
          i > 0 && Key4(s + sorted[i - 1]) == Key4(s + sorted[i]) ? sorted[i - 1] : None;
    }
  }
  uint32_t Rank(size_t pos) const { return rank[pos - base]; }
  uint32_t Previous(size_t pos) const { return previous[pos - base]; }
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
  bool NextBetter(size_t p, size_t r, size_t w, size_t* length, size_t* distance) const {
    const size_t L = *length;
    if (L + 1 > r) return false;
    const size_t q = p + L - 3;  // the four bytes ending at offset L
    const size_t minDistance = std::max(*distance, L) + 1;
    if (minDistance > w || q < minDistance) return false;
    const size_t hi = q - minDistance;  // highest position a candidate may have in q's group
    const size_t lo = q - w;
    // Most often the nearest earlier occurrence settles it: none in the window, or already far
    // enough back to be the first candidate.
    const uint32_t nearest = index_.Previous(q);
    if (nearest == FourByteIndex::None || nearest < lo) return false;
    if (nearest <= hi) return TryFrom(index_.Rank(q), p, r, q, lo, hi, length, distance);
    const uint32_t key = Key4(s_ + q);
    // Within q's group positions ascend, so "in the group and above hi" holds for a final stretch
    // of indices below rank[q]. Gallop down to an index outside that stretch, then bisect for
    // its first index.
    auto aboveHi = [&](long k) {
      const uint32_t pos = index_.sorted[static_cast<size_t>(k)];
      return pos > hi && Key4(s_ + pos) == key;
    };
    long upper = static_cast<long>(index_.Rank(q));  // first index of the stretch found so far
    long lower = -1;                                  // an index known to be outside it
    for (long step = 1;; step *= 2) {
      const long k = upper - step;
      if (k < 0) break;
      if (!aboveHi(k)) {
        lower = k;
        break;
      }
      upper = k;
    }
    while (upper - lower > 1) {
      const long mid = lower + (upper - lower) / 2;
      if (aboveHi(mid))
        upper = mid;
      else
        lower = mid;
    }
    return TryFrom(static_cast<size_t>(upper), p, r, q, lo, hi, length, distance);
  }

  // Walks q's group down from just below index `right`, nearest candidate first.
  bool TryFrom(size_t right, size_t p, size_t r, size_t q, size_t lo, size_t hi, size_t* length,
               size_t* distance) const {
    const size_t L = *length;
    const uint32_t key = Key4(s_ + q);
    for (size_t k = right; k-- > 0;) {
      const uint32_t pos = index_.sorted[k];
      if (pos < lo || Key4(s_ + pos) != key) break;
      if (pos > hi) continue;
      const size_t d = q - pos;
      const size_t candidate = p - d;
      const size_t got = CommonLength(candidate, p, std::min(r, d));
      if (got > L) {
        *length = got;
        *distance = d;
        return true;
      }
    }
    return false;
  }

  // Every position a step at p can look at lies within the window before p or within the window
  // after it (the four bytes that end a match, which is never longer than the window).
  void CoverPosition(size_t p) {
    if (built_ && p < stretchEnd_) return;
    built_ = true;
    stretchEnd_ = std::min(n_, p + stretch_);
    const size_t begin = p > Window ? p - Window : 0;
    const size_t end = std::min(stretchEnd_ + Window, n_ - 3);
    index_.Build(s_, begin, end);
  }

  const uint8_t* s_;
  size_t n_;
  size_t stretch_;
  size_t stretchEnd_ = 0;
  bool built_ = false;
  FourByteIndex index_;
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
