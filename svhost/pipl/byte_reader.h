// Bounds-checked little-endian reads from a file held in memory. Every read
// outside the bytes throws PiplError naming the file and what was read, so
// that a damaged or truncated library gives a clear error and never a read
// past the buffer.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pipl.h"

namespace svhost {

class ByteReader {
 public:
  ByteReader(const uint8_t* data, uint64_t size, std::string file)
      : bytes_(data), size_(size), file_(std::move(file)) {}
  ByteReader(const std::vector<uint8_t>& bytes, std::string file)
      : ByteReader(bytes.data(), bytes.size(), std::move(file)) {}

  uint64_t Size() const { return size_; }
  const std::string& File() const { return file_; }

  // Whether [at, at + count) lies inside the bytes (no overflow).
  bool Has(uint64_t at, uint64_t count) const { return at <= size_ && count <= size_ - at; }

  uint8_t U8(uint64_t at, const char* what) const { return uint8_t(Read(at, 1, what)); }
  uint16_t U16(uint64_t at, const char* what) const { return uint16_t(Read(at, 2, what)); }
  uint32_t U32(uint64_t at, const char* what) const { return uint32_t(Read(at, 4, what)); }
  uint64_t U64(uint64_t at, const char* what) const { return Read(at, 8, what); }

  // count bytes from at; throws when they do not all lie inside the file.
  std::vector<uint8_t> Bytes(uint64_t at, uint64_t count, const char* what) const {
    Require(at, count, what);
    return std::vector<uint8_t>(bytes_ + at, bytes_ + at + count);
  }

  // A NUL-terminated string starting at at; an unterminated one is an error.
  std::string CString(uint64_t at, const char* what) const {
    Require(at, 1, what);
    std::string out;
    for (uint64_t i = at; i < size_; ++i) {
      if (bytes_[i] == 0) return out;
      out += char(bytes_[i]);
    }
    Fail(std::string(what) + " runs past the end of the file");
  }

  // The same, read up to `max_length` bytes: a longer string is returned cut
  // to that length with *cut set, and no byte past it is read.
  std::string CString(uint64_t at, const char* what, size_t max_length, bool* cut) const {
    Require(at, 1, what);
    // Up to max_length bytes and the NUL after them.
    const uint64_t end = size_ - at > max_length ? at + max_length + 1 : size_;
    for (uint64_t i = at; i < end; ++i)
      if (bytes_[i] == 0) {
        *cut = false;
        return std::string(reinterpret_cast<const char*>(bytes_ + at), size_t(i - at));
      }
    if (end == size_) Fail(std::string(what) + " runs past the end of the file");
    *cut = true;
    return std::string(reinterpret_cast<const char*>(bytes_ + at), max_length);
  }

  [[noreturn]] void Fail(const std::string& what) const { throw PiplError(file_ + ": " + what); }

  void Require(uint64_t at, uint64_t count, const std::string& what) const {
    if (!Has(at, count))
      Fail(what + " lies outside the file (offset " + std::to_string(at) + ", " + std::to_string(count) +
           " bytes, file size " + std::to_string(size_) + ")");
  }

 private:
  uint64_t Read(uint64_t at, unsigned count, const char* what) const {
    Require(at, count, what);
    uint64_t v = 0;
    for (unsigned i = 0; i < count; ++i) v |= uint64_t(bytes_[at + i]) << (8 * i);
    return v;
  }

  const uint8_t* bytes_;
  uint64_t size_;
  std::string file_;
};

// The names a library exports, bounded so that a small crafted file whose
// many entries point at one long name cannot make svhost read and copy
// gigabytes: each name is read up to kMaxNameBytes (a longer one is listed
// cut, ending in "..."), and all of them together up to kMaxTotalBytes
// (more is refused as a damaged file).
class ExportNameList {
 public:
  static constexpr size_t kMaxNameBytes = 4096;
  static constexpr size_t kMaxTotalBytes = size_t(16) << 20;

  // Reads the name at `at`; throws PiplError past the total.
  void Add(const ByteReader& r, uint64_t at, const char* what) {
    bool cut = false;
    std::string name = r.CString(at, what, kMaxNameBytes, &cut);
    if (cut) name += "...";
    total_ += name.size() + 1;
    if (total_ > kMaxTotalBytes)
      r.Fail("the export names come to more than " + std::to_string(kMaxTotalBytes) + " bytes (after " +
             std::to_string(names_.size()) + " names): not a plug-in library");
    names_.push_back(std::move(name));
  }

  std::vector<std::string> Take() { return std::move(names_); }

 private:
  std::vector<std::string> names_;
  size_t total_ = 0;
};

} // namespace svhost
