// PluginPath_API: reads the layer's mask paths through the host's path
// suites. Each call takes the suite table its caller acquired ("PF Path Data
// Suite" 1 or "PF Path Query Suite" 1) and returns the host's error.
#pragma once

#include "pf_suites.h"
#include "plugin_records.h"

#include <cstdint>

class PluginPath_API {
 public:
  virtual PF_Err GetVertex(const PF_PathDataSuite1* suite, PF_PathOutlinePtr path, int32_t index,
                           PluginPathVertex* vertex) = 0;
  virtual PF_Err IsPathOpen(const PF_PathDataSuite1* suite, PF_PathOutlinePtr path, bool* open) = 0;
  virtual PF_Err GetSegmentCount(const PF_PathDataSuite1* suite, PF_PathOutlinePtr path, int32_t* count) = 0;
  virtual PF_Err GetPathCount(const PF_PathQuerySuite1* suite, int32_t* count) = 0;
  virtual PF_Err CheckoutPath(const PF_PathQuerySuite1* suite, PF_PathID id, int32_t time, int32_t timeStep,
                              uint32_t timeScale, PF_PathOutlinePtr* path) = 0;
  virtual PF_Err CheckinPath(const PF_PathQuerySuite1* suite, PF_PathID id, bool changed, PF_PathOutlinePtr path) = 0;
  virtual PF_Err GetPathId(const PF_PathQuerySuite1* suite, int32_t index, PF_PathID* id) = 0;
  virtual void PathReservedA() = 0;
  virtual void PathReservedB() = 0;

 protected:
  ~PluginPath_API() = default; // never deleted through this interface
};
