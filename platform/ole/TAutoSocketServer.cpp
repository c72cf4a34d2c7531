#include "platform/ole/TAutoSocketServer.h"

#include "platform/core/CallerWatch.h"
#include "platform/framework/TApplication.h"
#include "platform/ole/TAutoConnection.h"

#include <glib-unix.h>
#include <glib.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <poll.h>
#include <sched.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// How long a client may leave its reply unread (no byte of it taken) before it is dropped.
constexpr unsigned kClientSendWaitMs = 5000;
// After a reply, the one client's socket is looked at this long for its next request before
// the loop goes back to sleep in poll: a client calling in a loop sends it within a few
// microseconds, and finding it here saves the sleep and wake-up of the program's thread on
// every call. The loop's other work waits at most kLookTurnUs for a busy client's calls.
constexpr gint64 kLookForNextUs = 30;
constexpr gint64 kLookTurnUs = 2000;

enum class TSent { All, Waiting, Failed };

// Sends what the socket takes now, never waiting: the server has one thread, and a client that
// does not read must not hold up the others.
TSent SendSome(int fd, const std::vector<uint8_t>& bytes, size_t& sent) {
  while (sent < bytes.size()) {
    const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n > 0) {
      sent += static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return TSent::Waiting;
    return TSent::Failed;
  }
  return TSent::All;
}

bool MakeSocketAddress(const std::string& path, sockaddr_un& addr) {
  std::memset(&addr, 0, sizeof addr);
  addr.sun_family = AF_UNIX;
  if (path.size() >= sizeof addr.sun_path) return false;
  std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
  return true;
}

// Whether something answers on the socket path. Asked without waiting: a server whose queue of
// waiting connections is full (one that hangs) counts as there, and never holds up the start of
// another program, an unattended job's included.
bool SomeoneAnswers(const std::string& path) {
  sockaddr_un addr;
  if (!MakeSocketAddress(path, addr)) return false;
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return false;
  const bool answers = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 || errno == EAGAIN ||
                       errno == EINPROGRESS;
  ::close(fd);
  return answers;
}

// Makes the folder 0700 when missing; answers why it is unsafe, or empty.
std::string CheckFolder(const std::string& folder) {
  std::error_code ec;
  const std::filesystem::path parent = std::filesystem::path(folder).parent_path();
  if (!parent.empty()) std::filesystem::create_directories(parent, ec);
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return "cannot make the folder " + folder;
  struct stat st {};
  if (::lstat(folder.c_str(), &st) != 0) return "cannot read the folder " + folder;
  if (S_ISLNK(st.st_mode)) return "the folder " + folder + " is a symbolic link";
  if (!S_ISDIR(st.st_mode)) return folder + " is not a folder";
  if (st.st_uid != ::geteuid()) return "the folder " + folder + " belongs to another user";
  if ((st.st_mode & 077) != 0) return "the folder " + folder + " is open to other users";
  return std::string();
}

}  // namespace

struct TAutoSocketServer::Impl {
  struct Client {
    int fd = -1;
    guint source = 0;
    // What came in: the bytes from inBegin to inEnd wait to be handled. The buffer keeps its
    // room from call to call and grows only for a frame larger than it; frames are handled where
    // they lie. A buffer grown while a call runs (a call that pumps the loop) keeps the old one
    // alive in `retired` until that call is done, since its request still lies there.
    std::vector<uint8_t> in = std::vector<uint8_t>(65536);
    size_t inBegin = 0, inEnd = 0;
    std::vector<std::vector<uint8_t>> retired;
    std::vector<uint8_t> out;  // the reply frame, its room kept the same way
    // A reply the socket did not take at once: its rest goes out as the client reads. Until it
    // is all gone the client's further requests wait unread, and after `sendWaitMs` without a
    // byte taken the client is dropped.
    size_t outSent = 0;
    bool writing = false;
    guint outSource = 0;
    gint64 lastTaken = 0;
    std::unique_ptr<TAutoConnection> dispatch;
    bool busy = false;
    bool closing = false;
  };

  int listenFd = -1;
  guint listenSource = 0;
  std::string path;
  bool singleUse = false;
  bool hadClient = false;
  uint32_t allowedUid = ::geteuid();
  int refused = 0;
  std::map<int, std::unique_ptr<Client>> clients;
  TAutoSocketServer* owner = nullptr;
  TApplication* heldApp = nullptr;
  guint holdTimer = 0;
  unsigned sendWaitMs = kClientSendWaitMs;
  guint slowTimer = 0;  // runs while some client has a reply waiting
  guint resumeTimer = 0;  // runs while the program holds outside requests and a client waits

