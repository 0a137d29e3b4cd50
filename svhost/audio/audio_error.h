// The one error type of svhost's audio engine: opening, decoding, caching or
// writing audio. The message always names the file and says what is wrong.
#pragma once

#include <stdexcept>

namespace svhost {

struct AudioError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

} // namespace svhost
