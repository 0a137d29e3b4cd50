// DRAWBOT_Exception: raised when the host cannot save the state of the
// Drawbot surface at the start of a drawing. It carries the host's error code;
// the plug-in's entry point turns it into that error result.
#pragma once

#include <cstdint>
#include <exception>

struct DRAWBOT_Exception : std::exception {
  explicit DRAWBOT_Exception(int32_t code) : error(code) {}
  int32_t error;
};
