/*
 * Serves database lookups, their definitions, conditions and fields to automation clients. A class
 * table names the members and their Build functions; Build casts the served object to its C++
 * type, takes the arguments from the stack and gives a command, or null for an object of another
 * type. Execute then does the work, and Return packs the answer. Objects travel as descriptors
 * whose mode says who owns them: 0 stays with the program, 1 belongs to the client and is deleted
 * on release. Fields and conditions owned by a client can outlive their label, so variables are
 * looked up through a weak link.
 */
#include "automation/TDatabaseAutomation.h"

#include "automation/TAutoMembers.h"
#include "automation/TFunctionAutomation.h"
#include "automation/TVarAutomation.h"
#include "database/TDatabases.h"
#include "database/TKadroDatabase.h"
#include "database/TKadroField.h"
#include "database/TSeekOperator.h"
#include "database/TSeekParam.h"
#include "label/TLabel.h"
#include "platform/core/TextConv.h"
#include "platform/framework/TWindow.h"
#include "variables/TVar.h"
#include "variables/TVars.h"

#include <algorithm>
#include <cctype>

// The class records start as null. The tables below store the addresses of these pointers and so
// can be built first, but a descriptor copies the pointer's value and needs the record to be there
// already.
TAutoClass* kadroDatabaseListClass = nullptr;
TAutoClass* kadroDatabaseClass = nullptr;
TAutoClass* kadroDBDefClass = nullptr;
TAutoClass* kadroParameterListClass = nullptr;
TAutoClass* kadroDBParameterClass = nullptr;
TAutoClass* kadroFieldListClass = nullptr;
TAutoClass* kadroDBFieldClass = nullptr;

namespace {

// Compares byte by byte, so texts of different byte length never match, and the size test also
// keeps std::equal from reading past the end of b. The casts are needed because tolower is
// undefined for negative char values, which bytes above 127 can be.
bool SameTextAnyCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// A client's own object (mode 1) is freed when the client lets go of it.
template <class T>
class TClientCopyRelease : public TAutoCommand {
 public:
  TClientCopyRelease(TAutoServed* o, int mode) : TAutoCommand(0), object(o), mode(mode) {}
  void Execute() override {
    // Mode 0 objects are left alone. The cast gives null when the object is not a T, and deleting
    // null does nothing, so a wrong type is never freed through this command.
    if (mode == 1) delete dynamic_cast<T*>(object);
  }
  static TAutoCommand* Build(TAutoServed* o, int mode) { return new TClientCopyRelease(o, mode); }
  TAutoServed* object;
  int mode;
};

// A field handed to a client: a copy that knows its label only weakly and its variable only by
// ID, so it answers no variable once either is gone.
class TClientField : public TKadroField {
 public:
  // A null label leaves the link empty, and an empty weak_ptr counts as expired, so LiveVariable
  // needs no separate state for a field without a label.
  TClientField(const TKadroField& field, TLabel* label)
      : TKadroField(field), label_(label), link_(label ? label->ServedLink() : std::weak_ptr<TAutoServed*>()) {
    // The ID of a bound variable wins over the stored VariableID. The raw pointer copied from the
    // field is then cleared, because the variable may be deleted while the client still holds this
    // copy.
    VariableID = field.Variable != nullptr ? field.Variable->ID : field.VariableID;
    Variable = nullptr;
  }
  // Finds the variable afresh on each call. The link is tested before label_ is followed, since
  // label_ keeps its old address after the label is gone; a negative VariableID means that no
  // variable is bound.
  TVar* LiveVariable() const {
    if (label_ == nullptr || link_.expired() || VariableID < 0) return nullptr;
    if (TVar* v = FindVarByID(label_->Vars, VariableID)) return v;
    // A variable that is not in Vars can still be among the parked ones of the registry, and it
    // counts as present there too.
    return FindVarByID(label_->Registry.Parked(), VariableID);
  }

 private:
  TLabel* label_;
  std::weak_ptr<TAutoServed*> link_;
};

// A condition a client made: in no list, freed on release, its label held weakly.
class TClientSeekParam : public TSeekParam {
 public:
  // In no lookup's list, so no lookup deletes it; the release of its mode 1 descriptor does. With
  // a null label the link is empty and LabelAlive answers false.
  explicit TClientSeekParam(TLabel* label)
      : TSeekParam(label), link_(label ? label->ServedLink() : std::weak_ptr<TAutoServed*>()) {}
  bool LabelAlive() const { return Label != nullptr && !link_.expired(); }

