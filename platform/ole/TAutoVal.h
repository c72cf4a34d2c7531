// The automation value: what a dispatch call takes and gives back.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <variant>

class TAutoDispatch;
class TAutoServed;
class TAutoClass;

// An object result of a served member: the object, the class record of its interface and the
// release mode (0 the object stays ours, 1 the last client release deletes it, 2 releasing ends
// the program).
struct TAutoDescriptor {
  TAutoServed* Object = nullptr;
  const TAutoClass* Class = nullptr;
  int Mode = 0;
  bool operator==(const TAutoDescriptor&) const = default;
};

// An object as the wire carries it: a handle of one client connection (0: none).
struct TAutoHandle {
  uint32_t Id = 0;
  bool operator==(const TAutoHandle&) const = default;
};

class TAutoVal {
 public:
  struct Empty {
    bool operator==(const Empty&) const = default;
  };
  using Value = std::variant<Empty, int32_t, bool, double, std::u16string,
                             std::shared_ptr<TAutoDispatch>, int32_t*, std::u16string*,
                             int16_t, TAutoDescriptor, TAutoHandle>;

  TAutoVal() = default;
  TAutoVal(int32_t v) : v_(v) {}                                      // NOLINT
  TAutoVal(int16_t v) : v_(v) {}                                      // NOLINT
  TAutoVal(TAutoDescriptor v) : v_(v) {}                              // NOLINT
  TAutoVal(TAutoHandle v) : v_(v) {}                                  // NOLINT
  TAutoVal(bool v) : v_(v) {}                                         // NOLINT
  TAutoVal(double v) : v_(v) {}                                       // NOLINT
  TAutoVal(std::u16string v) : v_(std::move(v)) {}                    // NOLINT
  TAutoVal(const char16_t* v) : v_(std::u16string(v ? v : u"")) {}    // NOLINT
  TAutoVal(std::shared_ptr<TAutoDispatch> v) : v_(std::move(v)) {}    // NOLINT
  // References: the callee writes through them (VT_BYREF).
  TAutoVal(int32_t* ref) : v_(ref) {}                                 // NOLINT
  TAutoVal(std::u16string* ref) : v_(ref) {}                          // NOLINT

  // The automation type code (VT_*) of the value; references and outside servers' objects
  // answer VT_DISPATCH or the referenced type with VT_BYREF.
  uint16_t VarType() const;
  bool operator==(const TAutoVal& other) const;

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
