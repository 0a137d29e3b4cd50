// "PF World Suite" 2: images of a given pixel format (8-bit ARGB or BGRA,
// 16-bit, 32-bit float) and the format of any image.
#include "host/host.h"
#include "pf_suites.h"
#include "suites.h"
#include "host/host_call.h"
#include "host/world_calls.h"

namespace svhost {

namespace {

using nlohmann::json;

constexpr const char* kSuite = kPFWorldSuite;
constexpr int kVersion = kPFWorldSuiteVersion2;
constexpr CallSite kSite = SuiteSite(kSuite, kVersion);

// The four bytes of format are written from the most significant down, plus a terminator, and
// copied into the returned string. A zero byte ends the name early.
std::string FormatName(PF_PixelFormat format) {
  const char text[5] = {char(format >> 24), char(format >> 16), char(format >> 8), char(format), 0};
  return text;
}

// The host's images start cleared whatever `clear` asks.
PF_Err SV_CALLCONV NewWorld(PF_ProgPtr ref, A_long width, A_long height, PF_Boolean clear, PF_PixelFormat format,
                            PF_EffectWorld* world) noexcept {
  // NewWorldFor does the work and gives the error; `clear` is only logged.
  return Serve(kSite, "PF_NewWorld", [&](HostCall& call) -> PF_Err {
    const PF_Err err = NewWorldFor(call, ref, width, height, format, world);
    return call.Done(err,
                     {{"width", width}, {"height", height}, {"clear", clear != 0}, {"format", FormatName(format)}});
  });
}

PF_Err SV_CALLCONV DisposeWorld(PF_ProgPtr ref, PF_EffectWorld* world) noexcept {
  // The result of DisposeWorldFor is passed straight through as the call's error.
  return Serve(kSite, "PF_DisposeWorld",
               [&](HostCall& call) -> PF_Err { return call.Done(DisposeWorldFor(call, ref, world), json::object()); });
}

PF_Err SV_CALLCONV GetPixelFormat(const PF_EffectWorld* world, PF_PixelFormat* format) noexcept {
  return Serve(kSite, "PF_GetPixelFormat", [&](HostCall& call) -> PF_Err {
    Host& host = call.host();
    PF_Err err = world && format ? PF_Err_NONE : PF_Err_BAD_CALLBACK_PARAM;
    if (!err) *format = host.worlds().FormatOf(*world);
    // Done gets a third value: the error code on failure, or the format's name on success.
    return call.Done(err, json::object(), err ? json(err) : json(FormatName(*format)));
  });
}

// The entries must follow the field order of PF_WorldSuite2.
const PF_WorldSuite2 kTable = {NewWorld, DisposeWorld, GetPixelFormat};

} // namespace

void RegisterWorldSuite(SuiteRegistry& registry) { registry.Add(kSuite, kVersion, &kTable); }

} // namespace svhost
