/*
 * Turns static member tables into classes that can be called by number. A record flattens its
 * table, extended tables included, into a numbered list on first use and keeps that list once
 * every extended record exists. A call then finds its member by id, converts the arguments,
 * follows the locators to the object that answers, and builds, validates and runs a command.
 * Records enter themselves in a shared list, which the type library writer walks. Command memory
 * is recycled per thread, apart from the records.
 */
#include "platform/ole/TAutoClass.h"

#include "platform/core/TextConv.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <ostream>

namespace {

// A function-local static, because records with static storage may be built in any order across
// source files. The list is complete before the first such record finishes its constructor, so it
// is also destroyed after it, and the record's destructor can still erase its entry.
std::vector<TAutoClass*>& ClassList() {
  static std::vector<TAutoClass*> list;
  return list;
}

TAutoDescriptor& ServedApplication() {
  static TAutoDescriptor app;
  return app;
}

// Folds the letters A to Z alone; any other byte has to match exactly, whatever the locale.
bool SameNameNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// Whole-text decimal number with optional blanks around it and an optional sign.
HRESULT_T ParseWholeNumber(const std::u16string& text, int64_t lo, int64_t hi, int64_t& out) {
  size_t i = 0;
  while (i < text.size() && text[i] == u' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) negative = text[i++] == u'-';
  const size_t digitsFrom = i;
  int64_t value = 0;
  bool overflow = false;
  for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
    value = value * 10 + (text[i] - u'0');
    // Capping at 2^40 keeps a long run of digits from overflowing int64_t in the next
    // multiplication. The overflow is remembered instead of returned at once, so that a long
    // number with a stray letter behind it still answers a type mismatch.
    if (value > (int64_t{1} << 40)) overflow = true, value = int64_t{1} << 40;
  }
  // Text that is empty, blank or a lone sign has no digits and is a mismatch, not zero.
  if (i == digitsFrom) return DISP_E_TYPEMISMATCH;
  while (i < text.size() && text[i] == u' ') ++i;
  if (i != text.size()) return DISP_E_TYPEMISMATCH;
  if (negative) value = -value;
  if (overflow || value < lo || value > hi) return DISP_E_OVERFLOW;
  out = value;
  return S_OK_;
}

// Brings a value to a whole number within lo..hi. Empty counts as 0 and true as -1, the automation
// value of true. Doubles and text return from their own branches because they check the range
// themselves; the other kinds reach the check at the end.
HRESULT_T ToInteger(const TAutoVal& in, int64_t lo, int64_t hi, int64_t& out) {
  if (in.IsEmpty()) {
    out = 0;
    return S_OK_;
  }
  if (in.Is<int16_t>() || in.Is<int32_t>()) {
    out = in.AsLong();
  } else if (in.Is<bool>()) {
    out = in.Get<bool>() ? -1 : 0;
  } else if (in.Is<double>()) {
    const double d = in.Get<double>();
    // A NaN would pass the range test below, since both comparisons are false for it, so it is
    // refused here together with the infinities.
    if (!std::isfinite(d)) return DISP_E_OVERFLOW;
    // Halves go to the even neighbour, as the automation conversions round.
    const double r = std::nearbyint(d);
    // The range is tested on the rounded value and before the cast, which is undefined for a
    // double that int64_t cannot hold. For a 16-bit target 32767.4 rounds to 32767 and fits, while
    // 32767.5 rounds to 32768 and overflows.
    if (r < static_cast<double>(lo) || r > static_cast<double>(hi)) return DISP_E_OVERFLOW;
    out = static_cast<int64_t>(r);
    return S_OK_;
  } else if (in.Is<std::u16string>()) {
    return ParseWholeNumber(in.Get<std::u16string>(), lo, hi, out);
  } else {
    return DISP_E_TYPEMISMATCH;
  }
  if (out < lo || out > hi) return DISP_E_OVERFLOW;
  return S_OK_;
}

// Makes each byte one UTF-16 unit, which is right for ASCII; the callers here pass number texts.
std::u16string Widen(const std::string& s) { return std::u16string(s.begin(), s.end()); }

}  // namespace

std::function<bool(TAutoCommand&)> TAutoCommand::Hook;

