// An anonymous temporary file of signed 16-bit stereo frames: the decoded
// (and resampled) form of a source at one rate. The file is unlinked as soon
// as it is made, so it disappears with its descriptor whatever happens to
// the process, and it is read back with pread: it costs disk and page cache,
// never the process's own memory.
#pragma once

#include <cstdint>
#include <string>

namespace svhost {

class CacheFile {
 public:
  // `owner` (the source file's path) only names the file in error messages.
  explicit CacheFile(const std::string& owner);
  ~CacheFile();
  CacheFile(const CacheFile&) = delete;
  CacheFile& operator=(const CacheFile&) = delete;

  // Appends `count` frames (2 × count samples). Throws AudioError when the
  // disk refuses them.
  void Append(const int16_t* frames, int64_t count);
  int64_t Frames() const { return frames_; }
  // Reads frames [first, first + count), which must lie inside the file.
  void Read(int64_t first, int64_t count, int16_t* out) const;

 private:
  [[noreturn]] void Fail(const std::string& what) const;

  std::string owner_;
  int fd_ = -1;
  int64_t frames_ = 0;
};

} // namespace svhost
