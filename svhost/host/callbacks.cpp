/*
 * Builds the interact and util callback tables handed to effects. Each callback runs its work
 * inside Serve under a call group and a trace name, and returns through call.Done or DoneLazily so
 * that every result is traced with its arguments. Interact calls find their command through
 * call.Context(ref) and refuse a ref it does not know. They track checked-out records in the
 * command's sets, so a checkin must match an earlier checkout. Both tables are built once during
 * static initialisation and are exposed by InteractCallbacks and UtilCallbacks.
 */
#include "callbacks.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "host.h"
#include "audio_callbacks.h"
#include "image_ops.h"
#include "host_call.h"
#include "layer_checkout.h"
#include "printf_format.h"

namespace svhost {

namespace {

using nlohmann::json;

// ---------------------------------------------------------------- interact

bool GroupStackAllows(const LoadedPlugin& plugin, PF_ParamType type) {
  // Only a group end needs checking. It is allowed when the parameters declared so far leave a
  // group open; for START, END the depth is back at 0, so a second END is refused.
  if (type != PF_Param_GROUP_END) return true;
  int depth = 0;
  for (const auto& p : plugin.params) {
    if (p.def.param_type == PF_Param_GROUP_START) ++depth;
    if (p.def.param_type == PF_Param_GROUP_END) --depth;
  }
  return depth > 0;
}

// Checks a definition handed to add_param; returns the problem, or "".
std::string ValidateParam(const LoadedPlugin& plugin, PF_ParamIndex index, const PF_ParamDef* def) {
  if (!def) return "null definition";
  // -1 means append. Any other index must equal the current count: with 3 parameters declared,
  // only -1 or 3 pass.
  if (index != -1 && index != PF_ParamIndex(plugin.params.size()))
    return "index " + std::to_string(index) + " is neither -1 nor the next index";
  if (!ParamTypeName(def->param_type) || def->param_type == PF_Param_RESERVED2 || def->param_type == PF_Param_RESERVED3)
    return "unknown parameter type " + std::to_string(def->param_type);
  // strnlen returns the full array size only when no NUL lies within it.
  if (strnlen(def->name, sizeof def->name) == sizeof def->name) return "name is not NUL-terminated within 32 bytes";
  if (!GroupStackAllows(plugin, def->param_type)) return "group end without an open group";
  // An id of 0 means none was chosen, so only non-zero ids are checked for duplicates.
  if (def->uu.id != 0) {
    for (const auto& p : plugin.params)
      if (p.def.uu.id == def->uu.id) return "parameter id " + std::to_string(def->uu.id) + " is used twice";
  }
  if (def->param_type == PF_Param_POPUP && (def->u.pd.num_choices < 1 || !def->u.pd.u_names))
    return "popup without choices";
  return "";
}

PF_Err SV_CALLCONV AddParam(PF_ProgPtr ref, PF_ParamIndex index, PF_ParamDef* def) noexcept {
  return Serve(kInteractCalls, "add_param", [&](HostCall& call) -> PF_Err {
    CommandContext* ctx = call.Context(ref);
    PF_Err err = PF_Err_NONE;
    if (!ctx) {
      err = PF_Err_BAD_CALLBACK_PARAM;
    } else if (ctx->cmd != PF_Cmd_PARAMS_SETUP) {
      call.host().Warn("add_param called outside PF_Cmd_PARAMS_SETUP");
      err = PF_Err_BAD_CALLBACK_PARAM;
    } else {
      std::string problem = ValidateParam(*ctx->plugin, index, def);
      if (!problem.empty()) {
        call.host().Warn(ctx->plugin->MatchName() + ": add_param refused: " + problem);
        err = PF_Err_BAD_CALLBACK_PARAM;
      } else {
        ParamState p = CopyDeclaredParam(*def);
        // A missing id becomes the parameter's index. A later declaration that gives the same id
        // explicitly is then refused as a duplicate.
        if (p.def.uu.id == 0) p.def.uu.id = A_long(ctx->plugin->params.size());
        ctx->plugin->params.push_back(std::move(p));
        // RepointParamTexts is given the element already stored in the vector, not the local p,
        // which has been moved from.
        RepointParamTexts(ctx->plugin->params.back());
      }
    }
    // def may be null here, so the trace records type -1 and id 0 in that case.
    return call.Done(err, {{"index", index}, {"type", def ? def->param_type : -1}, {"id", def ? def->uu.id : 0}});
  });
}

PF_Err SV_CALLCONV RegisterUi(PF_ProgPtr ref, PF_CustomUIInfo* info) noexcept {
  return Serve(kInteractCalls, "register_ui", [&](HostCall& call) -> PF_Err {
    CommandContext* ctx = call.Context(ref);
    PF_Err err = ctx && info ? PF_Err_NONE : PF_Err_BAD_CALLBACK_PARAM;
    // The whole record is copied, and a later register_ui replaces it.
    if (!err) ctx->plugin->customUI = *info;
    return call.Done(err, {{"events", info ? info->events : 0}});
  });
}

PF_Err SV_CALLCONV CheckoutParam(PF_ProgPtr ref, PF_ParamIndex index, A_long what_time, A_long time_step,
                                 A_u_long time_scale, PF_ParamDef* param) noexcept {
  return Serve(kInteractCalls, "checkout_param", [&](HostCall& call) -> PF_Err {
    CommandContext* ctx = call.Context(ref);
    PF_Err err = PF_Err_NONE;
    // time_scale is the denominator of the A_Time built below, so 0 is refused.
    if (!ctx || !ctx->instance || !param || !time_scale) {
      err = PF_Err_BAD_CALLBACK_PARAM;
    } else if (index < 0 || size_t(index) >= ctx->instance->params.size()) {
      err = PF_Err_INVALID_INDEX;
    } else {
      *param = call.host().ParamAt(*ctx->instance, index, A_Time{what_time, time_scale});
      if (param->param_type == PF_Param_LAYER)
        err = CheckOutLayerImage(call.host(), *ctx, index, A_Time{what_time, time_scale}, param);
      // Only a successful checkout is recorded, keyed on the caller's record address.
      // checkin_param must therefore pass the same pointer, and a failed checkout cannot be
      // checked in.
      if (!err) ctx->checkedOutParams.insert(param);
    }
    return call.Done(err, {{"index", index}, {"time", what_time}, {"step", time_step}, {"scale", time_scale}});
  });
}

PF_Err SV_CALLCONV CheckinParam(PF_ProgPtr ref, PF_ParamDef* param) noexcept {
  return Serve(kInteractCalls, "checkin_param", [&](HostCall& call) -> PF_Err {
    CommandContext* ctx = call.Context(ref);
    PF_Err err = PF_Err_NONE;
    // erase returns 0 for an unknown pointer, and also for a second checkin of the same record.
    if (!ctx || !ctx->checkedOutParams.erase(param)) {
      if (ctx) call.host().Warn("checkin_param of a record that is not checked out");
      err = PF_Err_BAD_CALLBACK_PARAM;
    } else {
      CheckInLayerImage(call.host(), *ctx, param);
    }
    return call.Done(err, json::object());
  });
}

PF_Err SV_CALLCONV Abort(PF_ProgPtr ref) noexcept {
  return Serve(kInteractCalls, "abort", [&](HostCall& call) -> PF_Err {
    // abort only checks the ref and always answers PF_Err_NONE for a known command, so an effect
    // is never asked to stop.
    PF_Err err = call.Context(ref) ? PF_Err_NONE : PF_Err_BAD_CALLBACK_PARAM;
    return call.Done(err, json::object());
  });
}

PF_Err SV_CALLCONV Progress(PF_ProgPtr ref, A_long current, A_long total) noexcept {
  return Serve(kInteractCalls, "progress", [&](HostCall& call) -> PF_Err {
    // Progress is only traced; the counts are not checked or stored.
    PF_Err err = call.Context(ref) ? PF_Err_NONE : PF_Err_BAD_CALLBACK_PARAM;
    return call.Done(err, {{"current", current}, {"total", total}});
  });
}

// Built once by an immediately invoked lambda. Entries not assigned stay null from the
// value-initialised table.
const PF_InteractCallbacks kInteract = [] {
  PF_InteractCallbacks t{};
  t.checkout_param = CheckoutParam;
  t.checkin_param = CheckinParam;
  t.add_param = AddParam;
  t.abort = Abort;
  t.progress = Progress;
  t.register_ui = RegisterUi;
#ifndef SVHOST_NO_MEDIA // a build without audio offers no layer audio
  t.checkout_layer_audio = CheckoutLayerAudio;
  t.checkin_layer_audio = CheckinLayerAudio;
  t.get_audio_data = GetAudioData;
#endif
  return t;
}();

// ---------------------------------------------------------------- memory

PF_Handle SV_CALLCONV NewHandle(A_u_long size) noexcept {
  return Serve(kUtilCalls, "host_new_handle", [&](HostCall& call) -> PF_Handle {
    Host& host = call.host();
    // The new handle belongs to the current command's owner, or to 0 when no command is running.
    PF_Handle handle = host.handles().New(size, host.Current() ? host.Current()->owner : 0);
    return call.Done(handle, {{"size", size}}, handle != nullptr);
  });
}

void* SV_CALLCONV LockHandle(PF_Handle handle) noexcept {
  return Serve(kUtilCalls, "host_lock_handle", [&](HostCall& call) -> void* {
    void* p = call.host().handles().Lock(handle);
    return call.Done(p, json::object(), p != nullptr);
  });
}

void SV_CALLCONV UnlockHandle(PF_Handle handle) noexcept {
  return Serve(kUtilCalls, "host_unlock_handle", [&](HostCall& call) {
    call.host().handles().Unlock(handle);
    call.Done(json::object());
  });
}

void SV_CALLCONV DisposeHandle(PF_Handle handle) noexcept {
  return Serve(kUtilCalls, "host_dispose_handle", [&](HostCall& call) {
    call.host().handles().Dispose(handle);
    call.Done(json::object());
  });
}

A_u_long SV_CALLCONV GetHandleSize(PF_Handle handle) noexcept {
  return Serve(kUtilCalls, "host_get_handle_size", [&](HostCall& call) -> A_u_long {
    // The store's size is narrowed to A_u_long.
    A_u_long size = A_u_long(call.host().handles().Size(handle));
    return call.Done(size, json::object());
  });
}

PF_Err SV_CALLCONV ResizeHandle(A_u_long size, PF_Handle* handle) noexcept {
  return Serve(kUtilCalls, "host_resize_handle", [&](HostCall& call) -> PF_Err {
    // The handle is passed by pointer so that Resize can update the caller's handle.
    PF_Err err = call.host().handles().Resize(handle, size);
    return call.Done(err, {{"size", size}});
  });
}

// ---------------------------------------------------------------- ANSI

#define SV_ANSI1(name)                                                                                                \
  A_FpLong SV_CALLCONV Ansi_##name(A_FpLong x) noexcept {                                                             \
    return Serve(kAnsiCalls, #name, [&](HostCall& call) -> A_FpLong { return call.Done(std::name(x), {{"x", x}}); }); \
  }
// Each wrapper forwards to the std function of the same name and traces its arguments under the
// macro's parameter names, so atan2 is traced as "y" then "x".
#define SV_ANSI2(name, a, b)                                          \
  A_FpLong SV_CALLCONV Ansi_##name(A_FpLong a, A_FpLong b) noexcept { \
    return Serve(kAnsiCalls, #name, [&](HostCall& call) -> A_FpLong { \
      return call.Done(std::name(a, b), {{#a, a}, {#b, b}});          \
    });                                                               \
  }
SV_ANSI1(atan)
SV_ANSI1(ceil)
SV_ANSI1(cos)
SV_ANSI1(exp)
SV_ANSI1(fabs)
SV_ANSI1(floor)
SV_ANSI1(log)
SV_ANSI1(log10)
SV_ANSI1(sin)
SV_ANSI1(sqrt)
SV_ANSI1(tan)
SV_ANSI1(asin)
SV_ANSI1(acos)
SV_ANSI2(atan2, y, x)
SV_ANSI2(fmod, x, y)
SV_ANSI2(hypot, x, y)
SV_ANSI2(pow, x, y)
#undef SV_ANSI1
#undef SV_ANSI2

// The host cannot know the size of a plug-in's buffer; it bounds the one it
// does know, out_data->return_msg, and trusts the caller elsewhere.
size_t KnownCapacity(Host& host, const char* buffer) {
  // The buffer is recognised only by its address being the current command's return_msg.
  CommandContext* ctx = host.Current();
  if (ctx && buffer == ctx->out_data.return_msg) return sizeof ctx->out_data.return_msg;
  return 0;
}

int SV_CALLCONV AnsiSprintf(A_char* buffer, const A_char* format, ...) noexcept {
  PluginVaList list;
  // The variable arguments are started before Serve and ended after it, so the lambda reads them
  // through PluginVaArgs while the list is still live.
  SV_PLUGIN_VA_START(list, format);
  // Called once per keyframe of a run (its progress text): the arguments are
  // built only for a trace.
  const int n = Serve(kAnsiCalls, "sprintf", [&](HostCall& call) -> int {
    PluginVaArgs args(list);
    // The format is interpreted by the plug-in platform's printf rules.
    const std::string text = FormatPrintf(format, args, kPluginPlatform);
    // Cut to the buffer where its size is known; the whole text otherwise.
    const size_t capacity = KnownCapacity(call.host(), buffer);
    // With a capacity of 256 and a 300-byte text, 255 bytes are copied and a NUL is written after
    // them. With an unknown capacity the whole text is copied.
    const size_t copied = capacity ? std::min(text.size(), capacity - 1) : text.size();
    std::memcpy(buffer, text.data(), copied);
    buffer[copied] = '\0';
    // The full text length is returned, not the count copied, as sprintf does.
    return call.DoneLazily(int(text.size()), [&] { return nlohmann::json{{"format", format}}; });
  });
  SV_PLUGIN_VA_END(list);
  return n;
}

A_char* SV_CALLCONV AnsiStrcpy(A_char* dest, const A_char* src) noexcept {
  return Serve(kAnsiCalls, "strcpy", [&](HostCall& call) -> A_char* {
    size_t capacity = KnownCapacity(call.host(), dest);
    if (capacity) {
      // strncpy writes no NUL when src fills the limit, so the last byte is set to NUL explicitly.
      std::strncpy(dest, src, capacity - 1);
      dest[capacity - 1] = '\0';
    } else {
      std::strcpy(dest, src);
    }
    return call.Done(dest, {{"bytes", std::strlen(src)}}, nullptr);
  });
}

// The handle and ANSI entries are set here, and InstallImageCallbacks then fills the image entries
// of the same table.
PF_UtilCallbacks MakeUtils() {
  PF_UtilCallbacks u{};
  u.host_new_handle = NewHandle;
  u.host_lock_handle = LockHandle;
  u.host_unlock_handle = UnlockHandle;
  u.host_dispose_handle = DisposeHandle;
  u.host_get_handle_size = GetHandleSize;
  u.host_resize_handle = ResizeHandle;
  u.ansi.atan = Ansi_atan;
  u.ansi.atan2 = Ansi_atan2;
  u.ansi.ceil = Ansi_ceil;
  u.ansi.cos = Ansi_cos;
  u.ansi.exp = Ansi_exp;
  u.ansi.fabs = Ansi_fabs;
  u.ansi.floor = Ansi_floor;
  u.ansi.fmod = Ansi_fmod;
  u.ansi.hypot = Ansi_hypot;
  u.ansi.log = Ansi_log;
  u.ansi.log10 = Ansi_log10;
  u.ansi.pow = Ansi_pow;
  u.ansi.sin = Ansi_sin;
  u.ansi.sqrt = Ansi_sqrt;
  u.ansi.tan = Ansi_tan;
  u.ansi.sprintf = AnsiSprintf;
  u.ansi.strcpy = AnsiStrcpy;
  u.ansi.asin = Ansi_asin;
  u.ansi.acos = Ansi_acos;
  InstallImageCallbacks(u);
  return u;
}

// Not const, because UtilCallbacks hands out a mutable pointer to it.
PF_UtilCallbacks g_utils = MakeUtils();

} // namespace

const PF_InteractCallbacks& InteractCallbacks() { return kInteract; }
PF_UtilCallbacks* UtilCallbacks() { return &g_utils; }

} // namespace svhost
