// Image memory with guard bytes on both sides: a known pattern just before
// and just after the pixels, so that a plug-in writing outside an image the
// host gave it is caught after the command instead of silently corrupting
// whatever lies next to it. An image's row padding (the bytes after each
// row's pixels, up to the next row) holds the pattern too, so a write one
// pixel past the end of a row is caught like one past the end of the image.
// Every live block is listed, so the host can check them all after each
// command.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace svhost {

// How an image lies in its block: `rows` rows of `rowBytes` each, whose
// first `pixelBytes` are pixels of `bytesPerPixel` each.
struct ImageRows {
  size_t rows = 0;
  size_t rowBytes = 0;
  size_t pixelBytes = 0;
  size_t bytesPerPixel = 1;
};

class GuardedBlock {
 public:
  static constexpr size_t kGuardBytes = 64;
  static constexpr unsigned char kGuardPattern = 0xA5;

  // Zeroed bytes; `what` names the memory in messages ("a 64 x 48 image the
  // host allocated"). Null when the memory cannot be had.
  static std::unique_ptr<GuardedBlock> New(size_t size, std::string what);
  // Zeroed pixels laid out as `image` says, its row padding guarded, and a
  // guard of at least a whole row on each side: an effect that writes one
  // row too many is caught before it damages memory next to the image.
  static std::unique_ptr<GuardedBlock> NewImage(const ImageRows& image, std::string what);
  ~GuardedBlock();
  GuardedBlock(const GuardedBlock&) = delete;
  GuardedBlock& operator=(const GuardedBlock&) = delete;

  unsigned char* data() { return bytes_.get() + guard_; }
  const unsigned char* data() const { return bytes_.get() + guard_; }
  size_t size() const { return size_; }
  size_t guardBytes() const { return guard_; }
  const std::string& what() const { return what_; }

  // Whether every guard byte still holds the pattern; Rearm writes it again.
  bool Intact() const;
  void Rearm();
  // What was written where it should not have been, as a sentence ("wrote 1
  // pixel past the end of row 0 of the 48 x 22 output"); "" when intact.
  std::string Damage() const;

 private:
  static std::unique_ptr<GuardedBlock> Make(size_t size, size_t guard, const ImageRows& image, std::string what);
  GuardedBlock(std::unique_ptr<unsigned char[]> bytes, size_t size, size_t guard, const ImageRows& image,
               std::string what);
  std::unique_ptr<unsigned char[]> bytes_;
  size_t size_;
  size_t guard_;
  ImageRows image_; // rows == 0 for memory that is not an image
  std::string what_;
};

// What every live block whose guards were written over says (its Damage()),
// each block re-armed so that one stray write is reported once.
std::vector<std::string> DamagedGuardedBlocks();

} // namespace svhost
