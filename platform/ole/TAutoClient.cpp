/*
 * Talks to an automation server over a local stream socket. Each operation fills a request and
 * hands it to Call, which encodes it into a frame, sends it and waits for the one reply, repeating
 * while the server says it is busy. Connect or ConnectOrStart has to succeed first; without a
 * connection, calls answer RPC_E_DISCONNECTED. The frame buffers are members reused from call to
 * call without a lock, so one client serves one thread at a time.
 */
#include "platform/ole/TAutoClient.h"

#include "platform/ole/TAutoSocketServer.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <poll.h>
#include <sched.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

TAutoClient::~TAutoClient() { Close(); }

// Drops unread bytes along with the socket, so that the next connection starts at a frame
// boundary. Calling it again does nothing, as fd_ is then -1.
void TAutoClient::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  inBegin_ = inEnd_ = 0;
}

bool TAutoClient::Connect(std::string& why, const std::string& path) {
  Close();
  const std::string where = path.empty() ? TAutoSocketServer::SocketPath() : path;
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  // A path as long as sun_path is refused too, because the terminating zero needs the last byte.
  if (where.empty() || where.size() >= sizeof addr.sun_path) {
    why = "no socket path";
    return false;
  }
  std::memcpy(addr.sun_path, where.c_str(), where.size() + 1);
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    // The message is made before the close, which may change errno.
    why = "nothing answers on " + where + ": " + std::strerror(errno);
    if (fd >= 0) ::close(fd);
    return false;
  }
  fd_ = fd;
  return true;
}