  // While the program holds outside requests (a print runs), the clients' requests stay unread
  // in their sockets, their sources gone; when the hold ends they are read and served in turn.
  void WaitForRelease() {
    if (!resumeTimer) resumeTimer = g_timeout_add(10, &Impl::OnResumeCheck, this);
  }
  static gboolean OnResumeCheck(gpointer data) {
    auto* impl = static_cast<Impl*>(data);
    if (TApplication::OutsideRequestsHeld()) return G_SOURCE_CONTINUE;
    impl->resumeTimer = 0;
    std::vector<int> fds;
    for (auto& [fd, c] : impl->clients) fds.push_back(fd);
    for (int fd : fds) {
      auto it = impl->clients.find(fd);
      if (it == impl->clients.end()) continue;
      Client& c = *it->second;
      if (c.busy) continue;
      if (c.source == 0 && !c.writing && !c.closing) impl->WatchReading(c);
      impl->ProcessFrames(c);
      if (c.closing && !c.busy) impl->Close(fd, true);
    }
    return G_SOURCE_REMOVE;
  }

  void EndHold() {
    if (holdTimer) g_source_remove(holdTimer);
    holdTimer = 0;
    if (heldApp) heldApp->Release();
    heldApp = nullptr;
  }

  static gboolean OnListen(gint, GIOCondition, gpointer data) {
    static_cast<Impl*>(data)->Accept();
    return G_SOURCE_CONTINUE;
  }
  static gboolean OnClient(gint fd, GIOCondition cond, gpointer data) {
    return static_cast<Impl*>(data)->Readable(fd, cond) ? G_SOURCE_CONTINUE : G_SOURCE_REMOVE;
  }

