#include "platform/framework/TApplication.h"
#include "platform/framework/TWindowBackend.h"
#include "platform/ole/TAutoClient.h"
#include "platform/ole/TAutoConnection.h"
#include "platform/ole/TAutoSocketServer.h"
#include "tests/platform/ole/AutoTestClass.h"
#include "tests/support/KadroFixture.h"

#include <atomic>
#include <cstdlib>
#include <new>
#include <chrono>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// Every allocation of this test program is counted, for the calls that must take none.
namespace {
std::atomic<long> heapTakes{0};
}  // namespace
// The replaced operators pair malloc with free; the compiler only sees new beside free.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
  ++heapTakes;
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
// The library's temporary buffers take memory through the no-throw form: it must come from the
// same malloc the replaced delete frees into (the sanitizers check the pairs).
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  ++heapTakes;
  return std::malloc(size ? size : 1);
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace {

using kadro::test::Unhex;

class TAutoSocketServerTest : public kadro::test::KadroTest {
 protected:
  void SetUp() override {
    KadroTest::SetUp();
    MakeTestClasses();
    RegisterServedClass("Test.Thing", [this](TAutoDescriptor& out) {
      out = TAutoDescriptor{&thing, TestThingClass, 0};
      return S_OK_;
    });
  }
  void TearDown() override {
    UnregisterServedClass("Test.Thing");
    DestroyTestClasses();
    KadroTest::TearDown();
  }
  // Runs a client on its own thread while this one runs the loop the server lives on.
  static void WithClient(const std::function<void()>& client) {
    std::atomic<bool> done{false};
    std::thread t([&] {
      client();
      done = true;
    });
    while (!done) GetWindowBackend().WaitForEvents(5);
    t.join();
  }
  // Sends raw bytes on a fresh connection and answers the reply's bytes, or "closed".
  static std::string Raw(const std::string& bytes) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const std::string path = TAutoSocketServer::SocketPath();
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    std::string out;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) return "refused";
    (void)!::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    char buf[256];
    for (;;) {
      const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
      if (n <= 0) break;
      out.append(buf, static_cast<size_t>(n));
      if (out.size() >= 4 && out.size() >= 4 + static_cast<size_t>(static_cast<uint8_t>(out[0]))) break;
    }
    ::close(fd);
    return out.empty() ? "closed" : kadro::test::Hex(out);
  }
  TTestThing thing;
};

TEST_F(TAutoSocketServerTest, ServesCallsThroughTheSocketInAPrivateFolder) {
  TAutoSocketServer server;
  std::string why;
  ASSERT_TRUE(server.Listen(why)) << why;
  struct stat folder {}, sock {};
  ASSERT_EQ(::stat(TAutoSocketServer::SocketFolder().c_str(), &folder), 0);
  ASSERT_EQ(::stat(TAutoSocketServer::SocketPath().c_str(), &sock), 0);
  EXPECT_EQ(folder.st_mode & 0777, 0700u);
  EXPECT_EQ(sock.st_mode & 0777, 0600u);

  WithClient([&] {
    TAutoClient client;
    std::string err;
    ASSERT_TRUE(client.Connect(err)) << err;
    TAutoHandle h;
    ASSERT_EQ(client.CreateObject(u"Test.Thing", h), S_OK_);
    int32_t id = 0;
    EXPECT_EQ(client.GetIdOfName(h, u"add", id), S_OK_);
    EXPECT_EQ(id, 3);
    TAutoVal result;
    EXPECT_EQ(client.Invoke(h, id, akMethod, {TAutoVal(int32_t{2}), TAutoVal(int16_t{3})}, result), S_OK_);
    EXPECT_TRUE(result == TAutoVal(int32_t{5}));
    TAutoDescription d;
    EXPECT_EQ(client.Describe(h, d), S_OK_);
    EXPECT_EQ(d.Class, u"ITestThing");
    EXPECT_EQ(d.Members.size(), 10u);
  });
  // A second program finds the socket taken and does not take it over.
  TAutoSocketServer second;
  EXPECT_FALSE(second.Listen(why));
  EXPECT_NE(why.find("another program"), std::string::npos);
}

