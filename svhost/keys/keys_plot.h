// A picture of the output curves over the audio's waveform.
#pragma once

#include <string>

#include "keys_output.h"

namespace svhost {

class AudioSource;

// Draws the work area's waveform (grey) and each range's keyframes (one
// colour per range, scaled to its output interval) into a PNG, with the audio
// file's name as the title, a legend naming each range (bands, levels, type,
// output interval) in its colour, a time axis in seconds and a value scale
// giving each range's values at 0, 25, 50, 75 and 100 % of its interval.
// Writes as an OutputFile; throws KeysError or OutputError naming the file.
void WriteKeysPlot(const std::string& path, AudioSource& audio, const KeysResult& result);

} // namespace svhost
