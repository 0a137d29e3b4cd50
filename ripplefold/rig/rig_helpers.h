// The steps Repeat is made of. Each returns the host's error code (0 for
// success); which results end a step, and which are ignored, is part of each
// step's contract below.
#pragma once

#include <cstdio>
#include <string>

#include "aegp_suites.h"
#include "expression_templates.h"
#include "rig.h"
#include "rig_suites.h"

namespace ripplefold {

// Returned when a name or expression would not fit its text buffer.
constexpr A_Err kErrTextDoesNotFit = PF_Err_OUT_OF_MEMORY;

// Says why an operation will not start (the text formatted into `refusal`)
// and answers kErrRefused.
template <typename... Args>
A_Err Refuse(std::string* refusal, const char* format, Args... args) {
  if constexpr (sizeof...(args) == 0) {
    *refusal = format;
  } else {
    char text[256];
    std::snprintf(text, sizeof text, format, args...);
    *refusal = text;
  }
  return kErrRefused;
}

// A new 3D null named `name` in `comp`, shy when asked. Stops at the first error.
A_Err CreateCopyNull(RigSuites& s, const char* name, bool shy, AEGP_CompH comp, AEGP_LayerH* layer);

// A copy of `layer` (directly above it) named `name` and shy.
A_Err DuplicateAsCopy(RigSuites& s, AEGP_LayerH layer, const char* name, AEGP_LayerH* duplicate);

// Moves `layer` to directly below `reference`.
A_Err PlaceBelow(RigSuites& s, AEGP_LayerH layer, AEGP_LayerH reference);

// Parents `child` to `parent` so that it stays where it was at composition
// time `now`: the parent's position then is taken off the child's position,
// or off every position keyframe (times unchanged). Only the parenting's
// result counts.
A_Err ParentKeepingPosition(RigSuites& s, AEGP_LayerH child, AEGP_LayerH parent, const A_Time& now);

// Moves the layer's position by `by`: its static value at composition time
// `now`, or every keyframe's value (times unchanged). Only a stream the host
// does not give is an error; the other results are ignored.
A_Err ShiftPosition(RigSuites& s, AEGP_LayerH layer, const AEGP_ThreeDVal& by, const A_Time& now);

// Clears the layer's parent so that it stays where its parent chain put it
// at composition time `now`: the translation the chain gave it (each
// parent's position less its anchor point, before expressions) is added to
// its position, static or every keyframe. The inverse of
// ParentKeepingPosition; exact for parents that only translate (their
// rotation and scale are not carried over).
A_Err UnparentKeepingPosition(RigSuites& s, AEGP_LayerH child, const A_Time& now);

// Deletes every instance of the installed effect `key` from `layer`.
A_Err RemoveEffectInstances(RigSuites& s, AEGP_LayerH layer, AEGP_InstalledEffectKey key);

// Deletes every keyframe of the layer's eight transform streams.
A_Err ClearTransformKeyframes(RigSuites& s, AEGP_LayerH layer);

// Applies the host's Brightness & Contrast to `layer` and removes it again;
// nothing when the host has no such effect.
A_Err ApplyAndRemoveBrightnessContrast(RigSuites& s, AEGP_LayerH layer);

// Puts one expression on one transform stream of `layer`. A refused
// expression goes unnoticed; a stream the host does not give ends with its error.
A_Err SetExpressionOnStream(RigSuites& s, AEGP_LayerH layer, AEGP_LayerStream stream, const char* text);

// The four null expressions on copy null k, or the eight copy expressions on
// copy k (`k_minus_1` is k - 1). The first error ends the routine.
A_Err ApplyCopyNullExpressions(RigSuites& s, AEGP_LayerH layer, const char* source_name, const char* effect_name,
                               int k_minus_1);
A_Err ApplyCopyExpressions(RigSuites& s, AEGP_LayerH layer, const char* source_name, const char* effect_name,
                           int k_minus_1);

} // namespace ripplefold
