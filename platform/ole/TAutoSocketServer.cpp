#include "platform/ole/TAutoSocketServer.h"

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
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

constexpr int kClientSendWaitMs = 1000;

bool SendAll(int fd, const std::vector<uint8_t>& bytes) {
  size_t sent = 0;
  while (sent < bytes.size()) {
    const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n > 0) {
      sent += static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      // A client that does not read its reply within a second is given up: the server has one
      // thread, and every other client waits while it waits.
      pollfd p{fd, POLLOUT, 0};
      if (::poll(&p, 1, kClientSendWaitMs) <= 0) return false;
      continue;
    }
    return false;
  }
  return true;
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
    c->source = g_unix_fd_add(fd, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR), &Impl::OnClient, this);
    clients[fd] = std::move(c);
    const bool first = !hadClient;
    hadClient = true;
    if (singleUse) StopListening();
    if (first && owner->OnFirstClient) owner->OnFirstClient();
  }

  // Answers false when the connection is closed (its source goes with it).
  bool Readable(int fd, GIOCondition) {
    auto it = clients.find(fd);
    if (it == clients.end()) return false;
    Client& c = *it->second;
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
    // A call that pumps the loop may bring us here again: the outer run handles the frames.
    if (!c.busy) ProcessFrames(c);
    if (c.closing && !c.busy) {
      Close(fd, false);
      return false;
    }
    return true;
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
    c.busy = true;
    while (!c.closing && c.inEnd - c.inBegin >= 4) {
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
      if (!c.dispatch->HandleFrame(c.in.data() + body, length, c.out) || !SendAll(c.fd, c.out)) c.closing = true;
      c.retired.clear();
    }
    if (c.inBegin == c.inEnd) c.inBegin = c.inEnd = 0;
    c.busy = false;
  }

  void Close(int fd, bool removeSource) {
    auto it = clients.find(fd);
    if (it == clients.end()) return;
    std::unique_ptr<Client> c = std::move(it->second);
    clients.erase(it);
    if (removeSource && c->source) g_source_remove(c->source);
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
size_t TAutoSocketServer::ConnectionCount() const { return impl_->clients.size(); }
int TAutoSocketServer::RefusedPeers() const { return impl_->refused; }
