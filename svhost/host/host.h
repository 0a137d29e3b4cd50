// The host: loads plug-ins, keeps the project, and sends each effect its
// commands with the records the compositing host would pass, answering its
// callbacks and suite calls over the project model.
//
// One host is current at a time (the plug-ins' callbacks reach it through
// CurrentHost()), and one command runs at a time, as on the real host's main
// thread.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "aegp_clients.h"
#include "fault_plan.h"
#include "handles.h"
#include "host_objects.h"
#include "image/world_store.h"
#include "messages.h"
#include "pf_effect.h"
#include "plugin/plugin.h"
#include "project/model.h"
#include "suite_registry.h"
#include "trace.h"
#include "ui/ui_state.h"

namespace svhost {

struct HostError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// What a frame render hands the effect besides the usual records: the input
// layer's image (params[0]), the world to draw into, and the preview
// resolution as downsample factors (1/x, 1/y).
struct FrameWorlds {
  PF_EffectWorld* input = nullptr;
  PF_EffectWorld* output = nullptr;
  A_long downsampleX = 1, downsampleY = 1;
};

struct HostOptions {
  A_long applId = PF_FourCC("FXTC");
  PF_SpecVersion version{13, 28};
  std::string tracePath;
  // How the host renders, as in_data tells each command.
  PF_Quality quality = PF_Quality_HI;
  PF_Field field = PF_Field_FRAME;
  PF_RationalScale downsampleX{1, 1};
  PF_RationalScale downsampleY{1, 1};
  std::optional<PF_RationalScale> pixelAspect = std::nullopt; // the composition's when unset
  PF_Fixed shutterAngle = 0;
  PF_Fixed shutterPhase = 0;
  // The pixel format of checked-out layer images, the project's depth:
  // 'argb' (8 bits), 'bgra', 'ae16' (16 bits) or 'ae32' (32-bit float).
  A_long layerFormat = PF_FourCC("argb");
};

// Everything about the command being handled. Its address is the effect_ref
// the plug-in hands back with each callback. An idle hook call gets one of its
// own (cmd kIdleCall, named "IDLE") for tracing and suite balance.
struct CommandContext {
  LoadedPlugin* plugin = nullptr;
  EffectInstance* instance = nullptr; // null for the plug-in's global commands
  PF_Cmd cmd = 0;
  std::string cmdName;
  int owner = 0; // whom new handles are counted against
  PF_InData in_data{};
  PF_OutData out_data{};
  std::vector<PF_ParamDef> params; // the values handed to the effect
  std::vector<PF_ParamDef*> paramPtrs;
  std::map<std::pair<std::string, int>, int> suiteBalance; // acquisitions minus releases
  std::set<const PF_ParamDef*> checkedOutParams;
  std::set<void*> checkedOutAudio; // audio handles not yet checked in
  // Images of checked-out layer parameters, released at check-in.
  std::map<const PF_ParamDef*, PF_EffectWorld> checkedOutLayers;
  std::set<const void*> checkedOutPaths; // mask paths not yet checked in
  bool refreshUI = false;
  // Lock counts of the handles when the command began: what it leaves locked
  // beyond them is its own fault. Commands can run inside commands (an
  // effect's layer edit sets up the instances of a copy), so the check is
  // per command.
  std::map<PF_Handle, int> locksAtStart;
};

// The pseudo-command of an idle hook call: no effect command is running.
constexpr PF_Cmd kIdleCall = -1;

// The host's default for how long it may sleep before calling the idle hooks
// again, in milliseconds: what a hook gets in max_sleep and may lower or raise.
constexpr A_long kDefaultIdleSleepMs = 250;

// What the idle hooks have answered so far.
struct IdleHookLog {
  AEGP_PluginID pluginId = 0;
  std::string client; // the client's name
  AEGP_IdleHook function = nullptr;
  AEGP_IdleRefcon refcon = nullptr;
  long long calls = 0;
  A_long maxSleep = 0; // as the last call left it
  A_Err result = 0;    // of the last call
};

struct IdleLog {
  long long calls = 0;            // hook calls made, all hooks together
  std::optional<A_long> maxSleep; // the last round's: the smallest any hook asked for
  std::vector<IdleHookLog> hooks; // in the order of their first call
};

class ExpressionEngine;

class Host {
 public:
  explicit Host(HostOptions options = {});
  ~Host();
  Host(const Host&) = delete;
  Host& operator=(const Host&) = delete;

