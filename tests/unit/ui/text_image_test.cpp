/*
 * Tests for the text flags, markup runs, image strings and image decoding that the UI draws with.
 * Text styles start from a per-kind value, are changed by align, valign, multiline and ellipsis
 * words, and are turned into the flags used when drawing. Image strings become draw specs, with an
 * optional modifier string applied after the main one. Decoding is checked by building files in
 * memory: PNGs written by stb_image_write, or assembled by hand with zlib when a header stb cannot
 * write is needed, and other formats written out byte by byte. Every decode must give
 * premultiplied 0xAARRGGBB pixels.
 */
#include <gtest/gtest.h>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#include "stb_image_write.h"
#pragma GCC diagnostic pop

#include <zlib.h>

#include <cstring>
#include <initializer_list>

#include "ui/core/ImageDecode.h"
#include "ui/core/ImageString.h"
#include "ui/core/TextStyle.h"

using namespace DuiLib;

TEST(UiTextStyle, AlignAndVAlignWordsApplyInOrder) {
  // Each control kind has its own starting flags: labels centre vertically only, buttons add
  // single-line and horizontal centring, and progress bars centre on one line.
  const uint32_t label = InitialTextStyle(TextControlKind::kLabel);
  const uint32_t button = InitialTextStyle(TextControlKind::kButton);
  EXPECT_EQ(label, kTextVCenter);
  EXPECT_EQ(button, kTextSingleLine | kTextVCenter | kTextCenter);
  EXPECT_EQ(InitialTextStyle(TextControlKind::kProgress), kTextSingleLine | kTextCenter);

  struct Case {
    const char* what;
    uint32_t start;
    const wchar_t* align;
    const wchar_t* valign;
    uint32_t expected;
  };
  // The valign words also set single-line, as the top, vcenter and bottom rows expect, while left
  // and right clear it. A word that is not known leaves the style as it was.
  const Case cases[] = {
      {"left clears centre and single-line", button, L"left", nullptr, kTextVCenter},
      {"right", button, L"right", nullptr, kTextVCenter | kTextRight},
      {"center", kTextRight, L"center", nullptr, kTextCenter},
      {"left then right, both applied", button, L"left right", nullptr, kTextVCenter | kTextRight},
      {"unknown word", button, L"middle", nullptr, button},
      {"top", label, nullptr, L"top", kTextSingleLine},
      {"vcenter", kTextBottom, nullptr, L"vcenter", kTextVCenter | kTextSingleLine},
      {"bottom", label, nullptr, L"bottom", kTextBottom | kTextSingleLine},
  };
  // Align is applied before valign, the order the expected values assume.
  for (const Case& c : cases) {
    uint32_t s = c.start;
    if (c.align) s = ApplyAlignAttribute(s, c.align);
    if (c.valign) s = ApplyVAlignAttribute(s, c.valign);
    EXPECT_EQ(s, c.expected) << c.what;
  }
}

TEST(UiTextStyle, LabelsDrawOneLineButtonsFollowTheirFlags) {
  // A label whose align="left" cleared single-line still draws one line.
  const uint32_t left_label = ApplyAlignAttribute(kTextSingleLine | kTextVCenter, L"left");
  EXPECT_EQ(left_label & kTextSingleLine, 0u);
  // A label is drawn on one line even after its stored flags lost single-line, and so is a
  // progress bar asked for word breaking.
  EXPECT_NE(DrawTextStyle(TextControlKind::kLabel, left_label) & kTextSingleLine, 0u);
  EXPECT_NE(DrawTextStyle(TextControlKind::kProgress, kTextWordBreak) & kTextSingleLine, 0u);

  // Multiline swaps single-line for word breaking on a button and keeps its centring flags.
  const uint32_t multi = ApplyMultiline(InitialTextStyle(TextControlKind::kButton), true);
  EXPECT_EQ(DrawTextStyle(TextControlKind::kButton, multi), kTextWordBreak | kTextVCenter | kTextCenter);
  EXPECT_EQ(ApplyEndEllipsis(0, true), kTextEndEllipsis);
}

