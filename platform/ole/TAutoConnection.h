// What one client connection of the automation server sees: its handles and the calls it makes.
//
// Handles belong to one connection and are never reused there. A handle keeps a weak link to
// its object (TAutoServed), so a call on an object that went away answers RPC_E_DISCONNECTED.
// Objects handed out with release mode 1 or 2 are counted across all connections; when the
// last reference goes (a Release, or the connection closing) the class's release command runs.
// While a call runs, or a modal window or a print run pumps the loop, a further call answers
// RPC_E_SERVERCALL_RETRYLATER instead of running inside the other.
#pragma once

#include "platform/ole/TAutoClass.h"
#include "platform/ole/TAutoWire.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

// Makes the object a ProgID stands for; answers S_OK_ or a failure code.
using TAutoObjectFactory = std::function<HRESULT_T(TAutoDescriptor& out)>;
// Opens a file for GetObject; answers S_OK_ or a failure code.
using TAutoFileOpener = std::function<HRESULT_T(const std::string& path, TAutoDescriptor& out)>;

// The classes clients may create by ProgID (compared without regard to case).
void RegisterServedClass(const std::string& progId, TAutoObjectFactory factory);
void UnregisterServedClass(const std::string& progId);
void SetServedFileOpener(TAutoFileOpener opener);
// Whether the program is busy with something that pumps the loop (a print run); the server
// adds open modal windows and calls already running.
void SetAutoServerBusyCheck(std::function<bool()> busy);
// What the program does each time a client's request has been answered (whatever it left behind
// that belongs to no later request, a window to repaint after a change); none by default.
// `onlyRead` is set for a property read, which changes nothing a window shows.
void SetAutoCallEndHook(std::function<void(bool onlyRead)> hook);

// The application object, registered with release mode 1: it becomes 2 when the program was
// started as automation server (releasing it, or Quit, ends the program) and 0 otherwise.
void RegisterApplicationObject(const std::string& progId, TAutoServed* app, const TAutoClass* cls,
                               bool startedForAutomation);
void UnregisterApplicationObject();

// The builder of the framework's Quit command: with the application served in mode 2 it runs
// the application class's release command (which ends the program); otherwise it does nothing.
// While another connection still holds a live object, Quit fails with DISP_E_EXCEPTION and the
// program keeps serving.
TAutoCommand* BuildAutoQuitCommand(TAutoServed* owner, int attr, TAutoStack& args);

class TAutoConnection {
 public:
  TAutoConnection();
  // Releases every reference the client still holds.
  ~TAutoConnection();
  TAutoConnection(const TAutoConnection&) = delete;
  TAutoConnection& operator=(const TAutoConnection&) = delete;

  // Handles one request body and fills the reply body. False: the body is malformed and the
  // connection is to be closed (no reply).
  bool HandleBody(const uint8_t* data, size_t size, std::vector<uint8_t>& reply);
  // The same with the reply as a whole frame (length and body), written over `frame`.
  bool HandleFrame(const uint8_t* data, size_t size, std::vector<uint8_t>& frame);
  // The same without the wire form.
  TAutoReply Handle(const TAutoRequest& request);

  size_t HandleCount() const { return handles_.size(); }
  // Whether the client holds a handle whose object is still there.
  bool HoldsObjects() const;
  // Calls running now (more than 0 while a call pumps the loop).
  static int CallDepth();

 private:
  template <typename Encode>
  bool Answer(const uint8_t* data, size_t size, Encode&& encode);
  struct Entry {
    std::weak_ptr<TAutoServed*> Link;
    TAutoServed* Object = nullptr;
    const TAutoClass* Class = nullptr;
    int Mode = 0;
    uint32_t Refs = 0;
  };
  TAutoHandle Serve(const TAutoDescriptor& d);
  // The live entry of a handle, or null.
  Entry* Live(uint32_t handle);
  void Drop(uint32_t handle);
  TAutoReply Dispatch(const TAutoRequest& request);
  TAutoReply Invoke(const TAutoRequest& request);
  TAutoReply Describe(Entry& e) const;

  std::map<uint32_t, Entry> handles_;
  uint32_t next_ = 1;
};
