// Pictures of windows as the screen shows them, kept as plain pixel arrays so two of them can
// be compared pixel for pixel, and read from or written to PNG files through GDI+.
#pragma once

#include <windows.h>
#include <gdiplus.h>

#include <cstdint>
#include <string>
#include <vector>

namespace viewshots {

// 0xRRGGBB per pixel, rows from the top.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;

  uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
  bool operator==(const Picture& o) const {
    return width == o.width && height == o.height && pixels == o.pixels;
  }
};

inline void StartGdiplus() {
  static const ULONG_PTR token = [] {
    ULONG_PTR t = 0;
    Gdiplus::GdiplusStartupInput input;
    Gdiplus::GdiplusStartup(&t, &input, nullptr);
    return t;
  }();
  (void)token;
}

// The screen's pixels of `area` (screen coordinates).
inline Picture CaptureScreen(const RECT& area) {
  Picture p;
  p.width = area.right - area.left;
  p.height = area.bottom - area.top;
  if (p.width <= 0 || p.height <= 0) return Picture{};
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = p.width;
  info.bmiHeader.biHeight = -p.height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HDC screen = ::GetDC(nullptr);
  HDC memory = ::CreateCompatibleDC(screen);
  HBITMAP bitmap = ::CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = ::SelectObject(memory, bitmap);
  ::BitBlt(memory, 0, 0, p.width, p.height, screen, area.left, area.top, SRCCOPY);
  ::GdiFlush();
  const auto* src = static_cast<const uint32_t*>(bits);
  p.pixels.assign(src, src + static_cast<size_t>(p.width) * p.height);
  for (uint32_t& px : p.pixels) px &= 0xFFFFFF;
  ::SelectObject(memory, old);
  ::DeleteObject(bitmap);
  ::DeleteDC(memory);
  ::ReleaseDC(nullptr, screen);
  return p;
}

inline bool SavePng(const Picture& p, const std::wstring& path) {
  StartGdiplus();
  if (p.width <= 0 || p.height <= 0) return false;
  std::vector<uint32_t> argb(p.pixels);
  for (uint32_t& px : argb) px |= 0xFF000000u;  // opaque, so no reader mixes in a background
  Gdiplus::Bitmap image(p.width, p.height, p.width * 4, PixelFormat32bppARGB, reinterpret_cast<BYTE*>(argb.data()));
  const CLSID png = {0x557cf406, 0x1a04, 0x11d3, {0x9a, 0x73, 0x00, 0x00, 0xf8, 0x1e, 0xf3, 0x2e}};
  return image.Save(path.c_str(), &png, nullptr) == Gdiplus::Ok;
}

// False when the file is missing or not a picture.
inline bool LoadPng(const std::wstring& path, Picture* out) {
  StartGdiplus();
  if (::GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES) return false;
  Gdiplus::Bitmap image(path.c_str());
  if (image.GetLastStatus() != Gdiplus::Ok) return false;
  Picture p;
  p.width = static_cast<int>(image.GetWidth());
  p.height = static_cast<int>(image.GetHeight());
  Gdiplus::Rect all(0, 0, p.width, p.height);
  Gdiplus::BitmapData data{};
  if (image.LockBits(&all, Gdiplus::ImageLockModeRead, PixelFormat32bppARGB, &data) != Gdiplus::Ok) return false;
  p.pixels.resize(static_cast<size_t>(p.width) * p.height);
  for (int y = 0; y < p.height; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const BYTE*>(data.Scan0) + y * data.Stride);
    for (int x = 0; x < p.width; ++x) p.pixels[static_cast<size_t>(y) * p.width + x] = row[x] & 0xFFFFFF;
  }
  image.UnlockBits(&data);
  *out = std::move(p);
  return true;
}

// Where two pictures of one size first differ, as "x,y golden #RRGGBB, now #RRGGBB", or "".
inline std::string FirstDifference(const Picture& golden, const Picture& now) {
  for (int y = 0; y < golden.height; ++y) {
    for (int x = 0; x < golden.width; ++x) {
      if (golden.At(x, y) != now.At(x, y)) {
        char text[96];
        snprintf(text, sizeof(text), "first differing pixel at %d,%d: golden #%06X, now #%06X", x, y,
                 static_cast<unsigned>(golden.At(x, y)), static_cast<unsigned>(now.At(x, y)));
        return text;
      }
    }
  }
  return "";
}

}  // namespace viewshots
