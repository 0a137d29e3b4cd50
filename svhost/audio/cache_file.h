// An anonymous temporary file of stereo frames of signed 16-bit samples, or
// of 24-bit samples held in 32 bits for sources deeper than 16 bits: the
// decoded (and resampled) form of a source at one rate. The file is unlinked as soon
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
  // The samples are int16_t, or int32_t when `wide`.
  CacheFile(const std::string& owner, bool wide);
  ~CacheFile();
  CacheFile(const CacheFile&) = delete;
  CacheFile& operator=(const CacheFile&) = delete;

  // Appends `count` frames (2 × count samples of the file's width). Throws
  // AudioError when the disk refuses them, or when the file was abandoned.
  void Append(const int16_t* frames, int64_t count) { AppendBytes(frames, count, false); }
  void Append(const int32_t* frames, int64_t count) { AppendBytes(frames, count, true); }
  bool Wide() const { return wide_; }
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
  void Read(int64_t first, int64_t count, int16_t* out) const { ReadBytes(first, count, out, false); }
  void Read(int64_t first, int64_t count, int32_t* out) const { ReadBytes(first, count, out, true); }

 private:
  [[noreturn]] void Fail(const std::string& what) const;
  // Throws AudioError unless `wide` is the file's width.
  int64_t FrameBytes(bool wide) const;
  void AppendBytes(const void* frames, int64_t count, bool wide);
  void ReadBytes(int64_t first, int64_t count, void* out, bool wide) const;

  std::string owner_;
  bool wide_;
  int fd_ = -1;
  mutable std::mutex mutex_;
  mutable std::condition_variable grown_;
  int64_t frames_ = 0;
  bool finished_ = false, abandoned_ = false;
  std::string error_;
};

} // namespace svhost