  void Accept() {
    const int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd < 0) return;
    ucred cred{};
    socklen_t len = sizeof cred;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || cred.uid != allowedUid) {
      ++refused;
      ::close(fd);
      return;
    }
    auto c = std::make_unique<Client>();
    c->fd = fd;
    c->dispatch = std::make_unique<TAutoConnection>();
    clients[fd] = std::move(c);
    WatchReading(*clients[fd]);
    const bool first = !hadClient;
    hadClient = true;
    if (singleUse) StopListening();
    if (first && owner->OnFirstClient) owner->OnFirstClient();
  }

  // Answers false when the connection is closed, or waits unread for a hold of outside requests
  // to end (its source goes with it).
  bool Readable(int fd, GIOCondition) {
    auto it = clients.find(fd);
    if (it == clients.end()) return false;
    Client& c = *it->second;
    if (c.busy) {
      // A call of this client pumps the loop: its further requests wait in the socket until the
      // call is done, and the end of that call watches the socket again.
      c.source = 0;  // the source goes with the answer below
      return false;
    }
    if (TApplication::OutsideRequestsHeld()) {
      c.source = 0;
      WaitForRelease();
      return false;
    }
    for (;;) {
      if (c.inEnd == c.in.size() && !MakeRoom(c)) break;  // the frame check below closes it
      const size_t room = c.in.size() - c.inEnd;
      const ssize_t n = ::recv(fd, c.in.data() + c.inEnd, room, 0);
      if (n > 0) {
        c.inEnd += static_cast<size_t>(n);
        // Less than the room: nothing more waited. What comes later wakes the loop again, so
        // a call costs no second read that only finds the socket empty.
        if (static_cast<size_t>(n) < room) break;
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
      c.closing = true;  // end of stream or error
      break;
    }
    ProcessFrames(c);
    if (clients.size() == 1) LookForNext(c);
    else LookForNextOfAll(fd);
    if (c.closing) {
      // The source may be a new one by now (a call that pumped the loop); removing the running
      // one from its own dispatch is allowed.
      Close(fd, true);
      return false;
    }
    return c.source != 0;
  }

  // The next requests of a client that is alone, taken as they come for a moment (see
  // kLookForNextUs) and handled here, for up to kLookTurnUs. Never while its reply waits, a
  // hold or a call that pumps the loop runs, or with other clients waiting for their turn.
  void LookForNext(Client& c) {
    const gint64 start = g_get_monotonic_time();
    gint64 lastCall = start;
    for (;;) {
      if (c.closing || c.writing || c.busy || c.source == 0 || TApplication::OutsideRequestsHeld()) return;
      if (c.inEnd == c.in.size() && !MakeRoom(c)) return;
      const ssize_t n = ::recv(c.fd, c.in.data() + c.inEnd, c.in.size() - c.inEnd, MSG_DONTWAIT);
      if (n > 0) {
        c.inEnd += static_cast<size_t>(n);
        ProcessFrames(c);
        lastCall = g_get_monotonic_time();
        if (lastCall - start >= kLookTurnUs) return;
        continue;
      }
      if (n == 0) {
        c.closing = true;
        return;
      }
      if (errno == EINTR) continue;
      if (errno != EAGAIN && errno != EWOULDBLOCK) {
        c.closing = true;
        return;
      }
      if (g_get_monotonic_time() - lastCall >= kLookForNextUs) return;
      // A thread that waits its turn on this core goes first: the client may be that thread.
      ::sched_yield();
    }
  }

  // The same for several clients, in turn: each one's next request is taken as it comes, for
  // as long as one of them sends within kLookForNextUs, up to kLookTurnUs. A client that ends
  // (but the one being served by the loop, `current`) is closed here.
  void LookForNextOfAll(int current) {
    const gint64 start = g_get_monotonic_time();
    gint64 lastCall = start;
    std::vector<int> fds;
    fds.reserve(clients.size());
    for (auto& [fd, c] : clients) fds.push_back(fd);
    for (;;) {
      if (TApplication::OutsideRequestsHeld()) return;
      bool any = false;
      for (int fd : fds) {
        auto it = clients.find(fd);
        if (it == clients.end()) continue;
        Client& c = *it->second;
        if (c.closing || c.writing || c.busy || c.source == 0) continue;
        if (c.inEnd == c.in.size() && !MakeRoom(c)) continue;
        const ssize_t n = ::recv(c.fd, c.in.data() + c.inEnd, c.in.size() - c.inEnd, MSG_DONTWAIT);
        if (n > 0) {
          c.inEnd += static_cast<size_t>(n);
          ProcessFrames(c);
          any = true;
        } else if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
          c.closing = true;
        }
        if (c.closing && !c.busy && fd != current) Close(fd, true);
      }
      const gint64 now = g_get_monotonic_time();
      if (any) lastCall = now;
      if (now - start >= kLookTurnUs || now - lastCall >= kLookForNextUs) return;
      if (!any) ::sched_yield();
    }
  }

  // Room after inEnd: the waiting bytes move to the front, or the buffer grows for a frame
  // larger than it (never beyond the largest frame). False when there is no room to give.
  static bool MakeRoom(Client& c) {
    if (c.inBegin > 0 && !c.busy) {
      std::memmove(c.in.data(), c.in.data() + c.inBegin, c.inEnd - c.inBegin);
      c.inEnd -= c.inBegin;
      c.inBegin = 0;
      return true;
    }
    if (c.in.size() >= kAutoMaxFrame + 4) return false;
    std::vector<uint8_t> larger(std::min<size_t>(2 * c.in.size(), kAutoMaxFrame + 4));
    std::memcpy(larger.data(), c.in.data(), c.inEnd);
    if (c.busy) c.retired.push_back(std::move(c.in));
    c.in = std::move(larger);
    return true;
  }

  void ProcessFrames(Client& c) {
    if (TApplication::OutsideRequestsHeld()) {
      WaitForRelease();
      return;
    }
    c.busy = true;
    while (!c.closing && !c.writing && c.inEnd - c.inBegin >= 4) {
      const uint8_t* head = c.in.data() + c.inBegin;
      const uint32_t length = static_cast<uint32_t>(head[0]) | (static_cast<uint32_t>(head[1]) << 8) |
                              (static_cast<uint32_t>(head[2]) << 16) | (static_cast<uint32_t>(head[3]) << 24);
      if (length > kAutoMaxFrame) {
        c.closing = true;
        break;
      }
      if (c.inEnd - c.inBegin < 4 + static_cast<size_t>(length)) break;
      const size_t body = c.inBegin + 4;
      c.inBegin += 4 + static_cast<size_t>(length);
      // A long call (a print) whose client goes away meanwhile stops after its step: nobody will
      // read its answer, and the clients behind it wait for it. Gone means the connection is
      // closed at the client's end (killed, or ended); a client that only stopped writing still
      // reads its answer.
      const int fd = c.fd;
      const kadro::platform::TCallerWatch watch([fd] {
        pollfd hung{fd, 0, 0};
        return ::poll(&hung, 1, 0) > 0 && (hung.revents & (POLLHUP | POLLERR)) != 0;
      });
      if (!c.dispatch->HandleFrame(c.in.data() + body, length, c.out)) {
        c.closing = true;
      } else {
        c.outSent = 0;
        const TSent sent = SendSome(c.fd, c.out, c.outSent);
        if (sent == TSent::Failed) c.closing = true;
        if (sent == TSent::Waiting) WatchWriting(c);
      }
      c.retired.clear();
    }
    if (c.inBegin == c.inEnd) c.inBegin = c.inEnd = 0;
    c.busy = false;
    // Watched again after a call that pumped the loop took the client's source out.
    if (c.source == 0 && !c.writing && !c.closing) {
      if (TApplication::OutsideRequestsHeld())
        WaitForRelease();
      else
        WatchReading(c);
    }
  }

  // Reading and writing take turns: while a reply waits, the client's socket is watched only for
  // room to write (and its requests stay in the socket); then for reading again.
  //
  // The reading source may run again inside its own dispatch (a call that pumps the loop), so
  // GLib never blocks it: blocking takes the socket out of the loop's poll set and puts it back,
  // and each change wakes the loop through its own descriptor (two writes, a read and another
  // pass for every call). Readable refuses that nested run itself.
  void WatchReading(Client& c) {
    GSource* source = g_unix_fd_source_new(c.fd, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR));
    g_source_set_can_recurse(source, TRUE);
    g_source_set_callback(source, reinterpret_cast<GSourceFunc>(reinterpret_cast<void (*)()>(&Impl::OnClient)), this,
                          nullptr);
    c.source = g_source_attach(source, nullptr);
    g_source_unref(source);
  }
  void WatchWriting(Client& c) {
    c.writing = true;
    c.lastTaken = g_get_monotonic_time();
    if (c.source) g_source_remove(c.source);
    c.source = 0;
    c.outSource = g_unix_fd_add(c.fd, static_cast<GIOCondition>(G_IO_OUT | G_IO_HUP | G_IO_ERR), &Impl::OnWritable, this);
    if (!slowTimer) slowTimer = g_timeout_add(std::max(sendWaitMs / 4, 10u), &Impl::OnSlowCheck, this);
  }
  static gboolean OnWritable(gint fd, GIOCondition, gpointer data) {
    static_cast<Impl*>(data)->Writable(fd);
    return G_SOURCE_CONTINUE;  // Writable removed the source when it is done with it
  }
  void Writable(int fd) {
    auto it = clients.find(fd);
    if (it == clients.end()) return;
    Client& c = *it->second;
    const size_t before = c.outSent;
    const TSent sent = SendSome(c.fd, c.out, c.outSent);
    if (c.outSent > before) c.lastTaken = g_get_monotonic_time();
    if (sent == TSent::Waiting) return;
    g_source_remove(c.outSource);
    c.outSource = 0;
    c.writing = false;
    if (sent == TSent::Failed) c.closing = true;
    if (!c.closing) {
      WatchReading(c);
      if (!c.busy) ProcessFrames(c);  // requests that came with the earlier ones
    }
    if (c.closing && !c.busy) Close(fd, true);
  }
  // Drops every client whose waiting reply took no byte within the wait.
  static gboolean OnSlowCheck(gpointer data) {
    auto* impl = static_cast<Impl*>(data);
    const gint64 now = g_get_monotonic_time();
    std::vector<int> slow;
    for (auto& [fd, c] : impl->clients)
      if (c->writing && now - c->lastTaken >= static_cast<gint64>(impl->sendWaitMs) * 1000) slow.push_back(fd);
    for (int fd : slow) impl->Close(fd, true);
    for (auto& [fd, c] : impl->clients)
      if (c->writing) return G_SOURCE_CONTINUE;
    impl->slowTimer = 0;
    return G_SOURCE_REMOVE;
  }

  void Close(int fd, bool removeSource) {
    auto it = clients.find(fd);
    if (it == clients.end()) return;
    std::unique_ptr<Client> c = std::move(it->second);
    clients.erase(it);
    if (removeSource && c->source) g_source_remove(c->source);
    if (c->outSource) g_source_remove(c->outSource);
    ::close(c->fd);
    c->dispatch.reset();  // releases the client's references
    if (clients.empty()) {
      EndHold();
      if (owner->OnAllGone) owner->OnAllGone();
    }
  }

  void StopListening() {
    if (listenSource) g_source_remove(listenSource);
    listenSource = 0;
    if (listenFd >= 0) {
      ::close(listenFd);
      ::unlink(path.c_str());
    }
    listenFd = -1;
  }
};

