/*
 * Answers a client's questions about the application: the application object itself, and the
 * number and text of the last silent error. The error commands copy from the shared SilentError
 * record in Execute and hand that copy over in Return, without clearing the record. A later
 * operation that resets or overwrites the record thus changes what the next read gives. Releasing
 * the object goes through a separate command that can end the program but deletes nothing.
 */
#include "automation/kadroAppAutomation.h"

#include "platform/core/TextConv.h"
#include "platform/framework/TApplication.h"
#include "services/ErrorReport.h"

// The symbol table holds the address of this pointer, not its value, so the table may be made
// before the class record exists.
TAutoClass* kadroAppClass = nullptr;

// Keeps the served object as a plain TAutoServed, without a cast, since the commands derived from
// it work on global state.
class kadroAppAutomation::TThisCommand : public TAutoCommand {
 public:
  TThisCommand(TAutoServed* owner, int attr) : TAutoCommand(attr), This(owner) {}
  TAutoServed* This;
};

class kadroAppAutomation::TCommand_DetailedMessage : public TThisCommand {
 public:
  using TThisCommand::TThisCommand;
  // The texts of an error stay stored after the id is cleared, but are shown only with an id.
  void Execute() override { result = SilentError.ErrorID != 0 ? SilentError.detailedMessage : std::string(); }
  // The stored text is UTF-8, while automation strings are UTF-16.
  void Return(TAutoVal& v) override { v = TAutoVal(kadro::platform::Utf8ToUtf16(result)); }
  static TAutoCommand* Build(TAutoServed* owner, int attr, TAutoStack&) { return new TCommand_DetailedMessage(owner, attr); }
  std::string result;
};

class kadroAppAutomation::TCommand_ErrorID : public TThisCommand {
 public:
  using TThisCommand::TThisCommand;
  // Narrowed to 32 bits to fit the VT_I4 type the table declares; 0 means that no error is
  // recorded.
  void Execute() override { result = static_cast<int32_t>(SilentError.ErrorID); }
  void Return(TAutoVal& v) override { v = TAutoVal(result); }
  static TAutoCommand* Build(TAutoServed* owner, int attr, TAutoStack&) { return new TCommand_ErrorID(owner, attr); }
  int32_t result = 0;
};

// Needs no Execute: the descriptor is fetched when the command is built and Return passes it on
// unchanged.
class kadroAppAutomation::TCommand_app : public TAutoCommand {
 public:
  TCommand_app(int attr, TAutoDescriptor app) : TAutoCommand(attr), app(app) {}
  void Return(TAutoVal& v) override { v = TAutoVal(app); }
  static TAutoCommand* Build(TAutoServed*, int attr, TAutoStack&) { return new TCommand_app(attr, TAutoStack::Application()); }
  TAutoDescriptor app;
};

// Runs when a client lets go of the object. It takes a release mode where the other commands take
// an attribute, so the base class gets 0.
class kadroAppAutomation::TCommand_dtr : public TThisCommand {
 public:
  TCommand_dtr(TAutoServed* owner, int mode) : TThisCommand(owner, 0), mode(mode) {}
  // The application object is never deleted by a client: mode 2 ends the program.
  void Execute() override {
    // Posting lets the message loop finish in its own time instead of stopping in the middle of
    // the client's call. Other modes, or no current application, do nothing.
    if (mode == 2 && TApplication::Current()) TApplication::Current()->PostQuitMessage(0);
  }
  static TAutoCommand* Build(TAutoServed* owner, int mode) { return new TCommand_dtr(owner, mode); }
  int mode;
};

// The Internal names are aliases: numbers 1 to 8 build the same command as DetailedMessage, and 9
// to 15 the same as ErrorID. A change to either command therefore reaches its aliases too.
TAutoSymbol* kadroAppAutomation::Table() {
  using C = kadroAppAutomation;
  static TAutoSymbol table[] = {
      {"Application", "Application object", akGet, -1, {VT_DISPATCH, &kadroAppClass}, &C::TCommand_app::Build},
      {"Quit", "Quit application", akMethod, -1, {VT_EMPTY}, &BuildAutoQuitCommand},
      {"Internal1", "", akGet, -1, {VT_BSTR}, &C::TCommand_DetailedMessage::Build},
      {"Internal2", "", akGet, -1, {VT_BSTR}, &C::TCommand_DetailedMessage::Build},
      {"Internal3", "", akGet, -1, {VT_BSTR}, &C::TCommand_DetailedMessage::Build},
      {"Internal4", "", akGet, -1, {VT_BSTR}, &C::TCommand_DetailedMessage::Build},
      {"Internal5", "", akGet, -1, {VT_BSTR}, &C::TCommand_DetailedMessage::Build},
      {"Internal6", "", akGet, -1, {VT_BSTR}, &C::TCommand_DetailedMessage::Build},
      {"Internal7", "", akGet, -1, {VT_BSTR}, &C::TCommand_DetailedMessage::Build},
      {"Internal8", "", akGet, -1, {VT_BSTR}, &C::TCommand_DetailedMessage::Build},
      {"DetailedMessage", "", akGet, -1, {VT_BSTR}, &C::TCommand_DetailedMessage::Build},
      {"Internal9", "", akGet, -1, {VT_I4}, &C::TCommand_ErrorID::Build},
      {"Internal10", "", akGet, -1, {VT_I4}, &C::TCommand_ErrorID::Build},
      {"Internal11", "", akGet, -1, {VT_I4}, &C::TCommand_ErrorID::Build},
      {"Internal12", "", akGet, -1, {VT_I4}, &C::TCommand_ErrorID::Build},
      {"Internal13", "", akGet, -1, {VT_I4}, &C::TCommand_ErrorID::Build},
      {"Internal14", "", akGet, -1, {VT_I4}, &C::TCommand_ErrorID::Build},
      {"Internal15", "", akGet, -1, {VT_I4}, &C::TCommand_ErrorID::Build},
      {"ErrorID", "", akGet, -1, {VT_I4}, &C::TCommand_ErrorID::Build},
      {"kadroApp", "KADRO Label Application Object", akClose, 0, {}, nullptr, nullptr, nullptr,
       TYPEFLAG_FDUAL | TYPEFLAG_FOLEAUTOMATION | TYPEFLAG_FAPPOBJECT | TYPEFLAG_FCANCREATE},
  };
  // Sets the release builder on the last row by position, so the closing akClose row must stay
  // last; a row added after it would receive the builder instead. Repeated calls store the same
  // value again.
  table[std::size(table) - 1].Release = &C::TCommand_dtr::Build;
  return table;
}
