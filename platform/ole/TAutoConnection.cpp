/*
 * Answers the requests of an automation client by running them on the program's objects. A request
 * body goes through Answer, Handle and Dispatch, and from there to Invoke or Describe. Live turns
 * incoming handles into objects, Serve turns outgoing objects into handles, and Drop gives
 * references back. The registered classes, the hooks, the call depth and the reference counts sit
 * in one state shared by the connections, so while a call runs on one of them, requests on the
 * others are refused.
 */
#include "platform/ole/TAutoConnection.h"
#include "platform/ole/TServedDispatch.h"

#include "platform/core/TextConv.h"
#include "platform/framework/TApplication.h"

#include <algorithm>
#include <set>
#include <stdexcept>

namespace {

struct ServedClasses {
  std::vector<std::pair<std::string, TAutoObjectFactory>> factories;
  TAutoFileOpener opener;
  std::function<bool()> busy;
  std::function<void(bool)> callEnd;
  bool callOnlyReads = false;
  std::string appProgId;
  int depth = 0;
  // References of objects served with mode 1 or 2, over all connections.
  // Keyed by the objects' weak links, so an object gone and a new one at its address never mix.
  std::map<std::weak_ptr<TAutoServed*>, int, std::owner_less<std::weak_ptr<TAutoServed*>>> counted;
  // Every connection alive, and the one whose call runs now (Quit asks about the others).
  std::set<const TAutoConnection*> connections;
  const TAutoConnection* calling = nullptr;
};

ServedClasses& Served() {
  static ServedClasses served;
  return served;
}

bool EqualNoCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           auto l = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
           return l(x) == l(y);
         });
}

TAutoReply Failure(HRESULT_T code, const std::string& text = std::string()) {
  TAutoReply r;
  r.Result = code;
  r.ErrorText = kadro::platform::Utf8ToUtf16(text);
  return r;
}

class TAutoQuitCommand : public TAutoCommand {
 public:
  using TAutoCommand::TAutoCommand;
  void Execute() override {
    const TAutoDescriptor app = TAutoStack::Application();
    if (app.Mode != 2 || !app.Object) return;
    // One client's Quit must not pull the program from under another that still works with it.
    for (const TAutoConnection* other : Served().connections)
      if (other != Served().calling && other->HoldsObjects())
        throw std::runtime_error("Another automation client still holds objects of this program; it keeps serving them.");
    // The ProgID goes first, so no CreateObject can hand out the application while its release
    // command runs.
    UnregisterServedClass(Served().appProgId);
    RunServedRelease(app.Object, app.Class, 2);
  }
};

}  // namespace

void RegisterServedClass(const std::string& progId, TAutoObjectFactory factory) {
  UnregisterServedClass(progId);
  Served().factories.emplace_back(progId, std::move(factory));
}

void UnregisterServedClass(const std::string& progId) {
  std::erase_if(Served().factories, [&](const auto& f) { return EqualNoCase(f.first, progId); });
}

void SetServedFileOpener(TAutoFileOpener opener) { Served().opener = std::move(opener); }
void SetAutoServerBusyCheck(std::function<bool()> busy) { Served().busy = std::move(busy); }
void SetAutoCallEndHook(std::function<void(bool)> hook) { Served().callEnd = std::move(hook); }

void RegisterApplicationObject(const std::string& progId, TAutoServed* app, const TAutoClass* cls,
                               bool startedForAutomation) {
  const TAutoDescriptor d{app, cls, startedForAutomation ? 2 : 0};
  TAutoStack::SetApplication(d);
  Served().appProgId = progId;
  // The factory keeps the raw application pointer, and Serve later asks that object for its link,
  // so the application has to be unregistered before it is destroyed.
  RegisterServedClass(progId, [d](TAutoDescriptor& out) {
    out = d;
    return S_OK_;
  });
}

void UnregisterApplicationObject() {
  if (!Served().appProgId.empty()) UnregisterServedClass(Served().appProgId);
  // Cleared only after the call above, which takes the name by reference.
  Served().appProgId.clear();
  TAutoStack::SetApplication(TAutoDescriptor{});
}

TAutoCommand* BuildAutoQuitCommand(TAutoServed*, int attr, TAutoStack&) { return new TAutoQuitCommand(attr); }

int TAutoConnection::CallDepth() { return Served().depth; }

TAutoConnection::TAutoConnection() { Served().connections.insert(this); }

// Each Drop takes one reference, so a handle with three of them takes three rounds before it
// leaves the map. The connection stays listed in connections until they are all gone.
TAutoConnection::~TAutoConnection() {
  while (!handles_.empty()) Drop(handles_.begin()->first);
  Served().connections.erase(this);
  if (Served().calling == this) Served().calling = nullptr;
}

// An object taken out of its place still counts, because its link stays alive; Live is stricter
// and refuses it.
bool TAutoConnection::HoldsObjects() const {
  return std::any_of(handles_.begin(), handles_.end(), [](const auto& h) { return !h.second.Link.expired(); });
}