TEST(UiFormattedText, UnderlineRunsAndDroppedTags) {
  struct Case {
    const wchar_t* text;
    std::vector<TextRun> runs;
  };
  auto R = [](const wchar_t* t, bool u) { return TextRun{t, u}; };
  // Both {u}...{/u} and <u>...</u> mark underlined runs. Other brace tags such as {b} and {c #...}
  // are dropped but their text is kept. An upper-case {U} and an unclosed {u are kept as literal
  // text, a stray closing tag is skipped, and empty text gives no runs.
  const Case cases[] = {
      {L"\x6709{u}3{/u}\x4E2A\x95EE\x9898", {R(L"\x6709", false), R(L"3", true), R(L"\x4E2A\x95EE\x9898", false)}},
      {L"<u>a</u>b", {R(L"a", true), R(L"b", false)}},
      {L"{b}bold{/b} {c #FF0000}red", {R(L"bold", false), R(L" ", false), R(L"red", false)}},
      {L"a < b {U} {u", {R(L"a < b {U} {u", false)}},
      {L"{/u}x{u}y", {R(L"x", false), R(L"y", true)}},
      {L"", {}},
  };
  for (const Case& c : cases) {
    std::vector<TextRun> runs = ParseFormattedText(c.text);
    // The pointer difference prints the failing case's index, since the cases carry no
    // description.
    ASSERT_EQ(runs.size(), c.runs.size()) << "#" << (&c - cases);
    for (size_t i = 0; i < runs.size(); ++i) {
      EXPECT_EQ(runs[i].text, c.runs[i].text) << "#" << (&c - cases);
      EXPECT_EQ(runs[i].underline, c.runs[i].underline) << "#" << (&c - cases);
    }
  }
}

TEST(UiImageString, BareNamesItemsAndModifiers) {
  // Text with no name='value' item is taken whole as the file name. It has no destination and is
  // drawn at the full fade of 255.
  std::vector<ImageDrawSpec> s = ParseImageString(L"logo.png");
  ASSERT_EQ(s.size(), 1u);
  EXPECT_EQ(s[0].name, L"logo.png");
  EXPECT_FALSE(s[0].has_dest);
  EXPECT_EQ(s[0].fade, 255);

  s = ParseImageString(
      L"file='close.png' source='0,0,32,24' corner='4,5,6,7' mask='#FFFF00FF' "
      L"fade='300' hole='true' xtiled='true' ytiled='True' dest='1,2,3,4'");
  ASSERT_EQ(s.size(), 1u);
  EXPECT_EQ(s[0].name, L"close.png");
  EXPECT_EQ(s[0].source, (Rect{0, 0, 32, 24}));
  EXPECT_EQ(s[0].corner, (Rect{4, 5, 6, 7}));
  EXPECT_EQ(s[0].mask, 0xFFFF00FFu);
  // 300 is out of the byte range and is stored as 255. ytiled='True' reads as false, so only
  // lowercase true turns a flag on.
  EXPECT_EQ(s[0].fade, 255);  // clamped
  EXPECT_TRUE(s[0].hole);
  EXPECT_TRUE(s[0].xtiled);
  EXPECT_FALSE(s[0].ytiled);
  EXPECT_TRUE(s[0].has_dest);
  EXPECT_EQ(s[0].dest, (Rect{1, 2, 3, 4}));

  // A second file draws the first with what was collected so far.
  s = ParseImageString(L"file='a.png' source='1,1,2,2' file='b.png' fade='7'");
  // Collected settings are not reset after a file is emitted. b.png therefore still carries the
  // source read before it, and only a.png misses the later fade.
  ASSERT_EQ(s.size(), 2u);
  EXPECT_EQ(s[0].name, L"a.png");
  EXPECT_EQ(s[0].fade, 255);
  EXPECT_EQ(s[1].name, L"b.png");
  EXPECT_EQ(s[1].source, (Rect{1, 1, 2, 2}));
  EXPECT_EQ(s[1].fade, 7);

  // The progress bar's modifier applies to a bare name.
  s = ParseImageString(L"fore_progress.png", L"dest='0,0,192,8' source='0,0,192,8'");
  ASSERT_EQ(s.size(), 1u);
  EXPECT_EQ(s[0].name, L"fore_progress.png");
  EXPECT_EQ(s[0].dest, (Rect{0, 0, 192, 8}));

  s = ParseImageString(L"res='130' restype='PNG'");
  ASSERT_EQ(s.size(), 1u);
  EXPECT_TRUE(s[0].from_resource);
  EXPECT_EQ(s[0].res_type, L"PNG");

  // An empty or null main string gives no specs; a modifier alone draws nothing.
  EXPECT_TRUE(ParseImageString(L"").empty());
  EXPECT_TRUE(ParseImageString(nullptr, L"dest='0,0,1,1'").empty());
}