// A client reading a property in a loop costs the program nothing from the heap once the first
// call has set up the buffers: the request is read where it lies, the command's memory is kept
// from call to call and the reply goes into the frame of the one before.
TEST_F(TAutoSocketServerTest, ReadingAPropertyAgainTakesNothingFromTheHeap) {
  TAutoConnection connection;
  std::vector<uint8_t> request, reply;
  const auto call = [&](const TAutoRequest& r, TAutoReply& answer) {
    EncodeAutoRequestFrame(r, request);
    ASSERT_TRUE(connection.HandleFrame(request.data() + 4, request.size() - 4, reply));
    ASSERT_TRUE(DecodeAutoReply(r.Op, reply.data() + 4, reply.size() - 4, answer));
  };
  TAutoRequest create;
  create.Op = TAutoOp::CreateObject;
  create.Text = u"Test.Thing";
  TAutoReply created;
  call(create, created);
  ASSERT_TRUE(created.Value.Is<TAutoHandle>());
  thing.Count = 41;
  TAutoRequest get;
  get.Op = TAutoOp::Invoke;
  get.Handle = created.Value.Get<TAutoHandle>().Id;
  get.DispId = 1;  // Count
  get.Kind = akGet;
  EncodeAutoRequestFrame(get, request);
  TAutoReply first;
  call(get, first);
  ASSERT_TRUE(first.Value == TAutoVal(int32_t{41}));
  const long before = heapTakes;
  for (int i = 0; i < 100; ++i) ASSERT_TRUE(connection.HandleFrame(request.data() + 4, request.size() - 4, reply));
  EXPECT_EQ(heapTakes - before, 0);
  TAutoReply last;
  ASSERT_TRUE(DecodeAutoReply(get.Op, reply.data() + 4, reply.size() - 4, last));
  EXPECT_TRUE(last.Value == TAutoVal(int32_t{41}));
}

// While the program holds outside requests (a print runs), a call waits unanswered however
// often the loop turns; once the hold ends it is answered.
TEST_F(TAutoSocketServerTest, ACallSentDuringAHoldIsAnsweredAfterIt) {
  TAutoSocketServer server;
  std::string why;
  ASSERT_TRUE(server.Listen(why)) << why;
  std::atomic<int> stage{0};
  std::atomic<bool> answered{false};
  std::thread client([&] {
    TAutoClient c;
    std::string err;
    if (!c.Connect(err)) return;
    TAutoHandle h;
    if (c.CreateObject(u"Test.Thing", h) != S_OK_) return;
    stage = 1;
    while (stage != 2) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    TAutoVal result;
    answered = c.Invoke(h, 3, akMethod, {TAutoVal(int32_t{2}), TAutoVal(int16_t{3})}, result) == S_OK_ &&
               result == TAutoVal(int32_t{5});
    stage = 3;
  });
  for (int i = 0; i < 2000 && stage == 0; ++i) GetWindowBackend().WaitForEvents(5);
  EXPECT_EQ(stage, 1);
  TApplication::HoldOutsideRequests();
  stage = 2;
  for (int i = 0; i < 40; ++i) GetWindowBackend().WaitForEvents(5);
  EXPECT_EQ(stage, 2) << "answered in the middle of the hold";
  TApplication::ReleaseOutsideRequests();
  for (int i = 0; i < 2000 && stage != 3; ++i) GetWindowBackend().WaitForEvents(5);
  client.join();
  EXPECT_TRUE(answered);
}

// A call whose command pumps the loop: what its client sends meanwhile waits (answered after it,
// in order), another client is told to retry, and the loop keeps turning without spinning on
// the waiting socket.
TEST_F(TAutoSocketServerTest, ACallThatPumpsTheLoopKeepsItsClientsNextRequestForAfterIt) {
  TAutoSocketServer server;
  std::string why;
  ASSERT_TRUE(server.Listen(why)) << why;
  std::atomic<int> stage{0};
  std::atomic<HRESULT_T> other{S_OK_};
  int pumped = 0;
  TAutoCommand::Hook = [&](TAutoCommand&) {
    if (stage != 0) return true;
    stage = 1;  // the first client sends its second request now
    for (int i = 0; i < 4000 && stage != 2; ++i) GetWindowBackend().WaitForEvents(1);
    // The second request lies in the socket (or the buffer) by now: more passes must not run it.
    for (; pumped < 20; ++pumped) GetWindowBackend().WaitForEvents(1);
    return true;
  };
  std::vector<std::string> replies;
  WithClient([&] {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const std::string path = TAutoSocketServer::SocketPath();
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    const timeval patience{5, 0};  // a reply that never comes fails the test instead of hanging it
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
    auto send = [&](const TAutoRequest& r) {
      std::vector<uint8_t> frame;
      EncodeAutoRequestFrame(r, frame);
      ASSERT_EQ(::send(fd, frame.data(), frame.size(), MSG_NOSIGNAL), static_cast<ssize_t>(frame.size()));
    };
    std::string in;
    auto reply = [&]() -> std::string {
      char buf[256];
      while (in.size() < 4 || in.size() < 4 + static_cast<size_t>(static_cast<uint8_t>(in[0]))) {
        const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0) return "closed";
        in.append(buf, static_cast<size_t>(n));
      }
      const size_t length = 4 + static_cast<uint8_t>(in[0]);
      std::string one = in.substr(0, length);
      in.erase(0, length);
      return kadro::test::Hex(one);
    };
    TAutoRequest create;
    create.Op = TAutoOp::CreateObject;
    create.Text = u"Test.Thing";
    send(create);
    EXPECT_EQ(reply(), "0a000000" "00000000" "0900" "01000000");
    TAutoRequest add;
    add.Op = TAutoOp::Invoke;
    add.Handle = 1;
    add.DispId = 3;
    add.Kind = akMethod;
    add.Args = {TAutoVal(int32_t{2}), TAutoVal(int32_t{3})};
    send(add);
    while (stage != 1) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    add.Args = {TAutoVal(int32_t{4}), TAutoVal(int32_t{5})};
    send(add);
    // Another client, meanwhile, is told to retry rather than run inside the first call.
    TAutoClient second;
    second.RetryForMs = 0;
    std::string err;
    TAutoHandle h;
    if (second.Connect(err)) other = second.CreateObject(u"Test.Thing", h);
    stage = 2;
    replies.push_back(reply());
    replies.push_back(reply());
    ::close(fd);
  });
  TAutoCommand::Hook = nullptr;
  EXPECT_EQ(other.load(), RPC_E_SERVERCALL_RETRYLATER);
  EXPECT_EQ(pumped, 20);
  ASSERT_EQ(replies.size(), 2u);
  EXPECT_EQ(replies[0], "0a000000" "00000000" "0300" "05000000");
  EXPECT_EQ(replies[1], "0a000000" "00000000" "0300" "09000000");
  for (int i = 0; i < 200 && server.ConnectionCount() > 0; ++i) GetWindowBackend().WaitForEvents(5);
  EXPECT_EQ(server.ConnectionCount(), 0u);
}

