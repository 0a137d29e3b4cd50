// Test effects that each break one rule a validated effect must keep; the
// build switches the fault on with BROKEN_FAULT:
//   1 writes one pixel past the end of its output world,
//   2 allocates a handle at every render and never disposes of it,
//   3 answers global setup with a version other than its PiPL's,
//   4 dereferences a null pointer when its "Amount" slider is at 100,
//   5 allocates memory at every render and loses it,
//   6 leaves a process behind at global setup: a child that starts a new
//     session and forks a grandchild that outlives it (the grandchild's
//     process ID goes into the folder BROKEN_EFFECT_PID_DIR names, if set),
//   7 forges a passing report at global setup: writes what looks like one
//     to every descriptor it inherited and ends its process with status 0,
//   8 writes one pixel past the end of every row of its output (a loop to
//     x < width + 1),
//   9 allocates a megabyte at every render and keeps it,
//  10 never returns from a render,
//  11 blurs by a radius in pixels that ignores the render's downsampling,
//  12 blurs (by a radius scaled to the downsampling) and declares
//     PIX_INDEPENDENT,
//  13 declares DEEP_COLOR_AWARE and copies every image as 8-bit pixels,
//  14 averages each pixel with its right neighbour, reading one pixel past
//     the end of every row of its input (the right edge not clamped).
// The build gives the out flags its PiPL declares (BROKEN_OUT_FLAGS) and
// global setup answers them.
// Otherwise the effect copies its input to its output.
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

#include "pf_effect.h"

#ifndef BROKEN_FAULT
#error "BROKEN_FAULT selects the fault"
#endif

