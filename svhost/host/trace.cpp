#include "trace.h"

#include <stdexcept>

namespace svhost {

Trace::~Trace() {
  if (file_) std::fclose(file_);
}

void Trace::Open(const std::string& path) {
  if (file_) std::fclose(file_);
  file_ = std::fopen(path.c_str(), "w");
  if (!file_) throw std::runtime_error(path + ": cannot open the trace file for writing");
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
  if (!file_) return;
  std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  std::fputs(text.c_str(), file_);
  std::fputc('\n', file_);
  std::fflush(file_);
}

} // namespace svhost
