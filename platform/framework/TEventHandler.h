// Response tables: every window class (and the application) answers messages, commands, command
// enablers and child notifications through a table of its own. A lookup searches the object's
// own class table first and then its base class's, so a derived class overrides a base's row by
// listing the same event.
//
//   class TMyWindow : public TWindow {
//     DECLARE_RESPONSE_TABLE(TMyWindow);
//     void CmSave();
//     void CeSave(TCommandEnabler& ce);
//   };
//   DEFINE_RESPONSE_TABLE1(TMyWindow, TWindow)
//     EV_COMMAND_AND_ENABLE(24330, CmSave, CeSave),
//   END_RESPONSE_TABLE;
#pragma once

#include "platform/framework/Messages.h"

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

class TEventHandler;

// One pass of command enabling: the handler that answers decides whether the command is
// enabled, checked, or what its text reads.
class TCommandEnabler {
 public:
  explicit TCommandEnabler(UINT id, HWND receiver = 0) : Id(id), Receiver(receiver) {}
  virtual ~TCommandEnabler() = default;

  UINT GetId() const { return Id; }
  virtual void Enable(bool enable = true) {
    Enabled = enable;
    Handled = true;
  }
  virtual void SetCheck(int state) { Checked = state; }
  virtual void SetText(const std::string& text) { Text = text; }
  bool IsHandled() const { return Handled; }

  UINT Id;
  HWND Receiver;
  bool Handled = false;
  bool Enabled = true;
  int Checked = 0;  // BF_UNCHECKED, BF_CHECKED, BF_GRAYED
  std::string Text;
};

struct TResponseEntry {
  enum TKind { Message, Command, CommandEnable, ChildNotify };
  TKind Kind = Message;
  UINT Msg = 0;
  UINT Id = 0;
  UINT NotifyCode = 0;
  std::function<LRESULT(TEventHandler&, WPARAM, LPARAM)> Handler;
  // The handler's name as the table names it (child notifications), so that a table can be
  // read back row by row.
  const char* Name = "";
};

// What is looked for, and what was found.
struct TEventInfo {
  UINT Msg = 0;
  UINT Id = 0;
  UINT NotifyCode = 0;
  bool FromControl = false;
  const TResponseEntry* Entry = nullptr;
  TEventHandler* Object = nullptr;
};

class TEventHandler {
 public:
  virtual ~TEventHandler() = default;
  // Searches the response tables, own class first; fills info.Entry and info.Object.
  virtual bool Find(TEventInfo& info);
  static LRESULT Dispatch(TEventInfo& info, WPARAM wParam, LPARAM lParam) {
    return info.Entry->Handler(*info.Object, wParam, lParam);
  }
  // Finds and dispatches a command (or its enabler); false when no table has a row for it.
  bool DispatchCommand(UINT id);
  bool DispatchCommandEnable(TCommandEnabler& ce);
  // Whether a command row exists for the id.
  bool HasCommand(UINT id);
};

template <class T>
class TResponseTable {
 public:
  TResponseTable(std::initializer_list<TResponseEntry> entries) : entries_(entries) {}
  // A table whose rows are built by a routine (rows that share a handler over many ids).
  explicit TResponseTable(std::vector<TResponseEntry> entries) : entries_(std::move(entries)) {}

  bool Find(T& self, TEventInfo& info) const {
    for (const auto& e : entries_) {
      if (!Matches(e, info)) continue;
      info.Entry = &e;
      info.Object = &self;
      return true;
    }
    return false;
  }

