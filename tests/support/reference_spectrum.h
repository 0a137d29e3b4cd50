// A plain, independent implementation of the spectrum analysis, written
// straight from its description: band after band, frame after frame, with no
// packing and no vector code. Tests compare the product with it bit for bit;
// the filter bank benchmark uses it as its baseline.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>

namespace svtest {

// Raw levels before zone weighting. A request entry of exactly 0.0 is left
// alone; an empty window leaves every entry 0.0.
inline void ReferenceBandLevels(const int16_t* frames, size_t n, int channel, double Q, double scale,
                                double levels[32]) {
  if (n == 0) {
    for (int i = 0; i < 32; ++i) levels[i] = 0.0;
    return;
  }
  const double invN = 1.0 / n;
  const double norm = 0.4 * std::sqrt(1.0 / Q);
  double f = 20.0;
  for (int i = 0; i < 32; ++i, f = f * 1.240937761) {
    if (levels[i] == 0.0) continue;
    const double F = 2.0 * std::sin(f * 3.141592654 * 2.2675736961451248e-05);
    double q = Q;
    if (i == 29) q = Q > 0.79 ? 0.79 : Q;
    if (i == 30) q = Q > 0.45 ? 0.45 : Q;
    if (i == 31) q = Q > 0.18 ? 0.18 : Q;
    double low = 0.0, band = 0.0, sum = 0.0;
    for (size_t j = 0; j < n; ++j) {
      const int16_t left = frames[2 * j], right = frames[2 * j + 1];
      double x;
      if (channel == 1)
        x = left;
      else if (channel == 2)
        x = right;
      else
        x = (left + right) * 0.5;
      low = low + F * band;
      const double high = x * (1.0 / 32768.0) * q - low - band * q;
      band = band + high * F;
      sum = sum + std::fabs(band);
    }
    levels[i] = std::log(sum * invN + 1.0) * (norm * scale);
  }
}

// Zone weighting of levels from ReferenceBandLevels; entries that were not
// requested (`request[j]` exactly 0.0) stay 0.0.
inline void ReferenceZoneWeighting(const double request[32], double subBase, double base, double mid, double treble,
                                   double levels[32]) {
  for (int j = 0; j < 32; ++j) {
    if (request[j] == 0.0) continue;
    double wSub = 0, wBase = 0, wMid = 0, wTreble = 0;
    if (j <= 1) {
      wSub = 1;
    } else if (j == 2) {
      wSub = 0.5;
      wBase = 0.5;
    } else if (j <= 9) {
      wBase = 1;
    } else if (j <= 12) {
      wBase = (13 - j) * 0.3333333333;
      wMid = 1 - wBase;
    } else if (j <= 19) {
      wMid = 1;
    } else if (j <= 22) {
      wMid = (23 - j) * 0.3333333333;
      wTreble = 1 - wMid;
    } else {
      wTreble = 1;
    }
    levels[j] = (wBase * base + wSub * subBase + wMid * mid + wTreble * treble) * 6.0 * levels[j];
    if (!(levels[j] < 1.0)) levels[j] = 1.0;
  }
}

} // namespace svtest
