// A compound file laid out by hand from the published format, to show that files of other writers
// read: version 3, 512-byte sectors, sector 0 the FAT, sector 1 the directory, then two streams of
// 4096 bytes or more (so that they lie in regular sectors) one after the other.
#pragma once

#include <cstdint>
#include <string>

namespace kadro::test {

inline void PutU16(std::string& s, size_t at, uint16_t v) {
  s[at] = static_cast<char>(v & 0xFF);
  s[at + 1] = static_cast<char>(v >> 8);
}

inline void PutU32(std::string& s, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

inline std::string HandMadeCompoundFile(const std::string& name1, const std::string& data1,
                                        const std::string& name2, const std::string& data2) {
  constexpr uint32_t kFree = 0xFFFFFFFF, kEnd = 0xFFFFFFFE, kFatSect = 0xFFFFFFFD, kNone = 0xFFFFFFFF;
  const uint32_t sectors1 = static_cast<uint32_t>((data1.size() + 511) / 512);
  const uint32_t sectors2 = static_cast<uint32_t>((data2.size() + 511) / 512);
  const uint32_t first1 = 2, first2 = 2 + sectors1;
  std::string f(512 * (3 + sectors1 + sectors2), '\0');

  // Header.
  const unsigned char sig[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
  for (int i = 0; i < 8; ++i) f[i] = static_cast<char>(sig[i]);
  PutU16(f, 0x18, 0x003E);  // minor version
  PutU16(f, 0x1A, 0x0003);  // major version 3
  PutU16(f, 0x1C, 0xFFFE);  // byte order
  PutU16(f, 0x1E, 9);       // 512-byte sectors
  PutU16(f, 0x20, 6);       // 64-byte mini sectors
  PutU32(f, 0x2C, 1);       // FAT sectors
  PutU32(f, 0x30, 1);       // first directory sector
  PutU32(f, 0x38, 4096);    // mini stream cutoff
  PutU32(f, 0x3C, kEnd);    // no mini FAT
  PutU32(f, 0x44, kEnd);    // no DIFAT sectors
  PutU32(f, 0x4C, 0);       // the FAT is sector 0
  for (int i = 1; i < 109; ++i) PutU32(f, 0x4C + 4 * i, kFree);

  // FAT (sector 0, at file offset 512).
  auto fat = [&](uint32_t index, uint32_t next) { PutU32(f, 512 + 4 * index, next); };
  for (uint32_t i = 0; i < 128; ++i) fat(i, kFree);
  fat(0, kFatSect);
  fat(1, kEnd);
  for (uint32_t i = 0; i < sectors1; ++i) fat(first1 + i, i + 1 < sectors1 ? first1 + i + 1 : kEnd);
  for (uint32_t i = 0; i < sectors2; ++i) fat(first2 + i, i + 1 < sectors2 ? first2 + i + 1 : kEnd);

  // Directory (sector 1, at file offset 1024): root, the two streams, one unused entry.
  auto entry = [&](int index, const std::string& name, uint8_t type, uint32_t right, uint32_t child,
                   uint32_t start, uint32_t size) {
    size_t at = 1024 + 128 * static_cast<size_t>(index);
    for (size_t i = 0; i < name.size(); ++i) PutU16(f, at + 2 * i, static_cast<unsigned char>(name[i]));
    PutU16(f, at + 0x40, static_cast<uint16_t>(name.empty() ? 0 : 2 * (name.size() + 1)));
    f[at + 0x42] = static_cast<char>(type);
    f[at + 0x43] = 1;  // black
    PutU32(f, at + 0x44, kNone);
    PutU32(f, at + 0x48, right);
    PutU32(f, at + 0x4C, child);
    PutU32(f, at + 0x74, start);
    PutU32(f, at + 0x78, size);
  };
  // The siblings are ordered as the format sorts names: shorter first, then by upper case.
  entry(0, "Root Entry", 5, kNone, 1, kEnd, 0);
  entry(1, name1, 2, 2, kNone, first1, static_cast<uint32_t>(data1.size()));
  entry(2, name2, 2, kNone, kNone, first2, static_cast<uint32_t>(data2.size()));
  entry(3, "", 0, kNone, kNone, 0, 0);

  f.replace(512 * (1 + first1), data1.size(), data1);
  f.replace(512 * (1 + first2), data2.size(), data2);
  return f;
}

}  // namespace kadro::test