 private:
  std::weak_ptr<TAutoServed*> link_;
};

// Gives the label through which a condition may look up variables, or null. A client's own
// condition must pass the weak link first; one that sits in a lookup's list uses its Label
// directly.
TLabel* LiveLabelOf(TSeekParam& p) {
  if (auto* own = dynamic_cast<TClientSeekParam*>(&p)) return own->LabelAlive() ? AsLabel(own->Label) : nullptr;
  return AsLabel(p.Label);
}

// Compares addresses only and never follows v, so it can be asked about a pointer whose variable
// may already be deleted.
bool ListHolds(const TVars& list, const TVar* v) { return std::find(list.begin(), list.end(), v) != list.end(); }

// The condition's variable while the label still has it (a deleted one is never reached).
TVar* LiveConditionVariable(TSeekParam& p) {
  // The label is settled first, because both lists that are searched belong to it. Without a
  // living label the condition answers no variable, even when its pointer is still set.
  TLabel* label = LiveLabelOf(p);
  if (p.Variable == nullptr || label == nullptr) return nullptr;
  return ListHolds(label->Vars, p.Variable) || ListHolds(label->Registry.Parked(), p.Variable) ? p.Variable : nullptr;
}

// --- IDatabaseList -----------------------------------------------------------------------------

class TCommand_DbListCount : public TAutoCommand {
 public:
  TCommand_DbListCount(TDatabases* l, int attr) : TAutoCommand(attr), This(l) {}
  // Counts when the command runs, so the answer follows lookups added or removed since the client
  // got the list.
  void Execute() override { count = static_cast<int32_t>(This->Lookups().size()); }
  void Return(TAutoVal& v) override { v = TAutoVal(count); }
  static TAutoCommand* Build(TAutoServed* o, int attr, TAutoStack&) {
    auto* l = dynamic_cast<TDatabases*>(o);
    return l ? new TCommand_DbListCount(l, attr) : nullptr;
  }
  TDatabases* This;
  int32_t count = 0;
};

// Item, FindByName and FindByID: which lookup, by the argument.
template <int How>
class TCommand_DbListFind : public TAutoCommand {
 public:
  // How is 0 for Item, 1 for FindByName and 2 for FindByID. Only FindByName takes a text; the
  // other two read a long from the same argument position.
  TCommand_DbListFind(TDatabases* l, int attr, TAutoStack& s) : TAutoCommand(attr), This(l) {
    if constexpr (How == 1)
      name = s.String(0);
    else
      number = s.Long(0);
  }
  void Execute() override {
    // The lookups are asked for again by each command, so a position kept by a client can name
    // another lookup after the set has changed.
    const std::vector<TOperator*> all = This->Lookups();
    if constexpr (How == 0) {
      // Positions count from 1: with three lookups, 1 gives all[0], 3 gives all[2], and 0 or 4
      // leaves found null.
      if (number >= 1 && number <= static_cast<int32_t>(all.size())) found = all[static_cast<size_t>(number - 1)];
    } else {
      // The first match wins. Names are compared exactly, capitals included, unlike FindByName of
      // the field list.
      for (TOperator* f : all)
        if (How == 1 ? name == f->Name : f->ID == number) {
          found = f;
          break;
        }
    }
  }
  // A miss is no error: found is still null, the cast of null gives null, and Describe turns that
  // into an empty descriptor.
  void Return(TAutoVal& v) override { v = TAutoVal(TDatabaseAutomation::Describe(dynamic_cast<TSeekOperator*>(found))); }
  static TAutoCommand* Build(TAutoServed* o, int attr, TAutoStack& s) {
    auto* l = dynamic_cast<TDatabases*>(o);
    return l ? new TCommand_DbListFind(l, attr, s) : nullptr;
  }
  TDatabases* This;
  std::string name;
  int32_t number = 0;
  TOperator* found = nullptr;
};

// --- IDatabase ---------------------------------------------------------------------------------

using DbLookup = TSeekOperator;

constexpr TTextMember<DbLookup> kDbTable{[](DbLookup& f) { return f.TableName; }, [](DbLookup& f, const std::string& v) { f.TableName = v; }};
constexpr TTextMember<DbLookup> kDbOrder{[](DbLookup& f) { return f.Index; }, [](DbLookup& f, const std::string& v) { f.Index = v; }};
// Has no Fits, so Validate accepts every long and the number is stored in SeekType as it came.
constexpr TLongMember<DbLookup> kDbNavigation{[](DbLookup& f) { return f.SeekType; }, [](DbLookup& f, int32_t v) { f.SeekType = v; }};
// A text that differs only in capitals is the same statement: nothing is marked.
constexpr TTextMember<DbLookup> kDbSQL{[](DbLookup& f) { return f.SQL; },
                                [](DbLookup& f, const std::string& v) {
                                  // With "SELECT A" stored, a client that writes "select a" leaves
                                  // both the stored text and CustomSQL as they were.
                                  if (SameTextAnyCase(f.SQL, v)) return;
                                  f.SQL = v;
                                  // Goes together with the new text: the flag records that the
                                  // statement was set directly. This member only ever sets it, and
                                  // writing the former text back does not clear it.
                                  f.CustomSQL = true;
                                }};
// A member without Set must be listed as akGet in its table, because the put branch of the command
// calls Set without testing it. A lookup with no Database answers an empty text.
constexpr TTextMember<DbLookup> kDbConnection{
    [](DbLookup& f) { return f.Database ? f.Database->GetConnection() : std::string(); }};
constexpr TFlagMember<DbLookup> kDbFilter{[](DbLookup& f) { return f.bUseFilter; }, [](DbLookup& f, bool v) { f.bUseFilter = v; }};
// Read-only; the count is narrowed to the 32-bit long that the interface declares.
constexpr TLongMember<DbLookup> kDbSelectedCount{[](DbLookup& f) { return static_cast<int32_t>(f.GetSelectedRecordCount()); }};

class TCommand_DbFields : public TAutoCommand {
 public:
  TCommand_DbFields(DbLookup* f, int attr) : TAutoCommand(attr), This(f) {}
  // Hands out the address of the lookup's own field array, not a copy. Mode 0 keeps the array with
  // the lookup, and a release leaves it in place.
  void Return(TAutoVal& v) override { v = TAutoVal(TAutoDescriptor{&This->Fields, kadroFieldListClass, 0}); }
  static TAutoCommand* Build(TAutoServed* o, int attr, TAutoStack&) {
    auto* f = dynamic_cast<DbLookup*>(o);
    return f ? new TCommand_DbFields(f, attr) : nullptr;
  }
  DbLookup* This;
};

class TCommand_DbParameters : public TAutoCommand {
 public:
  TCommand_DbParameters(DbLookup* f, int attr) : TAutoCommand(attr), This(f) {}
  // The client works on the lookup's own conditions here, so an edit made through an item of this
  // list changes the lookup itself.
  void Return(TAutoVal& v) override { v = TAutoVal(TAutoDescriptor{&This->Parameters, kadroParameterListClass, 0}); }
  static TAutoCommand* Build(TAutoServed* o, int attr, TAutoStack&) {
    auto* f = dynamic_cast<DbLookup*>(o);
    return f ? new TCommand_DbParameters(f, attr) : nullptr;
  }
  DbLookup* This;
};

// The engine's selection dialog is owned by the client's window only when that handle names a
// window of this program; any other number counts as none (the label's window owns it then).
class TCommand_DbSelectRecords : public TAutoCommand {
 public:
  TCommand_DbSelectRecords(DbLookup* f, int attr, int32_t parent) : TAutoCommand(attr), This(f), parent(parent) {}
  void Execute() override {
    // The number comes from the client, so it is matched against this program's windows before it
    // is used as an owner; 0 skips the search.
    const long window = parent != 0 && TWindow::FromHandle(static_cast<HWND>(parent)) != nullptr ? parent : 0;
    result = This->DoSelectRecords(window);
  }
  void Return(TAutoVal& v) override { v = TAutoVal(result); }
  static TAutoCommand* Build(TAutoServed* o, int attr, TAutoStack& s) {
    auto* f = dynamic_cast<DbLookup*>(o);
    return f ? new TCommand_DbSelectRecords(f, attr, s.Long(0)) : nullptr;
  }
  DbLookup* This;
  int32_t parent;
  int32_t result = 0;
};

// Locator for the second extends entry of DatabaseTable: members of the definition class are
// reached through the lookup but run on its Database. The pointer is only lent, and a lookup
// without a Database gives null.
TAutoServed* DefinitionOfLookup(TAutoServed* owner) {
  auto* f = dynamic_cast<DbLookup*>(owner);
  return f ? f->Database.get() : nullptr;
}

// --- IDBDef ------------------------------------------------------------------------------------

using DbDefinition = TKadroDatabase;

// One character of a text definition: a stored 0 reads as an empty text.
std::string OneCharacter(char c) { return c == '\0' ? std::string() : std::string(1, c); }

// Changes the definition object itself, whether the client reached it through a lookup or
// otherwise.
constexpr TTextMember<DbDefinition> kDefDriver{[](DbDefinition& d) { return d.DriverType; }, [](DbDefinition& d, const std::string& v) { d.DriverType = v; }};
constexpr TTextMember<DbDefinition> kDefAlias{[](DbDefinition& d) { return d.Alias; }, [](DbDefinition& d, const std::string& v) { d.Alias = v; }};
constexpr TFlagMember<DbDefinition> kDefDelimited{[](DbDefinition& d) { return d.bDelimited; }, [](DbDefinition& d, bool v) { d.bDelimited = v; }};
constexpr TTextMember<DbDefinition> kDefPassword{[](DbDefinition& d) { return d.DBPassword; },
                                      [](DbDefinition& d, const std::string& v) { d.DBPassword = v; }};

// Delimiter and Separator: the first character of the text, which the label file keeps in one
// byte; a character outside ASCII cannot be kept so and is refused before anything changes.
template <bool Separator>
class TCommand_DefChar : public TAutoCommand {
 public:
  // The value stays UTF-16 so that Validate sees a whole character unit. In UTF-8, a character
  // outside ASCII would already be split into several bytes.
  TCommand_DefChar(DbDefinition* d, int attr, std::u16string v) : TAutoCommand(attr), This(d), value(std::move(v)) {}
  // Only the first character counts: ";x" passes and stores ';', while a text starting with U+00E9
  // is refused. An empty text passes, and so does every read.
  bool Validate() override { return !(Attr & akPut) || value.empty() || value[0] < 0x80; }
  void Execute() override {
    // A reference, so one body serves both members for reading and writing.
    char& c = Separator ? This->Separator : This->Delimiter;
    if (Attr & akPut) {
      // An empty text is stored as 0, which OneCharacter turns back into an empty text on the next
      // read.
      c = value.empty() ? '\0' : static_cast<char>(value[0]);
      NoteClientChange(*This);
    } else {
      text = OneCharacter(c);
    }
  }
  void Return(TAutoVal& v) override { v = TAutoVal(kadro::platform::Utf8ToUtf16(text)); }
  static TAutoCommand* Build(TAutoServed* o, int attr, TAutoStack& s) {
    auto* d = dynamic_cast<DbDefinition*>(o);
    return d ? new TCommand_DefChar(d, attr, (attr & akPut) ? s.Wide(TAutoStack::PutIndex) : std::u16string()) : nullptr;
  }
  DbDefinition* This;
  std::u16string value;
  std::string text;
};

// --- IParameterList and IDBParameter -----------------------------------------------------------

class TCommand_ParamsCount : public TAutoCommand {
 public:
  TCommand_ParamsCount(TSeekParams* l, int attr) : TAutoCommand(attr), This(l) {}
  void Return(TAutoVal& v) override { v = TAutoVal(int32_t{This->GetItemsInContainer()}); }
  static TAutoCommand* Build(TAutoServed* o, int attr, TAutoStack&) {
    auto* l = dynamic_cast<TSeekParams*>(o);
    return l ? new TCommand_ParamsCount(l, attr) : nullptr;
  }
  TSeekParams* This;
};

class TCommand_ParamsItem : public TAutoCommand {
 public:
  // Keeps the index as the client sent it; Execute brings it into range, because the count is
  // known only then.
  TCommand_ParamsItem(TSeekParams* l, int attr, int32_t i) : TAutoCommand(attr), This(l), index(i) {}
  void Execute() override {
    // 1 and below give the first condition; past the end none.
    const int32_t count = This->GetItemsInContainer();
    // The empty list must be caught here: index 0 is not greater than a count of 0 and would
    // otherwise go on to read element 0.
    if (count == 0 || index > count) return;
    // With three conditions, 0 and -5 are raised to 1 and give element 0, 3 gives element 2, and 4
    // has already returned. The other lists here answer nothing for 0.
    found = (*This)[std::max(index, 1) - 1];
  }
  void Return(TAutoVal& v) override {
    // Mode 0, because the condition belongs to the list; its release then deletes nothing.
    v = TAutoVal(found ? TAutoDescriptor{found, kadroDBParameterClass, 0} : TAutoDescriptor{});
  }
  static TAutoCommand* Build(TAutoServed* o, int attr, TAutoStack& s) {
    auto* l = dynamic_cast<TSeekParams*>(o);
    return l ? new TCommand_ParamsItem(l, attr, s.Long(0)) : nullptr;
  }
  TSeekParams* This;
  int32_t index;
  TSeekParam* found = nullptr;
};

// A condition on the field, entered into no list: the client's own, freed on release.
class TCommand_ParamsCreate : public TAutoCommand {
 public:
  TCommand_ParamsCreate(TSeekParams* l, int attr, std::string f) : TAutoCommand(attr), This(l), field(std::move(f)) {}
  void Execute() override {
    // Takes the label from the list, so that SetVariable on the new condition can find variables
    // by ID. The list itself is not changed.
    made = new TClientSeekParam(AsLabel(This->Label));
    made->Field = field;
  }
  // Mode 1 passes ownership to the client; the close entry of ParameterTable deletes the object as
  // a TClientSeekParam.
  void Return(TAutoVal& v) override { v = TAutoVal(TAutoDescriptor{made, kadroDBParameterClass, 1}); }
  static TAutoCommand* Build(TAutoServed* o, int attr, TAutoStack& s) {
    auto* l = dynamic_cast<TSeekParams*>(o);
    return l ? new TCommand_ParamsCreate(l, attr, s.String(0)) : nullptr;
  }
  TSeekParams* This;
  std::string field;
  TSeekParam* made = nullptr;
};

using DbCondition = TSeekParam;
constexpr TTextMember<DbCondition> kParamField{[](DbCondition& p) { return p.Field; }, [](DbCondition& p, const std::string& v) { p.Field = v; }};
constexpr TLongMember<DbCondition> kParamRelation{[](DbCondition& p) { return p.Relation; }, [](DbCondition& p, int32_t v) { p.Relation = v; }};

class TCommand_ParamVariable : public TAutoCommand {
 public:
  TCommand_ParamVariable(DbCondition* p, int attr) : TAutoCommand(attr), This(p) {}
  // Goes through the lists of the label instead of handing out the stored pointer, which may name
  // a deleted variable.
  void Execute() override { found = LiveConditionVariable(*This); }
  void Return(TAutoVal& v) override { v = TAutoVal(TVarAutomation::Describe(found)); }
  static TAutoCommand* Build(TAutoServed* o, int attr, TAutoStack&) {
    auto* p = dynamic_cast<DbCondition*>(o);
    return p ? new TCommand_ParamVariable(p, attr) : nullptr;
  }
  DbCondition* This;
  TVar* found = nullptr;
};

class TCommand_ParamSetVariable : public TAutoCommand {
 public:
  // The ID is resolved in Execute, against the variables the label has at that time.
  TCommand_ParamSetVariable(DbCondition* p, int attr, int32_t id) : TAutoCommand(attr), This(p), id(id) {}
  void Execute() override {
    TLabel* label = LiveLabelOf(*This);
    // Searches only Vars, not the parked variables that reading the Variable member also accepts.
    // With an unknown ID or no living label nothing changes and the client reads -1.
    TVar* v = label ? FindVarByID(label->Vars, id) : nullptr;
    if (v == nullptr) return;
    // A condition of a lookup takes its function's inputs and statement along, or the lookup
    // would go on filtering by the old variable.
    TSeekOperator* owner = nullptr;
    // Finds out whether a lookup of the label holds this very condition. One made by Create is in
    // no list, so owner stays null and the variable is set directly.
    for (TOperator* f : label->Functions.All())
      if (auto* lookup = dynamic_cast<TSeekOperator*>(f); lookup != nullptr && lookup->HasCondition(*This)) owner = lookup;
    if (owner != nullptr)
      owner->LinkCondition(*This, v);
    else
      This->Variable = v;
    // This command is not one of the shared member templates, so it has to note the change itself.
    NoteClientChange(*This);
    // Set last: 0 tells the client that the variable was linked, and each earlier return leaves
    // the -1.
    result = 0;
  }
  void Return(TAutoVal& v) override { v = TAutoVal(result); }
  static TAutoCommand* Build(TAutoServed* o, int attr, TAutoStack& s) {
    auto* p = dynamic_cast<DbCondition*>(o);
    return p ? new TCommand_ParamSetVariable(p, attr, s.Long(0)) : nullptr;
  }
  DbCondition* This;
  int32_t id;
  int32_t result = -1;
};

// --- IFieldList and IDBField -------------------------------------------------------------------

class TCommand_FieldsCount : public TAutoCommand {
 public:
  TCommand_FieldsCount(TFieldArray* l, int attr) : TAutoCommand(attr), This(l) {}
  void Return(TAutoVal& v) override { v = TAutoVal(int32_t{This->GetItemsInContainer()}); }
  static TAutoCommand* Build(TAutoServed* o, int attr, TAutoStack&) {
    auto* l = dynamic_cast<TFieldArray*>(o);
    return l ? new TCommand_FieldsCount(l, attr) : nullptr;
  }
  TFieldArray* This;
};

// Item and FindByName differ only in how they find the position; both then hand out a fresh copy.
template <bool ByName>
class TCommand_FieldsFind : public TAutoCommand {
 public:
  TCommand_FieldsFind(TFieldArray* l, int attr, TAutoStack& s) : TAutoCommand(attr), This(l) {
    if constexpr (ByName)
      name = s.String(0);
    else
      index = s.Long(0);
  }
  void Execute() override {
    int at = -1;
    if constexpr (ByName) {
      for (int i = 0; i < This->GetItemsInContainer() && at < 0; ++i)
        if (kadro::platform::EqualsNoCase((*This)[i].Name, name)) at = i;  // the first of the name in any case
    } else {
      // Positions count from 1, and 0 or anything past the end finds nothing: with two fields, 2
      // gives element 1 and 3 leaves at at -1.
      if (index >= 1 && index <= This->GetItemsInContainer()) at = index - 1;
    }
    // The client gets a copy because the array keeps its own elements. Each call makes a new
    // object, so asking twice for one field gives two that are released separately.
    if (at >= 0) copy = new TClientField((*This)[at], AsLabel(This->Label));
  }
  // Mode 1 matches the close entry of FieldTable, which deletes the object as a TClientField.
  void Return(TAutoVal& v) override { v = TAutoVal(copy ? TAutoDescriptor{copy, kadroDBFieldClass, 1} : TAutoDescriptor{}); }
  static TAutoCommand* Build(TAutoServed* o, int attr, TAutoStack& s) {
    auto* l = dynamic_cast<TFieldArray*>(o);
    return l ? new TCommand_FieldsFind(l, attr, s) : nullptr;
  }
  TFieldArray* This;
  std::string name;
  int32_t index = 0;
  TClientField* copy = nullptr;
};

using DbField = TKadroField;
// The field members from here on have no Set and are listed as akGet, so a client cannot change a
// field.
constexpr TLongMember<DbField> kFieldNumber{[](DbField& f) { return f.Number; }};
constexpr TLongMember<DbField> kFieldLength{[](DbField& f) { return f.Length; }};
constexpr TLongMember<DbField> kFieldOffset{[](DbField& f) { return f.Offset; }};
constexpr TFlagMember<DbField> kFieldSelected{[](DbField& f) { return f.bSelected; }};

class TCommand_FieldName : public TAutoCommand {
 public:
  TCommand_FieldName(DbField* f, int attr) : TAutoCommand(attr), This(f) {}
  // Answers what GetAutoName gives, whereas FindByName compares with the Name member.
  void Return(TAutoVal& v) override { v = TAutoVal(This->GetAutoName()); }
  static TAutoCommand* Build(TAutoServed* o, int attr, TAutoStack&) {
    auto* f = dynamic_cast<DbField*>(o);
    return f ? new TCommand_FieldName(f, attr) : nullptr;
  }
  DbField* This;
};

class TCommand_FieldVariable : public TAutoCommand {
 public:
  TCommand_FieldVariable(DbField* f, int attr) : TAutoCommand(attr), This(f) {}
  void Execute() override {
    auto* copy = dynamic_cast<TClientField*>(This);
    // A client's copy has its Variable cleared and must search by ID; any other field still has
    // its own pointer.
    found = copy ? copy->LiveVariable() : This->Variable;
  }
  void Return(TAutoVal& v) override { v = TAutoVal(TVarAutomation::Describe(found)); }
  static TAutoCommand* Build(TAutoServed* o, int attr, TAutoStack&) {
    auto* f = dynamic_cast<DbField*>(o);
    return f ? new TCommand_FieldVariable(f, attr) : nullptr;
  }
  DbField* This;
  TVar* found = nullptr;
};

}  // namespace

