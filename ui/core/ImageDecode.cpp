#include "ui/core/ImageDecode.h"

#include <climits>
#include <cstring>

#include "ui/core/StbImageImpl.h"

namespace DuiLib {

namespace {

struct StbPixels {
  stbi_uc* data = nullptr;
  ~StbPixels() { stbi_image_free(data); }
};

uint32_t ReadBe32(const uint8_t* p) {
  return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
         (static_cast<uint32_t>(p[2]) << 8) | p[3];
}

// True for an 8-bit truecolour PNG without a transparency chunk: such an image is opaque, and
// asking the decoder for three channels lets it unfilter whole rows at a time instead of
// inserting an alpha byte after every pixel. Anything else, or anything unusual in the chunk
// list, is decoded with four channels as before. A transparency chunk is only valid before the
// first image data chunk, so the walk stops there.
bool IsOpaqueTruecolourPng(const uint8_t* bytes, size_t size) {
  static constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (size < 8 || std::memcmp(bytes, kSignature, 8) != 0) return false;
  bool header_seen = false;
  for (size_t p = 8; size - p >= 8;) {
    const size_t length = ReadBe32(bytes + p);
    const uint8_t* type = bytes + p + 4;
    if (!header_seen) {
      // The header must come first, whole: width, height, bit depth 8, colour type 2.
      if (std::memcmp(type, "IHDR", 4) != 0 || length < 13 || size - p - 8 < 13) return false;
      if (bytes[p + 16] != 8 || bytes[p + 17] != 2) return false;
      header_seen = true;
    } else if (std::memcmp(type, "IDAT", 4) == 0) {
      return true;
    } else if (std::memcmp(type, "tRNS", 4) == 0) {
      return false;
    }
    if (length > size - p - 8 || size - p - 8 - length < 4) return false;  // data and CRC
    p += 12 + length;
  }
  return false;
}

bool IsSixteenBitPnm(const uint8_t* bytes, size_t size) {
  return size >= 2 && bytes[0] == 'P' && (bytes[1] == '5' || bytes[1] == '6') &&
         stbi_is_16_bit_from_memory(bytes, static_cast<int>(size));
}

// PNM stores 16-bit samples most significant byte first, but the decoder hands them out as
// words copied unchanged from the file, so on a little-endian machine its 8-bit conversion keeps
// the low byte. Read them as words and keep the high byte, as for 16-bit PNG, into 8-bit RGBA.
stbi_uc* LoadSixteenBitPnm(const uint8_t* bytes, size_t size, int* w, int* h) {
  int file_channels = 0;
  stbi_us* words = stbi_load_16_from_memory(bytes, static_cast<int>(size), w, h, &file_channels, 4);
  if (words == nullptr) return nullptr;
  const size_t count = static_cast<size_t>(*w) * static_cast<size_t>(*h) * 4;
  auto* rgba = static_cast<stbi_uc*>(STBI_MALLOC(count));
  if (rgba != nullptr) {
    // Each word still holds the file's two bytes in file order: the first is the high byte.
    const auto* file_order = reinterpret_cast<const stbi_uc*>(words);
    for (size_t i = 0; i < count; ++i) rgba[i] = file_order[2 * i];
  }
  stbi_image_free(words);
  return rgba;
}

}  // namespace

bool IsDecodableSkinPicture(const uint8_t* bytes, size_t size) {
  if (bytes == nullptr || size == 0 || size > static_cast<size_t>(INT_MAX)) return false;
  // The header alone: format, size and sample depth, before anything is allocated. The readers
  // compiled in carry 8 or 16 bits per sample (the floating-point one is left out), so a
  // readable header never promises more than 16.
  int w = 0, h = 0, n = 0;
  if (!stbi_info_from_memory(bytes, static_cast<int>(size), &w, &h, &n)) return false;
#ifdef QV_STB_NO_16BIT_PNM
  if (IsSixteenBitPnm(bytes, size)) return false;
#endif
  return w > 0 && h > 0 && static_cast<int64_t>(w) * h <= kMaxDecodedPixels;
}

bool DecodeImage(const uint8_t* bytes, size_t size, uint32_t mask, DecodedImage& out) {
  out = DecodedImage{};
  if (bytes == nullptr || size == 0 || size > static_cast<size_t>(INT_MAX)) return false;
  if (!IsDecodableSkinPicture(bytes, size)) return false;
  const int channels = IsOpaqueTruecolourPng(bytes, size) ? 3 : 4;
  int w = 0, h = 0, file_channels = 0;
  StbPixels decoded;
  if (IsSixteenBitPnm(bytes, size)) {
    decoded.data = LoadSixteenBitPnm(bytes, size, &w, &h);
  } else {
    decoded.data = stbi_load_from_memory(bytes, static_cast<int>(size), &w, &h, &file_channels, channels);
  }
  if (decoded.data == nullptr || w <= 0 || h <= 0 || static_cast<int64_t>(w) * h > kMaxDecodedPixels) return false;

  out.width = w;
  out.height = h;
  out.pixels.resize(static_cast<size_t>(w) * h);
  const stbi_uc* src = decoded.data;
  if (channels == 3) {
    // Opaque: a plain repacking the compiler can vectorise, then the mask only when it is an
    // opaque colour (no other value can match).
    const size_t count = out.pixels.size();
    uint32_t* px = out.pixels.data();
    for (size_t i = 0; i < count; ++i) {
      px[i] = 0xFF000000u | (uint32_t{src[3 * i]} << 16) | (uint32_t{src[3 * i + 1]} << 8) | src[3 * i + 2];
    }
    if ((mask >> 24) == 0xFF) {
      for (size_t i = 0; i < count; ++i) {
        if (px[i] == mask) {
          px[i] = 0;
          out.has_alpha = true;
        }
      }
    }
  } else {
    // One pass: premultiply, swap to 0xAARRGGBB and apply the mask. `opaque_and` keeps the
    // alpha bits every pixel has, so it tells whether any ends up less than opaque
    // (premultiplied or masked).
    uint32_t opaque_and = 0xFF000000u;
    for (uint32_t& px : out.pixels) {
      uint32_t r = src[0], g = src[1], b = src[2], a = src[3];
      src += 4;
      if (a < 255) {
        r = r * a / 255;
        g = g * a / 255;
        b = b * a / 255;
      }
      px = (a << 24) | (r << 16) | (g << 8) | b;
      if (mask != 0 && px == mask) px = 0;
      opaque_and &= px;
    }
    out.has_alpha = opaque_and != 0xFF000000u;
  }
  return true;
}

}  // namespace DuiLib
