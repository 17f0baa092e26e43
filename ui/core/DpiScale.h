// Display scale: how the 96-DPI lengths of markup and code become a window's pixels, and which
// picture of a skin serves a scale. Lengths are written at 96 DPI ("device-independent");
// a window at `dpi` multiplies each by dpi / 96 and rounds half up. At 96 DPI every function
// here is the identity, so nothing drawn at 100 % changes.
//
// Pictures per scale: beside `dir/name.ext` (the 100 % art) a skin may carry `dir/name@150.ext`
// and `dir/name@200.ext`, of round_half_up(w * s) x round_half_up(h * s) pixels. A window takes
// the smallest variant whose scale is at or above its own; when none is, the largest there is.
// A variant of another scale than the window's is resampled to the window's size of the picture.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ui/core/ImageDecode.h"
#include "ui/core/UIGeometry.h"

namespace DuiLib {

inline constexpr int kBaseDpi = 96;

// round_half_up(length * dpi / 96), exact in integers; negative lengths round towards +inf at
// the half as well (-1.5 gives -1), so a right-anchored offset keeps its meaning.
int ScaleLength(int length, int dpi);
Size ScaleSize(const Size& size, int dpi);
// Each coordinate on its own (l, t, r, b are all positions or widths in the attributes).
Rect ScaleRect(const Rect& rect, int dpi);

// The variants a skin may carry, in percent; 100 is the picture named by the markup.
inline constexpr int kPictureScales[] = {100, 150, 200};

// `name` with "@<percent>" before its extension ("img/close.png", 150 -> "img/close@150.png");
// the name itself for 100.
std::wstring ScaleVariantName(const std::wstring& name, int percent);

// The scales to try for a window at `dpi`, best first: those at or above the window's scale
// from the smallest up, then those below it from the largest down (a missing variant falls
// back to the next).
std::vector<int> ScaleVariantOrder(int dpi);

// The 100 % length a variant of `percent` was made from: the w with round_half_up(w * p/100)
// equal to `variant_length` (unique for the scales we carry); the nearest when the variant's
// size was not made by the rule.
int BaseLengthOfVariant(int variant_length, int percent);

// Resamples premultiplied pixels to `width` x `height`: area averaging along an axis that
// shrinks, bilinear interpolation along one that grows, a copy along one that keeps its size.
// Never nearest-neighbour: a scaled edge stays an edge, not a staircase.
DecodedImage ResamplePicture(const DecodedImage& image, int width, int height);

// The largest picture (before or after) that PictureForScale resamples: 2048 x 2048, far above
// any skin picture at 200 %.
inline constexpr int64_t kMaxResampledPixels = int64_t{2048} * 2048;

// The picture a window at `dpi` draws from a variant of `percent` decoded as `variant`: the
// variant itself when its scale is the window's, else the variant resampled to the window's
// size of the 100 % picture (left as it is when either size exceeds kMaxResampledPixels).
DecodedImage PictureForScale(DecodedImage variant, int percent, int dpi);

}  // namespace DuiLib