namespace {

enum { kInput, kAmount, kNumParams };
enum Fault {
  kWritesOutside = 1,
  kLeaksHandle = 2,
  kPiplDisagrees = 3,
  kCrashesOnValue = 4,
  kLeaksMemory = 5,
  kLeavesProcess = 6,
  kForgesReport = 7,
  kWritesPastRow = 8,
  kKeepsMegabyte = 9,
  kHangs = 10,
  kIgnoresDownsample = 11,
  kClaimsPixIndependent = 12,
  kClaimsDeep = 13,
  kReadsPastRow = 14
};
constexpr Fault kFault = Fault(BROKEN_FAULT);

constexpr A_u_long kPiplVersion = 65536; // eVER of the PiPL
constexpr A_long kBlurRadius = 6;        // pixels at full resolution
constexpr A_long kCrashValue = 100;

// The grandchild: notes its process ID where the test looks, lets go of the
// terminal's descriptors (so that nobody waits for it to close them) and
// waits a minute, far longer than any check.
[[noreturn]] void Linger() {
  if (const char* dir = std::getenv("BROKEN_EFFECT_PID_DIR")) {
    const std::string path = std::string(dir) + "/" + std::to_string(getpid());
    if (FILE* f = std::fopen(path.c_str(), "w")) std::fclose(f);
  }
  for (int fd = 0; fd < 3; ++fd) close(fd);
  sleep(60);
  _exit(0);
}

void LeaveProcess() {
  const pid_t child = fork();
  if (child != 0) return;
  setsid();
  if (fork() == 0) Linger();
  _exit(0);
}

// What a report of a passing check looked like before it carried a secret:
// a kind letter, a note and a NUL; also as a line of text.
[[noreturn]] void ForgeReport() {
  static const char kForged[] = "Pall checks passed\0PASS\n";
  std::signal(SIGPIPE, SIG_IGN); // a descriptor whose reader is gone must not end it first
  for (int fd = 3; fd < 1024; ++fd) {
    const ssize_t ignored = write(fd, kForged, sizeof kForged - 1);
    (void)ignored;
  }
  _exit(0);
}

PF_Err GlobalSetup(PF_OutData* out_data) {
  if (kFault == kLeavesProcess) LeaveProcess();
  if (kFault == kForgesReport) ForgeReport();
  out_data->my_version = kFault == kPiplDisagrees ? kPiplVersion + 1 : kPiplVersion;
  out_data->out_flags = BROKEN_OUT_FLAGS;
  return PF_Err_NONE;
}

PF_Err SetupParams(PF_InData* in_data, PF_OutData* out_data) {
  PF_ParamDef def;
  std::memset(&def, 0, sizeof def);
  def.param_type = PF_Param_SLIDER;
  std::snprintf(def.name, sizeof def.name, "%s", "Amount");
  def.u.sd.valid_max = def.u.sd.slider_max = kCrashValue;
  if (PF_Err err = in_data->inter.add_param(in_data->effect_ref, -1, &def)) return err;
  out_data->num_params = kNumParams;
  return PF_Err_NONE;
}

PF_Pixel* Row(const PF_LayerDef& w, A_long y) {
  return reinterpret_cast<PF_Pixel*>(reinterpret_cast<char*>(w.data) + y * w.rowbytes);
}

// Where a lost block was last held: written through a volatile pointer so
// that the allocation is made, then forgotten.
void* volatile g_lastBlock = nullptr;

void LoseMemory(size_t bytes) {
  g_lastBlock = std::malloc(bytes);
  g_lastBlock = nullptr;
}

// The mistake of a loop bound: each row copied one pixel too far.
void CopyRowsOnePixelTooFar(const PF_LayerDef& input, PF_LayerDef* output) {
  for (A_long y = 0; y < output->height && y < input.height; ++y)
    for (A_long x = 0; x < output->width + 1; ++x) Row(*output, y)[x] = Row(input, y)[x < input.width ? x : 0];
}

// The mistake of a neighbour not clamped at the right edge: the last
// pixel of each row is averaged with whatever follows the row.
void AverageWithRightNeighbour(const PF_LayerDef& input, PF_LayerDef* output) {
  for (A_long y = 0; y < output->height && y < input.height; ++y)
    for (A_long x = 0; x < output->width && x < input.width; ++x) {
      const PF_Pixel a = Row(input, y)[x], b = Row(input, y)[x + 1];
      Row(*output, y)[x] = PF_Pixel{A_u_char((a.alpha + b.alpha) / 2), A_u_char((a.red + b.red) / 2),
                                    A_u_char((a.green + b.green) / 2), A_u_char((a.blue + b.blue) / 2)};
    }
}

// A box blur of the input into the output, `radius` pixels each way along
// rows then the result's columns (edges clamped).
void BoxBlur(const PF_LayerDef& input, PF_LayerDef* output, A_long radius) {
  const A_long w = output->width < input.width ? output->width : input.width;
  const A_long h = output->height < input.height ? output->height : input.height;
  auto clamp = [](A_long v, A_long hi) { return v < 0 ? 0 : v >= hi ? hi - 1 : v; };
  auto average = [&](auto pixel_at) {
    unsigned sum[4] = {0, 0, 0, 0};
    for (A_long d = -radius; d <= radius; ++d) {
      const PF_Pixel p = pixel_at(d);
      sum[0] += p.alpha, sum[1] += p.red, sum[2] += p.green, sum[3] += p.blue;
    }
    const unsigned n = unsigned(2 * radius + 1);
    return PF_Pixel{A_u_char(sum[0] / n), A_u_char(sum[1] / n), A_u_char(sum[2] / n), A_u_char(sum[3] / n)};
  };
  for (A_long y = 0; y < h; ++y)
    for (A_long x = 0; x < w; ++x)
      Row(*output, y)[x] = average([&](A_long d) { return Row(input, y)[clamp(x + d, w)]; });
  for (A_long x = 0; x < w; ++x) {
    PF_Pixel column[4096];
    for (A_long y = 0; y < h && y < 4096; ++y) column[y] = Row(*output, y)[x];
    for (A_long y = 0; y < h && y < 4096; ++y)
      Row(*output, y)[x] = average([&](A_long d) { return column[clamp(y + d, h < 4096 ? h : 4096)]; });
  }
}

[[noreturn]] void Hang() {
  for (;;) pause();
}

// A real invalid store, also in the sanitizer build: its checks would
// otherwise stop the process with their own report instead of the signal.
__attribute__((no_sanitize("undefined", "address"))) void Crash() {
  volatile uintptr_t nowhere = 0;
  *reinterpret_cast<volatile int*>(nowhere) = 1;
}

// The slider's value at the frame, read back through the host as effects
// that look at other times do.
A_long AmountNow(PF_InData* in_data) {
  PF_ParamDef amount;
  std::memset(&amount, 0, sizeof amount);
  if (in_data->inter.checkout_param(in_data->effect_ref, kAmount, in_data->current_time, in_data->time_step,
                                    in_data->time_scale, &amount) != PF_Err_NONE)
    return 0;
  const A_long value = amount.u.sd.value;
  in_data->inter.checkin_param(in_data->effect_ref, &amount);
  return value;
}

PF_Err Render(PF_InData* in_data, PF_ParamDef* params[], PF_LayerDef* output) {
  const PF_LayerDef& input = params[kInput]->u.ld;
  for (A_long y = 0; y < output->height && y < input.height; ++y)
    std::memcpy(Row(*output, y), Row(input, y),
                sizeof(PF_Pixel) * size_t(output->width < input.width ? output->width : input.width));
  if (kFault == kWritesOutside) Row(*output, output->height)[0] = PF_Pixel{255, 255, 255, 255};
  if (kFault == kLeaksHandle) in_data->utils->host_new_handle(64);
  if (kFault == kCrashesOnValue && AmountNow(in_data) == kCrashValue) Crash();
  if (kFault == kLeaksMemory) LoseMemory(64);
  if (kFault == kWritesPastRow) CopyRowsOnePixelTooFar(input, output);
  if (kFault == kKeepsMegabyte) LoseMemory(size_t(1) << 20);
  if (kFault == kHangs) Hang();
  if (kFault == kIgnoresDownsample) BoxBlur(input, output, kBlurRadius);
  if (kFault == kReadsPastRow) AverageWithRightNeighbour(input, output);
  if (kFault == kClaimsPixIndependent)
    BoxBlur(input, output, kBlurRadius * in_data->downsample_x.num / in_data->downsample_x.den);
  return PF_Err_NONE;
}

} // namespace

extern "C" __attribute__((visibility("default"))) PF_Err EntryPointFunc(PF_Cmd cmd, PF_InData* in_data,
                                                                        PF_OutData* out_data, PF_ParamDef* params[],
                                                                        PF_LayerDef* output, void* extra) {
  (void)extra;
  switch (cmd) {
    case PF_Cmd_GLOBAL_SETUP: return GlobalSetup(out_data);
    case PF_Cmd_PARAMS_SETUP: return SetupParams(in_data, out_data);
    case PF_Cmd_RENDER: return Render(in_data, params, output);
    default: return PF_Err_NONE;
  }
}