// Starts the program when nothing answers and then tries to connect about every 20 ms until waitMs
// has passed. On a timeout the started process is left running and `why` keeps the last connection
// error.
bool TAutoClient::ConnectOrStart(const std::string& program, std::string& why, int waitMs) {
  if (Connect(why)) return true;
  const std::string automation = "-Automation";
  char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(automation.c_str()), nullptr};
  pid_t pid = 0;
  if (::posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ) != 0) {
    why = "cannot start " + program;
    return false;
  }
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
  while (std::chrono::steady_clock::now() < until) {
    if (Connect(why)) return true;
    int status = 0;
    // With WNOHANG this answers 0 while the child runs and its pid once it has ended, so a program
    // that fails at start does not cost the whole wait.
    if (::waitpid(pid, &status, WNOHANG) == pid) {
      why = program + " ended before it served";
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

bool TAutoClient::SendFrame() {
  size_t sent = 0;
  while (sent < out_.size()) {
    // send may take part of the frame, hence the loop. MSG_NOSIGNAL turns a closed peer into an
    // error return instead of a SIGPIPE that could end the process.
    const ssize_t n = ::send(fd_, out_.data() + sent, out_.size() - sent, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    sent += static_cast<size_t>(n);
  }
  return true;
}

// Reads one frame: four length bytes, lowest first, then the body. The body stays in in_ and is
// noted as offset and length, valid until the next read.
bool TAutoClient::ReadFrame() {
  if (inBegin_ == inEnd_) inBegin_ = inEnd_ = 0;
  if (in_.size() < 4096) in_.resize(4096);
  // Reads until `need` bytes wait from inBegin_; one read mostly brings the whole reply.
  auto fill = [&](size_t need) {
    // Unread bytes move to the front before the buffer grows, and it grows only if the frame is
    // larger than all of it. Afterwards there is always room for the missing bytes, so recv is not
    // called with length 0, whose result would look like a closed connection.
    if (inBegin_ + need > in_.size()) {
      std::memmove(in_.data(), in_.data() + inBegin_, inEnd_ - inBegin_);
      inEnd_ -= inBegin_;
      inBegin_ = 0;
      if (need > in_.size()) in_.resize(need);
    }
    // A reply mostly comes within microseconds: it is looked for a moment before the thread
    // sleeps, so that a loop of calls costs no sleep and wake-up of the caller each time.
    std::chrono::steady_clock::time_point lookedSince{};
    while (inEnd_ - inBegin_ < need) {
      const ssize_t n = ::recv(fd_, in_.data() + inEnd_, in_.size() - inEnd_, MSG_DONTWAIT);
      if (n > 0) {
        inEnd_ += static_cast<size_t>(n);
        continue;
      }
      if (n == 0) return false;
      if (errno == EINTR) continue;
      if (errno != EAGAIN && errno != EWOULDBLOCK) return false;
      const auto now = std::chrono::steady_clock::now();
      // The clock starts at the first empty read, so a reply that is already there costs no clock
      // call.
      if (lookedSince == std::chrono::steady_clock::time_point{}) lookedSince = now;
      if (now - lookedSince < kReplyLook) {
        // A thread that waits its turn on this core goes first: the server may be that thread.
        ::sched_yield();
        continue;
      }
      // Waits in poll, not in recv: a reader asleep in recv is woken each time the server takes
      // our request (the socket's room to write grew) and sleeps again, a second pair of
      // switches every call; poll wakes for the reply alone.
      pollfd ready{fd_, POLLIN, 0};
      // No timeout: a long-running member may take as long as it needs. An interrupted poll just
      // goes round the loop again.
      if (::poll(&ready, 1, -1) < 0 && errno != EINTR) return false;
    }
    return true;
  };
  if (!fill(4)) return false;
  // Good until the next fill, which may move or reallocate the buffer; the length is therefore
  // worked out first.
  const uint8_t* head = in_.data() + inBegin_;
  const uint32_t length = static_cast<uint32_t>(head[0]) | (static_cast<uint32_t>(head[1]) << 8) |
                          (static_cast<uint32_t>(head[2]) << 16) | (static_cast<uint32_t>(head[3]) << 24);
  // The limit is tested before fill can resize to the announced length. inBegin_ still stands at
  // the header, so the four bytes count again: header bytes 16, 1, 0, 0 mean a length of 272 and a
  // fill of 276.
  if (length > kAutoMaxFrame || !fill(4 + static_cast<size_t>(length))) return false;
  bodyAt_ = inBegin_ + 4;
  body_ = length;
  inBegin_ += 4 + static_cast<size_t>(length);
  return true;
}

// The request is encoded once, and the same frame is sent again on each retry. The time limit is
// tested after a reply, so at least one attempt is made, and a server still busy at the end yields
// RPC_E_SERVERCALL_RETRYLATER to the caller.
HRESULT_T TAutoClient::Call(const TAutoRequest& request, TAutoReply& reply) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(RetryForMs);
  EncodeAutoRequestFrame(request, out_);
  for (;;) {
    if (fd_ < 0 || !SendFrame() || !ReadFrame() || !DecodeAutoReply(request.Op, in_.data() + bodyAt_, body_, reply)) {
      // After a failure the stream may stand in the middle of a frame, and a late reply could be
      // taken for the answer to the next request, so the connection is given up. The request is
      // not sent again, as the server may already have run it.
      Close();
      reply = TAutoReply();
      reply.Result = RPC_E_DISCONNECTED;
      return reply.Result;
    }
    if (reply.Result != RPC_E_SERVERCALL_RETRYLATER || std::chrono::steady_clock::now() >= until) return reply.Result;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

HRESULT_T TAutoClient::CreateObject(const std::u16string& progId, TAutoHandle& out) {
  TAutoRequest r;
  r.Op = TAutoOp::CreateObject;
  r.Text = progId;
  TAutoReply reply;
  const HRESULT_T hr = Call(r, reply);
  // A reply without a handle, as after a lost connection, gives a default handle instead of
  // leaving the caller's old one.
  out = reply.Value.Is<TAutoHandle>() ? reply.Value.Get<TAutoHandle>() : TAutoHandle{};
  return hr;
}

HRESULT_T TAutoClient::GetObject(const std::u16string& path, TAutoHandle& out) {
  TAutoRequest r;
  r.Op = TAutoOp::GetObject;
  r.Text = path;
  TAutoReply reply;
  const HRESULT_T hr = Call(r, reply);
  out = reply.Value.Is<TAutoHandle>() ? reply.Value.Get<TAutoHandle>() : TAutoHandle{};
  return hr;
}

HRESULT_T TAutoClient::GetIdOfName(TAutoHandle object, const std::u16string& name, int32_t& id) {
  TAutoRequest r;
  r.Op = TAutoOp::GetIdsOfNames;
  r.Handle = object.Id;
  r.Text = name;
  TAutoReply reply;
  const HRESULT_T hr = Call(r, reply);
  id = hr == S_OK_ ? reply.DispId : -1;
  return hr;
}

// `result` and the exception text are overwritten on failure too, so values from an earlier call
// do not linger.
HRESULT_T TAutoClient::Invoke(TAutoHandle object, int32_t id, uint8_t kind, const std::vector<TAutoVal>& args,
                              TAutoVal& result, std::u16string* exceptionText) {
  TAutoRequest r;
  r.Op = TAutoOp::Invoke;
  r.Handle = object.Id;
  r.DispId = id;
  r.Kind = kind;
  r.Args = args;
  TAutoReply reply;
  const HRESULT_T hr = Call(r, reply);
  result = reply.Value;
  if (exceptionText) *exceptionText = reply.ErrorText;
  return hr;
}

HRESULT_T TAutoClient::Release(TAutoHandle object) {
  TAutoRequest r;
  r.Op = TAutoOp::Release;
  r.Handle = object.Id;
  TAutoReply reply;
  return Call(r, reply);
}

HRESULT_T TAutoClient::Describe(TAutoHandle object, TAutoDescription& out) {
  TAutoRequest r;
  r.Op = TAutoOp::Describe;
  r.Handle = object.Id;
  TAutoReply reply;
  const HRESULT_T hr = Call(r, reply);
  out = reply.Describe;
  return hr;
}
