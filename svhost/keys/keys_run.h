// `svhost keys`: audio in, keyframes out, through the real Wavecrest plug-in
// and its real "Apply" button.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "keys_output.h"
#include "range_spec.h"

namespace svhost {

struct KeysOptions {
  std::string audio;
  std::string plugin;                       // the Wavecrest library
  FrameRate fps{30, 1};                     // the composition's rate
  std::optional<double> keyframesPerSecond; // set: Use Comp FPS off
  std::vector<RangeSpec> ranges;            // one to three
  int channel = 3;                          // 1 left, 2 right, 3 mix
  double scale = 1.0;
  double q = 0x199A / 65536.0;
  double gains[4] = {1.0, 1.0, 1.0, 1.0}; // Sub Base, Base, Mid, Treble
  std::optional<double> from, to;         // work area in seconds
  double shift = 0.0;                     // seconds added to every keyframe's time
};

// Builds a composition around the audio with a 1920 x 1080 Wavecrest layer,
// sets up the ranges, presses Apply and returns the Output keyframes, each
// range with its level as the effect measures it before mapping (from a run
// of the same bands with levels 0-1 and no falloff: one more range in the
// same run for a single range, a run of its own otherwise). A range with
// levels=auto gets its level window from that measurement first. The
// keyframes then move by `shift` seconds. `progress` hears the work ("keys",
// "keys (measuring levels)") and each Info panel text. Throws KeysError (bad
// options or audio) with a message naming the option or file.
KeysResult RunKeys(const KeysOptions& options,
                   const std::function<void(const std::string& work, const std::string& text)>& progress,
                   std::vector<std::string>* messages);

} // namespace svhost