TEST(UiImageString, ReadingStopsAtTheFirstMalformedItem) {
  struct Case {
    const wchar_t* text;
    const wchar_t* name;
    Rect source;
  };
  // Reading keeps what came before the first bad item: a double-quoted value, a word with no '=',
  // or an unterminated quote. With file='' no name is set, so the whole text becomes the name, yet
  // the source after it is still read.
  const Case cases[] = {
      {L"file='a.png' source='0,0,5,5'", L"a.png", {0, 0, 5, 5}},
      {L"file='a.png' source=\"0,0,5,5\"", L"a.png", {}},
      {L"file='a.png' junk source='0,0,5,5'", L"a.png", {}},
      {L"file='a.png' source='0,0,5,5", L"a.png", {}},
      {L"file='' source='0,0,5,5'", L"file='' source='0,0,5,5'", {0, 0, 5, 5}},  // empty value ignored
      {L"my pic.png", L"my pic.png", {}},
  };
  for (const Case& c : cases) {
    std::vector<ImageDrawSpec> s = ParseImageString(c.text);
    ASSERT_EQ(s.size(), 1u) << "#" << (&c - cases);
    EXPECT_EQ(s[0].name, c.name) << "#" << (&c - cases);
    EXPECT_EQ(s[0].source, c.source) << "#" << (&c - cases);
  }
}

