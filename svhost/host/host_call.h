// The one preamble of every function the host hands to plug-ins (suite
// functions, callbacks): it carries the api, suite, version and function
// name once, fails the call when the scenario injects a fault into it,
// resolves the plug-in's handles, traces the call on return, and turns a
// host bug (an exception) into a host error with its text, so that nothing
// unwinds into the plug-in.
//
//   A_Err GetLayerID(AEGP_LayerH layerH, AEGP_LayerIDVal* idP) noexcept {
//     return Serve(kSite, "AEGP_GetLayerID", [&](HostCall& call) {
//       ...
//       return call.Done(err, {{"layer", id}});
//     });
//   }
#pragma once

#include <exception>
#include <string>
#include <type_traits>
#include <utility>

#include <nlohmann/json.hpp>

#include "host.h"

namespace svhost {

// Where a function lives: its api ("suite", "inter", "utils", "ansi",
// "basic", "event") and, for suites, the suite's name and version.
struct CallSite {
  const char* api;
  const char* suite = nullptr;
  int version = 0;
};

inline constexpr CallSite kInteractCalls{"inter"};
inline constexpr CallSite kUtilCalls{"utils"};
inline constexpr CallSite kAnsiCalls{"ansi"};
inline constexpr CallSite kBasicCalls{"basic"};
inline constexpr CallSite kEventCalls{"event"}; // the callbacks of a custom-UI event

// A suite function of `suite` at `version`.
constexpr CallSite SuiteSite(const char* suite, int version) { return CallSite{"suite", suite, version}; }

// What a function answers when it fails without running: the error for
// functions that answer an error code, null for those that answer a pointer.
template <typename R>
R FailedResult(A_Err err) {
  if constexpr (std::is_void_v<R>)
    return;
  else if constexpr (std::is_pointer_v<R>)
    return nullptr;
  else
    return R(err);
}

class HostCall {
 public:
  HostCall(Host& host, const CallSite& site, const char* fn) : host_(host), site_(site), fn_(fn) {}

  Host& host() const { return host_; }
  const char* fn() const { return fn_; }

  // The command behind a callback's effect_ref, or null after a warning.
  CommandContext* Context(PF_ProgPtr ref) const { return host_.ContextOf(ref, fn_); }
  // The live host object of `kind` behind `handle`, or null after a warning.
  template <typename T>
  T* Object(const void* handle, const char* kind) const {
    return host_.objects().Get<T>(handle, kind, fn_);
  }

  // Traces the call with `args` and answers `result`.
  template <typename R>
  R Done(R result, const nlohmann::json& args) const {
    Trace(args, result);
    return result;
  }
  // The same with a traced result other than the answer.
  template <typename R>
  R Done(R result, const nlohmann::json& args, const nlohmann::json& traced) const {
    Trace(args, traced);
    return result;
  }
  // A call that answers nothing.
  void Done(const nlohmann::json& args) const { Trace(args, nullptr); }
  // `args` (a function returning the arguments) runs only when the trace is
  // written: calls made once per keyframe then cost nothing more.
  template <typename R, typename Args>
  R DoneLazily(R result, const Args& args) const {
    if (host_.trace().Enabled()) Trace(args(), result);
    return result;
  }

  void Trace(const nlohmann::json& args, const nlohmann::json& result) const {
    host_.TraceCall(site_.api, site_.suite, site_.version, fn_, args, result);
  }

  // An injected failure: traced as such, nothing else happens.
  template <typename R>
  R Injected(A_Err err) const {
    Trace({{"injected", true}}, err);
    return FailedResult<R>(err);
  }

  // A host bug: reported as a host error naming the function, traced, and
  // answered with PF_Err_INTERNAL_STRUCT_DAMAGED (null for pointers).
  template <typename R>
  R HostFailure(const char* what) const noexcept {
    try {
      host_.Warn(std::string("host error in ") + fn_ + ": " + what);
      Trace({{"hostError", what}}, PF_Err_INTERNAL_STRUCT_DAMAGED);
    } catch (...) {}
    return FailedResult<R>(PF_Err_INTERNAL_STRUCT_DAMAGED);
  }

 private:
  Host& host_;
  CallSite site_;
  const char* fn_;
};

// Runs `body` as the function `fn` of `site`, after the preamble. `body`
// takes the HostCall and ends in `return call.Done(...)`.
template <typename Body>
auto Serve(const CallSite& site, const char* fn, Body&& body) noexcept -> decltype(body(std::declval<HostCall&>())) {
  using Result = decltype(body(std::declval<HostCall&>()));
  Host& host = *CurrentHost();
  HostCall call(host, site, fn);
  try {
    if (const std::optional<A_Err> fault = host.faults().CountCall(fn)) return call.Injected<Result>(*fault);
    return body(call);
  } catch (const std::exception& e) {
    return call.HostFailure<Result>(e.what());
  } catch (...) {
    return call.HostFailure<Result>("an unknown exception");
  }
}

} // namespace svhost
