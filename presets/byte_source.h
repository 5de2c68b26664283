// Bytes that can be read at any offset: an open file (InputFile, file_ops.h) or a
// buffer in memory, such as the archives compiled into the program. The ZIP reader
// reads through this, so it can list an embedded archive's entries before anything
// is written to disk.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

namespace larkbox {

class ByteSource {
 public:
  virtual ~ByteSource() = default;

  // The number of bytes; fixed for the source's lifetime.
  virtual std::uint64_t size() const = 0;
  // Reads exactly `size` bytes at `offset`; false when the range goes past the end or
  // a read fails.
  virtual bool readAt(std::uint64_t offset, char* data, std::size_t size) const = 0;
};

// A buffer in memory; the buffer must outlive the source.
class MemoryBytes final : public ByteSource {
 public:
  explicit MemoryBytes(std::span<const unsigned char> bytes) : bytes_(bytes) {}

  std::uint64_t size() const override { return bytes_.size(); }
  bool readAt(std::uint64_t offset, char* data, std::size_t size) const override {
    if (offset > bytes_.size() || size > bytes_.size() - offset) return false;
    if (size > 0) std::memcpy(data, bytes_.data() + offset, size);
    return true;
  }

 private:
  std::span<const unsigned char> bytes_;
};

}  // namespace larkbox