TAutoSocketServer::TAutoSocketServer() : impl_(std::make_unique<Impl>()) { impl_->owner = this; }

TAutoSocketServer::~TAutoSocketServer() {
  impl_->EndHold();
  if (impl_->slowTimer) g_source_remove(impl_->slowTimer);
  impl_->slowTimer = 0;
  if (impl_->resumeTimer) g_source_remove(impl_->resumeTimer);
  impl_->resumeTimer = 0;
  impl_->StopListening();
  OnAllGone = nullptr;
  while (!impl_->clients.empty()) impl_->Close(impl_->clients.begin()->first, true);
}

std::string TAutoSocketServer::SocketFolder() {
  if (const char* home = std::getenv("KADRO_HOME"); home && *home) return std::string(home) + "/run";
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime) return std::string(runtime) + "/kadro";
  return std::string();
}

std::string TAutoSocketServer::SocketPath() {
  const std::string folder = SocketFolder();
  return folder.empty() ? std::string() : folder + "/automation.sock";
}

bool TAutoSocketServer::Listen(std::string& why, const std::string& path) {
  if (IsListening()) return true;
  const std::string where = path.empty() ? SocketPath() : path;
  if (where.empty()) {
    why = "no runtime folder (XDG_RUNTIME_DIR) for the automation socket";
    return false;
  }
  why = CheckFolder(std::filesystem::path(where).parent_path().string());
  if (!why.empty()) return false;
  sockaddr_un addr;
  if (!MakeSocketAddress(where, addr)) {
    why = "the socket path is too long: " + where;
    return false;
  }
  struct stat st {};
  if (::lstat(where.c_str(), &st) == 0) {
    if (!S_ISSOCK(st.st_mode)) {
      why = where + " is not a socket";
      return false;
    }
    if (SomeoneAnswers(where)) {
      why = "another program serves " + where;
      return false;
    }
    ::unlink(where.c_str());  // left behind by a program that ended
  }
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) {
    why = "cannot make a socket";
    return false;
  }
  // The socket is made 0600 from the start: no moment in which another user could connect.
  const mode_t old = ::umask(0177);
  const int bound = ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  ::umask(old);
  if (bound != 0 || ::listen(fd, 16) != 0) {
    why = std::string("cannot listen on ") + where + ": " + std::strerror(errno);
    ::close(fd);
    return false;
  }
  ::chmod(where.c_str(), 0600);
  impl_->listenFd = fd;
  impl_->path = where;
  impl_->listenSource = g_unix_fd_add(fd, G_IO_IN, &Impl::OnListen, impl_.get());
  return true;
}

void TAutoSocketServer::HoldUntilClientsGone(TApplication& app, unsigned waitSeconds) {
  impl_->EndHold();
  app.Hold();
  impl_->heldApp = &app;
  impl_->holdTimer = g_timeout_add_seconds(waitSeconds, [](gpointer data) -> gboolean {
    auto* impl = static_cast<Impl*>(data);
    impl->holdTimer = 0;
    if (impl->clients.empty()) impl->EndHold();
    return G_SOURCE_REMOVE;
  }, impl_.get());
}

bool TAutoSocketServer::IsListening() const { return impl_->listenFd >= 0; }
void TAutoSocketServer::StopListening() { impl_->StopListening(); }
void TAutoSocketServer::SetSingleUse(bool singleUse) { impl_->singleUse = singleUse; }
void TAutoSocketServer::SetAllowedUid(uint32_t uid) { impl_->allowedUid = uid; }
void TAutoSocketServer::SetSendWait(unsigned milliseconds) { impl_->sendWaitMs = std::max(milliseconds, 1u); }
size_t TAutoSocketServer::ConnectionCount() const { return impl_->clients.size(); }
int TAutoSocketServer::RefusedPeers() const { return impl_->refused; }
