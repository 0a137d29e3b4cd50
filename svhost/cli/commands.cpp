#include "commands.h"

#include <csignal>
#include <filesystem>
#include <unistd.h>
#include <iostream>
#include <memory>
#include <optional>

#include "expr/engine.h"
#include "host/host.h"
#include "isolated_run.h"
#ifndef SVHOST_NO_MEDIA
#include "keys_command.h"
#include "progress_display.h"
#endif
#include "output/run_files.h"
#include "output/temporary_files.h"
#include "pipl/pipl.h"
#include "plugin/library.h"
#ifndef _WIN32
#include "process/child_start.h"
#endif
#include "report/plugin_info.h"
#include "report/project_json.h"
#ifndef SVHOST_NO_MEDIA
#include "scenario/scenario.h"
#include "validate/check_runner.h"
#include "validate/validate_command.h"
#endif

namespace svhost {

namespace {

int g_exit = 0;
volatile std::sig_atomic_t g_signal = 0;

void OnInterrupt(int sig) {
  g_signal = sig;
  // A second signal ends the program at once (its temporary files removed).
  std::signal(sig, EndBySignal);
  static const char kText[] = "\nsvhost: interrupted: stopping after the current action (again to stop at once)\n";
  const ssize_t ignored = write(STDERR_FILENO, kText, sizeof kText - 1);
  (void)ignored;
}

// While a scenario loads and runs, SIGINT and SIGTERM stop it before the next
// action, so that project.json still tells what was done (during loading:
// nothing).
class InterruptHandlers {
 public:
  InterruptHandlers() {
    g_signal = 0;
    previousInt_ = std::signal(SIGINT, OnInterrupt);
    previousTerm_ = std::signal(SIGTERM, OnInterrupt);
  }
  ~InterruptHandlers() {
    std::signal(SIGINT, previousInt_);
    std::signal(SIGTERM, previousTerm_);
  }
  InterruptHandlers(const InterruptHandlers&) = delete;
  InterruptHandlers& operator=(const InterruptHandlers&) = delete;

