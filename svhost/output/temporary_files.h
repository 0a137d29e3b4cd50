// Temporary files that must not outlive the program: the safe output file's
// temporaries (output_file.h) and other scratch files name themselves here
// while they exist, and a signal that ends the program (Ctrl-C, kill, a hang
// up, a closed pipe, a size limit) removes every one still listed before the
// program ends with that signal, as it would have without the handler.
#pragma once

#include <string>

namespace svhost {

// A file listed for removal at a fatal signal while this object lives. The
// destructor only takes the name off the list: removing or renaming the
// file in the normal course is the owner's work.
class SignalRemovedFile {
 public:
  explicit SignalRemovedFile(const std::string& path);
  ~SignalRemovedFile();
  SignalRemovedFile(const SignalRemovedFile&) = delete;
  SignalRemovedFile& operator=(const SignalRemovedFile&) = delete;

 private:
  int slot_ = -1; // -1 when the list was full (then the file is not listed)
};

// Installs the handler for the signals that end a program by default (one
// that is ignored, as under nohup, stays ignored). Call once, early in main.
void RemoveTemporariesOnSignal();

// The handler itself: removes the listed files and ends the program with
// `sig`. For code that takes a signal over for a while and hands a later one
// back (a second Ctrl-C during a run).
void EndBySignal(int sig);

// In a child process made by fork: forgets the parent's list, whose files
// belong to the parent, so that a signal ending the child leaves them alone.
void ForgetInheritedTemporaries();

} // namespace svhost
