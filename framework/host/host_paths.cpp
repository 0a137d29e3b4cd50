// PluginHost_AE_Impl as PluginPath_API: each call goes to the suite its
// caller acquired, with the effect reference first; the host's error is
// returned unchanged.
#include "plugin_host_ae_impl.h"

// The host's PF_PathVertexInfo reads vertex index of path into a zero-initialised record.
PF_Err PluginHost_AE_Impl::GetVertex(const PF_PathDataSuite1* suite, PF_PathOutlinePtr path, int32_t index,
                                     PluginPathVertex* vertex) {
  PF_PathVertex v{};
  const PF_Err err = suite->PF_PathVertexInfo(inData->effect_ref, path, index, &v);
  *vertex = PluginPathVertex{v.tan_in_x, v.tan_in_y, v.x, v.y, v.tan_out_x, v.tan_out_y};
  return err;
}

PF_Err PluginHost_AE_Impl::IsPathOpen(const PF_PathDataSuite1* suite, PF_PathOutlinePtr path, bool* open) {
  PF_Boolean b = 0;
  // The host's PF_Boolean becomes a bool; the result is written even when an error comes back.
  const PF_Err err = suite->PF_PathIsOpen(inData->effect_ref, path, &b);
  *open = b != 0;
  return err;
}

PF_Err PluginHost_AE_Impl::GetSegmentCount(const PF_PathDataSuite1* suite, PF_PathOutlinePtr path, int32_t* count) {
  // n is seeded from the caller's count, and the count is written back whatever the error.
  A_long n = *count;
  const PF_Err err = suite->PF_PathNumSegments(inData->effect_ref, path, &n);
  *count = n;
  return err;
}

PF_Err PluginHost_AE_Impl::GetPathCount(const PF_PathQuerySuite1* suite, int32_t* count) {
  // As with segments, the count the caller passed is the starting value, and it is written back on
  // every return.
  A_long n = *count;
  const PF_Err err = suite->PF_NumPaths(inData->effect_ref, &n);
  *count = n;
  return err;
}

PF_Err PluginHost_AE_Impl::CheckoutPath(const PF_PathQuerySuite1* suite, PF_PathID id, int32_t time, int32_t timeStep,
                                        uint32_t timeScale, PF_PathOutlinePtr* path) {
  // Time, step and scale go to the host exactly as given. The host's path pointer is written
  // through path.
  return suite->PF_CheckoutPath(inData->effect_ref, id, time, timeStep, timeScale, path);
}

PF_Err PluginHost_AE_Impl::CheckinPath(const PF_PathQuerySuite1* suite, PF_PathID id, bool changed,
                                       PF_PathOutlinePtr path) {
  // The changed flag goes to the host as 1 or 0.
  return suite->PF_CheckinPath(inData->effect_ref, id, changed ? 1 : 0, path);
}

// Index is passed through to PF_PathInfo and the ID comes back through id; the host's error is
// returned unchanged.
PF_Err PluginHost_AE_Impl::GetPathId(const PF_PathQuerySuite1* suite, int32_t index, PF_PathID* id) {
  return suite->PF_PathInfo(inData->effect_ref, index, id);
}

// Both reserved path entries do nothing.
void PluginHost_AE_Impl::PathReservedA() {}
void PluginHost_AE_Impl::PathReservedB() {}