namespace {

// A PNG of `channels` samples per pixel (1 grey, 2 grey and alpha, 3 RGB, 4 RGBA).
std::vector<uint8_t> Png(int w, int h, const std::vector<uint8_t>& samples, int channels = 4) {
  std::vector<uint8_t> out;
  // The capture-free lambda converts to the plain function pointer stb expects, and the output
  // vector travels through ctx. Rows are packed tightly, with a stride of w * channels bytes.
  stbi_write_png_to_func(
      [](void* ctx, void* data, int size) {
        auto* v = static_cast<std::vector<uint8_t>*>(ctx);
        v->insert(v->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
      },
      &out, w, h, channels, samples.data(), w * channels);
  return out;
}

// Inserts a chunk right after the header chunk (signature 8 bytes + IHDR 25 bytes).
std::vector<uint8_t> WithChunk(std::vector<uint8_t> png, const char* type, const std::vector<uint8_t>& data) {
  std::vector<uint8_t> chunk;
  const uint32_t length = static_cast<uint32_t>(data.size());
  for (int shift = 24; shift >= 0; shift -= 8) chunk.push_back(static_cast<uint8_t>(length >> shift));
  chunk.insert(chunk.end(), type, type + 4);
  chunk.insert(chunk.end(), data.begin(), data.end());
  // The CRC covers the type and the data but not the four length bytes, which is why it starts at
  // offset 4.
  const uint32_t crc = static_cast<uint32_t>(crc32(0L, chunk.data() + 4, static_cast<uInt>(chunk.size() - 4)));
  for (int shift = 24; shift >= 0; shift -= 8) chunk.push_back(static_cast<uint8_t>(crc >> shift));
  // Offset 33 is the 8-byte signature plus the IHDR chunk of 4 length, 4 type, 13 data and 4 CRC
  // bytes. The new chunk therefore lands before the image data.
  png.insert(png.begin() + 33, chunk.begin(), chunk.end());
  return png;
}

}  // namespace

TEST(UiImageDecode, PremultipliesAlphaAndAppliesTheMask) {
  // Four pixels: opaque red, half-transparent white, transparent green, opaque magenta.
  const std::vector<uint8_t> rgba = {255, 0, 0, 255, 255, 255, 255, 128, 0, 255, 0, 0, 255, 0, 255, 255};
  const std::vector<uint8_t> png = Png(2, 2, rgba);
  DecodedImage img;
  ASSERT_TRUE(DecodeImage(png.data(), png.size(), 0, img));
  EXPECT_EQ(img.width, 2);
  EXPECT_TRUE(img.has_alpha);
  // Colours are premultiplied by alpha: the half-transparent white becomes 255 * 128 / 255 = 128
  // in each channel, giving 0x80808080. The transparent green becomes 0.
  EXPECT_EQ(img.pixels, (std::vector<uint32_t>{0xFFFF0000u, 0x80808080u, 0x00000000u, 0xFFFF00FFu}));

  // A mask equal to a pixel's colour clears that pixel to 0, here the opaque magenta.
  ASSERT_TRUE(DecodeImage(png.data(), png.size(), 0xFFFF00FFu, img));
  EXPECT_EQ(img.pixels[3], 0u);

  // An opaque image has no alpha until its mask colour clears a pixel.
  const std::vector<uint8_t> opaque = Png(2, 1, {1, 2, 3, 255, 255, 0, 255, 255});
  ASSERT_TRUE(DecodeImage(opaque.data(), opaque.size(), 0, img));
  EXPECT_FALSE(img.has_alpha);
  EXPECT_EQ(img.pixels[0], 0xFF010203u);
  ASSERT_TRUE(DecodeImage(opaque.data(), opaque.size(), 0xFFFF00FFu, img));
  EXPECT_TRUE(img.has_alpha);
  EXPECT_EQ(img.pixels[1], 0u);

  const uint8_t junk[] = {1, 2, 3, 4, 5};
  // Five bytes match no format, so the decode is refused.
  EXPECT_FALSE(DecodeImage(junk, sizeof(junk), 0, img));
}

// Opaque truecolour PNGs take a three-channel decode; every other kind, and a truecolour PNG
// whose transparency chunk keys out a colour, must still come out as 0xAARRGGBB premultiplied.
TEST(UiImageDecode, EveryPngKindGivesTheSamePixelLayout) {
  struct Case {
    const char* what;
    std::vector<uint8_t> png;
    uint32_t mask;
    std::vector<uint32_t> pixels;
    bool has_alpha;
  };
  const std::vector<uint8_t> rgb = {1, 2, 3, 255, 0, 255, 200, 100, 50};
  // For grey and alpha, a grey of 200 under alpha 51 gives 200 * 51 / 255 = 40 (0x28) with alpha
  // 0x33. The keyed truecolour case clears its matching pixel to 0 and turns has_alpha on, just as
  // a mask does.
  const Case cases[] = {
      {"truecolour", Png(3, 1, rgb, 3), 0, {0xFF010203u, 0xFFFF00FFu, 0xFFC86432u}, false},
      {"truecolour, mask clears magenta", Png(3, 1, rgb, 3), 0xFFFF00FFu, {0xFF010203u, 0u, 0xFFC86432u}, true},
      {"truecolour keyed by a transparency chunk",
       WithChunk(Png(3, 1, rgb, 3), "tRNS", {0, 255, 0, 0, 0, 255}),
       0,
       {0xFF010203u, 0u, 0xFFC86432u},
       true},
      {"truecolour, unknown ancillary chunk before the data",
       WithChunk(Png(3, 1, rgb, 3), "tEXt", {'a', 0, 'b'}),
       0,
       {0xFF010203u, 0xFFFF00FFu, 0xFFC86432u},
       false},
      {"grey", Png(2, 1, {0, 200}, 1), 0, {0xFF000000u, 0xFFC8C8C8u}, false},
      {"grey and alpha", Png(2, 1, {200, 255, 200, 51}, 2), 0, {0xFFC8C8C8u, 0x33282828u}, true},
      {"RGBA", Png(2, 1, {1, 2, 3, 255, 255, 255, 255, 0}, 4), 0, {0xFF010203u, 0u}, true},
  };
  for (const Case& c : cases) {
    DecodedImage img;
    ASSERT_TRUE(DecodeImage(c.png.data(), c.png.size(), c.mask, img)) << c.what;
    EXPECT_EQ(img.width, static_cast<int>(c.pixels.size())) << c.what;
    EXPECT_EQ(img.height, 1) << c.what;
    EXPECT_EQ(img.pixels, c.pixels) << c.what;
    EXPECT_EQ(img.has_alpha, c.has_alpha) << c.what;
  }

  // A truecolour PNG cut inside its header or its data is refused, as before.
  const std::vector<uint8_t> whole = Png(3, 1, rgb, 3);
  // 20 bytes stop inside the header chunk. Cutting 13 bytes removes the 12-byte end chunk and the
  // last byte of the data chunk's CRC.
  for (size_t cut : {size_t{20}, size_t{40}, whole.size() - 13}) {
    DecodedImage img;
    EXPECT_FALSE(DecodeImage(whole.data(), cut, 0, img)) << "cut at " << cut;
  }
}

namespace {

std::vector<uint8_t> Bytes(std::initializer_list<std::vector<uint8_t>> parts) {
  std::vector<uint8_t> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

std::vector<uint8_t> Text(const char* s) { return std::vector<uint8_t>(s, s + std::strlen(s)); }

std::vector<uint8_t> Be16(unsigned v) { return {static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)}; }
std::vector<uint8_t> Le16(unsigned v) { return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)}; }
std::vector<uint8_t> Be32(uint32_t v) { return Bytes({Be16(v >> 16), Be16(v & 0xFFFF)}); }
std::vector<uint8_t> Le32(uint32_t v) { return Bytes({Le16(v & 0xFFFF), Le16(v >> 16)}); }

