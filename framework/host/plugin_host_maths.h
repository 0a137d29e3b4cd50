// The maths operations of the host-services interface, in interface order.
// Each function has a float and a double overload; UNARY_F / BINARY_F list
// the float overload first, UNARY_D the double overload first. Expanded by
// the interface and its implementations.
#pragma once

#define SV_PLUGIN_HOST_MATHS(UNARY_F, UNARY_D, BINARY_F) \
  UNARY_F(Sqrt, sqrt)                                    \
  UNARY_F(Floor, floor)                                  \
  UNARY_F(Exp, exp)                                      \
  BINARY_F(Atan2, atan2)                                 \
  UNARY_F(Fabs, fabs)                                    \
  UNARY_F(Sin, sin)                                      \
  UNARY_F(Cos, cos)                                      \
  BINARY_F(Fmod, fmod)                                   \
  BINARY_F(Pow, pow)                                     \
  UNARY_D(Ceil, ceil)                                    \
  UNARY_D(Log, log)
