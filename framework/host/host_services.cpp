// PluginHost_AE_Impl: construction, output geometry, host facts, time,
// client data, suites and the reserved operations.
#include "plugin_host_ae_impl.h"

#include "plugin_raster_ae_impl.h"
#include "plugin_update_ae_impl.h"
#include "suite_acquire.h"
#include "value_conversions.h"

#include <new>

namespace {

// HostVersion counts major × 100 + minor, so this threshold is 12.12. A host reporting 13.0 gives
// 1300 and counts as new; 12.11 gives 1211 and does not.
constexpr int32_t kNewHostVersion = 1212;

// Turns the untyped table from AcquireSuiteOnce into the typed member pointer the constructor
// keeps. The error result is dropped, so a failed acquire shows only in what the member ends up
// holding.
template <typename Table>
void AcquireOnConstruction(PF_InData* in, PF_OutData* out, const char* name, int32_t version, const char* text,
                           const Table** table) {
  // Starts null so the member stays null if AcquireSuiteOnce writes nothing, and the destructor
  // then skips its release.
  const void* suite = nullptr;
  AcquireSuiteOnce(in, out, name, version, text, &suite);
  *table = static_cast<const Table*>(suite);
}

} // namespace

// ---------------------------------------------------------------- lifetime

PluginHost_AE_Impl::PluginHost_AE_Impl(PF_InData* inData, PF_OutData* outData, PF_ParamDef** params,
                                       PF_EffectWorld* output)
    : inData(inData), outData(outData), params(params), output(output), pathApi(this) {
  // Old hosts get neither suite, so both members keep their null defaults, UsesWorldSuite is false
  // and the destructor releases nothing.
  if (!IsNewHost()) return;
  AcquireOnConstruction(inData, outData, kPFWorldSuite, kPFWorldSuiteVersion2, "Couldn't load kPFWorldSuite.",
                        &worldSuite);
  AcquireOnConstruction(inData, outData, kPFColorParamSuite, kPFColorParamSuiteVersion1,
                        "Couldn't load kPFColorParamSuite.", &colorParamSuite);
}

PluginHost_AE_Impl::~PluginHost_AE_Impl() {
  // Each release repeats the name and version used in the constructor and runs only for a suite
  // whose member is non-null.
  if (worldSuite) {
    ReleaseSuiteOnce(inData, outData, kPFWorldSuite, kPFWorldSuiteVersion2, "Couldn't release kPFWorldSuite.");
  }
  if (colorParamSuite) {
    ReleaseSuiteOnce(inData, outData, kPFColorParamSuite, kPFColorParamSuiteVersion1,
                     "Couldn't release kPFColorParamSuite.");
  }
}

int32_t PluginHost_AE_Impl::HostVersion() const { return inData->version.major * 100 + inData->version.minor; }
bool PluginHost_AE_Impl::IsNewHost() const { return HostVersion() >= kNewHostVersion; }
bool PluginHost_AE_Impl::UsesWorldSuite() const { return IsNewHost() && worldSuite; }

// ---------------------------------------------------------------- output geometry

int32_t PluginHost_AE_Impl::GetOutputWidth() {
  // An override other than -1 wins even without an output record; otherwise the record's width is
  // used. With no record and no override the -1 itself comes back. For example, an override of 640
  // on a 1920-wide output gives 640.
  return output && sizeOverride[0] == -1 ? output->width : sizeOverride[0];
}

int32_t PluginHost_AE_Impl::GetOutputHeight() {
  return output && sizeOverride[1] == -1 ? output->height : sizeOverride[1];
}

// The origin is reported only on the FXTC host; other hosts, or a missing output record, give 0.
int32_t PluginHost_AE_Impl::GetOutputOriginX() { return output && IsAfterEffects() ? output->origin_x : 0; }
int32_t PluginHost_AE_Impl::GetOutputOriginY() { return output && IsAfterEffects() ? output->origin_y : 0; }

int32_t PluginHost_AE_Impl::SetOutputSizeOverride(int32_t width, int32_t height) {
  sizeOverride[0] = width;
  sizeOverride[1] = height;
  return 0;
}

