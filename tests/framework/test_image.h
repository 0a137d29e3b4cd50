// A small image in memory for tests of the pixel work: an exact-size buffer
// (so AddressSanitizer sees any write past it), optional padding at the end
// of each row, and a picture of which pixels match a predicate.
#pragma once

#include "plugin_records.h"

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

struct TestImage {
  std::vector<uint8_t> bytes;
  PluginRasterInfo info{};

  TestImage(int32_t width, int32_t height, int32_t layout, int32_t bytesPerPixel, int32_t padding = 0,
            uint8_t fill = 0) {
    info.layout = layout;
    info.width = width;
    info.height = height;
    info.bytesPerPixel = bytesPerPixel;
    info.rowBytes = width * bytesPerPixel + padding;
    info.pixelAspect = 1.0f;
    info.valueScale = 1.0f;
    bytes.assign(size_t(info.rowBytes) * size_t(height), fill);
    info.data = bytes.data();
  }

  uint8_t* Pixel(int32_t x, int32_t y) {
    return bytes.data() + size_t(y) * info.rowBytes + size_t(x) * info.bytesPerPixel;
  }

  template <typename Element>
  Element Channel(int32_t x, int32_t y, int index) {
    Element e;
    std::memcpy(&e, Pixel(x, y) + index * sizeof(Element), sizeof(Element));
    return e;
  }

  template <typename Element>
  void SetChannels(int32_t x, int32_t y, std::vector<Element> values) {
    std::memcpy(Pixel(x, y), values.data(), values.size() * sizeof(Element));
  }

  // Rows separated by '|': 'X' where the pixel matches, '.' elsewhere.
  std::string Picture(const std::function<bool(const uint8_t* pixel)>& match) {
    std::string out;
    for (int32_t y = 0; y < info.height; ++y) {
      if (y) out += '|';
      for (int32_t x = 0; x < info.width; ++x) out += match(Pixel(x, y)) ? 'X' : '.';
    }
    return out;
  }

  // The row padding after the last pixel of each row, all equal to value.
  bool PaddingIs(uint8_t value) {
    for (int32_t y = 0; y < info.height; ++y) {
      for (int32_t b = info.width * info.bytesPerPixel; b < info.rowBytes; ++b) {
        if (bytes[size_t(y) * info.rowBytes + b] != value) return false;
      }
    }
    return true;
  }
};