// The length field counts only the data; the CRC covers the type and the data.
std::vector<uint8_t> PngChunk(const char* type, const std::vector<uint8_t>& data) {
  std::vector<uint8_t> body = Bytes({Text(type), data});
  const uint32_t crc = static_cast<uint32_t>(crc32(0L, body.data(), static_cast<uInt>(body.size())));
  return Bytes({Be32(static_cast<uint32_t>(data.size())), body, Be32(crc)});
}

// A PNG with the given header and `rows` (filter bytes included) as its only data chunk.
std::vector<uint8_t> RawPng(uint32_t w, uint32_t h, uint8_t depth, uint8_t colour_type, const std::vector<uint8_t>& rows) {
  // compress writes a zlib stream, the form a PNG data chunk holds, so it can become the IDAT as
  // it is.
  std::vector<uint8_t> packed(compressBound(static_cast<uLong>(rows.size())));
  uLongf packed_size = static_cast<uLongf>(packed.size());
  compress(packed.data(), &packed_size, rows.data(), static_cast<uLong>(rows.size()));
  packed.resize(packed_size);
  // The three zeros after depth and colour type select the only compression and filter methods and
  // no interlacing.
  return Bytes({{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'},
                PngChunk("IHDR", Bytes({Be32(w), Be32(h), {depth, colour_type, 0, 0, 0}})),
                PngChunk("IDAT", packed), PngChunk("IEND", {})});
}

// 8x8 grey baseline JPEG whose one block is all zero: two one-code Huffman tables (DC
// difference 0, end of block) and a single data byte. Every pixel is the mid grey 128.
std::vector<uint8_t> FlatJpeg() {
  std::vector<uint8_t> quant(64, 1);
  std::vector<uint8_t> one_code(16, 0);
  one_code[0] = 1;
  return Bytes({{0xFF, 0xD8},
                {0xFF, 0xDB, 0x00, 0x43, 0x00}, quant,
                {0xFF, 0xC0, 0x00, 0x0B, 8, 0, 8, 0, 8, 1, 1, 0x11, 0},
                {0xFF, 0xC4, 0x00, 0x14, 0x00}, one_code, {0x00},
                {0xFF, 0xC4, 0x00, 0x14, 0x10}, one_code, {0x00},
                {0xFF, 0xDA, 0x00, 0x08, 1, 1, 0x00, 0, 63, 0},
                {0x3F, 0xFF, 0xD9}});
}

}  // namespace

