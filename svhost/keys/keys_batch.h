// `svhost keys --jobs N`: several audio files, each in a process of its own,
// up to N at a time.
//
// The host keeps one current host per process and calls an effect from one
// thread at a time, and a loaded plug-in's globals belong to its process; so
// files run side by side as separate processes, never as threads of one.
// Each is a fresh svhost process (process/child_start.h) that learns its
// file's job from the job alone. A file whose run fails, or whose process
// dies, is reported and the others still finish.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace svhost {

struct BatchOutcome {
  std::string name; // what the file was called on the command line
  bool ok = false;
  std::string text; // the summary of a finished file, or why it failed
};

// Runs the child work named `work` on `job_of(i)` for i = 0 ..
// names.size() - 1, each in a child process, at most `jobs` at a time, in
// the order given. The work (RunBatchWorker in the child) returns a
// one-line summary, or throws: its what() is the failure. `done` hears each
// outcome as it comes in (in the order the files finish). Returns every
// outcome in the order of `names`.
std::vector<BatchOutcome> RunBatch(const std::vector<std::string>& names, int jobs, const std::string& work,
                                   const std::function<nlohmann::json(size_t)>& job_of,
                                   const std::function<void(const BatchOutcome&, size_t finished)>& done);

// The worker's side, in the child work RunBatch named: ties the worker's end
// to its parent's, runs `work` on the job `job_of` gave and hands the
// outcome over on `outcome_fd`. Returns the worker's exit code.
int RunBatchWorker(const nlohmann::json& job, int outcome_fd,
                   const std::function<std::string(const nlohmann::json& job)>& work);

// The output file of `audio` in `dir`: its stem and `extension` (song.csv),
// or with `keep_extension` its whole name and `extension` (song.wav.csv), so
// that one song in several formats gets one output each.
std::string BatchOutputPath(const std::string& dir, const std::string& audio, const std::string& extension,
                            bool keep_extension);

// The first two files of `audio` whose outputs in one folder would have the
// same name, as a message; empty when every name is distinct.
std::string BatchNameClash(const std::vector<std::string>& audio, const std::string& extension, bool keep_extension);

} // namespace svhost
