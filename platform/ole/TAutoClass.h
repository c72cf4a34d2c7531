// The served side of automation: member tables, class records, commands and the argument stack.
//
// A served class is described by a static member table. The class record numbers its members
// (1, 2, 3 ... in table order; an "extends" entry takes the next numbers for all members of the
// extended table), finds them by name in any letter case, checks a call's kind and argument
// count, converts the arguments strictly to their declared types and runs the command that the
// member's builder makes. Failures before the command runs become dispatch error codes, and no
// accessor runs; an exception of the accessor becomes DISP_E_EXCEPTION with its text.
#pragma once

#include "platform/ole/AutoErrors.h"
#include "platform/ole/OleTypes.h"
#include "platform/ole/TAutoServed.h"
#include "platform/ole/TAutoVal.h"

#include <atomic>
#include <functional>
#include <iosfwd>
#include <mutex>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

class TAutoClass;
class TAutoCommand;
class TAutoStack;

// Kind bits of a member entry.
enum : uint16_t {
  akClose = 0,
  akMethod = 1,
  akGet = 2,
  akPut = 4,
  akProperty = 6,
  akExtends = 0x40,
  akArg = 0x80,
};

using TAutoBuilder = TAutoCommand* (*)(TAutoServed* owner, int attr, TAutoStack& args);
using TAutoLocator = TAutoServed* (*)(TAutoServed* owner);
using TAutoReleaseBuilder = TAutoCommand* (*)(TAutoServed* owner, int mode);

// A result or argument type: an automation type code, and for object results the class record
// of the interface (through the place that holds it, since records are built at start-up).
struct TAutoType {
  VARTYPE Vt = VT_EMPTY;
  TAutoClass* const* Class = nullptr;
};

// One entry of a member table.
struct TAutoSymbol {
  const char* Name = "";
  const char* Doc = "";
  uint16_t Kind = akClose;
  int32_t DispId = -1;
  TAutoType Type;
  TAutoBuilder Build = nullptr;          // methods and properties
  TAutoLocator Locate = nullptr;         // extends entries
  TAutoReleaseBuilder Release = nullptr; // the closing entry
  uint32_t HelpOrFlags = 0;              // help id; type-library flags on the closing entry
};

// The type-library flags of the closing entries.
constexpr uint32_t TYPEFLAG_FAPPOBJECT = 0x1;
constexpr uint32_t TYPEFLAG_FCANCREATE = 0x2;
constexpr uint32_t TYPEFLAG_FDUAL = 0x40;
constexpr uint32_t TYPEFLAG_FOLEAUTOMATION = 0x100;

// The arguments of one call, converted to their declared types, first argument at 0; the value
// of a property write at -3.
class TAutoStack {
 public:
  static constexpr int PutIndex = -3;

  const TAutoVal& operator[](int index) const;
  int ArgCount() const { return static_cast<int>(args_.size()); }
  std::string String(int index) const;        // narrow (UTF-8) text
  std::u16string Wide(int index) const;       // the client's text unchanged
  int32_t Long(int index) const;
  int16_t Short(int index) const;
  bool Bool(int index) const;
  TAutoServed* Object(int index) const;
  // The application's served object: the first object the server served, or null.
  static TAutoDescriptor Application();
  static void SetApplication(TAutoDescriptor app);

  std::vector<TAutoVal> args_;
  TAutoVal put_;
  // The value put as the client sent it, before it took the member's type: a bool member that
  // stores a whole byte keeps the number it was given.
  TAutoVal putSent_;
};

// A member's command: built per call, run, read back and deleted.
class TAutoCommand {
 public:
  explicit TAutoCommand(int attr) : Attr(attr) {}
  virtual ~TAutoCommand() = default;
  // Asks the optional hook, then runs Execute unless the hook declined.
  virtual void Invoke();
  // Checked before Invoke: false refuses the call with Refusal (DISP_E_OVERFLOW when unset).
  virtual bool Validate() { return true; }
  virtual void Execute() {}
  virtual long Report() { return 0; }
  // Moves the result into the value (default: empty).
  virtual void Return(TAutoVal& value) { value = TAutoVal(); }

