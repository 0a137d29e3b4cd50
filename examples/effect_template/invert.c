/* Invert: a small, complete effect plug-in in C, the starting point for an
 * effect of your own. It inverts the colour of its layer, mixed with the
 * original by its one slider, "Amount" (0 to 100 %, 100 fully inverted).
 *
 * The host calls EntryPointFunc with a command and its records; the effect
 * answers the commands it cares about and returns PF_Err_NONE for the rest.
 * Global setup must report the same version and out flags as invert.pipl. */
#include <stdio.h>
#include <string.h>

#include "pf_effect.h"

/* The version of invert.pipl's eVER, packed as the host packs versions. */
#define INVERT_VERSION PF_VERSION(1, 0, 0, PF_Stage_RELEASE, 0)
/* The out flags of invert.pipl's eGLO: every pixel depends only on itself. */
#define INVERT_OUT_FLAGS PF_OutFlag_PIX_INDEPENDENT

enum { kInput = 0, kAmount, kNumParams };
enum { kAmountMin = 0, kAmountMax = 100, kAmountDefault = 100 };

static PF_Err About(PF_OutData* out_data) {
  snprintf(out_data->return_msg, sizeof out_data->return_msg, "Invert, v1.0\rInverts the colours of its layer.");
  return PF_Err_NONE;
}

static PF_Err GlobalSetup(PF_OutData* out_data) {
  out_data->my_version = INVERT_VERSION;
  out_data->out_flags = INVERT_OUT_FLAGS;
  return PF_Err_NONE;
}

static PF_Err ParamsSetup(PF_InData* in_data, PF_OutData* out_data) {
  PF_ParamDef def;
  memset(&def, 0, sizeof def);
  def.param_type = PF_Param_SLIDER;
  def.uu.id = kAmount;
  snprintf(def.name, sizeof def.name, "%s", "Amount");
  def.u.sd.valid_min = def.u.sd.slider_min = kAmountMin;
  def.u.sd.valid_max = def.u.sd.slider_max = kAmountMax;
  def.u.sd.value = def.u.sd.dephault = kAmountDefault;
  PF_Err err = in_data->inter.add_param(in_data->effect_ref, -1, &def);
  if (err != PF_Err_NONE) return err;
  out_data->num_params = kNumParams;
  return PF_Err_NONE;
}

/* One channel: the original and its inverse, mixed by amount (0 to 100),
 * rounded half up: 0 keeps c, 100 gives 255 - c. */
static A_u_char Mix(A_u_char c, A_long amount) {
  return (A_u_char)(((A_long)c * (kAmountMax - amount) + (255 - (A_long)c) * amount + kAmountMax / 2) / kAmountMax);
}

static PF_Pixel* Row(const PF_LayerDef* world, A_long y) {
  return (PF_Pixel*)((char*)world->data + y * world->rowbytes);
}

static PF_Err Render(PF_ParamDef* params[], PF_LayerDef* output) {
  const PF_LayerDef* input = &params[kInput]->u.ld;
  A_long amount = params[kAmount]->u.sd.value;
  if (amount < kAmountMin) amount = kAmountMin;
  if (amount > kAmountMax) amount = kAmountMax;
  /* The output may be smaller than the input (never write past either). */
  const A_long width = output->width < input->width ? output->width : input->width;
  const A_long height = output->height < input->height ? output->height : input->height;
  for (A_long y = 0; y < height; ++y) {
    const PF_Pixel* from = Row(input, y);
    PF_Pixel* to = Row(output, y);
    for (A_long x = 0; x < width; ++x) {
      to[x].alpha = from[x].alpha;
      to[x].red = Mix(from[x].red, amount);
      to[x].green = Mix(from[x].green, amount);
      to[x].blue = Mix(from[x].blue, amount);
    }
  }
  return PF_Err_NONE;
}

/* The one export, named by invert.pipl's 8664 property. */
__attribute__((visibility("default"))) PF_Err EntryPointFunc(PF_Cmd cmd, PF_InData* in_data, PF_OutData* out_data,
                                                             PF_ParamDef* params[], PF_LayerDef* output, void* extra) {
  (void)extra;
  switch (cmd) {
    case PF_Cmd_ABOUT: return About(out_data);
    case PF_Cmd_GLOBAL_SETUP: return GlobalSetup(out_data);
    case PF_Cmd_PARAMS_SETUP: return ParamsSetup(in_data, out_data);
    case PF_Cmd_RENDER: return Render(params, output);
    default: return PF_Err_NONE;
  }
}
