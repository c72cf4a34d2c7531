// Fuzz target of the automation wire: a byte stream of frames, as a client would send them on
// one connection, through the decoder and the dispatcher of the test class.
#include "platform/ole/TAutoConnection.h"
#include "platform/ole/TAutoWire.h"
#include "tests/fuzz/FuzzTarget.h"
#include "tests/platform/ole/AutoTestClass.h"

#include <cstdint>
#include <vector>

namespace {

TTestThing& Thing() {
  static TTestThing thing;
  return thing;
}

void Setup() {
  static bool done = false;
  if (done) return;
  done = true;
  MakeTestClasses();
  RegisterServedClass("Test.Thing", [](TAutoDescriptor& out) {
    out = TAutoDescriptor{&Thing(), TestThingClass, 0};
    return S_OK_;
  });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Setup();
  TAutoConnection connection;
  size_t pos = 0;
  // The socket server's framing: a bad length or a bad body ends the connection.
  while (size - pos >= 4) {
    const uint32_t length = static_cast<uint32_t>(data[pos]) | (static_cast<uint32_t>(data[pos + 1]) << 8) |
                            (static_cast<uint32_t>(data[pos + 2]) << 16) | (static_cast<uint32_t>(data[pos + 3]) << 24);
    pos += 4;
    if (length > kAutoMaxFrame || length > size - pos) break;
    std::vector<uint8_t> reply;
    if (!connection.HandleBody(data + pos, length, reply)) break;
    TAutoRequest request;
    HRESULT_T refusal = S_OK_;
    DecodeAutoRequest(data + pos, length, request, refusal);
    TAutoReply decoded;
    // Every reply the server writes must decode again.
    if (!DecodeAutoReply(request.Op, reply.data(), reply.size(), decoded)) __builtin_trap();
    pos += length;
  }
  return 0;
}
