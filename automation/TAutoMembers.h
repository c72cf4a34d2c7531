// Command templates shared by the object faces: a read or read/write member whose value is a
// long, a flag (answered as a long 1 or 0) or a text, reached through plain functions of the
// served class. A write checks its range before anything changes.
#pragma once

#include "platform/core/TextConv.h"
#include "platform/ole/TAutoClass.h"
#include "variables/TLabelCore.h"

#include <string>
#include <type_traits>

// What a client changes is unsaved work of the label it lands in, as the window's own edits are:
// the document is marked modified, so that Save is offered and closing the label asks first.
inline void NoteClientChange(TLabelCore* label) {
  if (label != nullptr) label->SetDirty(true);
}
template <class T>
  requires(!std::is_pointer_v<T>)
void NoteClientChange(T& served) {
  if constexpr (requires { served.GetLabel(); })
    NoteClientChange(served.GetLabel());
  else if constexpr (requires { served.Label; })
    NoteClientChange(served.Label);
}

template <class T>
struct TLongMember {
  int32_t (*Get)(T&);
  void (*Set)(T&, int32_t) = nullptr;
  bool (*Fits)(T&, int32_t) = nullptr;  // null: every long
  bool Kept = true;                      // false: the label file does not keep the value
};

template <class T>
struct TFlagMember {
  bool (*Get)(T&);
  void (*Set)(T&, bool) = nullptr;
  bool Kept = true;
};

template <class T>
struct TTextMember {
  std::string (*Get)(T&);
  void (*Set)(T&, const std::string&) = nullptr;
  bool Kept = true;
};

template <class T, const TLongMember<T>& M>
class TLongCommand : public TAutoCommand {
 public:
  TLongCommand(T* o, int attr, int32_t v) : TAutoCommand(attr), This(o), value(v) {}
  bool Validate() override {
    if (!(Attr & akPut)) return true;
    bool (*fits)(T&, int32_t) = M.Fits;  // a plain pointer: some members take every long
    return fits == nullptr || fits(*This, value);
  }
  void Execute() override {
    if (Attr & akPut) {
      M.Set(*This, value);
      if (M.Kept) NoteClientChange(*This);
    } else {
      value = M.Get(*This);
    }
  }
  void Return(TAutoVal& v) override { v = TAutoVal(value); }
  static TAutoCommand* Build(TAutoServed* o, int attr, TAutoStack& s) {
    T* t = dynamic_cast<T*>(o);
    return t ? new TLongCommand(t, attr, (attr & akPut) ? s.Long(TAutoStack::PutIndex) : 0) : nullptr;
  }
  T* This;
  int32_t value;
};

template <class T, const TFlagMember<T>& M>
class TFlagCommand : public TAutoCommand {
 public:
  TFlagCommand(T* o, int attr, bool v) : TAutoCommand(attr), This(o), value(v) {}
  void Execute() override {
    if (Attr & akPut) {
      M.Set(*This, value);
      if (M.Kept) NoteClientChange(*This);
    } else {
      value = M.Get(*This);
    }
  }
  void Return(TAutoVal& v) override { v = TAutoVal(int32_t{value ? 1 : 0}); }
  static TAutoCommand* Build(TAutoServed* o, int attr, TAutoStack& s) {
    T* t = dynamic_cast<T*>(o);
    return t ? new TFlagCommand(t, attr, (attr & akPut) && s.Bool(TAutoStack::PutIndex)) : nullptr;
  }
  T* This;
  bool value;
};

template <class T, const TTextMember<T>& M>
class TTextCommand : public TAutoCommand {
 public:
  TTextCommand(T* o, int attr, std::string v) : TAutoCommand(attr), This(o), value(std::move(v)) {}
  void Execute() override {
    if (Attr & akPut) {
      M.Set(*This, value);
      if (M.Kept) NoteClientChange(*This);
    } else {
      value = M.Get(*This);
    }
  }
  void Return(TAutoVal& v) override { v = TAutoVal(kadro::platform::Utf8ToUtf16(value)); }
  static TAutoCommand* Build(TAutoServed* o, int attr, TAutoStack& s) {
    T* t = dynamic_cast<T*>(o);
    return t ? new TTextCommand(t, attr, (attr & akPut) ? s.String(TAutoStack::PutIndex) : std::string()) : nullptr;
  }
  T* This;
  std::string value;
};

// The release of an object that stays the program's: mode 2 ends the program, others do nothing.
TAutoCommand* BuildKeptObjectRelease(TAutoServed* owner, int mode);
// An extends entry's locator for a face that serves the same object.
inline TAutoServed* SameServedObject(TAutoServed* owner) { return owner; }