// Every format a skin may use still decodes, each to the same pixel layout; 16-bit samples are
// read as their high byte.
TEST(UiImageDecode, EveryFormatDecodes) {
  struct Case {
    const char* what;
    std::vector<uint8_t> file;
    int width, height;
    uint32_t first, last;
    bool has_alpha = false;
  };
  // The 16-bit PNG row starts with filter byte 0, and samples 0x1234, 0x5678 and 0x9ABC keep their
  // high bytes, giving 0xFF12569A. Likewise the 16-bit PNM reads 0x1234 as 0x12 and 0xABCD as
  // 0xAB.
  const Case cases[] = {
      {"PNG, 16-bit samples", RawPng(1, 1, 16, 2, {0, 0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC}), 1, 1, 0xFF12569Au,
       0xFF12569Au},
      {"JPEG", FlatJpeg(), 8, 8, 0xFF808080u, 0xFF808080u},
      {"BMP, 24-bit bottom-up",
       Bytes({Text("BM"), Le32(14 + 40 + 8), Le32(0), Le32(14 + 40), Le32(40), Le32(2), Le32(1), Le16(1), Le16(24),
              Le32(0), Le32(8), Le32(0), Le32(0), Le32(0), Le32(0), {0x30, 0x20, 0x10, 0x60, 0x50, 0x40, 0, 0}}),
       2, 1, 0xFF102030u, 0xFF405060u},
      {"GIF, first frame",
       Bytes({Text("GIF89a"), {1, 0, 1, 0, 0x80, 0, 0, 0x10, 0x20, 0x30, 0, 0, 0},
              {0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0x02, 0x02, 0x44, 0x01, 0x00, 0x3B}}),
       1, 1, 0xFF102030u, 0xFF102030u},
      {"PSD, raw RGB planes",
       Bytes({Text("8BPS"), Be16(1), std::vector<uint8_t>(6, 0), Be16(3), Be32(1), Be32(2), Be16(8), Be16(3),
              Be32(0), Be32(0), Be32(0), Be16(0), {0x10, 0x40, 0x20, 0x50, 0x30, 0x60}}),
       2, 1, 0xFF102030u, 0xFF405060u},
      {"PSD, RGBA whose colour is darker than its white matte allows",
       Bytes({Text("8BPS"), Be16(1), std::vector<uint8_t>(6, 0), Be16(4), Be32(1), Be32(2), Be16(8), Be16(3),
              Be32(0), Be32(0), Be32(0), Be16(0), {0x00, 0x40, 0x00, 0x50, 0x00, 0x60, 0x80, 0xFF}}),
       2, 1, 0x80000000u, 0xFF405060u, true},
      {"PIC, one uncompressed RGBA packet",
       Bytes({{0x53, 0x80, 0xF6, 0x34}, std::vector<uint8_t>(84, 0), Text("PICT"), Be16(2), Be16(1), Be32(0), Be16(0),
              Be16(0), {0, 8, 0, 0xF0}, {0x10, 0x20, 0x30, 0xFF, 0x40, 0x50, 0x60, 0xFF}}),
       2, 1, 0xFF102030u, 0xFF405060u},
      {"PNM, 8-bit", Bytes({Text("P6\n2 1\n255\n"), {0x10, 0x20, 0x30, 0x40, 0x50, 0x60}}), 2, 1, 0xFF102030u,
       0xFF405060u},
      {"PNM, 16-bit", Bytes({Text("P5 2 1 65535 "), {0x12, 0x34, 0xAB, 0xCD}}), 2, 1, 0xFF121212u, 0xFFABABABu},
      {"TGA, 32-bit top-down",
       Bytes({{0, 0, 2, 0, 0, 0, 0, 0}, Le16(0), Le16(0), Le16(2), Le16(1), {32, 0x28},
              {0x30, 0x20, 0x10, 0xFF, 0x60, 0x50, 0x40, 0xFF}}),
       2, 1, 0xFF102030u, 0xFF405060u},
  };
  // Only the first and last pixels are compared, which is enough to catch a wrong row order or
  // channel order.
  for (const Case& c : cases) {
    DecodedImage img;
    ASSERT_TRUE(DecodeImage(c.file.data(), c.file.size(), 0, img)) << c.what;
    EXPECT_EQ(img.width, c.width) << c.what;
    EXPECT_EQ(img.height, c.height) << c.what;
    EXPECT_EQ(img.pixels.front(), c.first) << c.what;
    EXPECT_EQ(img.pixels.back(), c.last) << c.what;
    EXPECT_EQ(img.has_alpha, c.has_alpha) << c.what;
  }
}

