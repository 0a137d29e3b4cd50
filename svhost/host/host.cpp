/*
 * Drives plug-ins through their commands. LoadPlugin opens a library and runs global and parameter
 * setup; AddEffect puts an instance on a layer, and SetUpInstance, RenderFrame, ChangeParam and
 * SetDownInstance send it per-instance commands. Every command goes through Run, which fills
 * nothing itself but makes the context current, so callbacks can map effect_ref back to it.
 * Afterwards FinishCommand checks what the plug-in left behind: unbalanced suites, checkouts,
 * locked handles and owned objects. Shutdown, also run by the destructor, sets down instances,
 * host effects and plug-ins, and only then closes the libraries.
 */
#include "host.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>

#include "audio_callbacks.h"
#include "callbacks.h"
#include "suites/suites.h"

namespace svhost {

namespace {

// The most recently constructed live Host. The constructor saves the previous one and the
// destructor restores it, so nested hosts unwind in reverse order of construction.
Host* g_current = nullptr;

// Writes a keyframed value into the union member of the parameter's type; an empty vector leaves
// the stored value as it was. Integer types truncate, e.g. 2.7 becomes 2, and a point takes y from
// v[1] only when a second value is present. Types not listed are left untouched.
void StoreKeyedValue(PF_ParamDef& def, const std::vector<double>& v) {
  if (v.empty()) return;
  switch (def.param_type) {
    case PF_Param_FIX_SLIDER: def.u.fd.value = ToFixed(v[0]); break;
    case PF_Param_FLOAT_SLIDER: def.u.fs_d.value = v[0]; break;
    case PF_Param_SLIDER: def.u.sd.value = A_long(v[0]); break;
    case PF_Param_ANGLE: def.u.ad.value = ToFixed(v[0]); break;
    case PF_Param_CHECKBOX: def.u.bd.value = A_long(v[0]); break;
    case PF_Param_POPUP: def.u.pd.value = A_long(v[0]); break;
    case PF_Param_POINT:
      def.u.td.x_value = ToFixed(v[0]);
      if (v.size() > 1) def.u.td.y_value = ToFixed(v[1]);
      break;
    default: break;
  }
}

// A frame's worlds in the records: the input image is params[0]'s layer
// world, the preview resolution is in downsample_x/y, and the extent hint is
// the output's whole area (in output pixels, so reduced with the resolution).
void PutFrameWorlds(CommandContext& ctx, const FrameWorlds& frame) {
  // The preview resolution is a fraction 1/N; for example, downsampleX 2 gives {1, 2}.
  ctx.in_data.downsample_x = PF_RationalScale{1, A_u_long(frame.downsampleX)};
  ctx.in_data.downsample_y = PF_RationalScale{1, A_u_long(frame.downsampleY)};
  if (frame.output) ctx.in_data.extent_hint = PF_Rect{0, 0, frame.output->width, frame.output->height};
  if (frame.input && !ctx.params.empty()) {
    // Copying the whole frame input over params[0] would also overwrite the layer default, so the
    // declared default is saved and put back.
    const A_long dephault = ctx.params[0].u.ld.dephault;
    ctx.params[0].u.ld = *frame.input;
    ctx.params[0].u.ld.dephault = dephault;
  }
}

} // namespace

Host* CurrentHost() { return g_current; }

// Both tables get a warning callback that goes through this Host's Warn. The trace is opened only
// when a path was given, and suites are registered after the host has become current.
Host::Host(HostOptions options)
    : options_(std::move(options)),
      handles_([this](const std::string& w) { Warn(w); }),
      objects_([this](const std::string& w) { Warn(w); }) {
  previous_ = g_current;
  g_current = this;
  if (!options_.tracePath.empty()) trace_.Open(options_.tracePath);
  RegisterAllSuites(suites_);
}

// Shutdown does nothing a second time, so an earlier explicit Shutdown followed by destruction
// sets everything down only once.
Host::~Host() {
  Shutdown();
  g_current = previous_;
}

// Looks the name up by the PF_Cmd value, so the list must follow the command numbering. Negative
// or too-large values give "UNKNOWN".
const char* Host::CommandName(PF_Cmd cmd) {
  static const char* const kNames[] = {"ABOUT",
                                       "GLOBAL_SETUP",
                                       "UNUSED_0",
                                       "GLOBAL_SETDOWN",
                                       "PARAMS_SETUP",
                                       "SEQUENCE_SETUP",
                                       "SEQUENCE_RESETUP",
                                       "SEQUENCE_FLATTEN",
                                       "SEQUENCE_SETDOWN",
                                       "DO_DIALOG",
                                       "FRAME_SETUP",
                                       "RENDER",
                                       "FRAME_SETDOWN",
                                       "USER_CHANGED_PARAM",
                                       "UPDATE_PARAMS_UI",
                                       "EVENT",
                                       "GET_EXTERNAL_DEPENDENCIES",
                                       "COMPLETELY_GENERAL",
                                       "QUERY_DYNAMIC_FLAGS",
                                       "AUDIO_RENDER",
                                       "AUDIO_SETUP",
                                       "AUDIO_SETDOWN",
                                       "ARBITRARY_CALLBACK",
                                       "SMART_PRE_RENDER",
                                       "SMART_RENDER"};
  if (cmd < 0 || cmd >= PF_Cmd(sizeof kNames / sizeof kNames[0])) return "UNKNOWN";
  return kNames[cmd];
}

CommandContext* Host::ContextOf(PF_ProgPtr effect_ref, const char* fn) {
  // FillInData hands out the address of the CommandContext as effect_ref, so only the innermost
  // command being run matches. A ref from an outer or finished command is warned about and yields
  // null.
  if (current_ && effect_ref == reinterpret_cast<PF_ProgPtr>(current_)) return current_;
  Warn(std::string(fn) + " called with an effect_ref that is not the command being handled");
  return nullptr;
}

void Host::TraceCall(const char* api, const char* suite, int version, const char* fn, const nlohmann::json& args,
                     const nlohmann::json& result) {
  if (!trace_.Enabled()) return;
  // Each call is labelled with the command name of its caller, or with an empty name when there is
  // none.
  const CommandContext* caller = Caller();
  trace_.Write(caller ? caller->cmdName : "", api, suite, version, fn, args, result);
}

LoadedPlugin& Host::LoadPlugin(const std::string& path) {
  if (path.empty()) throw HostError("a plug-in path is empty");
  std::error_code ec;
  // The canonical path is the key, so one file reached by two spellings loads once and a repeated
  // load returns the same plug-in without rerunning setup. If canonicalising fails, the path is
  // used as given.
  std::string key = std::filesystem::weakly_canonical(path, ec).string();
  if (ec || key.empty()) key = path;
  for (auto& p : plugins_)
    if (p->path == key) return *p;
  if (!std::filesystem::exists(key)) throw HostError(path + ": no such plug-in file");
  auto plugin = std::make_unique<LoadedPlugin>();
  plugin->path = key;
  // The plug-in's owner is drawn from the same counter as instance serials but negated, so its
  // handles are counted apart from any instance's.
  plugin->owner = -(nextSerial_++);
  OpenPluginLibrary(*plugin);
  plugin->installedKey = nextInstalledKey_++;
  LoadedPlugin& p = *plugin;
  plugins_.push_back(std::move(plugin));

  // Parameter setup runs only after a successful global setup, but the plug-in stays in the list
  // either way with its results recorded.
  p.globalSetupResult = SendGlobal(p, PF_Cmd_GLOBAL_SETUP);
  if (p.globalSetupResult == PF_Err_NONE) RunParamsSetup(p);
  return p;
}

void Host::RunParamsSetup(LoadedPlugin& plugin) {
  // The input layer parameter is put in first, at index 0, defaulting to the effect's own layer,
  // and the plug-in's declarations follow it. That is why the num_params check counts the input.
  PF_ParamDef input{};
  input.param_type = PF_Param_LAYER;
  input.u.ld.dephault = PF_LayerDefault_MYSELF;
  plugin.params.clear();
  plugin.params.push_back(CopyDeclaredParam(input));
  plugin.paramsSetupResult = SendGlobal(plugin, PF_Cmd_PARAMS_SETUP);
  plugin.paramsSetUp = true;
  // A declaration cut short by a failed setup is not checked: the failure
  // itself is reported, and the plug-in cannot be applied.
  if (plugin.paramsSetupResult != PF_Err_NONE) return;
  // Each start adds one and each end subtracts one. Two starts and one end leave depth 1, reported
  // as "1 left open"; an extra end leaves a negative depth, which is warned about too.
  int depth = 0;
  for (const auto& p : plugin.params) {
    if (p.def.param_type == PF_Param_GROUP_START) ++depth;
    if (p.def.param_type == PF_Param_GROUP_END) --depth;
  }
  if (depth != 0)
    Warn(plugin.MatchName() + ": parameter groups are not balanced (" + std::to_string(depth) + " left open)");
  if (plugin.numParams != A_long(plugin.params.size()))
    Warn(plugin.MatchName() + ": num_params is " + std::to_string(plugin.numParams) + " but " +
         std::to_string(plugin.params.size()) + " parameters were declared (input layer included)");
}

EffectInstance& Host::AddEffect(Layer& layer, LoadedPlugin& plugin) {
  if (!plugin.Usable()) throw HostError(plugin.path + ": the plug-in did not set up, it cannot be applied");
  auto instance = std::make_unique<EffectInstance>();
  instance->plugin = &plugin;
  instance->layer = &layer;
  instance->serial = nextSerial_++;
  instance->installedKey = plugin.installedKey;
  instance->params = plugin.params;
  const A_long width = layer.source ? layer.source->width : layer.comp->width;
  const A_long height = layer.source ? layer.source->height : layer.comp->height;
  // Each instance gets its own copy of the declared parameters, with their texts repointed at that
  // copy.
  for (auto& p : instance->params) {
    RepointParamTexts(p);
    if (p.def.param_type == PF_Param_POINT) {
      // Point defaults are percentages of the layer.
      p.def.u.td.x_value = ToFixed(FromFixed(p.def.u.td.x_dephault) / 100.0 * width);
      p.def.u.td.y_value = ToFixed(FromFixed(p.def.u.td.y_dephault) / 100.0 * height);
    }
    if (p.def.param_type == PF_Param_LAYER) p.layerId = p.def.u.ld.dephault == PF_LayerDefault_MYSELF ? layer.id : 0;
  }
  layer.effects.push_back(std::move(instance));
  return *layer.effects.back();
}

PF_Err Host::SetUpInstance(EffectInstance& instance) {
  instance.sequenceData = nullptr;
  // sequenceData is cleared before SEQUENCE_SETUP, and SendWith also hands the plug-in a null
  // record for that command, so setup always starts from nothing.
  PF_Err err = Send(instance, PF_Cmd_SEQUENCE_SETUP);
  RefreshParamsUI(instance);
  return err;
}

void Host::RefreshParamsUI(EffectInstance& instance) {
  // UPDATE_PARAMS_UI is sent only when global setup set PF_OutFlag_SEND_UPDATE_PARAMS_UI.
  if (instance.plugin->outFlags & PF_OutFlag_SEND_UPDATE_PARAMS_UI) Send(instance, PF_Cmd_UPDATE_PARAMS_UI);
}

void Host::ChangeParam(EffectInstance& instance, int index, const PF_ParamDef& value, A_long layer_id) {
  // at() throws on an index out of range. Only the value union and layer id are replaced; type,
  // flags and names stay as declared. USER_CHANGED_PARAM goes only to parameters flagged
  // SUPERVISE.
  ParamState& p = instance.params.at(size_t(index));
  p.def.u = value.u;
  p.layerId = layer_id;
  RepointParamTexts(p);
  if (p.def.flags & PF_ParamFlag_SUPERVISE) Send(instance, PF_Cmd_USER_CHANGED_PARAM, nullptr, nullptr);
  RefreshParamsUI(instance);
}

PF_ParamDef Host::ParamAt(const EffectInstance& instance, int index, const A_Time& layer_time) const {
  const ParamState& p = instance.params.at(size_t(index));
  PF_ParamDef def = p.def;
  // change_flags starts at 0 so that any change flag seen after the command was set by the
  // plug-in, which is what ApplyChangedParams relies on.
  def.uu.change_flags = 0;
  def.ui_flags = p.uiFlags;
  if (!p.keyframes.empty()) {
    // Popups and checkboxes hold each keyframe's value instead of interpolating between them.
    const bool interpolate = def.param_type != PF_Param_POPUP && def.param_type != PF_Param_CHECKBOX;
    StoreKeyedValue(def, KeyframedValue(p.keyframes, TimeToSeconds(layer_time), interpolate));
  }
  return def;
}

void Host::FillInData(CommandContext& ctx, const EffectInstance* instance) {
  PF_InData& in = ctx.in_data;
  // Zeroing first leaves every field not set below at 0. Commands without an instance get a
  // 30-per-second time base and no layer size.
  std::memset(&in, 0, sizeof in);
  in.inter = InteractCallbacks();
  in.utils = UtilCallbacks();
  in.effect_ref = reinterpret_cast<PF_ProgPtr>(&ctx);
  in.quality = options_.quality;
  in.version = options_.version;
  in.appl_id = options_.applId;
  in.num_params = A_long(ctx.plugin->params.size());
  in.time_scale = 30;
  in.time_step = 1;
  in.local_time_step = 1;
  in.field = options_.field;
  in.shutter_angle = options_.shutterAngle;
  in.shutter_phase = options_.shutterPhase;
  in.downsample_x = options_.downsampleX;
  in.downsample_y = options_.downsampleY;
  in.pixel_aspect_ratio = options_.pixelAspect.value_or(PF_RationalScale{1, 1});
  in.global_data = ctx.plugin->globalData;
  in.pica_basicP = BasicSuite();
  if (!instance) return;
  const Layer& layer = *instance->layer;
  const Comp& comp = *layer.comp;
  // The comp rate gives scale and step; for example, 30000/1001 gives time_scale 30000 and
  // time_step 1001. current_time is comp time minus layer offset in that scale, e.g. 2 s comp
  // time, 0.5 s offset and scale 30 give 60 − 15 = 45.
  const A_u_long scale = A_u_long(comp.rate.num);
  in.time_scale = scale;
  in.time_step = A_long(comp.rate.den);
  in.local_time_step = A_long(comp.rate.den);
  in.current_time = Rescale(currentTime_, scale).value - Rescale(layer.offset, scale).value;
  in.total_time = Rescale(comp.duration, scale).value;
  // An audio source has no picture size, so its layer takes the comp's.
  const bool has_size = layer.source && layer.source->kind != Item::Kind::Audio;
  in.width = has_size ? layer.source->width : comp.width;
  in.height = has_size ? layer.source->height : comp.height;
  in.extent_hint = PF_Rect{0, 0, in.width, in.height};
  // A pixel aspect set in the options overrides the comp's own.
  in.pixel_aspect_ratio = options_.pixelAspect.value_or(PF_RationalScale{comp.pixelAspect.num, comp.pixelAspect.den});
  in.sequence_data = instance->sequenceData;
}

PF_Err Host::SendGlobal(LoadedPlugin& plugin, PF_Cmd cmd) {
  CommandContext ctx;
  ctx.plugin = &plugin;
  ctx.cmd = cmd;
  ctx.cmdName = CommandName(cmd);
  ctx.owner = plugin.owner;
  FillInData(ctx, nullptr);
  PF_Err err = Run(ctx, nullptr, nullptr);
  switch (cmd) {
    // Flags, version and global data are recorded even when setup fails; the PiPL is compared with
    // them only on success.
    case PF_Cmd_GLOBAL_SETUP:
      plugin.outFlags = ctx.out_data.out_flags;
      plugin.outFlags2 = ctx.out_data.out_flags2;
      plugin.version = ctx.out_data.my_version;
      plugin.globalData = ctx.out_data.global_data;
      if (err == PF_Err_NONE) {
        const auto glo = plugin.pipl.Number("eGLO");
        const auto gl2 = plugin.pipl.Number("eGL2");
        const auto ver = plugin.pipl.Number("eVER");
        if (glo && A_long(*glo) != plugin.outFlags)
          Warn(plugin.MatchName() + ": PiPL mismatch: out flags in the PiPL and from global setup differ");
        if (gl2 && A_long(*gl2) != plugin.outFlags2)
          Warn(plugin.MatchName() + ": PiPL mismatch: out flags 2 in the PiPL and from global setup differ");
        if (ver && *ver != plugin.version)
          Warn(plugin.MatchName() + ": PiPL mismatch: version in the PiPL and from global setup differ");
      }
      break;
    case PF_Cmd_ABOUT:
      // strnlen bounds the copy, so a message that fills the buffer without a terminator does not
      // read past it.
      plugin.aboutText.assign(ctx.out_data.return_msg,
                              strnlen(ctx.out_data.return_msg, sizeof ctx.out_data.return_msg));
      break;
    case PF_Cmd_PARAMS_SETUP: plugin.numParams = ctx.out_data.num_params; break;
    case PF_Cmd_GLOBAL_SETDOWN: plugin.globalData = ctx.out_data.global_data; break;
    default: break;
  }
  return err;
}

PF_Err Host::Send(EffectInstance& instance, PF_Cmd cmd, PF_LayerDef* output, void* extra) {
  return SendWith(instance, cmd, output, extra, nullptr, nullptr);
}

PF_Err Host::RenderFrame(EffectInstance& instance, const FrameWorlds& frame) {
  // A failed FRAME_SETUP skips both render and set-down. Otherwise set-down is sent even after a
  // failed render, and the render's error wins over set-down's.
  PF_Err err = SendWith(instance, PF_Cmd_FRAME_SETUP, nullptr, nullptr, &frame, nullptr);
  if (err != PF_Err_NONE) return err;
  err = SendWith(instance, PF_Cmd_RENDER, frame.output, nullptr, &frame, nullptr);
  const PF_Err setdown = SendWith(instance, PF_Cmd_FRAME_SETDOWN, nullptr, nullptr, &frame, nullptr);
  return err != PF_Err_NONE ? err : setdown;
}

PF_Err Host::CallInCommand(EffectInstance& instance, PF_Cmd cmd, const CommandBody& body, PF_LayerDef* output) {
  return SendWith(instance, cmd, output, nullptr, nullptr, &body);
}

PF_Err Host::SendWith(EffectInstance& instance, PF_Cmd cmd, PF_LayerDef* output, void* extra, const FrameWorlds* frame,
                      const CommandBody* body) {
  CommandContext ctx;
  ctx.plugin = instance.plugin;
  ctx.instance = &instance;
  ctx.cmd = cmd;
  ctx.cmdName = CommandName(cmd);
  ctx.owner = instance.serial;
  FillInData(ctx, &instance);
  // Parameters are evaluated at the layer time just computed, and the frame's worlds are applied
  // afterwards so params[0] carries the frame input.
  const A_Time layer_time{ctx.in_data.current_time, ctx.in_data.time_scale};
  ctx.params.reserve(instance.params.size());
  for (size_t i = 0; i < instance.params.size(); ++i) ctx.params.push_back(ParamAt(instance, int(i), layer_time));
  if (frame) PutFrameWorlds(ctx, *frame);
  // Pointers are taken only after ctx.params has stopped growing, since a reallocation would leave
  // earlier pointers dangling.
  for (auto& p : ctx.params) ctx.paramPtrs.push_back(&p);
  // The record goes in and, unless the effect replaces it, comes back out.
  ctx.out_data.sequence_data = cmd == PF_Cmd_SEQUENCE_SETUP ? nullptr : instance.sequenceData;
  PF_Err err = Run(ctx, output, extra, body);
  // After SEQUENCE_SETDOWN the instance forgets its record, whatever the plug-in left in out_data.
  instance.sequenceData = cmd == PF_Cmd_SEQUENCE_SETDOWN ? nullptr : ctx.out_data.sequence_data;
  ApplyChangedParams(ctx);
  return err;
}

PF_Err Host::Run(CommandContext& ctx, PF_LayerDef* output, void* extra, const CommandBody* body) {
  ctx.out_data.my_version = 0;
  ctx.out_data.global_data = ctx.plugin->globalData;
  // The lock snapshot lets FinishCommand tolerate locks that were already held when the command
  // began.
  ctx.locksAtStart = handles_.LockCounts();
  // The previous context is saved and restored, so a command sent while another is running hands
  // back to the outer one afterwards.
  CommandContext* previous = current_;
  current_ = &ctx;
  PF_Err err = PF_Err_NONE;
  const auto start = std::chrono::steady_clock::now();
  try {
    PF_ParamDef** params = ctx.paramPtrs.empty() ? nullptr : ctx.paramPtrs.data();
    err = body ? (*body)(&ctx.in_data, &ctx.out_data, params, output)
               : ctx.plugin->entry(ctx.cmd, &ctx.in_data, &ctx.out_data, params, output, extra);
  } catch (...) {
    Warn(ctx.plugin->MatchName() + ": an exception left the entry point during " + ctx.cmdName);
    err = PF_Err_INTERNAL_STRUCT_DAMAGED;
  }
  const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
  current_ = previous;
  lastOut_ = ctx.out_data;
  FinishCommand(ctx, err);
  // A body run inside a command is the caller's own code, not a command the
  // plug-in was sent.
  if (!body) TraceCommand(ctx, err, took.count());
  return err;
}

void Host::TraceCommand(const CommandContext& ctx, PF_Err result, double ms) {
  if (!trace_.Enabled()) return;
  nlohmann::json line = {{"command", ctx.cmdName}, {"plugin", ctx.plugin->MatchName()}};
  if (const EffectInstance* instance = ctx.instance) {
    const Layer* layer = instance->layer;
    line["layer"] = layer ? nlohmann::json(layer->id) : nlohmann::json(nullptr);
    nlohmann::json effect = nullptr;
    // The effect's index is found by identity in its layer's list and stays null if the instance
    // is not there.
    for (size_t i = 0; layer && i < layer->effects.size(); ++i)
      if (layer->effects[i].get() == instance) effect = i;
    line["effect"] = effect;
    // The time is in seconds of layer time, and 0 when the scale is 0.
    line["time"] = ctx.in_data.time_scale ? double(ctx.in_data.current_time) / double(ctx.in_data.time_scale) : 0.0;
  }
  line["result"] = result;
  // Whole microseconds: enough to compare commands, short to read.
  line["ms"] = std::round(ms * 1000.0) / 1000.0;
  trace_.WriteCommand(line);
}

void Host::FinishCommand(CommandContext& ctx, PF_Err result) {
  const std::string who = ctx.plugin->MatchName() + " (" + ctx.cmdName + ")";
  // A refresh request is counted per instance, and an error message is collected only when the
  // plug-in asked for it to be shown.
  if (ctx.instance && (ctx.out_data.out_flags & PF_OutFlag_REFRESH_UI)) ++ctx.instance->uiRefreshes;
  if (ctx.out_data.out_flags & PF_OutFlag_DISPLAY_ERROR_MESSAGE) {
    const char* msg = ctx.out_data.return_msg;
    messages_.AddFromPlugin(who + ": " + std::string(msg, strnlen(msg, sizeof ctx.out_data.return_msg)));
  }
  if (result != PF_Err_NONE) Warn(who + " returned error " + std::to_string(result));
  // A positive balance means a suite was acquired more often than released; a negative one means
  // the opposite.
  for (const auto& [suite, balance] : ctx.suiteBalance) {
    if (balance != 0)
      Warn(who + ": suite \"" + suite.first + "\" version " + std::to_string(suite.second) +
           (balance > 0 ? " acquired and not released" : " released more often than acquired"));
  }
  if (!ctx.checkedOutParams.empty())
    Warn(who + ": " + std::to_string(ctx.checkedOutParams.size()) + " checked-out parameter(s) not checked in");
  if (!ctx.checkedOutAudio.empty())
    Warn(who + ": " + std::to_string(ctx.checkedOutAudio.size()) + " audio checkout(s) left checked out");
#ifndef SVHOST_NO_MEDIA
  ReleaseLeftoverAudio(ctx);
#endif
  if (!ctx.checkedOutPaths.empty())
    Warn(who + ": " + std::to_string(ctx.checkedOutPaths.size()) + " mask path(s) not checked in");
  // Checked-out layer images are released and the list cleared whether or not the plug-in checked
  // them in.
  for (auto& [param, image] : ctx.checkedOutLayers) worlds_.Release(&image);
  ctx.checkedOutLayers.clear();
  handles_.CheckUnlocked(who, ctx.locksAtStart);
  objects_.ReleaseOwned(&ctx, who);
  for (const std::string& damage : DamagedGuardedBlocks()) Warn(who + ": " + damage);
}

void Host::ApplyChangedParams(CommandContext& ctx) {
  if (!ctx.instance) return;
  // Only parameters the plug-in marked as changed, and whose type it left alone, are copied back.
  // Entries beyond the shorter of the two lists are ignored.
  for (size_t i = 0; i < ctx.params.size() && i < ctx.instance->params.size(); ++i) {
    if (!(ctx.params[i].uu.change_flags & PF_ChangeFlag_CHANGED_VALUE)) continue;
    ParamState& p = ctx.instance->params[i];
    if (p.def.param_type != ctx.params[i].param_type) continue;
    const auto u = ctx.params[i].u;
    p.def.u = u;
    RepointParamTexts(p);
  }
}

void Host::SetDownInstance(EffectInstance& instance, bool flatten) {
  const std::string where = instance.plugin->MatchName() + " instance " + std::to_string(instance.serial);
  // When flattening, the instance's record survives as the kept handle, while every other handle
  // the instance still owns is freed with a leak warning. A plain set-down frees all of them.
  if (flatten) {
    Send(instance, PF_Cmd_SEQUENCE_FLATTEN);
    handles_.ReleaseOwned(instance.serial, "flatten of " + where, instance.sequenceData);
    return;
  }
  Send(instance, PF_Cmd_SEQUENCE_SETDOWN);
  instance.sequenceData = nullptr;
  handles_.ReleaseOwned(instance.serial, "set-down of " + where);
}

void Host::Reload() {
  // All instances are set down before any is set up again. Flattening is chosen per plug-in from
  // its out flags, and a plain set-down leaves sequenceData null for re-setup.
  std::vector<EffectInstance*> all;
  for (auto& comp : project_.comps)
    for (auto& layer : comp->layers)
      for (auto& fx : layer->effects) all.push_back(fx.get());
  for (EffectInstance* fx : all)
    SetDownInstance(*fx, (fx->plugin->outFlags & PF_OutFlag_SEQUENCE_DATA_NEEDS_FLATTENING) != 0);
  for (EffectInstance* fx : all) {
    // The handle handed in at re-setup is the effect's from then on: if the
    // effect answers with another one and keeps the old alive, it leaked.
    PF_Handle handed_in = fx->sequenceData;
    Send(*fx, PF_Cmd_SEQUENCE_RESETUP);
    if (handed_in && handed_in != fx->sequenceData && handles_.IsLive(handed_in)) {
      Warn(fx->plugin->MatchName() + ": the record handed in at re-setup was replaced but never disposed");
      handles_.Dispose(handed_in);
    }
    RefreshParamsUI(*fx);
  }
}

void Host::Shutdown() {
  if (shutDown_) return;
  shutDown_ = true;
  // Instances go first, then host effects, then each plug-in's global set-down followed by
  // releasing its own handles. Libraries close only once every set-down has run, and unreached
  // faults are reported last.
  for (auto& comp : project_.comps)
    for (auto& layer : comp->layers)
      for (auto& fx : layer->effects) SetDownInstance(*fx, false);
  for (auto& effect : hostEffects_)
    if (effect->globalSetupResult == PF_Err_NONE) SendGlobal(*effect, PF_Cmd_GLOBAL_SETDOWN);
  for (auto& plugin : plugins_) {
    if (plugin->globalSetupResult == PF_Err_NONE) SendGlobal(*plugin, PF_Cmd_GLOBAL_SETDOWN);
    handles_.ReleaseOwned(plugin->owner, "global set-down of " + plugin->MatchName());
  }
  for (auto& plugin : plugins_) {
    aegp_.Forget(*plugin);
    ClosePluginLibrary(*plugin);
  }
  for (const std::string& text : faults_.Unreached()) Warn("injected fault never reached: " + text);
}

} // namespace svhost
