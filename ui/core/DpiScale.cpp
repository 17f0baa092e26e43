/*
 * Scales 96-DPI lengths to a window's DPI, and chooses and resamples scale variants of pictures.
 * ScaleLength rounds halves up using exact integer floor division. The variant helpers name the
 * files and set the order in which they are tried. BaseLengthOfVariant recovers the 96-DPI length
 * a variant was made from, and PictureForScale uses it to resample a premultiplied picture to the
 * size ScaleLength gives. Resampling runs one separable pass per axis: area averaging when
 * shrinking, bilinear when growing.
 */
#include "ui/core/DpiScale.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace DuiLib {

namespace {

// C++ division truncates toward zero, while this one rounds down: -7/2 gives -4, not -3. Negative
// coordinates therefore round the same way as positive ones.
int64_t FloorDiv(int64_t a, int64_t b) {
  int64_t q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

// The DPI at which a variant of `percent` is exact (150 % -> 144).
int DpiOfPercent(int percent) { return percent * kBaseDpi / 100; }

// One axis of a resampling: for each destination pixel, the source pixels and their weights.
struct Tap {
  int first = 0;
  std::vector<float> weights;
};

// Shrinking 3 to 2 (ratio 1.5): pixel 0 covers [0, 1.5) and gets weights 0.667 and 0.333 from
// sources 0 and 1. Growing 2 to 3: the centres -0.167, 0.5 and 1.167 clamp to give weights (1, 0),
// (0.5, 0.5) and (1).
std::vector<Tap> AxisTaps(int src, int dst) {
  std::vector<Tap> taps(static_cast<size_t>(dst));
  const double ratio = static_cast<double>(src) / dst;
  for (int i = 0; i < dst; ++i) {
    Tap& tap = taps[static_cast<size_t>(i)];
    if (dst < src) {
      // Area averaging: the destination pixel covers [i*ratio, (i+1)*ratio) of the source.
      const double from = i * ratio, to = (i + 1) * ratio;
      tap.first = static_cast<int>(std::floor(from));
      const int last = std::min(src - 1, static_cast<int>(std::ceil(to)) - 1);
      for (int s = tap.first; s <= last; ++s) {
        const double overlap = std::min<double>(to, s + 1) - std::max<double>(from, s);
        tap.weights.push_back(static_cast<float>(std::max(0.0, overlap) / ratio));
      }
    } else {
      // Bilinear between the two nearest source centres, edges held.
      const double centre = (i + 0.5) * ratio - 0.5;
      const double clamped = std::clamp(centre, 0.0, static_cast<double>(src - 1));
      const int left = static_cast<int>(std::floor(clamped));
      const double frac = clamped - left;
      tap.first = left;
      tap.weights.push_back(static_cast<float>(1.0 - frac));
      if (left + 1 < src) tap.weights.push_back(static_cast<float>(frac));
    }
  }
  return taps;
}

// Channels as floats, premultiplied: b, g, r, a per pixel.
using Plane = std::vector<float>;

// Byte c of each pixel becomes float c, from blue in the low byte up to alpha in the top byte.
Plane Unpack(const DecodedImage& image) {
  Plane plane(image.pixels.size() * 4);
  for (size_t i = 0; i < image.pixels.size(); ++i) {
    const uint32_t p = image.pixels[i];
    for (int c = 0; c < 4; ++c) plane[i * 4 + c] = static_cast<float>((p >> (8 * c)) & 0xFF);
  }
  return plane;
}

// Resamples along x (`horizontal`) or y; the other axis keeps `other` pixels.
Plane Pass(const Plane& in, int in_w, int in_h, int out_len, bool horizontal) {
  const int src = horizontal ? in_w : in_h;
  const int other = horizontal ? in_h : in_w;
  const int out_w = horizontal ? out_len : in_w;
  const std::vector<Tap> taps = AxisTaps(src, out_len);
  Plane out(static_cast<size_t>(out_w) * (horizontal ? in_h : out_len) * 4, 0.0f);
  // In the vertical pass `o` is a column and `i` a row; both passes write rows of out_w pixels
  // with four floats each.
  for (int o = 0; o < other; ++o) {
    for (int i = 0; i < out_len; ++i) {
      const Tap& tap = taps[static_cast<size_t>(i)];
      float acc[4] = {0, 0, 0, 0};
      for (size_t k = 0; k < tap.weights.size(); ++k) {
        const int s = tap.first + static_cast<int>(k);
        const size_t at = horizontal ? (static_cast<size_t>(o) * in_w + s) * 4 : (static_cast<size_t>(s) * in_w + o) * 4;
        for (int c = 0; c < 4; ++c) acc[c] += in[at + c] * tap.weights[k];
      }
      const size_t to = horizontal ? (static_cast<size_t>(o) * out_w + i) * 4 : (static_cast<size_t>(i) * out_w + o) * 4;
      for (int c = 0; c < 4; ++c) out[to + c] = acc[c];
    }
  }
  return out;
}

// Accumulated weights can drift slightly outside 0..255, so each channel is rounded and clamped.
uint32_t Channel(float v) { return static_cast<uint32_t>(std::clamp(std::lround(v), 0L, 255L)); }

}  // namespace

int ScaleLength(int length, int dpi) {
  if (dpi == kBaseDpi) return length;
  // This is floor((2·L·dpi + 96) / 192), which is L·dpi/96 with halves rounded up: 5 at 144 DPI
  // gives 7.5 and becomes 8, while -5 gives -7. The 64-bit product keeps large lengths from
  // overflowing.
  return static_cast<int>(FloorDiv(2 * static_cast<int64_t>(length) * dpi + kBaseDpi, 2 * kBaseDpi));
}

Size ScaleSize(const Size& size, int dpi) { return Size{ScaleLength(size.cx, dpi), ScaleLength(size.cy, dpi)}; }

Rect ScaleRect(const Rect& rect, int dpi) {
  return Rect{ScaleLength(rect.left, dpi), ScaleLength(rect.top, dpi), ScaleLength(rect.right, dpi),
              ScaleLength(rect.bottom, dpi)};
}

std::wstring ScaleVariantName(const std::wstring& name, int percent) {
  if (percent == 100) return name;
  const size_t slash = name.find_last_of(L"\\/");
  const size_t dot = name.find_last_of(L'.');
  const size_t at = dot != std::wstring::npos && (slash == std::wstring::npos || dot > slash) ? dot : name.size();
  return name.substr(0, at) + L"@" + std::to_wstring(percent) + name.substr(at);
}

std::vector<int> ScaleVariantOrder(int dpi) {
  std::vector<int> at_or_above, below;
  for (int percent : kPictureScales) {
    if (percent * kBaseDpi >= dpi * 100) {
      at_or_above.push_back(percent);
    } else {
      // Scales below the request are pushed to the front, so they follow in reverse table order.
      // With a table of 100, 150 and 200 at 144 DPI, the order is 150, 200, 100.
      below.insert(below.begin(), percent);
    }
  }
  at_or_above.insert(at_or_above.end(), below.begin(), below.end());
  return at_or_above;
}

int BaseLengthOfVariant(int variant_length, int percent) {
  if (percent == 100) return variant_length;
  const int guess = static_cast<int>(std::lround(variant_length * 100.0 / percent));
  // The neighbours are checked so that scaling the base back gives exactly the variant's length:
  // 15 px at 150 % gives 10. When no candidate fits (16 px at 150 %), the rounded guess of 11 is
  // returned.
  for (int w : {guess, guess - 1, guess + 1}) {
    if (w > 0 && ScaleLength(w, DpiOfPercent(percent)) == variant_length) return w;
  }
  return std::max(1, guess);
}

DecodedImage ResamplePicture(const DecodedImage& image, int width, int height) {
  if (width <= 0 || height <= 0 || image.width <= 0 || image.height <= 0) return DecodedImage{};
  if (width == image.width && height == image.height) return image;
  Plane plane = Unpack(image);
  int w = image.width, h = image.height;
  // Width is resampled first, so the height pass works on rows that are already at the new width.
  if (width != w) {
    plane = Pass(plane, w, h, width, true);
    w = width;
  }
  if (height != h) {
    plane = Pass(plane, w, h, height, false);
    h = height;
  }
  DecodedImage out;
  out.width = w;
  out.height = h;
  out.has_alpha = image.has_alpha;
  out.pixels.resize(static_cast<size_t>(w) * h);
  for (size_t i = 0; i < out.pixels.size(); ++i) {
    uint32_t a = Channel(plane[i * 4 + 3]);
    uint32_t p = a << 24;
    // Premultiplied colour never exceeds its alpha; rounding must not make it.
    for (int c = 0; c < 3; ++c) p |= std::min(Channel(plane[i * 4 + c]), image.has_alpha ? a : 255u) << (8 * c);
    out.pixels[i] = p;
  }
  return out;
}

DecodedImage PictureForScale(DecodedImage variant, int percent, int dpi) {
  // A variant made exactly for this DPI, such as 150 % at 144, is returned untouched.
  if (percent * kBaseDpi == dpi * 100) return variant;
  // The target goes through the base length: a 20 px 200 % variant at 144 DPI has base 10, which
  // gives 15.
  const int width = ScaleLength(BaseLengthOfVariant(variant.width, percent), dpi);
  const int height = ScaleLength(BaseLengthOfVariant(variant.height, percent), dpi);
  // Resampling holds both pictures as floats: a picture far larger than any skin's (a damaged
  // or hostile one) is left at its size and only stretched when drawn.
  const int64_t largest = std::max(static_cast<int64_t>(variant.width) * variant.height, static_cast<int64_t>(width) * height);
  if (largest > kMaxResampledPixels) return variant;
  return ResamplePicture(variant, width, height);
}

}  // namespace DuiLib
