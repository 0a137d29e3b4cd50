/*
 * Holds one rate's decoded frames in an unnamed temporary file that a decode pass appends to while
 * readers take windows from it. The mutex guards the frame count and the finished, error and
 * abandoned flags. The bytes themselves are written and read outside the lock, with pwrite and
 * pread at computed offsets. Each append raises the count only after its bytes land, then wakes
 * waiting readers. Finish ends every wait, and Abandon makes the next append throw so the decode
 * pass stops.
 */
#include "audio/cache_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "audio/audio_error.h"

namespace svhost {
CacheFile::CacheFile(const std::string& owner, bool wide) : owner_(owner), wide_(wide) {
  std::error_code ec;
  const auto dir = std::filesystem::temp_directory_path(ec);
  if (ec) Fail("no temporary folder for the decoded audio (" + ec.message() + ")");
  std::string name = (dir / "svhost-audio-XXXXXX").string();
  fd_ = mkstemp(name.data());
  if (fd_ < 0) Fail("cannot create a temporary file in " + dir.string() + " (" + std::strerror(errno) + ")");
  // The name is removed at once: the open descriptor keeps the data until close, and nothing is
  // left in the temporary folder afterwards.
  unlink(name.c_str());
}

CacheFile::~CacheFile() {
  if (fd_ >= 0) close(fd_);
}

void CacheFile::Fail(const std::string& what) const { throw AudioError("audio file \"" + owner_ + "\": " + what); }

int64_t CacheFile::Frames() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return frames_;
}

void CacheFile::Finish(const std::string& error) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    finished_ = true;
    error_ = error;
  }
  grown_.notify_all();
}

void CacheFile::Abandon() {
  std::lock_guard<std::mutex> lock(mutex_);
  abandoned_ = true;
}

int64_t CacheFile::FrameBytes(bool wide) const {
  // A frame is 4 bytes at 16 bits (2 × 2) and 8 at 24 bits (2 × 4), so a mismatched width would
  // misplace every offset.
  if (wide != wide_) Fail("decoded audio asked for at another sample width than it was stored at");
  return wide ? 2 * int64_t(sizeof(int32_t)) : 2 * int64_t(sizeof(int16_t));
}

void CacheFile::AppendBytes(const void* frames, int64_t count, bool wide) {
  const int64_t frame_bytes = FrameBytes(wide);
  int64_t written = 0;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (abandoned_) Fail("decoding stopped: the audio is no longer needed");
    written = frames_;
  }
  const char* bytes = static_cast<const char*>(frames);
  int64_t left = count * frame_bytes;
  off_t at = static_cast<off_t>(written * frame_bytes);
  while (left > 0) {
    const ssize_t n = pwrite(fd_, bytes, static_cast<size_t>(left), at);
    // An interrupted write is retried; a write of zero bytes is reported as a full disk.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0)
      Fail(std::string("cannot write the decoded audio to disk (") + (n == 0 ? "disk full" : std::strerror(errno)) +
           ")");
    bytes += n;
    left -= n;
    at += n;
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // This is raised only after every byte is written, so a reader woken by it never reads frames
    // that are not yet on disk.
    frames_ = written + count;
  }
  grown_.notify_all();
}

void CacheFile::ReadBytes(int64_t first, int64_t count, void* out, bool wide) const {
  const int64_t frame_bytes = FrameBytes(wide);
  int64_t written = 0;
  {
    std::unique_lock<std::mutex> lock(mutex_);
    grown_.wait(lock, [&] { return finished_ || frames_ >= first + count; });
    // A failed pass throws only when the wanted frames are missing; frames stored before the error
    // are still served.
    if (frames_ < first + count && !error_.empty()) throw AudioError(error_);
    written = frames_;
  }
  // A pass that finished cleanly without these frames ended where its
  // decoder did, short of the length the header gave: the rest is silence.
  const int64_t stored = std::clamp<int64_t>(written - first, 0, count);
  char* bytes = static_cast<char*>(out);
  // For example, with 100 frames written, first 90 and count 20, stored is 10, so the last 10
  // frames are zeroed.
  std::memset(bytes + stored * frame_bytes, 0, size_t((count - stored) * frame_bytes));
  int64_t left = stored * frame_bytes;
  off_t at = static_cast<off_t>(first * frame_bytes);
  while (left > 0) {
    const ssize_t n = pread(fd_, bytes, static_cast<size_t>(left), at);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0)
      Fail(std::string("cannot read the decoded audio back (") +
           (n == 0 ? "file shorter than written" : std::strerror(errno)) + ")");
    bytes += n;
    left -= n;
    at += n;
  }
}

} // namespace svhost