  static TResponseEntry Command(UINT id, void (T::*pmf)()) {
    return {TResponseEntry::Command, WM_COMMAND, id, 0, [pmf](TEventHandler& h, WPARAM, LPARAM) -> LRESULT {
              (static_cast<T&>(h).*pmf)();
              return 0;
            }};
  }
  // A command whose handler is told which id came (one handler for a range of ids).
  static TResponseEntry CommandWithId(UINT id, void (T::*pmf)(UINT)) {
    return {TResponseEntry::Command, WM_COMMAND, id, 0, [pmf, id](TEventHandler& h, WPARAM, LPARAM) -> LRESULT {
              (static_cast<T&>(h).*pmf)(id);
              return 0;
            }};
  }
  static TResponseEntry CommandEnable(UINT id, void (T::*pmf)(TCommandEnabler&)) {
    return {TResponseEntry::CommandEnable, WM_COMMAND_ENABLE, id, 0,
            [pmf](TEventHandler& h, WPARAM wp, LPARAM) -> LRESULT {
              (static_cast<T&>(h).*pmf)(*reinterpret_cast<TCommandEnabler*>(wp));
              return 0;
            }};
  }
  static TResponseEntry Message(UINT msg, LRESULT (T::*pmf)(WPARAM, LPARAM)) {
    return {TResponseEntry::Message, msg, 0, 0, [pmf](TEventHandler& h, WPARAM wp, LPARAM lp) -> LRESULT {
              return (static_cast<T&>(h).*pmf)(wp, lp);
            }};
  }
  static TResponseEntry ChildNotify(UINT id, UINT code, void (T::*pmf)(), const char* name = "") {
    return {TResponseEntry::ChildNotify, WM_COMMAND, id, code,
            [pmf](TEventHandler& h, WPARAM, LPARAM) -> LRESULT {
              (static_cast<T&>(h).*pmf)();
              return 0;
            },
            name};
  }
  // The rows in table order.
  const std::vector<TResponseEntry>& Entries() const { return entries_; }

 private:
  static bool Matches(const TResponseEntry& e, const TEventInfo& info) {
    switch (e.Kind) {
      case TResponseEntry::Message:
        return e.Msg == info.Msg;
      case TResponseEntry::Command:
        return info.Msg == WM_COMMAND && e.Id == info.Id &&
               (!info.FromControl || info.NotifyCode == BN_CLICKED);
      case TResponseEntry::CommandEnable:
        return info.Msg == WM_COMMAND_ENABLE && e.Id == info.Id;
      case TResponseEntry::ChildNotify:
        return info.Msg == WM_COMMAND && info.FromControl && e.Id == info.Id && e.NotifyCode == info.NotifyCode;
    }
    return false;
  }

  std::vector<TResponseEntry> entries_;
};

#define DECLARE_RESPONSE_TABLE(cls)                                                        \
 public:                                                                                    \
  bool Find(TEventInfo& info) override;                                                     \
  /* The class's own rows, without its base's. */                                          \
  static const std::vector<TResponseEntry>& ResponseRows() { return ResponseTableOf().Entries(); } \
                                                                                            \
 private:                                                                                   \
  static const TResponseTable<cls>& ResponseTableOf()

#define DEFINE_RESPONSE_TABLE1(cls, base)                                                          \
  bool cls::Find(TEventInfo& info) { return ResponseTableOf().Find(*this, info) || base::Find(info); } \
  const TResponseTable<cls>& cls::ResponseTableOf() {                                              \
    using TThisClass [[maybe_unused]] = cls;                                                                      \
    static const TResponseTable<cls> table {

#define END_RESPONSE_TABLE \
  }                        \
  ;                        \
  return table;            \
  }                        \
  static_assert(true)

#define EV_COMMAND(id, method) TResponseTable<TThisClass>::Command(id, &TThisClass::method)
#define EV_COMMAND_ENABLE(id, method) TResponseTable<TThisClass>::CommandEnable(id, &TThisClass::method)
#define EV_COMMAND_AND_ENABLE(id, method, enabler) EV_COMMAND(id, method), EV_COMMAND_ENABLE(id, enabler)
#define EV_COMMAND_AND_ID(id, method) TResponseTable<TThisClass>::CommandWithId(id, &TThisClass::method)
#define EV_MESSAGE(msg, method) TResponseTable<TThisClass>::Message(msg, &TThisClass::method)
#define EV_CHILD_NOTIFY(id, code, method) \
  TResponseTable<TThisClass>::ChildNotify(id, code, &TThisClass::method, #method)
