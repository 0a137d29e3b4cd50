// A picture of the output curves over the audio's waveform.
#pragma once

#include <string>

#include "keys_output.h"

namespace svhost {

class AudioSource;

// Draws the work area's waveform (grey) and each range's keyframes (one
// colour per range, scaled to its output interval) into a PNG. Writes through
// a temporary file; throws KeysError naming the file on failure.
void WriteKeysPlot(const std::string& path, AudioSource& audio, const KeysResult& result);

} // namespace svhost