 private:
  void (*previousInt_)(int);
  void (*previousTerm_)(int);
};

struct CommonOptions {
  std::string hostId = "FXTC";
  std::string trace;
  bool strict = false; // run: an expression error fails the run
};

A_long FourCC(const std::string& code) {
  A_long v = 0;
  for (char c : code) v = A_long((uint32_t(v) << 8) | uint8_t(c));
  return v;
}

void AddHostIdOption(CLI::App* cmd, CommonOptions& common) {
  cmd->add_option("--host-id", common.hostId, "four-character code of the host to pretend to be (e.g. PrMr)")
      ->check([](const std::string& v) { return v.size() == 4 ? std::string() : "must be four characters"; });
}

#ifndef SVHOST_NO_MEDIA // scenarios need audio, drawing and PNG output
int RunScenario(const std::string& scenario_path, const std::string& out_dir, const CommonOptions& common) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::create_directories(out_dir, ec);
  if (ec) {
    std::cerr << "svhost: " << out_dir << ": cannot create the output folder: " << ec.message() << "\n";
    return 2;
  }
  const std::string project_path = (fs::path(out_dir) / "project.json").string();
  int code = 0;
  std::string error;
  const InterruptHandlers interrupts;
  std::optional<Scenario> scenario;
  RunFiles files;
  try {
    files.AddInput(scenario_path, "the scenario");
    try {
      scenario = Scenario::Load(scenario_path);
      for (const auto& [path, role] : scenario->InputFiles()) files.AddInput(path, role);
    } catch (const std::exception& e) {
      error = e.what();
      code = 2;
    }
    files.ClaimOutput(project_path, "project.json");
    if (!common.trace.empty()) files.ClaimOutput(common.trace, "the trace");
  } catch (const std::exception& e) {
    std::cerr << "svhost: " << e.what() << "\n";
    return 2;
  }
  std::unique_ptr<Host> host;
  try {
    host = std::make_unique<Host>(HostOptions{FourCC(common.hostId), {13, 28}, common.trace});
  } catch (const std::exception& e) {
    std::cerr << "svhost: " << e.what() << "\n";
    return 2;
  }
  std::optional<size_t> actions_done;
  std::vector<std::string> written; // by the actions, listed at the end
  try {
    if (!scenario) throw std::runtime_error(error);
    scenario->Build(*host);
    ActionContext ctx{*host, scenario->Directory(), out_dir, &files, &g_signal};
    ProgressDisplay progress = ProgressDisplay::ForStandardError();
    // Progress lines name the action: "video 23/300 frames", "apply 23/300
    // keyframes" (Wavecrest's Apply counts its keyframes).
    ctx.onAction = [&progress](const std::string& kind) {
      progress.SetWork(kind, kind == "video" ? "frames" : "keyframes");
    };
    host->project().info.onText = [&progress](const std::string& text) { progress.Show(text); };
    try {
      scenario->Run(ctx);
    } catch (const InterruptedError& e) {
      error = e.what();
      actions_done = ctx.actionsDone;
      code = 128 + int(g_signal);
    } catch (const std::exception& e) {
      error = e.what();
      code = 1;
    }
    written = ctx.written;
    host->project().info.onText = nullptr;
    const long long failed = common.strict ? host->expressions().Disabled() : 0;
    if (code == 0 && failed > 0) {
      error = std::to_string(failed) + " expression" + (failed == 1 ? "" : "s") + " failed and " +
              (failed == 1 ? "was" : "were") + " disabled (--strict; the messages say which and why)";
      code = 1;
    }
  } catch (const std::exception& e) {
    error = e.what();
    code = 2;
  }
  host->Shutdown();
  try {
    host->trace().Close();
  } catch (const std::exception& e) {
    // Told in project.json too (and on standard error with its messages).
    host->messages().Add(e.what());
    if (code == 0) code = 1;
  }
  try {
    WriteProjectJson(*host, project_path, error, actions_done);
  } catch (const std::exception& e) {
    std::cerr << "svhost: " << e.what() << "\n";
    return 1;
  }
  if (!error.empty()) std::cerr << "svhost: " << error << "\n";
  for (const auto& m : host->messages().List()) std::cerr << "svhost: message: " << m << "\n";
  // Every file the run wrote, one a line, project.json last.
  if (!common.trace.empty() && common.trace != "-") written.push_back(common.trace);
  for (const auto& file : written) std::cout << file << "\n";
  std::cout << project_path << "\n";
  return code;
}
#endif

void PrintInfo(const nlohmann::json& info, bool as_json) {
  if (as_json)
    std::cout << info.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
  else
    std::cout << PluginInfoText(info);
}

// The PiPL and exports read from the file alone, with what keeps the host
// from calling the plug-in (its entry point not exported), or nothing when
// the file can be loaded; a file whose PiPL cannot be read is left to the
// loader, which says why.
std::optional<nlohmann::json> UnloadableInfo(const std::string& plugin_path) {
  nlohmann::json info;
  try {
    info = LibraryFileInfoJson(plugin_path);
  } catch (const std::exception&) {
    return std::nullopt;
  }
  std::vector<std::string> defined;
  try {
    defined = ReadLibraryFunctions(plugin_path);
  } catch (const std::exception&) {
    // A symbol table that cannot be read only leaves out the hint.
  }
  const std::string problem = EntryPointProblem(info, defined);
  if (problem.empty()) return std::nullopt;
  info["problem"] = problem;
  return info;
}

// What the loaded plug-in says of itself, as CBOR (the texts' bytes as they
// are, which JSON text would not keep). The job: the plug-in, the host ID
// and the trace file ("" for none).
std::string LoadedInfo(const nlohmann::json& job) {
  Host host(HostOptions{FourCC(job.at("hostId").get<std::string>()), {13, 28}, job.at("trace").get<std::string>()});
  LoadedPlugin& plugin = host.LoadPlugin(job.at("plugin").get<std::string>());
  nlohmann::json info = PluginInfoJson(host, plugin);
  host.Shutdown();
  host.trace().Close();
  info["messages"] = host.messages().List();
  const std::vector<uint8_t> bytes = nlohmann::json::to_cbor(info);
  return std::string(bytes.begin(), bytes.end());
}

constexpr IsolatedWork kLoadedInfo = {"info", LoadedInfo};

int ShowInfo(const std::string& plugin_path, bool as_json, const CommonOptions& common) {
  try {
    // A library built for another system (a .aex here) cannot be loaded:
    // what its file says is all there is to show.
    if (!IsLibraryOfThisSystem(plugin_path)) {
      PrintInfo(LibraryFileInfoJson(plugin_path), as_json);
      return 0;
    }
    RunFiles files;
    files.AddInput(plugin_path, "the plug-in");
    if (!common.trace.empty()) files.ClaimOutput(common.trace, "the trace");
    if (std::optional<nlohmann::json> unloadable = UnloadableInfo(plugin_path)) {
      PrintInfo(*unloadable, as_json);
      std::cerr << "svhost: " << plugin_path << ": " << (*unloadable)["problem"].get<std::string>() << "\n";
      return 2;
    }
    // Loading runs the library's own code (its constructors, then global
    // setup): in a process of its own, so that a crash there is reported.
    std::string cbor;
    try {
      cbor = RunIsolated(kLoadedInfo, {{"plugin", plugin_path}, {"hostId", common.hostId}, {"trace", common.trace}});
    } catch (const IsolatedRunError& e) {
      throw std::runtime_error(plugin_path + ": the plug-in " + e.what() +
                               " while it was loaded and asked for its information");
    }
    const nlohmann::json info = nlohmann::json::from_cbor(cbor);
    PrintInfo(info, as_json);
    // The host goes by global setup's answers, the PiPL is what is read
    // before loading: where they differ, the effect misbehaves somewhere.
    const std::vector<std::string> disagreements = SetupDisagreements(info);
    for (const std::string& line : disagreements)
      std::cerr << "svhost: warning: " << plugin_path << ": " << line << "\n";
    return disagreements.empty() ? 0 : 1;
  } catch (const std::exception& e) {
    std::cerr << "svhost: " << e.what() << "\n";
    return 2;
  }
}

} // namespace

