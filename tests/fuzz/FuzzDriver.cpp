// The driver of the fuzz targets when they are not built with clang's libFuzzer (g++ has none):
// it runs every corpus file through the target, then, when asked for a time, mutates the corpus
// inputs at random and runs them until the time is up. An input that kills the target (a crash,
// an abort, a sanitizer report) is written to "crash-<run>" in the working folder first, so that
// it can be replayed: `fuzz_NAME crash-123`.
//
//   fuzz_NAME [-seconds=N] [-seed=N] [-max_len=N] FILE|FOLDER...
//
// It is no coverage-guided fuzzer: it finds what random edits of good inputs find, which is
// what CI runs on every change; `scripts/fuzz` uses libFuzzer where clang is there.
#include "tests/fuzz/FuzzTarget.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

extern "C" void __sanitizer_set_death_callback(void (*callback)()) __attribute__((weak));

namespace {

// The input under way, for the crash handler (which may only use what is safe in a signal).
const uint8_t* g_data = nullptr;
size_t g_size = 0;
char g_crashName[64] = "crash-input";

void SaveCurrentInput() {
  if (g_data == nullptr) return;
  const int fd = ::open(g_crashName, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return;
  size_t done = 0;
  while (done < g_size) {
    const ssize_t n = ::write(fd, g_data + done, g_size - done);
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  ::close(fd);
  const char note[] = "fuzz: the input that failed is in ";
  (void)!::write(2, note, sizeof note - 1);
  (void)!::write(2, g_crashName, std::strlen(g_crashName));
  (void)!::write(2, "\n", 1);
  g_data = nullptr;
}

void OnFatalSignal(int sig) {
  SaveCurrentInput();
  std::signal(sig, SIG_DFL);
  std::raise(sig);
}

void Run(const std::vector<uint8_t>& input, uint64_t run) {
  std::snprintf(g_crashName, sizeof g_crashName, "crash-%llu", static_cast<unsigned long long>(run));
  g_data = input.data();
  g_size = input.size();
  LLVMFuzzerTestOneInput(input.data(), input.size());
  g_data = nullptr;
}

bool ReadInput(const std::filesystem::path& path, std::vector<uint8_t>& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

// One random edit of the kinds that break readers: bytes changed, cut, doubled, moved, numbers at
// their limits, and a piece of another input spliced in.
void Mutate(std::vector<uint8_t>& data, const std::vector<std::vector<uint8_t>>& corpus, std::mt19937_64& random,
            size_t maxLength) {
  auto pick = [&](size_t n) { return n == 0 ? size_t{0} : static_cast<size_t>(random() % n); };
  static const uint32_t kLimits[] = {0, 1, 0x7F, 0x80, 0xFF, 0x7FFF, 0x8000, 0xFFFF, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF};
  switch (random() % 9) {
    case 0:
      if (!data.empty()) data[pick(data.size())] ^= static_cast<uint8_t>(1u << (random() % 8));
      break;
    case 1:
      if (!data.empty()) data[pick(data.size())] = static_cast<uint8_t>(random());
      break;
    case 2:
      if (!data.empty()) data.resize(pick(data.size()));
      break;
    case 3: {
      const size_t at = pick(data.size() + 1);
      data.insert(data.begin() + static_cast<std::ptrdiff_t>(at), 1 + pick(16), static_cast<uint8_t>(random()));
      break;
    }
    case 4: {
      if (data.empty()) break;
      const size_t at = pick(data.size());
      const size_t n = std::min(data.size() - at, 1 + pick(64));
      data.erase(data.begin() + static_cast<std::ptrdiff_t>(at), data.begin() + static_cast<std::ptrdiff_t>(at + n));
      break;
    }
    case 5: {
      if (data.size() < 4) break;
      const size_t at = pick(data.size() - 3);
      const uint32_t v = kLimits[pick(std::size(kLimits))];
      const bool big = random() % 2;
      for (int i = 0; i < 4; ++i) data[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * (big ? 3 - i : i)));
      break;
    }
    case 6: {
      if (data.empty()) break;
      const size_t at = pick(data.size());
      const size_t n = std::min(data.size() - at, 1 + pick(256));
      const std::vector<uint8_t> piece(data.begin() + static_cast<std::ptrdiff_t>(at),
                                       data.begin() + static_cast<std::ptrdiff_t>(at + n));
      data.insert(data.begin() + static_cast<std::ptrdiff_t>(pick(data.size() + 1)), piece.begin(), piece.end());
      break;
    }
    case 7: {
      if (corpus.empty()) break;
      const std::vector<uint8_t>& other = corpus[pick(corpus.size())];
      if (other.empty()) break;
      const size_t from = pick(other.size());
      const size_t n = std::min(other.size() - from, 1 + pick(512));
      const size_t at = pick(data.size() + 1);
      data.insert(data.begin() + static_cast<std::ptrdiff_t>(at), other.begin() + static_cast<std::ptrdiff_t>(from),
                  other.begin() + static_cast<std::ptrdiff_t>(from + n));
      break;
    }
    default: {
      // ASCII digits and signs: the text formats (job lines, requests, schemas) read numbers.
      static const char* kWords[] = {"-1", "0", "4294967296", "-2147483649", "99999999999999999999", "\r\n", ",", "\"", "=", "%"};
      const char* w = kWords[pick(std::size(kWords))];
      data.insert(data.begin() + static_cast<std::ptrdiff_t>(pick(data.size() + 1)), w, w + std::strlen(w));
      break;
    }
  }
  if (data.size() > maxLength) data.resize(maxLength);
}

}  // namespace

int main(int argc, char** argv) {
  double seconds = 0;
  uint64_t seed = 0;
  size_t maxLength = 1 << 20;
  std::vector<std::filesystem::path> inputs;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a.rfind("-seconds=", 0) == 0) {
      seconds = std::atof(a.c_str() + 9);
    } else if (a.rfind("-max_total_time=", 0) == 0) {
      seconds = std::atof(a.c_str() + 16);
    } else if (a.rfind("-seed=", 0) == 0) {
      seed = std::strtoull(a.c_str() + 6, nullptr, 10);
    } else if (a.rfind("-max_len=", 0) == 0) {
      maxLength = std::max<size_t>(1, std::strtoull(a.c_str() + 9, nullptr, 10));
    } else if (!a.empty() && a[0] == '-') {
      std::fprintf(stderr, "fuzz: unknown option %s\n", a.c_str());
      return 2;
    } else if (std::filesystem::is_directory(a)) {
      for (const auto& e : std::filesystem::directory_iterator(a))
        if (e.is_regular_file()) inputs.push_back(e.path());
    } else {
      inputs.emplace_back(a);
    }
  }
  std::sort(inputs.begin(), inputs.end());
  for (int sig : {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL}) std::signal(sig, OnFatalSignal);
  if (__sanitizer_set_death_callback) __sanitizer_set_death_callback(SaveCurrentInput);
  if (LLVMFuzzerInitialize) LLVMFuzzerInitialize(&argc, &argv);

  std::vector<std::vector<uint8_t>> corpus;
  uint64_t runs = 0;
  for (const auto& path : inputs) {
    std::vector<uint8_t> bytes;
    if (!ReadInput(path, bytes)) {
      std::fprintf(stderr, "fuzz: cannot read %s\n", path.c_str());
      return 2;
    }
    Run(bytes, runs++);
    corpus.push_back(std::move(bytes));
  }
  std::printf("%zu corpus inputs passed\n", corpus.size());
  if (seconds <= 0) return 0;

  if (seed == 0) seed = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  std::printf("mutating for %.1f s, seed %llu\n", seconds, static_cast<unsigned long long>(seed));
  std::fflush(stdout);
  std::mt19937_64 random(seed);
  if (corpus.empty()) corpus.emplace_back();
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < end) {
    std::vector<uint8_t> data = corpus[static_cast<size_t>(random() % corpus.size())];
    const int edits = 1 + static_cast<int>(random() % 6);
    for (int e = 0; e < edits; ++e) Mutate(data, corpus, random, maxLength);
    Run(data, runs++);
  }
  std::printf("%llu runs passed\n", static_cast<unsigned long long>(runs));
  return 0;
}