void TAutoCommand::Invoke() {
  // A declining hook leaves no mark on the command: Call still goes on to Return and answers
  // S_OK_.
  if (Hook && !Hook(*this)) return;
  Execute();
}

const TAutoVal& TAutoStack::operator[](int index) const {
  // An index outside the arguments reads as this shared empty value, so the typed accessors need
  // no bounds check of their own. PutIndex is negative and so has to be tested before the range.
  static const TAutoVal empty;
  if (index == PutIndex) return put_;
  if (index < 0 || index >= ArgCount()) return empty;
  return args_[static_cast<size_t>(index)];
}

std::string TAutoStack::String(int index) const { return kadro::platform::Utf16ToUtf8((*this)[index].AsText()); }
std::u16string TAutoStack::Wide(int index) const { return (*this)[index].AsText(); }
int32_t TAutoStack::Long(int index) const { return (*this)[index].AsLong(); }
int16_t TAutoStack::Short(int index) const { return static_cast<int16_t>((*this)[index].AsLong()); }
bool TAutoStack::Bool(int index) const {
  const TAutoVal& v = (*this)[index];
  return v.Is<bool>() ? v.Get<bool>() : v.AsLong() != 0;
}
TAutoServed* TAutoStack::Object(int index) const {
  const TAutoVal& v = (*this)[index];
  return v.Is<TAutoDescriptor>() ? v.Get<TAutoDescriptor>().Object : nullptr;
}
TAutoDescriptor TAutoStack::Application() { return ServedApplication(); }
void TAutoStack::SetApplication(TAutoDescriptor app) { ServedApplication() = app; }

// The table must end with an akClose entry, since the walk to it has no other stop. Name,
// description, flags and release builder are all read from that entry.
TAutoClass::TAutoClass(TAutoSymbol* table, const std::type_info& type, void* aggregator)
    : table_(table), closing_(table), type_(type), aggregator_(aggregator) {
  while (closing_->Kind != akClose) ++closing_;
  ClassList().push_back(this);
}

TAutoClass::~TAutoClass() { std::erase(ClassList(), this); }

const std::vector<TAutoClass*>& TAutoClass::List() { return ClassList(); }

// Appends this table's members to `out`, numbering through the shared `next`. With a table of A,
// an extends entry for a class holding P and Q, and then B, the ids are A 1, P 2, Q 3 and B 4. If
// the extended record is missing, B would get 2 for the time being, which is why such a list is
// not kept.
bool TAutoClass::Flatten(std::vector<TAutoMember>& out, int32_t& next, const std::vector<TAutoLocator>& path) const {
  bool complete = true;
  for (const TAutoSymbol* s = table_; s->Kind != akClose; ++s) {
    if (s->Kind & akArg) {
      // Argument entries follow their member in the table, so they belong to the member added
      // last.
      if (!out.empty()) out.back().Args.push_back(s);
      continue;
    }
    if (s->Kind & akExtends) {
      // Class points to the place that holds the record, and that place can still be null during
      // start-up.
      const TAutoClass* extended = s->Type.Class ? *s->Type.Class : nullptr;
      if (!extended) {
        complete = false;
        continue;
      }
      // Each extends entry gets its own copy of the path, with outer locators first, the order in
      // which Call applies them.
      std::vector<TAutoLocator> deeper = path;
      deeper.push_back(s->Locate);
      // Flatten stands before the && so that it runs even when an earlier extended class was
      // missing.
      complete = extended->Flatten(out, next, deeper) && complete;
      continue;
    }
    TAutoMember m;
    m.Symbol = s;
    // An explicit id takes its place in the count but is reached only by that id.
    m.Id = s->DispId == -1 ? next : s->DispId;
    // Counted for explicit ids too: entries declared with -1, 100 and -1 get the ids 1, 100 and 3.
    ++next;
    m.Path = path;
    out.push_back(std::move(m));
  }
  return complete;
}

