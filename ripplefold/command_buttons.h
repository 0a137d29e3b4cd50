// The custom control of the command row: the Repeat and Clean buttons.
#pragma once

#include "pf_effect.h"

namespace ripplefold {

// Handles one event of the command row (click, drag, draw); other event
// types are left alone. The event command always answers PF_Err_NONE: when
// Repeat or Clean refuses to start (with its reason) or stops on a host
// error, that is shown through out_data->return_msg (with
// PF_OutFlag_DISPLAY_ERROR_MESSAGE) once the buttons are up again, and the
// cursor is back to the arrow whichever way Clean ended.
void HandleCommandButtonsEvent(PF_InData* in_data, PF_OutData* out_data, PF_ParamDef* params[], PF_LayerDef* output,
                               PF_EventExtra* event);

// The texts of that report; %d is the host's error code.
inline constexpr const char* kRepeatStoppedFormat =
    "Repeat stopped: the host refused a step (error %d). The layers made so far are left in the composition.";
inline constexpr const char* kCleanStoppedFormat =
    "Clean stopped: the host refused a step (error %d). The layers removed so far stay removed.";

// The one-shot acquisition texts of the application suite, for the cursor.
inline constexpr const char* kAppSuiteLoadError = "Couldn't load suite App 1";
inline constexpr const char* kAppSuiteUnloadError = "Couldn't unload App Suite 1";

} // namespace ripplefold
