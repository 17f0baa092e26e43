// Display scale: lengths, the choice of a picture's scale variant and the resampling that
// fills the scales the art does not carry.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "ui/core/DpiScale.h"
#include "ui/core/ImageString.h"

using namespace DuiLib;

namespace {

uint32_t Grey(uint32_t v) { return 0xFF000000u | (v << 16) | (v << 8) | v; }

DecodedImage Picture(int w, int h, std::vector<uint32_t> pixels, bool alpha = false) {
  DecodedImage image;
  image.width = w;
  image.height = h;
  image.has_alpha = alpha;
  image.pixels = std::move(pixels);
  return image;
}

uint32_t Blue(uint32_t p) { return p & 0xFF; }

}  // namespace

TEST(UiScale, LengthsRoundHalfUpAtEveryScale) {
  struct Case {
    int length, dpi, expected;
  };
  const Case cases[] = {
      {586, 96, 586},  {586, 120, 733},  {586, 144, 879},  {586, 192, 1172}, {364, 168, 637},
      {1, 120, 1},     {3, 120, 4},      {1, 144, 2},      {13, 168, 23},    {0, 192, 0},
      // Right-anchored offsets and textpadding's -1: the half rounds towards +inf here too.
      {-1, 144, -1},   {-8, 144, -12},   {-40, 120, -50},  {-3, 120, -4},    {-1, 120, -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ScaleLength(c.length, c.dpi), c.expected) << c.length << " at " << c.dpi;
  }
  EXPECT_EQ(ScaleRect(Rect{331, 21, 461, 61}, 144), (Rect{497, 32, 692, 92}));
  EXPECT_EQ(ScaleSize(Size{340, 180}, 120), (Size{425, 225}));
  // 96 DPI is the identity for every length.
  for (int v = -500; v <= 5000; ++v) ASSERT_EQ(ScaleLength(v, 96), v);
}

TEST(UiScale, VariantNamesAndTheOrderTheyAreTried) {
  EXPECT_EQ(ScaleVariantName(L"close.png", 100), L"close.png");
  EXPECT_EQ(ScaleVariantName(L"close.png", 150), L"close@150.png");
  EXPECT_EQ(ScaleVariantName(L"img/Complete_Pic.png", 200), L"img/Complete_Pic@200.png");
  EXPECT_EQ(ScaleVariantName(L"repair.gif", 150), L"repair@150.gif");
  EXPECT_EQ(ScaleVariantName(L"skin.v2\\logo", 200), L"skin.v2\\logo@200") << "a dot in a folder is no extension";

  struct Case {
    int dpi;
    std::vector<int> order;
  };
  const Case cases[] = {
      {72, {100, 150, 200}},  {96, {100, 150, 200}},  {120, {150, 200, 100}}, {144, {150, 200, 100}},
      {168, {200, 150, 100}}, {192, {200, 150, 100}}, {240, {200, 150, 100}},
  };
  for (const Case& c : cases) EXPECT_EQ(ScaleVariantOrder(c.dpi), c.order) << c.dpi;
}

TEST(UiScale, TheHundredPercentSizeIsRecoveredFromEveryVariant) {
  for (int percent : {150, 200}) {
    for (int w = 1; w <= 700; ++w) {
      ASSERT_EQ(BaseLengthOfVariant(ScaleLength(w, percent * 96 / 100), percent), w) << w << " at " << percent;
    }
  }
  // A variant not made by the rule still gives the nearest length.
  EXPECT_EQ(BaseLengthOfVariant(100, 150), 67);
}

TEST(UiScale, PictureForScaleKeepsExactArtAndResamplesTheRest) {
  // 100 % art at 96 DPI and 200 % art at 192 DPI are drawn as they are, pixel for pixel.
  DecodedImage art = Picture(3, 1, {Grey(0), Grey(255), Grey(10)});
  for (auto [percent, dpi] : {std::pair{100, 96}, std::pair{200, 192}, std::pair{150, 144}}) {
    DecodedImage same = PictureForScale(art, percent, dpi);
    EXPECT_EQ(same.pixels, art.pixels) << percent;
  }
  struct Case {
    const char* what;
    int variant_w, variant_h, percent, dpi, w, h;
  };
  const Case cases[] = {
      {"150 % art reduced for 125 %", 780, 60, 150, 120, 650, 50},          // a 520x40 strip
      {"200 % art reduced for 175 %", 108, 108, 200, 168, 95, 95},          // logo 54x54
      {"100 % only art enlarged for 150 %", 52, 13, 100, 144, 78, 20},      // checkbox strip
      {"200 % art enlarged above 200 %", 32, 32, 200, 240, 40, 40},         // a 16x16 icon
      {"100 % art reduced below 96 DPI", 586, 364, 100, 72, 440, 273},
  };
  for (const Case& c : cases) {
    DecodedImage v = Picture(c.variant_w, c.variant_h,
                             std::vector<uint32_t>(static_cast<size_t>(c.variant_w) * c.variant_h, Grey(77)));
    DecodedImage out = PictureForScale(v, c.percent, c.dpi);
    EXPECT_EQ(out.width, c.w) << c.what;
    EXPECT_EQ(out.height, c.h) << c.what;
    // A plain colour stays exactly that colour: no darkened or lightened edge.
    for (uint32_t p : out.pixels) ASSERT_EQ(p, Grey(77)) << c.what;
  }
}

