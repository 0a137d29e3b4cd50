// `svhost keys --range` specifications: any text is parsed or refused with
// a KeysError, and what is accepted places its corner points on the layer.
#include <cstddef>
#include <cstdint>
#include <string>

#include "keys/range_spec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  try {
    const svhost::RangeSpec spec = svhost::ParseRangeSpec(text);
    svhost::CornersFor(spec, 1920, 1080);
  } catch (const svhost::KeysError&) {}
  return 0;
}