  int Word = 0;
  int Attr;
  HRESULT_T Refusal = S_OK_;
  // Called before every command; answering false skips Execute.
  static std::function<bool(TAutoCommand&)> Hook;

  // A command is made and dropped on every call: its memory stays with the thread for the next
  // command of its size, and a loop of calls takes nothing from the heap.
  static void* operator new(std::size_t size);
  static void operator delete(void* p, std::size_t size) noexcept;
};

// One member as clients see it: number, entry, arguments, and the locators that lead from the
// served object to the object that answers it (members merged in by an extends entry).
struct TAutoMember {
  int32_t Id = 0;
  const TAutoSymbol* Symbol = nullptr;
  std::vector<const TAutoSymbol*> Args;
  std::vector<TAutoLocator> Path;
};

class TAutoClass {
 public:
  // table: the member table, ending with its closing entry (kind 0).
  TAutoClass(TAutoSymbol* table, const std::type_info& type, void* aggregator = nullptr);
  ~TAutoClass();
  TAutoClass(const TAutoClass&) = delete;
  TAutoClass& operator=(const TAutoClass&) = delete;

  const char* GetName() const { return closing_->Name; }
  const char* GetDescription() const { return closing_->Doc; }
  uint32_t GetTypeFlags() const { return closing_->HelpOrFlags; }
  const std::type_info& GetTypeInfo() const { return type_; }
  void* GetAggregator() const { return aggregator_; }
  TAutoReleaseBuilder GetReleaseBuilder() const { return closing_->Release; }

  // Members in dispatch order, extended tables merged in. Worked out once (the tables are
  // static) and kept, so a call finds its member without building the list again.
  const std::vector<TAutoMember>& Members() const;
  bool FindMember(int32_t id, TAutoMember& out) const;
  // The member with a dispatch id, or null.
  const TAutoMember* Member(int32_t id) const;
  // The dispatch id of a member name in any letter case, or -1.
  int32_t FindName(std::string_view name) const;

  // Runs a call on `owner`. kind: akMethod, akGet or akPut; for akPut the value is the one
  // argument. Errors before the command runs answer their dispatch code; an exception of the
  // command answers DISP_E_EXCEPTION with its text in `exceptionText`.
  HRESULT_T Call(TAutoServed* owner, int32_t id, uint16_t kind, const std::vector<TAutoVal>& args,
                 TAutoVal& result, std::string& exceptionText) const;

  // Every class record alive, in the order built.
  static const std::vector<TAutoClass*>& List();
  // All class records as text (the type library in readable form).
  static void WriteTypeLibrary(std::ostream& out);

 private:
  // Answers false when an extended class is not there yet (its record is made later at start):
  // such a list is not kept.
  bool Flatten(std::vector<TAutoMember>& out, int32_t& next, const std::vector<TAutoLocator>& path) const;
  struct MemberIndex {
    std::vector<TAutoMember> members;
    std::vector<std::pair<int32_t, size_t>> byId;  // sorted by id; the first of equal ids wins
  };
  const MemberIndex& Index() const;

  mutable std::mutex indexLock_;
  mutable std::atomic<const MemberIndex*> index_{nullptr};
  mutable std::vector<std::unique_ptr<MemberIndex>> indexes_;  // the kept one, and lists made before it
  TAutoSymbol* table_;
  TAutoSymbol* closing_;
  const std::type_info& type_;
  void* aggregator_;
};

// Strict conversion of a value to a declared type: S_OK_, DISP_E_TYPEMISMATCH or
// DISP_E_OVERFLOW. Objects stay descriptors.
HRESULT_T CoerceAutoVal(const TAutoVal& in, VARTYPE to, TAutoVal& out);

// The name of an automation type code for texts ("long", "string", "bool", "short", "void").
const char* AutoTypeName(VARTYPE vt);