// The object a link names now: an undo step may have put another object in its place.
static TAutoServed* LinkedObject(const std::weak_ptr<TAutoServed*>& link) {
  const std::shared_ptr<TAutoServed*> held = link.lock();
  return held ? *held : nullptr;
}

TAutoHandle TAutoConnection::Serve(const TAutoDescriptor& d) {
  // Handle 0 stands for no object: ids start at 1, and Invoke reads a 0 argument back as an empty
  // descriptor.
  if (!d.Object || !d.Class) return TAutoHandle{0};
  // The same object and interface handed out again on this connection keeps its handle.
  for (auto& [id, e] : handles_) {
    // Compares through the link, since e.Object may be out of date after TradeServedLinks.
    if (e.Class == d.Class && LinkedObject(e.Link) == d.Object) {
      ++e.Refs;
      // The mode kept from the first time decides, not d.Mode, because Drop goes by the entry's
      // mode and the two must balance.
      if (e.Mode != 0) ++Served().counted[e.Link];
      return TAutoHandle{id};
    }
  }
  const uint32_t id = next_++;
  handles_[id] = Entry{d.Object->ServedLink(), d.Object, d.Class, d.Mode, 1};
  // The count spans connections: an object served twice on one and once on another stands at 3;
  // closing the first leaves 1, and the Release on the second runs the release command.
  if (d.Mode != 0) ++Served().counted[handles_[id].Link];
  return TAutoHandle{id};
}

TAutoConnection::Entry* TAutoConnection::Live(uint32_t handle) {
  auto it = handles_.find(handle);
  if (it == handles_.end()) return nullptr;
  TAutoServed* object = LinkedObject(it->second.Link);
  if (object == nullptr || object->ServedAway()) return nullptr;
  // Refreshed on each lookup, so callers use the object that holds the link now. The returned
  // entry is good until Drop erases the handle.
  it->second.Object = object;
  return &it->second;
}

void TAutoConnection::Drop(uint32_t handle) {
  auto it = handles_.find(handle);
  if (it == handles_.end()) return;
  Entry& e = it->second;
  // Copied because the erase below destroys the entry, while its link, class and mode are still
  // needed.
  const Entry gone = e;
  if (--e.Refs == 0) handles_.erase(it);
  if (gone.Mode == 0) return;
  auto& counted = Served().counted;
  auto c = counted.find(gone.Link);
  if (c == counted.end()) return;
  // With the object gone the count is dropped whatever is left of it; later Drops of other handles
  // to it then find no count and stop above.
  if (--c->second > 0 && !gone.Link.expired()) return;
  counted.erase(c);
  if (TAutoServed* object = LinkedObject(gone.Link)) RunServedRelease(object, gone.Class, gone.Mode);
}

template <typename Encode>
bool TAutoConnection::Answer(const uint8_t* data, size_t size, Encode&& encode) {
  TAutoRequest request;
  HRESULT_T refusal = S_OK_;
  if (!DecodeAutoRequest(data, size, request, refusal)) return false;
  TAutoReply answer = refusal != S_OK_ ? Failure(refusal) : Handle(request);
  try {
    encode(request.Op, answer);
  } catch (const std::exception&) {
    // Encoding can throw too; a bare failure for the same Op then takes the reply's place, so the
    // request still gets an answer.
    encode(request.Op, Failure(E_FAIL_));
  }
  return true;
}

bool TAutoConnection::HandleBody(const uint8_t* data, size_t size, std::vector<uint8_t>& reply) {
  return Answer(data, size, [&](TAutoOp op, const TAutoReply& answer) { reply = EncodeAutoReply(op, answer); });
}

bool TAutoConnection::HandleFrame(const uint8_t* data, size_t size, std::vector<uint8_t>& frame) {
  return Answer(data, size, [&](TAutoOp op, const TAutoReply& answer) { EncodeAutoReplyFrame(op, answer, frame); });
}

TAutoReply TAutoConnection::Handle(const TAutoRequest& request) {
  ServedClasses& s = Served();
  const TApplication* app = TApplication::Current();
  // Checked before depth rises, so a refused request neither runs the end hook nor disturbs the
  // calling and callOnlyReads of the call in progress.
  if (s.depth > 0 || (app && app->ModalDepth() > 0) || (s.busy && s.busy())) return Failure(RPC_E_SERVERCALL_RETRYLATER);
  ++s.depth;
  s.calling = this;
  s.callOnlyReads = request.Op == TAutoOp::Invoke && request.Kind == akGet;
  // Declared outside the try block, so its destructor runs after the reply is built, on success or
  // exception alike. The depth is already down when the hook runs, and the hook must not throw,
  // since an exception leaving this destructor ends the program.
  struct Depth {
    ~Depth() {
      --Served().depth;
      Served().calling = nullptr;
      if (Served().callEnd) Served().callEnd(Served().callOnlyReads);
    }
  } depth;
  try {
    return Dispatch(request);
  } catch (const std::exception& e) {
    return Failure(DISP_E_EXCEPTION, e.what());
  }
}

