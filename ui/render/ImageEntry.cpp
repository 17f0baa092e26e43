/*
 * Loads a skin picture for a window's DPI and holds it as a DIB section. LoadSkinImage tries the
 * scale variants best first, reads each from a module resource or the skin source and decodes it.
 * The first success passes through PictureForScale to ImageEntry::Create, which copies the pixels
 * into a new DIB section the entry owns.
 */
#include "ui/render/ImageEntry.h"

#include <cstring>
#include <vector>

#include "ui/core/DpiScale.h"
#include "ui/core/SkinSource.h"
#include "ui/render/GdiScope.h"
#include "ui/render/SkinModule.h"

namespace DuiLib {

ImageEntry::~ImageEntry() {
  // Deleting the DIB section also frees the memory pixels_ points at.
  if (bitmap_) ::DeleteObject(bitmap_);
}

std::unique_ptr<ImageEntry> ImageEntry::Create(const DecodedImage& image, const std::wstring& res_type) {
  if (image.width <= 0 || image.height <= 0) return nullptr;
  void* bits = nullptr;
  HBITMAP bitmap = MakeTopDownDib(image.width, image.height, &bits);
  if (!bitmap || !bits) {
    if (bitmap) ::DeleteObject(bitmap);
    return nullptr;
  }
  // Copies pixels.size() values, so the vector must hold width * height of them.
  std::memcpy(bits, image.pixels.data(), image.pixels.size() * sizeof(uint32_t));
  std::unique_ptr<ImageEntry> entry(new ImageEntry());
  entry->bitmap_ = bitmap;
  entry->pixels_ = static_cast<uint32_t*>(bits);
  entry->width_ = image.width;
  entry->height_ = image.height;
  entry->has_alpha_ = image.has_alpha;
  entry->res_type_ = res_type;
  return entry;
}

std::unique_ptr<ImageEntry> LoadSkinImage(const std::wstring& name, const wchar_t* res_type,
                                          uint32_t mask, int dpi) {
  if (name.empty()) return nullptr;
  const bool from_resource = res_type != nullptr && *res_type != L'\0';
  // A variant that is missing or cannot be decoded leaves the next best one to draw.
  for (int percent : ScaleVariantOrder(dpi)) {
    const std::wstring variant = ScaleVariantName(name, percent);
    std::vector<uint8_t> bytes;
    bool read = from_resource ? ReadModuleResource(variant.c_str(), res_type, bytes)
                              : ReadSkinImageFile(variant, bytes);
    DecodedImage decoded;
    if (!read || !DecodeImage(bytes.data(), bytes.size(), mask, decoded)) continue;
    return ImageEntry::Create(PictureForScale(std::move(decoded), percent, dpi), from_resource ? res_type : L"");
  }
  return nullptr;
}

}  // namespace DuiLib
