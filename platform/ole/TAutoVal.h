// The automation value: what a dispatch call takes and gives back.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <variant>

class TAutoDispatch;

class TAutoVal {
 public:
  struct Empty {
    bool operator==(const Empty&) const = default;
  };
  using Value = std::variant<Empty, int32_t, bool, double, std::u16string,
                             std::shared_ptr<TAutoDispatch>, int32_t*, std::u16string*>;

  TAutoVal() = default;
  TAutoVal(int32_t v) : v_(v) {}                                      // NOLINT
  TAutoVal(bool v) : v_(v) {}                                         // NOLINT
  TAutoVal(double v) : v_(v) {}                                       // NOLINT
  TAutoVal(std::u16string v) : v_(std::move(v)) {}                    // NOLINT
  TAutoVal(const char16_t* v) : v_(std::u16string(v ? v : u"")) {}    // NOLINT
  TAutoVal(std::shared_ptr<TAutoDispatch> v) : v_(std::move(v)) {}    // NOLINT
  // References: the callee writes through them (VT_BYREF).
  TAutoVal(int32_t* ref) : v_(ref) {}                                 // NOLINT
  TAutoVal(std::u16string* ref) : v_(ref) {}                          // NOLINT

  bool IsEmpty() const { return std::holds_alternative<Empty>(v_); }
  template <class T>
  bool Is() const {
    return std::holds_alternative<T>(v_);
  }
  template <class T>
  const T& Get() const {
    return std::get<T>(v_);
  }

  // Loose reads, converting where automation would.
  int32_t AsLong() const;
  std::u16string AsText() const;
  std::shared_ptr<TAutoDispatch> AsDispatch() const;

 private:
  Value v_;
};
