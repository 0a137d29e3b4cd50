#include "output_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "temporary_files.h"

#ifdef _WIN32
// svhost.exe (which only loads plug-ins and writes its trace) has no
// symbolic links, descriptor flags or mkostemp to use: the same contract is
// kept with what Windows offers.
#include <io.h>
#include <windows.h>
#endif
#ifndef O_NOFOLLOW
#define O_NOFOLLOW 0
#endif
#ifndef O_NOCTTY
#define O_NOCTTY 0
#endif
#ifndef O_CLOEXEC
#define O_CLOEXEC 0
#endif
#ifndef O_BINARY
#define O_BINARY 0
#endif

namespace svhost {

namespace fs = std::filesystem;

namespace {

// Links followed at most, as the system itself allows.
constexpr int kMaxLinks = 40;

// The file a path finally names: symbolic links followed one by one, also
// when the last one points to a name not yet taken (then that name is the
// target). Returns "" with errno set when the chain is too long.
std::string ResolveLinks(const std::string& path) {
#ifdef _WIN32
  return path;
#else
  fs::path current(path);
  for (int hops = 0; hops <= kMaxLinks; ++hops) {
    struct stat st;
    if (lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return current.string();
    std::error_code ec;
    const fs::path next = fs::read_symlink(current, ec);
    if (ec) {
      errno = ec.value();
      return "";
    }
    current = next.is_absolute() ? next : current.parent_path() / next;
  }
  errno = ELOOP;
  return "";
#endif
}

// The descriptor a name such as /dev/stdout or /dev/fd/3 stands for, or -1.
// Such a name is written through the descriptor the program already holds:
// reopening it would start a file redirected with >> from its beginning,
// and resolving it would lead into /proc.
int NamedDescriptor(const std::string& path) {
  if (path == "/dev/stdout") return STDOUT_FILENO;
  if (path == "/dev/stderr") return STDERR_FILENO;
  for (const char* prefix : {"/dev/fd/", "/proc/self/fd/"}) {
    const std::string p(prefix);
    if (path.compare(0, p.size(), p) != 0 || path.size() == p.size() || path.size() > p.size() + 9) continue;
    int fd = 0;
    for (size_t i = p.size(); i < path.size(); ++i) {
      if (path[i] < '0' || path[i] > '9') return -1;
      fd = fd * 10 + (path[i] - '0');
    }
    return fd;
  }
  return -1;
}

// The longest name a folder entry takes on the file systems svhost writes to.
constexpr size_t kMaxNameBytes = 255;

// The name of the temporary file of `filename`, in the same folder: hidden,
// marked as svhost's, ending in mkostemp's six placeholders. A long name
// (up to the longest a folder takes) keeps only as much of itself as fits.
std::string TemporaryName(const std::string& filename) {
  static const std::string kSuffix = ".svhost-XXXXXX";
  const size_t room = kMaxNameBytes - 1 - kSuffix.size();
  return "." + filename.substr(0, std::min(filename.size(), room)) + kSuffix;
}

// The mode a newly created file gets (0666 less the umask).
mode_t NewFileMode() {
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

} // namespace

OutputFile::OutputFile(const std::string& path, Mode mode) : path_(path) {
  if (path.empty()) throw OutputError("an output file name is empty");
  if (path == kStandardOutput) {
    fd_ = STDOUT_FILENO;
    ownsFd_ = false;
    target_ = "standard output";
    return;
  }
  if (const int fd = NamedDescriptor(path); fd >= 0) {
#ifndef _WIN32
    if (fcntl(fd, F_GETFD) < 0) Fail("cannot write", errno);
#endif
    fd_ = fd;
    ownsFd_ = false;
    target_ = path;
    return;
  }
  target_ = ResolveLinks(path);
  if (target_.empty()) Fail("cannot follow the link", errno);
  struct stat st;
  const bool exists = stat(target_.c_str(), &st) == 0;
  if (!exists && errno != ENOENT) Fail("cannot write", errno);
  if (exists && S_ISDIR(st.st_mode)) Fail("cannot write", EISDIR);
  if (mode == Mode::kLive) {
    // The links are resolved already: one planted since is not followed.
    fd_ = open(target_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd_ < 0) Fail("cannot open for writing", errno);
    return;
  }
  if (!exists) {
    OpenTemporary(NewFileMode());
  } else if (S_ISREG(st.st_mode)) {
    OpenTemporary(st.st_mode & 07777);
  } else {
    OpenDirect(O_WRONLY | O_NOCTTY | O_CLOEXEC);
  }
}

OutputFile::~OutputFile() {
  CloseDescriptor();
  RemoveTemporary();
}

void OutputFile::Fail(const std::string& what, int error_number) {
  std::string message = (path_ == kStandardOutput ? std::string("standard output") : path_) + ": " + what;
  if (error_number != 0) message += ": " + std::string(std::strerror(error_number));
  throw OutputError(message);
}

void OutputFile::OpenDirect(int flags) {
  fd_ = open(target_.c_str(), flags);
  if (fd_ < 0) Fail("cannot open for writing", errno);
}

void OutputFile::OpenTemporary(mode_t mode) {
  const fs::path target(target_);
  const fs::path dir = target.has_parent_path() ? target.parent_path() : fs::path(".");
  std::string name = (dir / TemporaryName(target.filename().string())).string();
  // mkostemp creates the name exclusively (O_CREAT | O_EXCL): it never
  // opens an existing file or follows a link planted under that name.
#ifdef _WIN32
  // The same exclusive creation, with names of our own.
  const std::string stem = name.substr(0, name.size() - 6);
  for (unsigned attempt = 0; fd_ < 0 && attempt < 1000; ++attempt) {
    name = stem + std::to_string(GetCurrentProcessId() % 1000) + std::to_string(attempt);
    fd_ = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_BINARY, 0666);
    if (fd_ < 0 && errno != EEXIST) break;
  }
  if (fd_ < 0) Fail("cannot create a temporary file in its folder", errno);
  temp_ = name;
  tempListed_ = std::make_unique<SignalRemovedFile>(temp_);
#else
#ifdef O_TMPFILE
  // Where the file system allows, the file has no name until it is
  // complete: no kill, however sudden, can leave it behind.
  fd_ = open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, mode); // readable for writers that read back
  if (fd_ >= 0) {
    unnamed_ = true;
    temp_ = name; // the pattern of the name it gets at the end
    if (fchmod(fd_, mode) != 0) Fail("cannot set the file's mode", errno);
    return;
  }
#endif
  fd_ = mkostemp(name.data(), O_CLOEXEC);
  if (fd_ < 0) Fail("cannot create a temporary file in its folder", errno);
  temp_ = name;
  tempListed_ = std::make_unique<SignalRemovedFile>(temp_);
  if (fchmod(fd_, mode) != 0) Fail("cannot set the file's mode", errno);
#endif
}

void OutputFile::Write(const char* data, size_t size) {
  stream_.flush();
  if (!buffer_.error.empty()) throw OutputError(buffer_.error);
  WriteBytes(data, size);
}

void OutputFile::WriteBytes(const char* data, size_t size) {
  if (fd_ < 0) Fail("cannot write: the file is already closed", 0);
  while (size > 0) {
    const ssize_t n = ::write(fd_, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      Fail("cannot write", errno);
    }
    if (n == 0) Fail("cannot write", EIO);
    data += n;
    size -= size_t(n);
  }
}

int64_t OutputFile::Seek(int64_t offset, int whence) {
  stream_.flush();
  if (!buffer_.error.empty()) throw OutputError(buffer_.error);
  if (fd_ < 0) Fail("cannot seek: the file is already closed", 0);
  if (!Seekable()) Fail("cannot seek: not a file", ESPIPE);
#ifdef _WIN32
  const int64_t at = _lseeki64(fd_, offset, whence);
#else
  const int64_t at = int64_t(lseek(fd_, off_t(offset), whence));
#endif
  if (at < 0) Fail("cannot seek", errno);
  return at;
}

bool OutputFile::Seekable() const {
  if (fd_ < 0) return false;
  struct stat st;
  return fstat(fd_, &st) == 0 && S_ISREG(st.st_mode);
}

void OutputFile::CloseDescriptor() {
  if (fd_ >= 0 && ownsFd_) close(fd_);
  fd_ = -1;
}

void OutputFile::RemoveTemporary() {
  if (!temp_.empty() && !unnamed_) unlink(temp_.c_str());
  temp_.clear();
  tempListed_.reset();
}

void OutputFile::Commit() {
  stream_.flush();
  if (!buffer_.error.empty()) throw OutputError(buffer_.error);
  if (fd_ < 0) Fail("cannot write: the file is already closed", 0);
  if (unnamed_) NameUnnamed();
  const int fd = fd_;
  fd_ = -1;
  if (!ownsFd_) return;
  if (close(fd) != 0) Fail("cannot write", errno);
  if (temp_.empty()) return;
#ifdef _WIN32
  if (!MoveFileExA(temp_.c_str(), target_.c_str(), MOVEFILE_REPLACE_EXISTING))
    Fail("cannot put the written file in place", EACCES);
#else
  if (std::rename(temp_.c_str(), target_.c_str()) != 0) Fail("cannot put the written file in place", errno);
#endif
  temp_.clear();
  tempListed_.reset();
}

void OutputFile::NameUnnamed() {
#ifndef _WIN32
  // The unnamed file is linked under a fresh temporary name (a link cannot
  // replace a file), then renamed over the target as a named one is.
  const std::string fd_path = "/proc/self/fd/" + std::to_string(fd_);
  for (int attempt = 0;; ++attempt) {
    std::string name = temp_;
    char unique[8];
    std::snprintf(unique, sizeof unique, "%06x", unsigned((getpid() << 7) + attempt) & 0xFFFFFFu);
    name.replace(name.size() - 6, 6, unique); // as long as mkostemp's placeholders
    if (linkat(AT_FDCWD, fd_path.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
      temp_ = name;
      break;
    }
    if (errno != EEXIST || attempt == 100) Fail("cannot put the written file in place", errno);
  }
  unnamed_ = false;
  tempListed_ = std::make_unique<SignalRemovedFile>(temp_);
#endif
}

OutputFile::Buffer::int_type OutputFile::Buffer::overflow(int_type c) {
  if (sync() != 0) return traits_type::eof();
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  *pptr() = traits_type::to_char_type(c);
  pbump(1);
  return c;
}

int OutputFile::Buffer::sync() {
  const size_t pending = size_t(pptr() - pbase());
  setp(storage_, storage_ + sizeof storage_);
  if (!error.empty()) return -1;
  try {
    owner_->WriteBytes(storage_, pending);
  } catch (const OutputError& e) {
    error = e.what();
    return -1;
  }
  return 0;
}

void WriteOutputFile(const std::string& path, const std::string& bytes) {
  OutputFile out(path);
  out.Write(bytes);
  out.Commit();
}

} // namespace svhost
