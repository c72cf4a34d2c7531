// A snapshot of a variable's value slots and pictures, taken before a print run and given back
// after it, so that printing leaves the label as it was.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/utility/TKadroContents.h"

class TVar;
class TPicture;
struct TVarImage;

class TVarValue {
 public:
  TVarValue() = default;
  TVarValue(const TVarValue& other);
  TVarValue& operator=(const TVarValue&) = delete;
  ~TVarValue();

  // Two snapshots compare equal when their slot counts are equal.
  friend bool operator==(const TVarValue& a, const TVarValue& b) { return a.Count == b.Count; }

  void Allocate(int count);
  void TakeFrom(const TVar& var);
  void RestoreTo(TVar& var) const;

  int32_t Count = 0;
  std::vector<TKadroContents> Values;
  std::vector<int32_t> Tags;
  std::vector<std::unique_ptr<TVarImage>> Images;
  std::unique_ptr<TPicture> InputPicture;
  std::unique_ptr<TPicture> OutputPicture;
};
