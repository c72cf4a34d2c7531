// Client side of the automation socket: one connection to a running kadro, with the six calls
// of the wire form. A call the server answers with RPC_E_SERVERCALL_RETRYLATER is sent again
// for a while; a connection that breaks answers RPC_E_DISCONNECTED.
#pragma once

#include "platform/ole/TAutoWire.h"

#include <chrono>
#include <string>
#include <vector>

class TAutoClient {
 public:
  TAutoClient() = default;
  ~TAutoClient();
  TAutoClient(const TAutoClient&) = delete;
  TAutoClient& operator=(const TAutoClient&) = delete;

  // Connects to `path` (default: the server's socket path).
  bool Connect(std::string& why, const std::string& path = std::string());
  // Connects; when nothing answers, starts `program -Automation` and waits up to `waitMs` for it.
  bool ConnectOrStart(const std::string& program, std::string& why, int waitMs = 10000);
  void Close();
  bool IsConnected() const { return fd_ >= 0; }

  // Sends one request and reads its reply; transport failures answer RPC_E_DISCONNECTED.
  HRESULT_T Call(const TAutoRequest& request, TAutoReply& reply);

  HRESULT_T CreateObject(const std::u16string& progId, TAutoHandle& out);
  HRESULT_T GetObject(const std::u16string& path, TAutoHandle& out);
  HRESULT_T GetIdOfName(TAutoHandle object, const std::u16string& name, int32_t& id);
  // kind: 1 method, 2 property read, 4 property write (the value is the one argument).
  HRESULT_T Invoke(TAutoHandle object, int32_t id, uint8_t kind, const std::vector<TAutoVal>& args, TAutoVal& result,
                   std::u16string* exceptionText = nullptr);
  HRESULT_T Release(TAutoHandle object);
  HRESULT_T Describe(TAutoHandle object, TAutoDescription& out);

  // How long RETRYLATER answers are retried before they reach the caller (0: not at all).
  int RetryForMs = 5000;

 private:
  // How long a reply is looked for before the thread sleeps until it comes.
  static constexpr std::chrono::microseconds kReplyLook{60};
  bool SendFrame();
  // Reads the next reply frame into in_.
  bool ReadFrame();

  int fd_ = -1;
  // The request frame going out and the bytes come in, kept from call to call: a call allocates
  // nothing for them once they have grown. The reply read last is `body_` bytes from `bodyAt_`.
  std::vector<uint8_t> out_;
  std::vector<uint8_t> in_;
  size_t inBegin_ = 0, inEnd_ = 0, bodyAt_ = 0, body_ = 0;
};
