// An anonymous temporary file of signed 16-bit stereo frames: the decoded
// (and resampled) form of a source at one rate. The file is unlinked as soon
// as it is made, so it disappears with its descriptor whatever happens to
// the process, and it is read back with pread: it costs disk and page cache,
// never the process's own memory.
//
// One thread may fill the file (the decode pass) while another reads it: a
// read waits until the pass has written its frames, and fails with the
// pass's error when the pass ended without them.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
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
  // disk refuses them, or when the file was abandoned.
  void Append(const int16_t* frames, int64_t count);
  int64_t Frames() const;
  // No more frames will come; a non-empty `error` says why the pass ended
  // early.
  void Finish(const std::string& error);
  // Makes the pass filling the file stop at its next append.
  void Abandon();
  // Reads frames [first, first + count), which must lie inside the length
  // the source's header gives: waits for the frames that are not written
  // yet; throws AudioError with the pass's error when it failed before them.
  // Frames past the end of a pass that finished without error (its decoder
  // ended before that length) are silence.
  void Read(int64_t first, int64_t count, int16_t* out) const;

 private:
  [[noreturn]] void Fail(const std::string& what) const;

  std::string owner_;
  int fd_ = -1;
  mutable std::mutex mutex_;
  mutable std::condition_variable grown_;
  int64_t frames_ = 0;
  bool finished_ = false, abandoned_ = false;
  std::string error_;
};

} // namespace svhost
