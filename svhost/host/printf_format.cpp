#include "printf_format.h"

#include <cstdio>
#include <cstring>

namespace svhost {

namespace {

// The length modifiers of a conversion, as the plug-in's platform reads them.
enum class Length { None, Char, Short, Long, LongLong, Size, PtrDiff, IntMax, LongDouble, Int64, Int32 };

struct Spec {
  std::string flags;
  std::string width;     // digits, or "*" taken from the arguments
  std::string precision; // after '.', digits or "*"; absent when !hasPrecision
  bool hasPrecision = false;
  Length length = Length::None;
  char conversion = 0;
};

// Parses the conversion starting after '%' at `p`; returns where it ends, or
// null when it is not one this host knows.
const char* ParseSpec(const char* p, Spec& spec) {
  while (*p && std::strchr("-+ #0'", *p)) spec.flags += *p++;
  if (*p == '*') {
    spec.width = "*";
    ++p;
  } else {
    while (*p >= '0' && *p <= '9') spec.width += *p++;
  }
  if (*p == '.') {
    spec.hasPrecision = true;
    ++p;
    if (*p == '*') {
      spec.precision = "*";
      ++p;
    } else {
      while (*p >= '0' && *p <= '9') spec.precision += *p++;
    }
  }
  struct Modifier {
    const char* text;
    Length length;
  };
  // Longest first: "hh" before "h", "ll" before "l", "I64" before "I".
  static const Modifier kModifiers[] = {{"hh", Length::Char},    {"ll", Length::LongLong}, {"I64", Length::Int64},
                                        {"I32", Length::Int32},  {"h", Length::Short},     {"l", Length::Long},
                                        {"q", Length::LongLong}, {"j", Length::IntMax},    {"z", Length::Size},
                                        {"t", Length::PtrDiff},  {"I", Length::Size},      {"L", Length::LongDouble}};
  for (const Modifier& m : kModifiers) {
    const size_t n = std::strlen(m.text);
    if (std::strncmp(p, m.text, n) == 0) {
      spec.length = m.length;
      p += n;
      break;
    }
  }
  if (!*p || !std::strchr("diuoxXcspfFeEgGaAn%", *p)) return nullptr;
  spec.conversion = *p++;
  // Wide characters and long doubles differ between the platforms in size
  // and passing: not formatted.
  if ((spec.conversion == 'c' || spec.conversion == 's') && spec.length != Length::None) return nullptr;
  if (spec.length == Length::LongDouble) return nullptr;
  return p;
}

// The argument type of an integer conversion with this length.
PrintfArg IntegerArg(Length length, const PrintfPlatform& platform) {
  switch (length) {
    case Length::Long: return platform.longBytes == 8 ? PrintfArg::LongLong : PrintfArg::Int;
    case Length::LongLong:
    case Length::IntMax:
    case Length::Int64: return PrintfArg::LongLong;
    case Length::Size: return PrintfArg::Size;
    case Length::PtrDiff: return PrintfArg::PtrDiff;
    default: return PrintfArg::Int;
  }
}

// The value of an integer argument of `bits` bits, narrowed and extended as
// the conversion reads it.
long long Narrow(long long value, Length length, bool is_signed, const PrintfPlatform& platform) {
  unsigned bits = 32;
  if (length == Length::Char) bits = 8;
  if (length == Length::Short) bits = 16;
  if (length == Length::Long && platform.longBytes == 8) bits = 64;
  if (length == Length::LongLong || length == Length::IntMax || length == Length::Int64 || length == Length::Size ||
      length == Length::PtrDiff)
    bits = 64;
  if (bits == 64) return value;
  const unsigned long long mask = (1ULL << bits) - 1;
  const unsigned long long raw = static_cast<unsigned long long>(value) & mask;
  if (is_signed && (raw >> (bits - 1)) != 0) return static_cast<long long>(raw | ~mask);
  return static_cast<long long>(raw);
}

// snprintf of one conversion into a string of the right size.
template <class T>
void Append(std::string& out, const std::string& one, T value) {
  char small[128];
  const int n = std::snprintf(small, sizeof small, one.c_str(), value);
  if (n < 0) return;
  if (size_t(n) < sizeof small) {
    out.append(small, size_t(n));
    return;
  }
  std::string big(size_t(n) + 1, '\0');
  std::snprintf(big.data(), big.size(), one.c_str(), value);
  out.append(big.data(), size_t(n));
}

} // namespace

std::string FormatPrintf(const char* format, PrintfArgs& args, const PrintfPlatform& platform) {
  std::string out;
  const char* p = format;
  while (*p) {
    if (*p != '%') {
      const char* next = std::strchr(p, '%');
      const size_t n = next ? size_t(next - p) : std::strlen(p);
      out.append(p, n);
      p += n;
      continue;
    }
    Spec spec;
    const char* end = ParseSpec(p + 1, spec);
    if (!end) {
      out += p;
      break;
    }
    p = end;
    if (spec.conversion == '%') {
      out += '%';
      continue;
    }
    // The conversion as the system's snprintf reads it: stars replaced by
    // their values, the length that of the value handed to it.
    std::string one = "%" + spec.flags;
    if (spec.width == "*")
      one += std::to_string(static_cast<int>(args.Next(PrintfArg::Int).integer));
    else
      one += spec.width;
    if (spec.hasPrecision) {
      one += '.';
      one +=
          spec.precision == "*" ? std::to_string(static_cast<int>(args.Next(PrintfArg::Int).integer)) : spec.precision;
    }
    const char c = spec.conversion;
    if (c == 'n') {
      args.Next(PrintfArg::Pointer);
    } else if (c == 's') {
      const auto* text = static_cast<const char*>(args.Next(PrintfArg::String).pointer);
      Append(out, one + 's', text ? text : "(null)");
    } else if (c == 'p') {
      Append(out, one + 'p', args.Next(PrintfArg::Pointer).pointer);
    } else if (c == 'c') {
      Append(out, one + 'c', static_cast<int>(args.Next(PrintfArg::Int).integer));
    } else if (std::strchr("fFeEgGaA", c)) {
      Append(out, one + c, args.Next(PrintfArg::Double).real);
    } else {
      const bool is_signed = c == 'd' || c == 'i';
      const long long value =
          Narrow(args.Next(IntegerArg(spec.length, platform)).integer, spec.length, is_signed, platform);
      Append(out, one + "ll" + c, value);
    }
  }
  return out;
}

} // namespace svhost