TEST_F(TAutoSocketServerTest, BadFramesCloseOnlyTheirConnection) {
  TAutoSocketServer server;
  std::string why;
  ASSERT_TRUE(server.Listen(why)) << why;
  struct Case {
    std::string bytes;
    std::string expected;
  } cases[] = {
      {Unhex("01000000" "07"), "closed"},                                  // unknown operation
      {Unhex("09000000" "0105000000610062ff"), "closed"},                  // odd text length
      {Unhex("05000000" "0110000000"), "closed"},                          // text past the data
      {Unhex("01000001") + std::string(64, 'x'), "closed"},                // longer than 16 MiB
      {Unhex("0c000000" "040100000001000000012100"), "08000000" "0e00028000000000"},  // 33 arguments
      {Unhex("0d000000" "04010000000100000001011300"), "08000000" "0800028000000000"},  // unknown type
      {Unhex("0b000000" "0400000000010000000100"), "08000000" "0801018000000000"},  // no such handle
  };
  WithClient([&] {
    for (const Case& c : cases) EXPECT_EQ(Raw(c.bytes), c.expected) << kadro::test::Hex(c.bytes);
    // The server lives on for the next client.
    TAutoClient client;
    std::string err;
    ASSERT_TRUE(client.Connect(err)) << err;
    TAutoHandle h;
    EXPECT_EQ(client.CreateObject(u"Test.Thing", h), S_OK_);
  });
}

