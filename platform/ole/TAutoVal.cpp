/*
 * Reads an automation value loosely as a number, text or object, and names its VT_* code. Each
 * reader tests the held alternative in turn and falls back to 0, empty text or null when none
 * fits.
 */
#include "platform/ole/TAutoVal.h"

#include "platform/ole/TAutoDispatch.h"

#include "platform/ole/OleTypes.h"

#include <string>

int32_t TAutoVal::AsLong() const {
  if (Is<int32_t>()) return Get<int32_t>();
  if (Is<int16_t>()) return Get<int16_t>();
  // Automation's true is -1, all bits set, not 1.
  if (Is<bool>()) return Get<bool>() ? -1 : 0;
  if (Is<double>()) return static_cast<int32_t>(Get<double>());
  if (Is<int32_t*>() && Get<int32_t*>()) return *Get<int32_t*>();
  if (Is<std::u16string>()) {
    int32_t v = 0;
    bool neg = false;
    size_t i = 0;
    const auto& s = Get<std::u16string>();
    if (i < s.size() && s[i] == u'-') {
      neg = true;
      ++i;
    }
    // Stops at the first character that is no digit: "-12ab" gives -12, while "abc" or a leading
    // space gives 0.
    for (; i < s.size() && s[i] >= u'0' && s[i] <= u'9'; ++i) v = v * 10 + (s[i] - u'0');
    return neg ? -v : v;
  }
  return 0;
}

std::u16string TAutoVal::AsText() const {
  if (Is<std::u16string>()) return Get<std::u16string>();
  if (Is<std::u16string*>() && Get<std::u16string*>()) return *Get<std::u16string*>();
  if (Is<int32_t>()) {
    const std::string s = std::to_string(Get<int32_t>());
    return std::u16string(s.begin(), s.end());
  }
  return {};
}

std::shared_ptr<TAutoDispatch> TAutoVal::AsDispatch() const {
  if (Is<std::shared_ptr<TAutoDispatch>>()) return Get<std::shared_ptr<TAutoDispatch>>();
  return nullptr;
}

uint16_t TAutoVal::VarType() const {
  if (Is<int16_t>()) return VT_I2;
  if (Is<int32_t>()) return VT_I4;
  if (Is<bool>()) return VT_BOOL;
  if (Is<double>()) return VT_R8;
  if (Is<std::u16string>()) return VT_BSTR;
  if (Is<int32_t*>()) return VT_I4 | VT_BYREF;
  if (Is<std::u16string*>()) return VT_BSTR | VT_BYREF;
  if (IsEmpty()) return VT_EMPTY;
  // Left over here are object pointers, descriptors and wire handles, so all three report as
  // objects.
  return VT_DISPATCH;
}

// References compare by address, not by the value they point to.
bool TAutoVal::operator==(const TAutoVal& other) const { return v_ == other.v_; }
