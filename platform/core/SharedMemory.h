// Named shared-memory blocks that other programs of the same user open by name: POSIX shared
// memory objects, made for the owner only (mode 0600). A block opened by name is used only when
// it belongs to this user and no one else may open it, and only as far as its real size reaches.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kadro::platform {

// A new UUID as text: 36 characters, lower-case hexadecimal digits in groups of 8, 4, 4, 4 and 12
// joined by hyphens (a random, version 4 UUID).
std::string NewUuidText();

class SharedMemory {
 public:
  // Makes a new block of exactly these bytes under the name; false when the name is taken or
  // the block cannot be made.
  static bool Create(const std::string& name, const std::vector<uint8_t>& bytes);
  // Reads up to `size` bytes of an existing block: false when it does not exist, is not this
  // user's own, or is shorter than asked.
  static bool Read(const std::string& name, size_t size, std::vector<uint8_t>* bytes);
  // Writes bytes at the start of an existing block that is at least that long.
  static bool Write(const std::string& name, const std::vector<uint8_t>& bytes);
  static bool Exists(const std::string& name);
  // Removes the name; the block lives on while a program still has it mapped.
  static bool Remove(const std::string& name);
};

}  // namespace kadro::platform
