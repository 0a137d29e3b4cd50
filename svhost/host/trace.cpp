/*
 * Writes trace lines to a live output file and, once KeepInMemory is on, also keeps them in
 * memory. Write builds a plug-in call line and WriteCommand takes a command line as given. Both
 * return at once when the trace has neither a file nor keeping, then pass through WriteLine, which
 * flushes each line. Open closes any earlier file first.
 */
#include "trace.h"

#include <stdexcept>

namespace svhost {

Trace::~Trace() {
  try {
    Close();
  } catch (const std::exception&) {}
}

void Trace::Open(const std::string& path) {
  Close();
  file_ = std::make_unique<OutputFile>(path, OutputFile::Mode::kLive);
}

void Trace::Close() {
  if (!file_) return;
  // The file leaves file_ before Commit, so file_ is null even when Commit throws, and a later
  // Close or the destructor does nothing.
  std::unique_ptr<OutputFile> file = std::move(file_);
  file->Commit();
}

void Trace::Write(const std::string& cmd, const char* api, const char* suite, int version, const char* fn,
                  const nlohmann::json& args, const nlohmann::json& result) {
  if (!Enabled()) return;
  nlohmann::json line = {{"cmd", cmd}, {"api", api}};
  if (suite) {
    line["suite"] = suite;
    line["version"] = version;
  }
  line["fn"] = fn;
  line["args"] = args.is_null() ? nlohmann::json::object() : args;
  line["result"] = result;
  if (keep_) kept_.push_back(line);
  WriteLine(line);
}

void Trace::WriteCommand(const nlohmann::json& line) {
  if (!Enabled()) return;
  if (keep_) keptCommands_.push_back(line);
  WriteLine(line);
}

void Trace::WriteLine(const nlohmann::json& line) {
  if (!file_) return;
  std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  // Each line reaches the file at once, so that a run that crashes still
  // leaves the calls up to the crash.
  file_->Stream() << text << '\n' << std::flush;
}

} // namespace svhost