// Gives the view away: mode 1 makes the client's release delete it, so the caller must pass an
// object of its own that nothing else frees. A null view gives an empty descriptor.
TAutoDescriptor TDatabaseAutomation::DescribeNewList(TDatabases* view) {
  return view ? TAutoDescriptor{view, kadroDatabaseListClass, 1} : TAutoDescriptor{};
}

// The lookup stays with its label, and mode 0 keeps a release from deleting it. Null is allowed
// and gives an empty descriptor, which the find commands rely on.
TAutoDescriptor TDatabaseAutomation::Describe(TSeekOperator* lookup) {
  return lookup ? TAutoDescriptor{lookup, kadroDatabaseClass, 0} : TAutoDescriptor{};
}

// An akArg entry describes the argument of the method entry above it, so the two must stay
// together. The static array is built once, and each call returns the same one.
TAutoSymbol* TDatabaseAutomation::ListTable() {
  static TAutoSymbol table[] = {
      {"Count", "", akGet, -1, {VT_I4}, &TCommand_DbListCount::Build},
      {"Item", "", akMethod, -1, {VT_DISPATCH, &kadroDatabaseClass}, &TCommand_DbListFind<0>::Build},
      {"Index", "", akArg, 0, {VT_I4}},
      {"FindByName", "", akMethod, -1, {VT_DISPATCH, &kadroDatabaseClass}, &TCommand_DbListFind<1>::Build},
      {"Name", "", akArg, 0, {VT_BSTR}},
      {"FindByID", "", akMethod, -1, {VT_DISPATCH, &kadroDatabaseClass}, &TCommand_DbListFind<2>::Build},
      {"ID", "", akArg, 0, {VT_I4}},
      {"IDatabaseList", "", akClose, 0, {}, nullptr, nullptr, &TClientCopyRelease<TDatabases>::Build, 320},
  };
  return table;
}

