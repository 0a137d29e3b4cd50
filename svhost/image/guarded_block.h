// Image memory with guard bytes on both sides: a known pattern just before
// and just after the pixels, so that a plug-in writing outside an image the
// host gave it is caught after the command instead of silently corrupting
// whatever lies next to it. Every live block is listed, so the host can check
// them all after each command.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace svhost {

class GuardedBlock {
 public:
  static constexpr size_t kGuardBytes = 64;
  static constexpr unsigned char kGuardPattern = 0xA5;

  // Zeroed bytes; `what` names the image in messages ("a 64 x 48 image the host allocated").
  // Null when the memory cannot be had.
  static std::unique_ptr<GuardedBlock> New(size_t size, std::string what);
  ~GuardedBlock();
  GuardedBlock(const GuardedBlock&) = delete;
  GuardedBlock& operator=(const GuardedBlock&) = delete;

  unsigned char* data() { return bytes_.get() + kGuardBytes; }
  const unsigned char* data() const { return bytes_.get() + kGuardBytes; }
  size_t size() const { return size_; }
  const std::string& what() const { return what_; }

  // Whether both guards still hold the pattern; Rearm writes it again.
  bool Intact() const;
  void Rearm();

 private:
  GuardedBlock(std::unique_ptr<unsigned char[]> bytes, size_t size, std::string what);
  std::unique_ptr<unsigned char[]> bytes_;
  size_t size_;
  std::string what_;
};

// What every live block whose guards were written over holds (its `what`),
// each block re-armed so that one stray write is reported once.
std::vector<std::string> DamagedGuardedBlocks();

} // namespace svhost