void RegisterCommands(CLI::App& app) {
  auto common = std::make_shared<CommonOptions>();

#ifndef SVHOST_NO_MEDIA
  auto* run = app.add_subcommand("run", "build a project from a scenario file and perform its actions");
  auto scenario = std::make_shared<std::string>();
  auto out = std::make_shared<std::string>();
  run->add_option("scenario", *scenario, "the scenario file (JSON)")->required()->check(CLI::ExistingFile);
  run->add_option("--out", *out, "folder for project.json and images")->required();
  run->add_option("--trace", common->trace, "write every call the plug-ins make into the host to FILE (JSON lines)");
  run->add_flag("--strict", common->strict, "fail the run (exit 1) when any expression fails");
  AddHostIdOption(run, *common);
  run->callback([=] { g_exit = RunScenario(*scenario, *out, *common); });
#endif

  auto* info = app.add_subcommand("info", "show a plug-in's PiPL, global setup, about text and parameters");
  auto plugin = std::make_shared<std::string>();
  auto as_json = std::make_shared<bool>(false);
  info->add_option("plugin", *plugin, "the plug-in library (.so, or .aex for its PiPL and exports)")->required();
  info->add_flag("--json", *as_json, "print JSON");
  info->add_option("--trace", common->trace, "write every call the plug-in makes into the host to FILE");
  AddHostIdOption(info, *common);
  info->callback([=] { g_exit = ShowInfo(*plugin, *as_json, *common); });

#ifndef SVHOST_NO_MEDIA
  AddKeysCommand(app, &g_exit);
  AddValidateCommand(app, &g_exit);
#endif
}

int ExitCode() { return g_exit; }

#ifndef _WIN32
void RunChildIfAsked(int argc, const char* const* argv) {
  if (!IsChildStart(argc, argv)) return;
  static const std::vector<ChildWork> kWorks = {
      {kLoadedInfo.name,
       [](const nlohmann::json& job, int answer_fd) { return AnswerIsolated(kLoadedInfo, job, answer_fd); }},
#ifndef SVHOST_NO_MEDIA
      {kCheckWork, RunCheckChild},
      {kKeysFileWork, RunKeysFileChild},
#endif
  };
  RunChild(kWorks);
}
#endif

} // namespace svhost
