// The progress text of a video render, for the Info panel and the progress
// display: "(23/100) video 23/100 frames, 41 fps, 2 s left". The "(n/N)" in
// front is what the display counts steps by; the rest is what it shows.
#pragma once

#include <cstdint>
#include <string>

namespace svhost {

// After `done` of `total` frames in `elapsed` seconds: the frames a second
// so far (whole above 10, else to a tenth) and the time the rest takes at
// that pace, rounded up to a second (minutes and seconds from 100 s on).
std::string VideoProgressText(int64_t done, int64_t total, double elapsed);

} // namespace svhost
