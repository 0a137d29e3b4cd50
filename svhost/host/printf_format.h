// printf-style formatting for the host's sprintf callback, with the
// arguments taken one at a time from the caller's argument list.
//
// A plug-in calls the host's sprintf with its own platform's variadic
// convention: on Linux the system's va_list, for svhost-wine a Windows
// plug-in's (where `long` is 32 bits and "%I64d" is a length). The host cannot
// hand such a list to the C library's vsnprintf, so it reads the format
// itself, takes each argument with the type its conversion names, and formats
// that one conversion with snprintf. One way for both builds.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <string>

namespace svhost {

// The C type of the next argument a conversion takes.
// (A `long` is read as Int or LongLong by the platform's width of it.)
enum class PrintfArg { Int, LongLong, Size, PtrDiff, Double, String, Pointer };

// What the calling platform's types are: the width of `long` as the plug-in
// was compiled (4 on Windows, 8 on Linux x86-64).
struct PrintfPlatform {
  size_t longBytes;
};

// One argument, read as the type asked for. Integers come as their 64-bit
// value (sign- or zero-extended as the conversion says).
union PrintfValue {
  long long integer;
  double real;
  const void* pointer;
};

// Reads the next argument of the given type from the caller's list.
class PrintfArgs {
 public:
  virtual PrintfValue Next(PrintfArg type) = 0;

 protected:
  ~PrintfArgs() = default;
};

// A plug-in's variadic argument list, in its own platform's convention: a
// Windows plug-in's for svhost-wine (SV_WINELIB), the system's otherwise.
#ifdef SV_WINELIB
using PluginVaList = __builtin_ms_va_list;
#define SV_PLUGIN_VA_START(list, last) __builtin_ms_va_start(list, last)
#define SV_PLUGIN_VA_END(list) __builtin_ms_va_end(list)
constexpr PrintfPlatform kPluginPlatform{4}; // Windows: a long is 32 bits
#else
using PluginVaList = va_list;
#define SV_PLUGIN_VA_START(list, last) va_start(list, last)
#define SV_PLUGIN_VA_END(list) va_end(list)
constexpr PrintfPlatform kPluginPlatform{sizeof(long)};
#endif

// The arguments of a plug-in's variadic call, read from its list. The list
// stays the caller's (started and ended by it).
class PluginVaArgs final : public PrintfArgs {
 public:
  explicit PluginVaArgs(PluginVaList& list) : list_(list) {}
  PrintfValue Next(PrintfArg type) override {
    PrintfValue v{};
    switch (type) {
      case PrintfArg::Int: v.integer = __builtin_va_arg(list_, int); break;
      case PrintfArg::LongLong: v.integer = __builtin_va_arg(list_, long long); break;
      case PrintfArg::Size: v.integer = static_cast<long long>(__builtin_va_arg(list_, size_t)); break;
      case PrintfArg::PtrDiff: v.integer = __builtin_va_arg(list_, ptrdiff_t); break;
      case PrintfArg::Double: v.real = __builtin_va_arg(list_, double); break;
      case PrintfArg::String:
      case PrintfArg::Pointer: v.pointer = __builtin_va_arg(list_, const void*); break;
    }
    return v;
  }

 private:
  PluginVaList& list_;
};

// `format` with each conversion replaced by its argument. "%n" writes nothing
// (it would let a format text write into the caller's memory) and takes its
// pointer argument; a conversion this host does not know is copied as it
// stands, and so is everything after it, since where its argument ends is
// unknown.
std::string FormatPrintf(const char* format, PrintfArgs& args, const PrintfPlatform& platform);

} // namespace svhost