// A smaller output is grown the way the host grows an effect's output: by
// asking for the new size in out_data, centring the inner picture through
// out_data's origin. The output record itself keeps describing the memory
// the host gave it.
void PluginHost_AE_Impl::EnsureOutputSize(int32_t width, int32_t height, int16_t innerWidth, int16_t innerHeight) {
  // Nothing changes when the output already covers both sizes. If either is short, both are
  // requested: a 300x100 output asked for 200x200 gets out_data 200x200.
  if (output->width >= width && output->height >= height) return;
  outData->width = width;
  outData->height = height;
  // A requested width of 200 around an inner width of 100 leaves 100 spare, which halves to an
  // origin of 50.
  outData->origin.h = Low16(outData->width - innerWidth) / 2;
  outData->origin.v = Low16(outData->height - innerHeight) / 2;
}

// ---------------------------------------------------------------- host facts

bool PluginHost_AE_Impl::IsHighQuality() { return inData->quality == PF_Quality_HI; }

// Downsample factors are num/den ratios: 1/2 gives 0.5 when rendering at half resolution.
double PluginHost_AE_Impl::GetDownsampleX() { return double(inData->downsample_x.num) / inData->downsample_x.den; }
double PluginHost_AE_Impl::GetDownsampleY() { return double(inData->downsample_y.num) / inData->downsample_y.den; }

double PluginHost_AE_Impl::GetPixelAspectRatio() {
  const PF_RationalScale& r = inData->pixel_aspect_ratio;
  // A zero denominator gives 1.0 (square pixels) instead of a division by zero; 10/11 gives about
  // 0.909.
  return r.den == 0 ? 1.0 : double(r.num) / r.den;
}

PluginHost_AE_Impl* PluginHost_AE_Impl::GetAEImpl() { return this; }

bool PluginHost_AE_Impl::IsHost(int32_t signature) { return inData->appl_id == signature; }
bool PluginHost_AE_Impl::IsAfterEffects() { return IsHost(PF_FourCC("FXTC")); }

// True only on the Cbst host for a raster whose AE side has a world flagged deep. The && order
// checks the AE side and its world for null before reading the flags, but raster itself must be
// non-null.
bool PluginHost_AE_Impl::IsDeepRasterOnHostCbst(PluginRaster_API* raster) {
  PluginRaster_AE_Impl* ae = raster->GetAEImpl();
  return IsHost(PF_FourCC("Cbst")) && ae && ae->world && (ae->world->world_flags & PF_WorldFlag_DEEP);
}

bool PluginHost_AE_Impl::HasGlobalAndSequenceData() { return inData->global_data && inData->sequence_data; }

int32_t PluginHost_AE_Impl::GetSpecVersion(int32_t* minor, int32_t* major) {
  *minor = inData->version.minor;
  *major = inData->version.major;
  return 0;
}

// Angle and phase are 16.16 fixed point: 11796480 / 65536 gives 180.0.
float PluginHost_AE_Impl::GetShutterAngle() { return float(inData->shutter_angle) / 65536.0f; }
float PluginHost_AE_Impl::GetShutterPhase() { return float(inData->shutter_phase) / 65536.0f; }

// Any field setting other than PF_Field_FRAME counts as two fields per frame.
int32_t PluginHost_AE_Impl::GetFieldsPerFrame() { return inData->field != PF_Field_FRAME ? 2 : 1; }

// 30000 / 1001 gives about 29.97.
bool PluginHost_AE_Impl::GetFrameRate(float* rate) {
  *rate = float(inData->time_scale) / float(inData->local_time_step);
  return true;
}

// ---------------------------------------------------------------- layer and time

int32_t PluginHost_AE_Impl::GetScaledLayerSize(int32_t* width, int32_t* height) {
  *width = TruncToInt32(GetDownsampleX() * inData->width);
  *height = TruncToInt32(GetDownsampleY() * inData->height);
  // Each side is in_data's layer size times the downsample factor, truncated: 1920 at 1/2 gives
  // 960. Always returns 0.
  return 0;
}

