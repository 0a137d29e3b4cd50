// Files that svhost writes (project.json, traces, PNGs, keyframe files,
// plots), written so that bad paths never cost the user a file:
// - a regular file (or a name not yet taken) is written to a temporary file
//   in the target's folder and renamed over the target only once every byte
//   is written; a failure leaves the old file as it was and no temporary
//   file behind. Where the file system allows (O_TMPFILE) the temporary file
//   has no name until it is complete, so that not even SIGKILL leaves it
//   behind; elsewhere it is uniquely named, created exclusively;
// - a symbolic link is followed to its final target, which is then replaced
//   the same way (the link stays a link);
// - a device or FIFO (/dev/null, /dev/stdout, a pipe) is written directly,
//   never replaced;
// - "-" is standard output; /dev/stdout, /dev/stderr and /dev/fd/N write to
//   the descriptor the program holds.
// A live output (a log such as the trace, read while it grows and after a
// crash) is written in place instead: the final target of its links is
// truncated and written, never a link planted under that name.
// Every failure throws OutputError naming the path and the system's reason.
#pragma once

#include <cstdint>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <streambuf>
#include <sys/types.h>
#include <string>

namespace svhost {

class SignalRemovedFile;

struct OutputError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The name that stands for standard output.
inline constexpr const char* kStandardOutput = "-";

class OutputFile {
 public:
  enum class Mode { kReplace, kLive };

  // Opens `path` for writing as described above. Throws OutputError.
  explicit OutputFile(const std::string& path, Mode mode = Mode::kReplace);
  // Without Commit() the output is discarded: the temporary file is removed
  // and the target keeps what it had.
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Writes bytes; throws OutputError at the first failure.
  void Write(const char* data, size_t size);
  void Write(const std::string& text) { Write(text.data(), text.size()); }

  // A stream over Write() for writers that produce text piece by piece. A
  // failed write sets the stream's badbit; Commit() then throws the reason.
  std::ostream& Stream() { return stream_; }

  // Moves the write position, as lseek does (SEEK_SET, SEEK_CUR, SEEK_END),
  // for writers that go back to fill in a header once the body is written
  // (containers of video). Only a file can seek: a device, a FIFO or
  // standard output throws OutputError, as does any other failure. Returns
  // the new position.
  int64_t Seek(int64_t offset, int whence);

  // Whether Seek() can work: the output is a file (temporary or direct).
  bool Seekable() const;

  // Finishes the output: flushes the stream, closes the file and, for a
  // temporary file, renames it over the target. Throws OutputError.
  void Commit();

  // The descriptor the bytes go to, for a writer that writes through it
  // itself (a library that also seeks) instead of Write(); it stays owned
  // by the OutputFile. -1 once committed.
  int Descriptor() const { return fd_; }

  // The path as given, for messages.
  const std::string& path() const { return path_; }

 private:
  class Buffer : public std::streambuf {
   public:
    explicit Buffer(OutputFile* owner) : owner_(owner) { setp(storage_, storage_ + sizeof storage_); }
    std::string error; // the first failure while streaming

   protected:
    int_type overflow(int_type c) override;
    int sync() override;

   private:
    OutputFile* owner_;
    char storage_[1 << 16];
  };

  [[noreturn]] void Fail(const std::string& what, int error_number);
  void OpenDirect(int flags);
  void OpenTemporary(mode_t mode);
  void WriteBytes(const char* data, size_t size);
  void CloseDescriptor();
  void RemoveTemporary();
  void NameUnnamed();

  std::string path_;                              // as given
  std::string target_;                            // the file that receives the bytes (links resolved)
  std::string temp_;                              // the temporary file, empty when writing directly
  bool unnamed_ = false;                          // temp_ is only the pattern of an unnamed file's name
  std::unique_ptr<SignalRemovedFile> tempListed_; // removes temp_ if a signal ends the program
  int fd_ = -1;
  bool ownsFd_ = true; // false for standard output
  Buffer buffer_{this};
  std::ostream stream_{&buffer_};
};

// Writes `bytes` to `path` as an OutputFile and commits it.
void WriteOutputFile(const std::string& path, const std::string& bytes);

} // namespace svhost
