// "PF World Suite" 2: images of a given pixel format (8-bit ARGB or BGRA,
// 16-bit, 32-bit float) and the format of any image.
#include "host/host.h"
#include "pf_suites.h"
#include "suites.h"

namespace svhost {

namespace {

using nlohmann::json;

constexpr const char* kSuite = kPFWorldSuite;
constexpr int kVersion = kPFWorldSuiteVersion2;

std::string FormatName(PF_PixelFormat format) {
  const char text[5] = {char(format >> 24), char(format >> 16), char(format >> 8), char(format), 0};
  return text;
}

// The host's images start cleared whatever `clear` asks.
PF_Err NewWorld(PF_ProgPtr ref, A_long width, A_long height, PF_Boolean clear, PF_PixelFormat format,
                PF_EffectWorld* world) {
  Host& host = *CurrentHost();
  PF_Err err = host.ContextOf(ref, "PF_NewWorld") ? host.worlds().Allocate(width, height, format, world)
                                                  : PF_Err_BAD_CALLBACK_PARAM;
  host.TraceCall("suite", kSuite, kVersion, "PF_NewWorld",
                 {{"width", width}, {"height", height}, {"clear", clear != 0}, {"format", FormatName(format)}}, err);
  return err;
}

PF_Err DisposeWorld(PF_ProgPtr ref, PF_EffectWorld* world) {
  Host& host = *CurrentHost();
  PF_Err err = host.ContextOf(ref, "PF_DisposeWorld") && world ? PF_Err_NONE : PF_Err_BAD_CALLBACK_PARAM;
  if (!err && !host.worlds().Release(world)) {
    host.Warn("PF_DisposeWorld of an image the host did not allocate");
    err = PF_Err_BAD_CALLBACK_PARAM;
  }
  host.TraceCall("suite", kSuite, kVersion, "PF_DisposeWorld", json::object(), err);
  return err;
}

PF_Err GetPixelFormat(const PF_EffectWorld* world, PF_PixelFormat* format) {
  Host& host = *CurrentHost();
  PF_Err err = world && format ? PF_Err_NONE : PF_Err_BAD_CALLBACK_PARAM;
  if (!err) *format = host.worlds().FormatOf(*world);
  host.TraceCall("suite", kSuite, kVersion, "PF_GetPixelFormat", json::object(),
                 err ? json(err) : json(FormatName(*format)));
  return err;
}

const PF_WorldSuite2 kTable = {NewWorld, DisposeWorld, GetPixelFormat};

} // namespace

void RegisterWorldSuite(SuiteRegistry& registry) { registry.Add(kSuite, kVersion, &kTable); }

} // namespace svhost