// Times count ticks of GetTimeScale: a current time of 60 at a scale of 30 is 2 seconds.
uint32_t PluginHost_AE_Impl::GetTimeScale() { return inData->time_scale; }
int32_t PluginHost_AE_Impl::GetCurrentTime() { return inData->current_time; }
int32_t PluginHost_AE_Impl::GetTimeStep() { return inData->time_step; }
int32_t PluginHost_AE_Impl::GetTotalTime() { return inData->total_time; }
int32_t PluginHost_AE_Impl::GetLocalTimeStep() { return inData->local_time_step; }

// Both host callbacks take this call's effect_ref, and the host's error comes back unchanged.
PF_Err PluginHost_AE_Impl::ReportProgress(int32_t current, int32_t total) {
  return inData->inter.progress(inData->effect_ref, current, total);
}

PF_Err PluginHost_AE_Impl::CheckAbort() { return inData->inter.abort(inData->effect_ref); }

// ---------------------------------------------------------------- client data and interfaces

void* PluginHost_AE_Impl::GetUserData() { return userData; }
// User data and the pair are only stored and handed back; the destructor does nothing with them.
void PluginHost_AE_Impl::SetUserData(void* data) { userData = data; }

void PluginHost_AE_Impl::GetUserPair(int32_t* first, int32_t* second) {
  *first = userPair[0];
  *second = userPair[1];
}

void PluginHost_AE_Impl::SetUserPair(int32_t first, int32_t second) {
  userPair[0] = first;
  userPair[1] = second;
}

// pathApi is this object from construction on, so path calls reach its own PluginPath_API half
// until SetPathInterface replaces it.
PluginPath_API* PluginHost_AE_Impl::GetPathInterface() { return pathApi; }
void PluginHost_AE_Impl::SetPathInterface(PluginPath_API* paths) { pathApi = paths; }

// nothrow new yields nullptr instead of throwing when allocation fails, so callers must check the
// result.
PluginUpdate_API* PluginHost_AE_Impl::NewUpdater() { return new (std::nothrow) PluginUpdate_AE_Impl(this); }

// ---------------------------------------------------------------- suites

PF_Err PluginHost_AE_Impl::AcquireSuite(const char* name, int32_t version, const char* errorText, void** suite) {
  // The table comes back const and is cast to fit the void** interface; *suite is written whatever
  // err says.
  const void* table = nullptr;
  const PF_Err err = AcquireSuiteOnce(inData, outData, name, version, errorText, &table);
  *suite = const_cast<void*>(table);
  return err;
}

PF_Err PluginHost_AE_Impl::ReleaseSuite(const char* name, int32_t version, const char* errorText) {
  return ReleaseSuiteOnce(inData, outData, name, version, errorText);
}

// ---------------------------------------------------------------- reserved

int32_t PluginHost_AE_Impl::ReservedA() { return 0; }
// The reserved slots answer fixed values and only hold their places in the interface order.
int32_t PluginHost_AE_Impl::ReservedB() { return 0; }
int32_t PluginHost_AE_Impl::ReservedC() { return 0; }
int32_t PluginHost_AE_Impl::ReservedD() { return 0; }
int32_t PluginHost_AE_Impl::ReservedE() { return 0; }
int32_t PluginHost_AE_Impl::ReservedF() { return 0; }
int32_t PluginHost_AE_Impl::ReservedG() { return 0; }
int32_t PluginHost_AE_Impl::ReservedH() { return 0; }
bool PluginHost_AE_Impl::ReservedI() { return false; }
void PluginHost_AE_Impl::ReservedJ() {}
double PluginHost_AE_Impl::ReservedK() { return 1.0; }
int32_t PluginHost_AE_Impl::ReservedL() { return 1; }

void PluginHost_AE_Impl::ReservedM(int32_t* a, int32_t* b) {
  *a = -1;
  *b = -1;
}

void PluginHost_AE_Impl::ReservedN() {}
bool PluginHost_AE_Impl::ReservedO() { return false; }

// The first argument is unused; a value of 5 gives a = 5, b = 1, c = 0.
void PluginHost_AE_Impl::FillValueTriple(int32_t /*ignored*/, int32_t value, int32_t* a, int32_t* b, int32_t* c) {
  *a = value;
  *b = 1;
  *c = 0;
}