  Project& project() { return project_; }
  Messages& messages() { return messages_; }
  Trace& trace() { return trace_; }
  HandleTable& handles() { return handles_; }
  HostObjects& objects() { return objects_; }
  SuiteRegistry& suites() { return suites_; }
  FaultPlan& faults() { return faults_; }
  AegpClients& aegp() { return aegp_; }
  const IdleLog& idleLog() const { return idleLog_; }
  WorldStore& worlds() { return worlds_; }
  UiState& ui() { return ui_; }
  const HostOptions& options() const { return options_; }
  void Warn(const std::string& text) { messages_.Add(text); }
  // The expressions of the project's streams, evaluated (made on first use).
  // Defined with the engine in expr/, so that a build without the engine
  // (svhost.exe, which only loads plug-ins) needs none of it.
  ExpressionEngine& expressions();

  // Loads a plug-in once per path: reads its PiPL, opens the library, sends
  // global setup and, when that succeeds, parameter setup. Throws HostError
  // when the library cannot be used at all.
  LoadedPlugin& LoadPlugin(const std::string& path);
  const std::vector<std::unique_ptr<LoadedPlugin>>& plugins() const { return plugins_; }

  // Adds an instance of a loaded plug-in to a layer, with its declared
  // defaults; SetUpInstance then sends sequence setup (and the first UI update).
  EffectInstance& AddEffect(Layer& layer, LoadedPlugin& plugin);
  PF_Err SetUpInstance(EffectInstance& instance);

  // A user's change of a parameter in the effect panel: the value is stored,
  // then the effect hears of it as the host tells it.
  void ChangeParam(EffectInstance& instance, int index, const PF_ParamDef& value, A_long layer_id = 0);
  // Sends PF_Cmd_UPDATE_PARAMS_UI when the effect asked for it.
  void RefreshParamsUI(EffectInstance& instance);

  // Saves and reopens the project: flatten or set-down, then re-setup.
  void Reload();

  // Layer operations (layer_edits.cpp), with what they mean for effect
  // instances. DuplicateLayer copies the layer directly above the original
  // with every effect instance, each re-set up with its own copy of the
  // record (flattened first where the effect flattens). DeleteLayer sets its
  // instances down and takes the layer out; DeleteItem removes an item with
  // every layer that uses it.
  Layer* DuplicateLayer(Layer& original);
  void DeleteLayer(Layer& layer);
  void DeleteItem(Item& item);
  // A new instance at the end of the layer's effects, set up; and its removal
  // after set-down.
  EffectInstance& ApplyEffect(Layer& layer, LoadedPlugin& plugin);
  void DeleteEffect(EffectInstance& instance);
  // Whether the instance is on a layer of the project now.
  bool IsLiveInstance(const EffectInstance* instance) const;

  // The installed effects: the loaded plug-ins in order of loading (keys 1,
  // 2, 3, ...), then the host's own effects.
  std::vector<LoadedPlugin*> InstalledEffects();
  LoadedPlugin* InstalledEffect(A_long key);

  // Sends one command to an instance at the composition's current time.
  PF_Err Send(EffectInstance& instance, PF_Cmd cmd, PF_LayerDef* output = nullptr, void* extra = nullptr);
  // Renders one frame of an instance at the current time: frame setup, then
  // PF_Cmd_RENDER into `frame.output`, then frame set-down. A failed frame
  // setup skips the render; set-down follows every successful setup. Returns
  // the first error (the host has recorded it in the messages).
  PF_Err RenderFrame(EffectInstance& instance, const FrameWorlds& frame);