TEST_F(TAutoSocketServerTest, AClientThatDoesNotReadIsDroppedWithoutHoldingUpTheOthers) {
  TAutoSocketServer server;
  std::string why;
  ASSERT_TRUE(server.Listen(why)) << why;
  server.SetSendWait(2000);
  // The slow client makes an object and asks for its description thousands of times, reading
  // nothing: its replies outgrow what the socket holds long before the requests end.
  TAutoRequest create;
  create.Op = TAutoOp::CreateObject;
  create.Text = u"Test.Thing";
  TAutoRequest describe;
  describe.Op = TAutoOp::Describe;
  describe.Handle = 1;
  std::vector<uint8_t> flood = FrameAutoBody(EncodeAutoRequest(create));
  const std::vector<uint8_t> one = FrameAutoBody(EncodeAutoRequest(describe));
  for (int i = 0; i < 4000; ++i) flood.insert(flood.end(), one.begin(), one.end());

  const int slow = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  const std::string path = TAutoSocketServer::SocketPath();
  std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
  ASSERT_EQ(::connect(slow, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  int sendRoom = static_cast<int>(flood.size()) * 2;
  ::setsockopt(slow, SOL_SOCKET, SO_SNDBUF, &sendRoom, sizeof sendRoom);
  ASSERT_EQ(::send(slow, flood.data(), flood.size(), MSG_NOSIGNAL | MSG_DONTWAIT), static_cast<ssize_t>(flood.size()));
  // Let the server take the requests until its replies no longer fit.
  for (int i = 0; i < 40; ++i) GetWindowBackend().WaitForEvents(5);

  WithClient([&] {
    TAutoClient client;
    std::string err;
    ASSERT_TRUE(client.Connect(err)) << err;
    TAutoHandle h;
    ASSERT_EQ(client.CreateObject(u"Test.Thing", h), S_OK_);
    for (int i = 0; i < 50; ++i) {
      TAutoVal result;
      ASSERT_EQ(client.Invoke(h, 3, akMethod, {TAutoVal(int32_t{i}), TAutoVal(int16_t{1})}, result), S_OK_);
      ASSERT_TRUE(result == TAutoVal(int32_t{i + 1}));
    }
  });
  // The other client was served, and has gone, while the slow one still waits for room: nobody
  // waited for it.
  for (int i = 0; i < 100 && server.ConnectionCount() > 1; ++i) GetWindowBackend().WaitForEvents(5);
  EXPECT_EQ(server.ConnectionCount(), 1u);
  // Past the wait, the client that never read is gone, and the socket closed under it.
  for (int i = 0; i < 1000 && server.ConnectionCount() > 0; ++i) GetWindowBackend().WaitForEvents(5);
  EXPECT_EQ(server.ConnectionCount(), 0u);
  std::vector<uint8_t> sink(1 << 16);
  ssize_t n = 0;
  while ((n = ::recv(slow, sink.data(), sink.size(), 0)) > 0) {
  }
  EXPECT_EQ(n, 0);
  ::close(slow);
}

TEST_F(TAutoSocketServerTest, TheHoldLastsUntilTheFirstClientWentAndSingleUseListensOnce) {
  TApplication app;
  TAutoSocketServer server;
  std::string why;
  ASSERT_TRUE(server.Listen(why)) << why;
  server.SetSingleUse(true);
  server.HoldUntilClientsGone(app, 30);
  EXPECT_EQ(app.Holds(), 1);
  WithClient([&] {
    TAutoClient client;
    std::string err;
    ASSERT_TRUE(client.Connect(err)) << err;
    TAutoHandle h;
    EXPECT_EQ(client.CreateObject(u"Test.Thing", h), S_OK_);
    // One program per client: the next one finds nobody listening.
    TAutoClient second;
    EXPECT_FALSE(second.Connect(err));
  });
  EXPECT_FALSE(server.IsListening());
  // The client's connection closed with its object: the hold is over.
  for (int i = 0; i < 200 && server.ConnectionCount() > 0; ++i) GetWindowBackend().WaitForEvents(5);
  EXPECT_EQ(server.ConnectionCount(), 0u);
  EXPECT_EQ(app.Holds(), 0);
}

TEST_F(TAutoSocketServerTest, APeerOfAnotherUserIsDropped) {
  TAutoSocketServer server;
  std::string why;
  ASSERT_TRUE(server.Listen(why)) << why;
  server.SetAllowedUid(::geteuid() + 1);
  WithClient([&] {
    TAutoClient client;
    std::string err;
    ASSERT_TRUE(client.Connect(err));
    TAutoHandle h;
    EXPECT_EQ(client.CreateObject(u"Test.Thing", h), RPC_E_DISCONNECTED);
  });
  EXPECT_EQ(server.RefusedPeers(), 1);

  if (::geteuid() != 0) return;
  // As root the same is tried with a real other user: the private folder keeps it out.
  server.SetAllowedUid(::geteuid());
  const pid_t child = ::fork();
  if (child == 0) {
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(3);
    TAutoClient client;
    std::string err;
    ::_exit(client.Connect(err) ? 1 : 0);
  }
  int status = -1;
  while (::waitpid(child, &status, WNOHANG) == 0) GetWindowBackend().WaitForEvents(5);
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST_F(TAutoSocketServerTest, UnsafeFoldersAreNotListenedIn) {
  const std::string folder = TAutoSocketServer::SocketFolder();
  std::string why;
  {
    // Open to others.
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    ::chmod(folder.c_str(), 0755);
    TAutoSocketServer server;
    EXPECT_FALSE(server.Listen(why));
    EXPECT_NE(why.find("open to other users"), std::string::npos) << why;
    ::rmdir(folder.c_str());
  }
  {
    // A symbolic link to a private folder of ours is still refused: it can be swapped.
    const std::string target = InHome("elsewhere");
    ASSERT_EQ(::mkdir(target.c_str(), 0700), 0);
    ASSERT_EQ(::symlink(target.c_str(), folder.c_str()), 0);
    TAutoSocketServer server;
    EXPECT_FALSE(server.Listen(why));
    EXPECT_NE(why.find("symbolic link"), std::string::npos) << why;
    ::unlink(folder.c_str());
  }
  if (::geteuid() == 0) {
    // Another user's folder (only root can make one here).
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    ASSERT_EQ(::chown(folder.c_str(), 65534, 65534), 0);
    TAutoSocketServer server;
    EXPECT_FALSE(server.Listen(why));
    EXPECT_NE(why.find("another user"), std::string::npos) << why;
    ::rmdir(folder.c_str());
  }
}

}  // namespace
