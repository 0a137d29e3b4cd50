#include "commands.h"

#include <filesystem>
#include <iostream>
#include <memory>

#include "host/host.h"
#ifndef SVHOST_NO_MEDIA
#include "keys_command.h"
#endif
#include "plugin/library.h"
#include "report/plugin_info.h"
#include "report/project_json.h"
#ifndef SVHOST_NO_MEDIA
#include "scenario/scenario.h"
#endif

namespace svhost {

namespace {

int g_exit = 0;

struct CommonOptions {
  std::string hostId = "FXTC";
  std::string trace;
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
  std::unique_ptr<Host> host;
  try {
    host = std::make_unique<Host>(HostOptions{FourCC(common.hostId), {13, 28}, common.trace});
  } catch (const std::exception& e) {
    std::cerr << "svhost: " << e.what() << "\n";
    return 2;
  }
  int code = 0;
  std::string error;
  try {
    Scenario scenario = Scenario::Load(scenario_path);
    scenario.Build(*host);
    ActionContext ctx{*host, scenario.Directory(), out_dir};
    try {
      scenario.Run(ctx);
    } catch (const std::exception& e) {
      error = e.what();
      code = 1;
    }
  } catch (const std::exception& e) {
    error = e.what();
    code = 2;
  }
  host->Shutdown();
  try {
    WriteProjectJson(*host, project_path, error);
  } catch (const std::exception& e) {
    std::cerr << "svhost: " << e.what() << "\n";
    return 1;
  }
  if (!error.empty()) std::cerr << "svhost: " << error << "\n";
  for (const auto& m : host->messages().List()) std::cerr << "svhost: message: " << m << "\n";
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

int ShowInfo(const std::string& plugin_path, bool as_json, const CommonOptions& common) {
  try {
    // A library built for another system (a .aex here) cannot be loaded:
    // what its file says is all there is to show.
    if (!IsLibraryOfThisSystem(plugin_path)) {
      PrintInfo(LibraryFileInfoJson(plugin_path), as_json);
      return 0;
    }
    Host host(HostOptions{FourCC(common.hostId), {13, 28}, common.trace});
    LoadedPlugin& plugin = host.LoadPlugin(plugin_path);
    nlohmann::json info = PluginInfoJson(host, plugin);
    host.Shutdown();
    info["messages"] = host.messages().List();
    PrintInfo(info, as_json);
    return 0;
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
#endif
}

int ExitCode() { return g_exit; }

} // namespace svhost