// Refused from the header alone: a picture over 4096 x 4096 pixels (64 MiB decoded), or one
// whose header the decoder cannot read. Damaged headers that once broke the decoder fail cleanly.
TEST(UiImageDecode, RefusesHugeAndDamagedPictures) {
  // The four-byte row is far short of every picture's data, so DecodeImage fails on each case.
  // IsDecodableSkinPicture still judges the header on its own.
  const std::vector<uint8_t> row = {0, 0, 0, 0};
  struct Case {
    const char* what;
    std::vector<uint8_t> file;
    bool decodable;
  };
  // 4096 x 4096 passes but one more row or column fails, so total pixels are capped. 16384 x 1
  // passes while 16385 x 1 fails, so each side is capped too.
  const Case cases[] = {
      {"4096 x 4096", RawPng(4096, 4096, 8, 6, row), true},
      {"16384 x 1", RawPng(16384, 1, 8, 6, row), true},
      {"4097 x 4096", RawPng(4097, 4096, 8, 6, row), false},
      {"4096 x 4097", RawPng(4096, 4097, 8, 6, row), false},
      {"16384 x 16384", RawPng(16384, 16384, 8, 6, row), false},
      {"16385 x 1, beyond any side", RawPng(16385, 1, 8, 6, row), false},
      {"PNG with 32-bit samples", RawPng(1, 1, 32, 0, row), false},
      {"PNM width overflowing int", Text("P5\n60000000000 1\n255\n\x01\x02"), false},
      {"PNM 16-bit, data cut short", Bytes({Text("P5\n4 4\n65535\n"), {1, 2, 3}}), true},
      {"JPEG Huffman table of 4080 codes",
       Bytes({{0xFF, 0xD8, 0xFF, 0xC4, 0x01, 0x43, 0x00}, std::vector<uint8_t>(16, 255), std::vector<uint8_t>(300, 0)}),
       false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsDecodableSkinPicture(c.file.data(), c.file.size()), c.decodable) << c.what;
    DecodedImage img;
    // A refused decode must also leave no pixels behind in the output image.
    EXPECT_FALSE(DecodeImage(c.file.data(), c.file.size(), 0, img)) << c.what;  // none has its pixel data
    EXPECT_TRUE(img.pixels.empty()) << c.what;
  }
}