// The two extends entries add the members of other classes: those of a function run on the same
// object, those of a definition on what DefinitionOfLookup finds.
TAutoSymbol* TDatabaseAutomation::DatabaseTable() {
  static TAutoSymbol table[] = {
      {"", "", akExtends, -1, {VT_DISPATCH, &kadroFunctionClass}, nullptr, &SameServedObject},
      {"", "", akExtends, -1, {VT_DISPATCH, &kadroDBDefClass}, nullptr, &DefinitionOfLookup},
      {"Table", "", akProperty, -1, {VT_BSTR}, &TTextCommand<DbLookup, kDbTable>::Build},
      {"Order", "", akProperty, -1, {VT_BSTR}, &TTextCommand<DbLookup, kDbOrder>::Build},
      {"Fields", "", akGet, -1, {VT_DISPATCH, &kadroFieldListClass}, &TCommand_DbFields::Build},
      {"Navigation", "", akProperty, -1, {VT_I4}, &TLongCommand<DbLookup, kDbNavigation>::Build},
      {"Parameters", "", akGet, -1, {VT_DISPATCH, &kadroParameterListClass}, &TCommand_DbParameters::Build},
      {"SQL", "", akProperty, -1, {VT_BSTR}, &TTextCommand<DbLookup, kDbSQL>::Build},
      {"ARDSConnection", "", akGet, -1, {VT_BSTR}, &TTextCommand<DbLookup, kDbConnection>::Build},
      {"HasFilter", "", akProperty, -1, {VT_I4}, &TFlagCommand<DbLookup, kDbFilter>::Build},
      {"SelectedRecordCount", "", akGet, -1, {VT_I4}, &TLongCommand<DbLookup, kDbSelectedCount>::Build},
      {"SelectRecords", "", akMethod, -1, {VT_I4}, &TCommand_DbSelectRecords::Build},
      {"Parent", "", akArg, 0, {VT_I4}},
      {"IDatabase", "", akClose, 0, {}, nullptr, nullptr, &BuildKeptObjectRelease, 320},
  };
  return table;
}

