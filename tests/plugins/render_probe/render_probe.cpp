// A test effect for the host's rendering. At each render it reports what it
// was handed (layer time, preview resolution, input and output sizes, extent
// hint) as a displayed message, then either returns the error code of its
// "Fail" slider, or copies the input to the output with its "Add" slider
// added to every pixel's red (wrapping at 256). With RENDER_PROBE_NOTE
// naming a file, its global setup writes there the program its process runs
// and that process's command line, so that tests can tell which process the
// host loaded it in.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "pf_effect.h"

namespace {

enum { kInput, kFail, kAdd, kNumParams };

PF_Err AddSlider(PF_InData* in_data, const char* name, A_long max) {
  PF_ParamDef def;
  std::memset(&def, 0, sizeof def);
  def.param_type = PF_Param_SLIDER;
  std::snprintf(def.name, sizeof def.name, "%s", name);
  def.u.sd.valid_max = def.u.sd.slider_max = max;
  return in_data->inter.add_param(in_data->effect_ref, -1, &def);
}

PF_Err SetupParams(PF_InData* in_data, PF_OutData* out_data) {
  if (PF_Err err = AddSlider(in_data, "Fail", 100000)) return err;
  if (PF_Err err = AddSlider(in_data, "Add", 255)) return err;
  out_data->num_params = kNumParams;
  return PF_Err_NONE;
}

void Report(const PF_InData* in, PF_OutData* out, const PF_LayerDef& input, const PF_LayerDef& output) {
  const PF_Rect& e = in->extent_hint;
  std::snprintf(out->return_msg, sizeof out->return_msg,
                "t=%d/%u ds=%d/%u,%d/%u size=%dx%d in=%dx%d out=%dx%d extent=%d,%d,%d,%d", int(in->current_time),
                unsigned(in->time_scale), int(in->downsample_x.num), unsigned(in->downsample_x.den),
                int(in->downsample_y.num), unsigned(in->downsample_y.den), int(in->width), int(in->height),
                int(input.width), int(input.height), int(output.width), int(output.height), int(e.left), int(e.top),
                int(e.right), int(e.bottom));
  out->out_flags |= PF_OutFlag_DISPLAY_ERROR_MESSAGE;
}

// Two lines: the target of /proc/self/exe, and /proc/self/cmdline with a
// space between the arguments.
void NoteProcess() {
  const char* note = std::getenv("RENDER_PROBE_NOTE");
  if (note == nullptr) return;
  char exe[4096];
  const ssize_t length = readlink("/proc/self/exe", exe, sizeof exe - 1);
  exe[length < 0 ? 0 : length] = '\0';
  std::string command;
  if (FILE* in = std::fopen("/proc/self/cmdline", "rb")) {
    for (int c; (c = std::fgetc(in)) != EOF;) command += c == '\0' ? ' ' : char(c);
    std::fclose(in);
  }
  if (!command.empty() && command.back() == ' ') command.pop_back();
  if (FILE* out = std::fopen(note, "w")) {
    std::fprintf(out, "%s\n%s\n", exe, command.c_str());
    std::fclose(out);
  }
}

PF_Pixel* Row(const PF_LayerDef& w, A_long y) {
  return reinterpret_cast<PF_Pixel*>(reinterpret_cast<char*>(w.data) + y * w.rowbytes);
}

PF_Err Render(PF_InData* in_data, PF_OutData* out_data, PF_ParamDef* params[], PF_LayerDef* output) {
  const PF_LayerDef& input = params[kInput]->u.ld;
  Report(in_data, out_data, input, *output);
  if (params[kFail]->u.sd.value != 0) return params[kFail]->u.sd.value;
  const A_long add = params[kAdd]->u.sd.value;
  for (A_long y = 0; y < output->height && y < input.height; ++y) {
    PF_Pixel* out = Row(*output, y);
    const PF_Pixel* in = Row(input, y);
    for (A_long x = 0; x < output->width && x < input.width; ++x) {
      out[x] = in[x];
      out[x].red = A_u_char(out[x].red + add);
    }
  }
  return PF_Err_NONE;
}

} // namespace

extern "C" __attribute__((visibility("default"))) PF_Err EntryPointFunc(PF_Cmd cmd, PF_InData* in_data,
                                                                        PF_OutData* out_data, PF_ParamDef* params[],
                                                                        PF_LayerDef* output, void* extra) {
  switch (cmd) {
    case PF_Cmd_GLOBAL_SETUP: NoteProcess(); return PF_Err_NONE;
    case PF_Cmd_PARAMS_SETUP: return SetupParams(in_data, out_data);
    case PF_Cmd_RENDER: return Render(in_data, out_data, params, output);
    default: return PF_Err_NONE;
  }
}