TEST(UiScale, ResamplingAveragesOrInterpolatesNeverPicksNearest) {
  // Reducing by two: each output pixel is the mean of the two it covers.
  DecodedImage bars = Picture(4, 1, {Grey(0), Grey(100), Grey(200), Grey(255)});
  DecodedImage half = ResamplePicture(bars, 2, 1);
  EXPECT_EQ(half.pixels, (std::vector<uint32_t>{Grey(50), Grey(228)}));

  // Reducing 3 -> 2 (150 % art at 100 %): the middle pixel is shared, half to each side.
  DecodedImage three = Picture(3, 1, {Grey(0), Grey(255), Grey(0)});
  DecodedImage two = ResamplePicture(three, 2, 1);
  EXPECT_EQ(two.pixels, (std::vector<uint32_t>{Grey(85), Grey(85)}));

  // Enlarging a black/white edge: the ends keep their colours and the ramp between rises
  // strictly, which a nearest-neighbour copy (a hard step of repeated pixels) never does.
  DecodedImage edge = Picture(2, 1, {Grey(0), Grey(255)});
  DecodedImage wide = ResamplePicture(edge, 8, 1);
  EXPECT_EQ(wide.pixels.front(), Grey(0));
  EXPECT_EQ(wide.pixels.back(), Grey(255));
  int distinct = 0;
  for (size_t i = 1; i < wide.pixels.size(); ++i) {
    EXPECT_GE(Blue(wide.pixels[i]), Blue(wide.pixels[i - 1]));
    distinct += wide.pixels[i] != wide.pixels[i - 1];
  }
  EXPECT_GE(distinct, 4);

  // Both axes: a 2x2 checker reduced to one pixel is its mean.
  DecodedImage checker = Picture(2, 2, {Grey(0), Grey(200), Grey(200), Grey(0)});
  EXPECT_EQ(ResamplePicture(checker, 1, 1).pixels, (std::vector<uint32_t>{Grey(100)}));
}

TEST(UiScale, ResampledAlphaStaysPremultiplied) {
  // Opaque red beside a transparent pixel: colour never exceeds alpha anywhere in between.
  DecodedImage fade = Picture(2, 1, {0xFFFF0000u, 0x00000000u}, true);
  for (int w : {3, 5, 7, 1}) {
    DecodedImage out = ResamplePicture(fade, w, 3);
    EXPECT_TRUE(out.has_alpha);
    for (uint32_t p : out.pixels) {
      const uint32_t a = p >> 24;
      ASSERT_LE((p >> 16) & 0xFF, a);
      ASSERT_LE((p >> 8) & 0xFF, a);
      ASSERT_LE(p & 0xFF, a);
    }
  }
  EXPECT_TRUE(ResamplePicture(fade, 0, 3).pixels.empty());
}

TEST(UiScale, HugePicturesAreNotResampled) {
  // A 1600x1600 picture at 200 % would need 10 Mi pixels, twice over as floats: it is left as
  // it is (drawn stretched) rather than taking a gigabyte.
  DecodedImage huge = Picture(1600, 1600, std::vector<uint32_t>(1600u * 1600u, Grey(9)));
  DecodedImage out = PictureForScale(huge, 100, 192);
  EXPECT_EQ(out.width, 1600);
  EXPECT_EQ(out.height, 1600);
  // One that fits is still resampled.
  EXPECT_EQ(PictureForScale(Picture(1000, 10, std::vector<uint32_t>(10000, Grey(9))), 100, 192).width, 2000);
}

TEST(UiScale, ModifyingStringRectanglesAreMarkedAsPixels) {
  // The markup's numbers are scaled when drawn; the code's modifier (the progress bar's
  // filled part, made from the control's pixel rectangle) must not be scaled a second time.
  std::vector<ImageDrawSpec> specs =
      ParseImageString(L"file='fore.png' dest='1,2,3,4' source='0,0,8,8'", L"dest='0,0,90,8' source='0,0,90,8'");
  ASSERT_EQ(specs.size(), 1u);
  EXPECT_TRUE(specs[0].dest_in_pixels);
  EXPECT_TRUE(specs[0].source_in_pixels);
  EXPECT_EQ(specs[0].dest, (Rect{0, 0, 90, 8}));
  specs = ParseImageString(L"file='fore.png' dest='1,2,3,4' source='0,0,8,8' corner='2,2,2,2'");
  ASSERT_EQ(specs.size(), 1u);
  EXPECT_FALSE(specs[0].dest_in_pixels);
  EXPECT_FALSE(specs[0].source_in_pixels);
}