// Flags are declared VT_I4 because TFlagCommand answers a long 1 or 0. The definition is kept by
// the program, so its release does not delete it.
TAutoSymbol* TDatabaseAutomation::DBDefTable() {
  static TAutoSymbol table[] = {
      {"DriverType", "", akProperty, -1, {VT_BSTR}, &TTextCommand<DbDefinition, kDefDriver>::Build},
      {"Alias", "", akProperty, -1, {VT_BSTR}, &TTextCommand<DbDefinition, kDefAlias>::Build},
      {"IsDelimited", "", akProperty, -1, {VT_I4}, &TFlagCommand<DbDefinition, kDefDelimited>::Build},
      {"Delimiter", "", akProperty, -1, {VT_BSTR}, &TCommand_DefChar<false>::Build},
      {"Separator", "", akProperty, -1, {VT_BSTR}, &TCommand_DefChar<true>::Build},
      {"DBPassword", "", akProperty, -1, {VT_BSTR}, &TTextCommand<DbDefinition, kDefPassword>::Build},
      {"IDBDef", "", akClose, 0, {}, nullptr, nullptr, &BuildKeptObjectRelease, 320},
  };
  return table;
}

TAutoSymbol* TDatabaseAutomation::ParameterListTable() {
  static TAutoSymbol table[] = {
      {"Count", "", akGet, -1, {VT_I4}, &TCommand_ParamsCount::Build},
      {"Item", "", akMethod, -1, {VT_DISPATCH, &kadroDBParameterClass}, &TCommand_ParamsItem::Build},
      {"Index", "", akArg, 0, {VT_I4}},
      {"Create", "", akMethod, -1, {VT_DISPATCH, &kadroDBParameterClass}, &TCommand_ParamsCreate::Build},
      {"Field", "", akArg, 0, {VT_BSTR}},
      {"IParameterList", "", akClose, 0, {}, nullptr, nullptr, &BuildKeptObjectRelease, 320},
  };
  return table;
}

