// What every fuzz target defines, as libFuzzer calls it, and what they share.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
// Optional: run once before the first input.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) __attribute__((weak));

namespace kadro::fuzz {

// A fresh KADRO_HOME of the run's own in the temporary folder (removed when the run ends), so a
// target never touches the user's files. Answers its path; made once.
const std::string& FuzzHome();

// Writes the bytes to a file of that name in FuzzHome(); answers its path.
std::string WriteInput(const std::string& name, const uint8_t* data, size_t size);

}  // namespace kadro::fuzz
