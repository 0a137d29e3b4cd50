// PluginHost_AE_Impl: mathematics through the host's ANSI callbacks. The
// float overloads widen to double and narrow the result back.
#include "plugin_host_ae_impl.h"

#define SV_HOST_MATHS_UNARY(Name, fn)                                                          \
  float PluginHost_AE_Impl::Name(float x) { return float(inData->utils->ansi.fn(double(x))); } \
  double PluginHost_AE_Impl::Name(double x) { return inData->utils->ansi.fn(x); }

#define SV_HOST_MATHS_BINARY(Name, fn)                                                                             \
  float PluginHost_AE_Impl::Name(float a, float b) { return float(inData->utils->ansi.fn(double(a), double(b))); } \
  double PluginHost_AE_Impl::Name(double a, double b) { return inData->utils->ansi.fn(a, b); }

SV_PLUGIN_HOST_MATHS(SV_HOST_MATHS_UNARY, SV_HOST_MATHS_UNARY, SV_HOST_MATHS_BINARY)
