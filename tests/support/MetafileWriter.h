// Small Windows and enhanced metafiles written byte by byte, for the tests of the metafile
// player and of the picture objects.
#pragma once

#include <cstdint>
#include <vector>

namespace kadro::test {

class WmfWriter {
 public:
  // One record: its function and its parameters as 16-bit words, in the file's order.
  WmfWriter& Add(uint16_t function, std::vector<uint16_t> params) {
    records_.push_back({function, std::move(params)});
    return *this;
  }
  std::vector<uint8_t> Bytes() const {
    std::vector<uint8_t> out;
    auto w16 = [&](uint16_t v) {
      out.push_back(static_cast<uint8_t>(v));
      out.push_back(static_cast<uint8_t>(v >> 8));
    };
    auto w32 = [&](uint32_t v) {
      w16(static_cast<uint16_t>(v));
      w16(static_cast<uint16_t>(v >> 16));
    };
    uint32_t words = 9 + 3, maxRecord = 3;
    for (const auto& r : records_) {
      words += 3 + static_cast<uint32_t>(r.params.size());
      maxRecord = std::max<uint32_t>(maxRecord, 3 + static_cast<uint32_t>(r.params.size()));
    }
    w16(1);
    w16(9);
    w16(0x0300);
    w32(words);
    w16(8);
    w32(maxRecord);
    w16(0);
    for (const auto& r : records_) {
      w32(3 + static_cast<uint32_t>(r.params.size()));
      w16(r.function);
      for (uint16_t p : r.params) w16(p);
    }
    w32(3);
    w16(0);
    return out;
  }

 private:
  struct Rec {
    uint16_t function;
    std::vector<uint16_t> params;
  };
  std::vector<Rec> records_;
};

class EmfWriter {
 public:
  // bounds in device units, frame in 0.01 mm.
  EmfWriter(int32_t right, int32_t bottom, int32_t frameRight, int32_t frameBottom)
      : right_(right), bottom_(bottom), frameRight_(frameRight), frameBottom_(frameBottom) {}
  EmfWriter& Add(uint32_t type, std::vector<uint32_t> params) {
    records_.push_back({type, std::move(params)});
    return *this;
  }
  std::vector<uint8_t> Bytes() const {
    std::vector<uint8_t> out;
    auto w32 = [&](uint32_t v) {
      for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    size_t total = 88 + 20;
    for (const auto& r : records_) total += 8 + 4 * r.params.size();
    w32(1);
    w32(88);
    for (uint32_t v : {0u, 0u, static_cast<uint32_t>(right_), static_cast<uint32_t>(bottom_)}) w32(v);
    for (uint32_t v : {0u, 0u, static_cast<uint32_t>(frameRight_), static_cast<uint32_t>(frameBottom_)}) w32(v);
    w32(0x464D4520);
    w32(0x10000);
    w32(static_cast<uint32_t>(total));
    w32(static_cast<uint32_t>(records_.size() + 2));
    w32(8);  // handles (u16) and reserved
    w32(0);  // description: length and offset
    w32(0);
    w32(0);  // palette entries
    w32(1000);
    w32(1000);
    w32(320);
    w32(240);
    for (const auto& r : records_) {
      w32(r.type);
      w32(static_cast<uint32_t>(8 + 4 * r.params.size()));
      for (uint32_t p : r.params) w32(p);
    }
    w32(14);
    w32(20);
    w32(0);
    w32(16);
    w32(20);
    return out;
  }

 private:
  struct Rec {
    uint32_t type;
    std::vector<uint32_t> params;
  };
  int32_t right_, bottom_, frameRight_, frameBottom_;
  std::vector<Rec> records_;
};

// The same picture in both forms on a 200 x 100 window: the left half a red square, the right
// half a blue circle on white, outlined by no pen.
inline std::vector<uint8_t> TwoHalvesWmf() {
  return WmfWriter()
      .Add(0x020B, {0, 0})               // window origin
      .Add(0x020C, {100, 200})           // window extent: y, x
      .Add(0x02FA, {5, 0, 0, 0, 0})      // null pen -> slot 0
      .Add(0x02FC, {0, 0x00FF, 0, 0})    // red brush -> slot 1
      .Add(0x02FC, {0, 0, 0x00FF, 0})    // blue brush -> slot 2
      .Add(0x012D, {0})
      .Add(0x012D, {1})
      .Add(0x041B, {100, 100, 0, 0})     // rectangle: bottom, right, top, left
      .Add(0x012D, {2})
      .Add(0x0418, {100, 200, 0, 100})   // ellipse
      .Add(0x01F0, {1})
      .Bytes();
}

inline std::vector<uint8_t> TwoHalvesEmf() {
  return EmfWriter(199, 99, 2000, 1000)
      .Add(9, {200, 100})                  // window extent
      .Add(10, {0, 0})                     // window origin
      .Add(39, {1, 0, 0x0000FF, 0})        // red brush as handle 1
      .Add(39, {2, 0, 0xFF0000, 0})        // blue brush as handle 2
      .Add(37, {0x80000008u})              // stock null pen
      .Add(37, {1})
      .Add(43, {0, 0, 100, 100})
      .Add(37, {2})
      .Add(42, {100, 0, 200, 100})
      .Add(40, {1})
      .Bytes();
}

}  // namespace kadro::test
