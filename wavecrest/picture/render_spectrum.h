// PF_Cmd_RENDER: replaces the layer's image by the spectrum picture at the
// current time.
#pragma once

#include "pf_effect.h"

namespace wavecrest {

// Analyses the audio, measures the ranges, clears `output` with the host's
// fill and draws the picture into it. The picture's layout and the ranges'
// corners are in layer pixels; a render at downsample 1/n holds every n-th
// pixel of the full picture (the full render scaled, pixel for pixel). An
// error of the analysis or of the fill ends the render before anything is
// drawn and is returned.
PF_Err RenderSpectrum(PF_InData* in_data, PF_OutData* out_data, PF_ParamDef* params[], PF_LayerDef* output);

} // namespace wavecrest
