// Whole writes and reads on the descriptors of a pipe between a process and
// a child it started, carried on across interruptions by signals (POSIX).
#pragma once

#include <string>

namespace svhost {

// Writes every byte to `fd`; stops early, quietly, when the reader is gone
// (no SIGPIPE ends the process) or the descriptor fails (the reader then
// sees a short message).
void WriteAll(int fd, const std::string& bytes);

// Everything `fd` gives until its end (or its first error).
std::string ReadAll(int fd);

} // namespace svhost
