// The automation server's local socket: "automation.sock" in the user's runtime folder
// ($XDG_RUNTIME_DIR/kadro, or $KADRO_HOME/run when KADRO_HOME is set).
//
// The folder must be a real folder of our own user open to nobody else (0700); a symlink or a
// folder of another user or with wider rights means no listening. The socket is 0600, and a
// peer of another user id (checked on every connection) is dropped at once. Connections are
// sources of the GLib loop the message loop waits on; each has its own TAutoConnection. A frame
// that is malformed or longer than 16 MiB closes its connection, never the server. Replies are
// sent without waiting: a client that leaves its reply unread waits alone (its next requests
// stay unread meanwhile) and is dropped when it takes nothing for a while.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class TApplication;

class TAutoSocketServer {
 public:
  TAutoSocketServer();
  ~TAutoSocketServer();
  TAutoSocketServer(const TAutoSocketServer&) = delete;
  TAutoSocketServer& operator=(const TAutoSocketServer&) = delete;

  static std::string SocketFolder();
  static std::string SocketPath();

  // Starts listening at `path` (default: SocketPath()). False, with the reason, when the folder
  // is unsafe or another program already answers on the socket.
  bool Listen(std::string& why, const std::string& path = std::string());
  bool IsListening() const;
  void StopListening();
  // After the first client came, listen no more (one program per automation client).
  void SetSingleUse(bool singleUse);
  // The user id peers must have (our own unless changed).
  void SetAllowedUid(uint32_t uid);
  // How long a client may leave a reply unread before it is dropped (5 s unless changed). The
  // others are served meanwhile: a reply the socket does not take waits with its client.
  void SetSendWait(unsigned milliseconds);

  // Keeps the application's loop running until the first client has come and gone; when no
  // client comes within `waitSeconds` the hold ends.
  void HoldUntilClientsGone(TApplication& app, unsigned waitSeconds);

  // Called when the first client connected, and when the last open connection closed.
  std::function<void()> OnFirstClient;
  std::function<void()> OnAllGone;

  size_t ConnectionCount() const;
  int RefusedPeers() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};
