// The util callbacks that make and give back images and hand out their
// pixels: new_world, dispose_world, get_pixel_data8 and get_pixel_data16.
#include "host.h"
#include "image/pixels.h"
#include "image_ops.h"
#include "pf_suites.h"
#include "host_call.h"
#include "world_calls.h"

namespace svhost {

namespace {

using nlohmann::json;

// 8-bit ARGB, or 16-bit with PF_NewWorldFlag_DEEP_PIXELS; always cleared.
PF_Err SV_CALLCONV NewWorld(PF_ProgPtr ref, A_long width, A_long height, PF_NewWorldFlags flags,
                            PF_EffectWorld* world) noexcept {
  return Serve(kUtilCalls, "new_world", [&](HostCall& call) -> PF_Err {
    // PF_NewWorldFlag_DEEP_PIXELS selects 16-bit ARGB64; without it the world is 8-bit ARGB32. No
    // other format can be reached through this callback.
    const A_long format =
        (flags & PF_NewWorldFlag_DEEP_PIXELS) ? A_long(PF_PixelFormat_ARGB64) : A_long(PF_PixelFormat_ARGB32);
    const PF_Err err = NewWorldFor(call, ref, width, height, format, world);
    // call.Done gets the result together with the arguments as a JSON object.
    return call.Done(err, {{"width", width}, {"height", height}, {"flags", flags}});
  });
}

PF_Err SV_CALLCONV DisposeWorld(PF_ProgPtr ref, PF_EffectWorld* world) noexcept {
  return Serve(kUtilCalls, "dispose_world",
               [&](HostCall& call) -> PF_Err { return call.Done(DisposeWorldFor(call, ref, world), json::object()); });
}

// The world's pixels (or `pixels` when given) typed for the caller, when the
// world is of the depth asked for; null and an error otherwise.
template <typename Pixel>
PF_Err PixelData(const char* fn, bool depthMatches, PF_EffectWorld* world, void* pixels, Pixel** out) noexcept {
  return Serve(kUtilCalls, fn, [&](HostCall& call) -> PF_Err {
    // A null world, a null out, or a depth mismatch each give PF_Err_BAD_CALLBACK_PARAM.
    PF_Err err = world && out && depthMatches ? PF_Err_NONE : PF_Err_BAD_CALLBACK_PARAM;
    // On error *out is set to null rather than left as it was. A non-null `pixels` overrides the
    // world's own data.
    if (out) *out = err ? nullptr : static_cast<Pixel*>(pixels ? pixels : static_cast<void*>(world->data));
    return call.Done(err, {{"pixels", pixels != nullptr}});
  });
}

PF_Err SV_CALLCONV GetPixelData8(PF_EffectWorld* world, void* pixels, PF_Pixel8** out) noexcept {
  // A test of 4 bytes per pixel accepts both ARGB32 and BGRA32. For worlds the store did not
  // allocate, FormatOf falls back to the world flags.
  const bool eight = world && BytesPerPixel(CurrentHost()->worlds().FormatOf(*world)) == 4;
  return PixelData("get_pixel_data8", eight, world, pixels, out);
}

PF_Err SV_CALLCONV GetPixelData16(PF_EffectWorld* world, void* pixels, PF_Pixel16** out) noexcept {
  // Only ARGB64 counts as deep, so a float ARGB128 world is refused by both pixel-data callbacks.
  const bool deep = world && CurrentHost()->worlds().FormatOf(*world) == PF_PixelFormat_ARGB64;
  return PixelData("get_pixel_data16", deep, world, pixels, out);
}

} // namespace

PF_Err NewWorldFor(const HostCall& call, PF_ProgPtr ref, A_long width, A_long height, A_long format,
                   PF_EffectWorld* world) {
  // An unknown ref gives PF_Err_BAD_CALLBACK_PARAM and allocates nothing.
  return call.Context(ref) ? call.host().worlds().Allocate(width, height, format, world) : PF_Err_BAD_CALLBACK_PARAM;
}

PF_Err DisposeWorldFor(const HostCall& call, PF_ProgPtr ref, PF_EffectWorld* world) {
  if (!call.Context(ref) || !world) return PF_Err_BAD_CALLBACK_PARAM;
  // Release also succeeds for a world with null data.
  if (call.host().worlds().Release(world)) return PF_Err_NONE;
  // Pixels the store does not hold are reported under the callback's name and refused.
  call.host().Warn(std::string(call.fn()) + " of an image the host did not allocate");
  return PF_Err_BAD_CALLBACK_PARAM;
}

// Only these four entries are set; the other members of utils are left as they were.
void InstallWorldCallbacks(PF_UtilCallbacks& utils) {
  utils.new_world = NewWorld;
  utils.dispose_world = DisposeWorld;
  utils.get_pixel_data8 = GetPixelData8;
  utils.get_pixel_data16 = GetPixelData16;
}

} // namespace svhost