// One table serves listed conditions and those made by Create. The release can be shared because
// it deletes only under mode 1, which Create alone gives out.
TAutoSymbol* TDatabaseAutomation::ParameterTable() {
  static TAutoSymbol table[] = {
      {"Field", "", akProperty, -1, {VT_BSTR}, &TTextCommand<DbCondition, kParamField>::Build},
      {"Relation", "", akProperty, -1, {VT_I4}, &TLongCommand<DbCondition, kParamRelation>::Build},
      {"Variable", "", akGet, -1, {VT_DISPATCH, &kadroVarClass}, &TCommand_ParamVariable::Build},
      {"SetVariable", "", akMethod, -1, {VT_I4}, &TCommand_ParamSetVariable::Build},
      {"ID", "", akArg, 0, {VT_I4}},
      {"IDBParameter", "", akClose, 0, {}, nullptr, nullptr, &TClientCopyRelease<TClientSeekParam>::Build, 320},
  };
  return table;
}

// The list is part of its lookup and is kept on release, while the fields that Item and FindByName
// return are the client's.
TAutoSymbol* TDatabaseAutomation::FieldListTable() {
  static TAutoSymbol table[] = {
      {"Count", "", akGet, -1, {VT_I4}, &TCommand_FieldsCount::Build},
      {"Item", "", akMethod, -1, {VT_DISPATCH, &kadroDBFieldClass}, &TCommand_FieldsFind<false>::Build},
      {"Index", "", akArg, 0, {VT_I4}},
      {"FindByName", "", akMethod, -1, {VT_DISPATCH, &kadroDBFieldClass}, &TCommand_FieldsFind<true>::Build},
      {"Name", "", akArg, 0, {VT_BSTR}},
      {"IFieldList", "", akClose, 0, {}, nullptr, nullptr, &BuildKeptObjectRelease, 320},
  };
  return table;
}

// The release deletes the copy that Item or FindByName made; the field in the lookup's array is
// not touched.
TAutoSymbol* TDatabaseAutomation::FieldTable() {
  static TAutoSymbol table[] = {
      {"Number", "", akGet, -1, {VT_I4}, &TLongCommand<DbField, kFieldNumber>::Build},
      {"Name", "", akGet, -1, {VT_BSTR}, &TCommand_FieldName::Build},
      {"Length", "", akGet, -1, {VT_I4}, &TLongCommand<DbField, kFieldLength>::Build},
      {"Offset", "", akGet, -1, {VT_I4}, &TLongCommand<DbField, kFieldOffset>::Build},
      {"IsSelected", "", akGet, -1, {VT_I4}, &TFlagCommand<DbField, kFieldSelected>::Build},
      {"Variable", "", akGet, -1, {VT_DISPATCH, &kadroVarClass}, &TCommand_FieldVariable::Build},
      {"IDBField", "", akClose, 0, {}, nullptr, nullptr, &TClientCopyRelease<TClientField>::Build, 320},
  };
  return table;
}