// Double-checked: the acquire load pairs with the release store below, so a thread that sees the
// pointer also sees the finished list without taking the lock. The second load catches a list
// published while this thread waited.
const TAutoClass::MemberIndex& TAutoClass::Index() const {
  if (const MemberIndex* kept = index_.load(std::memory_order_acquire)) return *kept;
  std::lock_guard<std::mutex> lock(indexLock_);
  if (const MemberIndex* kept = index_.load(std::memory_order_acquire)) return *kept;
  auto made = std::make_unique<MemberIndex>();
  int32_t next = 1;
  const bool complete = Flatten(made->members, next, {});
  for (size_t i = 0; i < made->members.size(); ++i) made->byId.emplace_back(made->members[i].Id, i);
  // The stable sort keeps equal ids in member order, so that the lower_bound in Member lands on
  // the first of them.
  std::stable_sort(made->byId.begin(), made->byId.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  const MemberIndex* result = made.get();
  // Lists are kept until the record dies, incomplete ones too, because callers hold references and
  // pointers into them after the lock is released.
  indexes_.push_back(std::move(made));
  // An incomplete list answers this call only; the next one looks again.
  if (complete) index_.store(result, std::memory_order_release);
  return *result;
}

const std::vector<TAutoMember>& TAutoClass::Members() const { return Index().members; }

const TAutoMember* TAutoClass::Member(int32_t id) const {
  const MemberIndex& index = Index();
  auto it = std::lower_bound(index.byId.begin(), index.byId.end(), id,
                             [](const auto& entry, int32_t wanted) { return entry.first < wanted; });
  return it != index.byId.end() && it->first == id ? &index.members[it->second] : nullptr;
}

bool TAutoClass::FindMember(int32_t id, TAutoMember& out) const {
  const TAutoMember* m = Member(id);
  if (m) out = *m;
  return m != nullptr;
}

// Goes through the members in dispatch order, so the first of several equal names wins.
int32_t TAutoClass::FindName(std::string_view name) const {
  for (const auto& m : Members())
    if (SameNameNoCase(m.Symbol->Name, name)) return m.Id;
  return -1;
}

namespace {
// Freed commands' memory by size (in steps of kCommandGrain bytes), a few of each, per thread.
constexpr size_t kCommandGrain = 16, kCommandSizes = 32, kCommandsKept = 4;
// A small stack of free blocks per slot, where slot n holds blocks of n * 16 bytes. Each thread
// has its own, so no lock is needed.
struct CommandMemory {
  void* Kept[kCommandSizes][kCommandsKept] = {};
  size_t Count[kCommandSizes] = {};
  ~CommandMemory();
};
thread_local bool commandMemoryGone = false;  // a command freed as its thread ends goes to the heap
thread_local CommandMemory commandMemory;
CommandMemory::~CommandMemory() {
  // Set before the blocks are freed. The flag has no destructor and stays readable while the
  // thread's other objects are torn down, so commands made or freed then bypass this array.
  commandMemoryGone = true;
  for (size_t slot = 0; slot < kCommandSizes; ++slot)
    for (size_t i = 0; i < Count[slot]; ++i) ::operator delete(Kept[slot][i]);
}
}  // namespace

void* TAutoCommand::operator new(std::size_t size) {
  // Rounds up to whole steps: 40 bytes give slot 3 and a block of 48. From 497 bytes on the slot
  // is 32 or more, and the heap serves the command directly.
  const size_t slot = (size + kCommandGrain - 1) / kCommandGrain;
  if (slot >= kCommandSizes || commandMemoryGone) return ::operator new(size);
  CommandMemory& m = commandMemory;
  if (m.Count[slot] > 0) return m.Kept[slot][--m.Count[slot]];
  return ::operator new(slot * kCommandGrain);  // the size the slot holds, for any command of it
}

void TAutoCommand::operator delete(void* p, std::size_t size) noexcept {
  if (!p) return;
  // The virtual destructor makes `size` that of the actual command class, so this finds the same
  // slot as operator new did. A block freed on another thread simply joins that thread's store.
  const size_t slot = (size + kCommandGrain - 1) / kCommandGrain;
  if (slot < kCommandSizes && !commandMemoryGone) {
    CommandMemory& m = commandMemory;
    if (m.Count[slot] < kCommandsKept) {
      m.Kept[slot][m.Count[slot]++] = p;
      return;
    }
  }
  ::operator delete(p);
}

// Checks run from cheap to costly, and a failing one returns before a command exists: member,
// kind, argument count, conversion, then the way to the target. `result` is empty on every
// failure.
HRESULT_T TAutoClass::Call(TAutoServed* owner, int32_t id, uint16_t kind, const std::vector<TAutoVal>& args,
                           TAutoVal& result, std::string& exceptionText) const {
  result = TAutoVal();
  const TAutoMember* found = Member(id);
  if (!found) return DISP_E_MEMBERNOTFOUND;
  const TAutoMember& m = *found;
  const uint16_t memberKind = m.Symbol->Kind;
  // Compares whole values, so a combination such as akProperty is no valid call kind.
  if (kind != akMethod && kind != akGet && kind != akPut) return DISP_E_MEMBERNOTFOUND;
  // A property read may be called as a method, as automation clients do for arguments-free reads.
  const bool allowed = (memberKind & kind) || (kind == akMethod && (memberKind & akGet));
  if (!allowed) return DISP_E_MEMBERNOTFOUND;
  // The builder is told what is really done: akMethod on a property (kind 6) matches no method bit
  // but has the get bit, so it goes on as akGet.
  const uint16_t attr = (memberKind & kind) ? kind : static_cast<uint16_t>(akGet);

  TAutoStack stack;
  if (attr == akPut) {
    // A write takes exactly one value and is matched against the property's type; declared
    // arguments play no part in it.
    if (args.size() != 1) return args.empty() ? DISP_E_PARAMNOTOPTIONAL : DISP_E_BADPARAMCOUNT;
    if (const HRESULT_T hr = CoerceAutoVal(args[0], m.Symbol->Type.Vt, stack.put_); hr != S_OK_) return hr;
    stack.putSent_ = args[0];
  } else {
    if (args.size() > m.Args.size()) return DISP_E_BADPARAMCOUNT;
    if (args.size() < m.Args.size()) return DISP_E_PARAMNOTOPTIONAL;
    for (size_t i = 0; i < args.size(); ++i) {
      TAutoVal converted;
      if (const HRESULT_T hr = CoerceAutoVal(args[i], m.Args[i]->Type.Vt, converted); hr != S_OK_) return hr;
      stack.args_.push_back(std::move(converted));
    }
  }

  TAutoServed* target = owner;
  // Each locator starts from the object the previous one found. A null anywhere on the way means
  // that the part answering this member is gone.
  for (TAutoLocator locate : m.Path) {
    target = target && locate ? locate(target) : nullptr;
    if (!target) return RPC_E_DISCONNECTED;
  }
  if (!m.Symbol->Build) return DISP_E_MEMBERNOTFOUND;
  try {
    // The unique_ptr deletes the command on every way out, exceptions included. Exceptions from
    // the builder and from Validate are caught below as well.
    std::unique_ptr<TAutoCommand> command(m.Symbol->Build(target, attr, stack));
    if (!command) return E_FAIL_;
    // A value the member cannot take is refused before anything, undo entries included, changes.
    if (!command->Validate()) return command->Refusal != S_OK_ ? command->Refusal : DISP_E_OVERFLOW;
    command->Invoke();
    if (attr != akPut) command->Return(result);
  } catch (const std::exception& e) {
    exceptionText = e.what();
    // Return may have filled part of the result before it threw.
    result = TAutoVal();
    return DISP_E_EXCEPTION;
  } catch (...) {
    exceptionText.clear();
    result = TAutoVal();
    return DISP_E_EXCEPTION;
  }
  return S_OK_;
}

// `out` is assigned on success alone, so a failed conversion leaves the caller's value as it was.
HRESULT_T CoerceAutoVal(const TAutoVal& in, VARTYPE to, TAutoVal& out) {
  int64_t n = 0;
  switch (to) {
    case VT_I4:
      if (const HRESULT_T hr = ToInteger(in, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(), n);
          hr != S_OK_)
        return hr;
      out = TAutoVal(static_cast<int32_t>(n));
      return S_OK_;
    case VT_I2:
      if (const HRESULT_T hr = ToInteger(in, std::numeric_limits<int16_t>::min(), std::numeric_limits<int16_t>::max(), n);
          hr != S_OK_)
        return hr;
      out = TAutoVal(static_cast<int16_t>(n));
      return S_OK_;
    case VT_BOOL:
      // Text other than true or false, in any letter case, falls through to the number conversion:
      // "12" becomes true, "yes" is a type mismatch.
      if (in.Is<std::u16string>()) {
        std::u16string t = in.Get<std::u16string>();
        for (auto& c : t)
          if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
        if (t == u"TRUE") return out = TAutoVal(true), S_OK_;
        if (t == u"FALSE") return out = TAutoVal(false), S_OK_;
      }
      if (in.Is<bool>()) return out = in, S_OK_;
      // Compared as a double, because ToInteger would round 0.3 to 0 and make it false.
      if (in.Is<double>()) return out = TAutoVal(in.Get<double>() != 0.0), S_OK_;
      if (const HRESULT_T hr = ToInteger(in, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(), n);
          hr != S_OK_)
        return hr;
      out = TAutoVal(n != 0);
      return S_OK_;
    case VT_BSTR:
      if (in.Is<std::u16string>()) return out = in, S_OK_;
      if (in.IsEmpty()) return out = TAutoVal(std::u16string()), S_OK_;
      if (in.Is<int16_t>() || in.Is<int32_t>()) return out = TAutoVal(Widen(std::to_string(in.AsLong()))), S_OK_;
      if (in.Is<bool>()) return out = TAutoVal(std::u16string(in.Get<bool>() ? u"True" : u"False")), S_OK_;
      if (in.Is<double>()) {
        char buf[40];
        // Fifteen significant digits print 0.1 as "0.1" without binary rounding noise, and with
        // sign, point and exponent they fit the buffer easily.
        std::snprintf(buf, sizeof buf, "%.15g", in.Get<double>());
        out = TAutoVal(Widen(buf));
        return S_OK_;
      }
      return DISP_E_TYPEMISMATCH;
    case VT_DISPATCH:
      if (in.Is<TAutoDescriptor>()) return out = in, S_OK_;
      if (in.IsEmpty()) return out = TAutoVal(TAutoDescriptor{}), S_OK_;
      return DISP_E_TYPEMISMATCH;
    case VT_R8:
      if (in.Is<double>()) return out = in, S_OK_;
      if (in.Is<int16_t>() || in.Is<int32_t>() || in.Is<bool>()) return out = TAutoVal(static_cast<double>(in.AsLong())), S_OK_;
      // Text is not parsed for a double, unlike for the integer types: "1.5" is refused here.
      return DISP_E_TYPEMISMATCH;
    // VT_EMPTY is the default of TAutoType, so a member or argument without a declared type takes
    // the value unchanged.
    case VT_EMPTY:
      out = in;
      return S_OK_;
    default:
      return DISP_E_TYPEMISMATCH;
  }
}

const char* AutoTypeName(VARTYPE vt) {
  switch (vt) {
    case VT_I4: return "long";
    case VT_I2: return "short";
    case VT_BSTR: return "string";
    case VT_BOOL: return "bool";
    case VT_R8: return "double";
    case VT_DISPATCH: return "object";
    default: return "void";
  }
}

void TAutoClass::WriteTypeLibrary(std::ostream& out) {
  for (const TAutoClass* cls : List()) {
    // The stream goes back to decimal at once, since member ids are written to it next.
    out << "class " << cls->GetName() << " flags 0x" << std::hex << cls->GetTypeFlags() << std::dec;
    if (*cls->GetDescription()) out << " \"" << cls->GetDescription() << '"';
    out << '\n';
    for (const TAutoMember& m : cls->Members()) {
      const TAutoSymbol& s = *m.Symbol;
      out << "  " << m.Id << ' ' << s.Name << ' ';
      // Both bits must be set for "property"; testing for any bit of akProperty would also catch
      // entries that are get or put alone.
      out << ((s.Kind & akMethod) ? "method" : (s.Kind & akProperty) == akProperty ? "property" : (s.Kind & akGet) ? "get" : "put");
      out << ' ';
      // Falls back to the plain word "object" when no class is named or its record does not exist
      // yet.
      if (s.Type.Vt == VT_DISPATCH && s.Type.Class && *s.Type.Class)
        out << (*s.Type.Class)->GetName();
      else
        out << AutoTypeName(s.Type.Vt);
      out << '(';
      for (size_t i = 0; i < m.Args.size(); ++i) out << (i ? ", " : "") << AutoTypeName(m.Args[i]->Type.Vt) << ' ' << m.Args[i]->Name;
      out << ")\n";
    }
  }
}