  // Runs `body` in place of the plug-in's entry point, with exactly the
  // records a command to `instance` carries. Tests use it to reach code that
  // runs inside a command (the framework, an effect's internal functions).
  using CommandBody = std::function<PF_Err(PF_InData*, PF_OutData*, PF_ParamDef**, PF_LayerDef*)>;
  PF_Err CallInCommand(EffectInstance& instance, PF_Cmd cmd, const CommandBody& body, PF_LayerDef* output = nullptr);

  // Sends a global command (no instance) to a plug-in.
  PF_Err SendGlobal(LoadedPlugin& plugin, PF_Cmd cmd);

  // The host is idle: calls every registered idle hook `rounds` times, each
  // with its client's global refcon and its own refcon, outside any command.
  void RunIdle(long long rounds);

  // The composition time at which commands are sent (render sets it).
  void SetCurrentTime(const A_Time& comp_time) { currentTime_ = comp_time; }
  A_Time CurrentTime() const { return currentTime_; }

  // The command being handled, or null between commands.
  CommandContext* Current() const { return current_; }
  // Whoever is calling into the host: the command being handled, else the
  // idle hook being called, else null.
  CommandContext* Caller() const { return current_ ? current_ : idle_; }
  // The out record of the last command sent, as the effect left it.
  const PF_OutData& LastOutData() const { return lastOut_; }
  // The context of a callback's effect_ref, or null (with a warning) when it
  // is not the command being handled.
  CommandContext* ContextOf(PF_ProgPtr effect_ref, const char* fn);

  // Traces a call of the current command.
  void TraceCall(const char* api, const char* suite, int version, const char* fn, const nlohmann::json& args,
                 const nlohmann::json& result);

  // Sets down every instance, then every plug-in; reports leaks and
  // injected faults that were never reached.
  void Shutdown();

  // The value of parameter `index` at a layer time, as the effect sees it.
  PF_ParamDef ParamAt(const EffectInstance& instance, int index, const A_Time& layer_time) const;

  static const char* CommandName(PF_Cmd cmd);

 private:
  PF_Err Run(CommandContext& ctx, PF_LayerDef* output, void* extra, const CommandBody* body = nullptr);
  PF_Err SendWith(EffectInstance& instance, PF_Cmd cmd, PF_LayerDef* output, void* extra, const FrameWorlds* frame,
                  const CommandBody* body);
  void FillInData(CommandContext& ctx, const EffectInstance* instance);
  void FinishCommand(CommandContext& ctx, PF_Err result);
  // The trace's line for a command sent to a plug-in, after its calls.
  void TraceCommand(const CommandContext& ctx, PF_Err result, double ms);
  void ApplyChangedParams(CommandContext& ctx);
  void RunParamsSetup(LoadedPlugin& plugin);
  void SetDownInstance(EffectInstance& instance, bool flatten);
  A_long CallIdleHook(const IdleHook& hook); // returns the max sleep the hook left
  void LoadHostEffects();

  HostOptions options_;
  Project project_;
  Messages messages_;
  Trace trace_;
  HandleTable handles_;
  HostObjects objects_;
  SuiteRegistry suites_;
  FaultPlan faults_;
  WorldStore worlds_;
  UiState ui_;
  std::vector<std::unique_ptr<LoadedPlugin>> plugins_;
  std::vector<std::unique_ptr<LoadedPlugin>> hostEffects_; // the host's own, loaded on first need
  A_long nextInstalledKey_ = 1;
  AegpClients aegp_;
  IdleLog idleLog_;
  std::shared_ptr<ExpressionEngine> expressions_; // shared_ptr: deletable where the type is incomplete
  CommandContext* current_ = nullptr;
  CommandContext* idle_ = nullptr;
  PF_OutData lastOut_{};
  A_Time currentTime_{0, 30};
  int nextSerial_ = 1;
  Host* previous_ = nullptr;
  bool shutDown_ = false;
};

// The host the plug-ins' callbacks serve.
Host* CurrentHost();

} // namespace svhost
