// `svhost keys --jobs N`: several audio files, each in a process of its own,
// up to N at a time.
//
// The host keeps one current host per process and calls an effect from one
// thread at a time, and a loaded plug-in's globals belong to its process; so
// files run side by side as separate processes (fork), never as threads of
// one. A file whose run fails, or whose process dies, is reported and the
// others still finish.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace svhost {

struct BatchOutcome {
  std::string name; // what the file was called on the command line
  bool ok = false;
  std::string text; // the summary of a finished file, or why it failed
};

// Runs `work(i)` for i = 0 .. names.size() - 1, each in a child process, at
// most `jobs` at a time, in the order given. `work` returns a one-line
// summary, or throws: its what() is the failure. `done` hears each outcome
// as it comes in (in the order the files finish). Returns every outcome in
// the order of `names`.
std::vector<BatchOutcome> RunBatch(const std::vector<std::string>& names, int jobs,
                                   const std::function<std::string(size_t)>& work,
                                   const std::function<void(const BatchOutcome&, size_t finished)>& done);

// The output file of `audio` in `dir`: its stem and `extension` (song.csv),
// or with `keep_extension` its whole name and `extension` (song.wav.csv), so
// that one song in several formats gets one output each.
std::string BatchOutputPath(const std::string& dir, const std::string& audio, const std::string& extension,
                            bool keep_extension);

// The first two files of `audio` whose outputs in one folder would have the
// same name, as a message; empty when every name is distinct.
std::string BatchNameClash(const std::vector<std::string>& audio, const std::string& extension, bool keep_extension);

} // namespace svhost