TAutoReply TAutoConnection::Dispatch(const TAutoRequest& request) {
  TAutoReply reply;
  switch (request.Op) {
    case TAutoOp::CreateObject: {
      const std::string progId = kadro::platform::Utf16ToUtf8(request.Text);
      // A copy, so the factory that runs stays whole even if it changes the list of registered
      // classes.
      TAutoObjectFactory factory;
      for (const auto& f : Served().factories)
        if (EqualNoCase(f.first, progId)) factory = f.second;
      if (!factory) return Failure(CO_E_CLASSSTRING);
      TAutoDescriptor d;
      if (const HRESULT_T hr = factory(d); hr != S_OK_) return Failure(hr);
      reply.Value = Serve(d);
      return reply;
    }
    case TAutoOp::GetObject: {
      if (!Served().opener) return Failure(MK_E_CANTOPENFILE);
      TAutoDescriptor d;
      if (const HRESULT_T hr = Served().opener(kadro::platform::Utf16ToUtf8(request.Text), d); hr != S_OK_) return Failure(hr);
      reply.Value = Serve(d);
      return reply;
    }
    case TAutoOp::GetIdsOfNames: {
      Entry* e = Live(request.Handle);
      if (!e) return Failure(RPC_E_DISCONNECTED);
      reply.DispId = e->Class->FindName(kadro::platform::Utf16ToUtf8(request.Text));
      if (reply.DispId == -1) return Failure(DISP_E_UNKNOWNNAME);
      return reply;
    }
    case TAutoOp::Release:
      // Asks the map and not Live, so a client can still give back a handle whose object is gone
      // or away.
      if (!handles_.count(request.Handle)) return Failure(RPC_E_DISCONNECTED);
      Drop(request.Handle);
      return reply;
    case TAutoOp::Describe: {
      Entry* e = Live(request.Handle);
      if (!e) return Failure(RPC_E_DISCONNECTED);
      return Describe(*e);
    }
    case TAutoOp::Invoke:
      return Invoke(request);
  }
  return Failure(E_FAIL_);
}

TAutoReply TAutoConnection::Invoke(const TAutoRequest& request) {
  Entry* e = Live(request.Handle);
  if (!e) return Failure(RPC_E_DISCONNECTED);
  std::vector<TAutoVal> args;
  args.reserve(request.Args.size());
  for (const TAutoVal& a : request.Args) {
    if (!a.Is<TAutoHandle>()) {
      args.push_back(a);
      continue;
    }
    const uint32_t h = a.Get<TAutoHandle>().Id;
    if (h == 0) {
      args.emplace_back(TAutoDescriptor{});
      continue;
    }
    Entry* arg = Live(h);
    // One dead argument refuses the whole call before the member runs.
    if (!arg) return Failure(RPC_E_DISCONNECTED);
    args.emplace_back(TAutoDescriptor{arg->Object, arg->Class, arg->Mode});
  }
  // Keep what the call needs: the command may free the object (and the entry with it).
  TAutoServed* owner = e->Object;
  const TAutoClass* cls = e->Class;
  TAutoVal result;
  std::string exceptionText;
  const HRESULT_T hr = cls->Call(owner, request.DispId, request.Kind, args, result, exceptionText);
  if (hr != S_OK_) return Failure(hr, exceptionText);
  TAutoReply reply;
  // An object result adds a reference the client must release, even when it gets a handle it
  // already has. A result type not listed here fails the reply, but the member has run by then.
  if (result.Is<TAutoDescriptor>())
    reply.Value = Serve(result.Get<TAutoDescriptor>());
  else if (result.Is<int32_t>() || result.Is<int16_t>() || result.Is<bool>() || result.Is<double>() ||
           result.Is<std::u16string>() || result.IsEmpty())
    reply.Value = result;
  else
    return Failure(E_FAIL_);
  return reply;
}

TAutoReply TAutoConnection::Describe(Entry& e) const {
  using kadro::platform::Utf8ToUtf16;
  TAutoReply reply;
  TAutoDescription& d = reply.Describe;
  d.Class = Utf8ToUtf16(e.Class->GetName());
  d.Description = Utf8ToUtf16(e.Class->GetDescription());
  d.Flags = e.Class->GetTypeFlags();
  for (const TAutoMember& m : e.Class->Members()) {
    TAutoMemberText t;
    t.Name = Utf8ToUtf16(m.Symbol->Name);
    t.Id = m.Id;
    t.Kind = m.Symbol->Kind;
    t.Type = m.Symbol->Type.Vt;
    // Type.Class points to a pointer to the class, and either may be null; no result class is set
    // then.
    if (m.Symbol->Type.Class && *m.Symbol->Type.Class) t.ResultClass = Utf8ToUtf16((*m.Symbol->Type.Class)->GetName());
    for (const TAutoSymbol* a : m.Args) t.Args.emplace_back(Utf8ToUtf16(a->Name), a->Type.Vt);
    d.Members.push_back(std::move(t));
  }
  return reply;
}
