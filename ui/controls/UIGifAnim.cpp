#include "ui/controls/UIGifAnim.h"

#include <objidl.h>
#include <shlwapi.h>
// GDI+ wants min/max in scope; the project builds with NOMINMAX.
#include <algorithm>
namespace Gdiplus {
using std::max;
using std::min;
}  // namespace Gdiplus
#include <gdiplus.h>

#include <cstring>
#include <vector>

#include "ui/UIManager.h"
#include "ui/controls/AttributeTable.h"
#include "ui/core/DpiScale.h"
#include "ui/core/SkinSource.h"
#include "ui/core/ValueSyntax.h"
#include "ui/render/GdiScope.h"

namespace DuiLib {

namespace {

// GDI+ is started once for the process, on the first GIF, and left running until it ends.
bool EnsureGdiplus() {
  static const bool started = [] {
    Gdiplus::GdiplusStartupInput input;
    ULONG_PTR token = 0;
    return Gdiplus::GdiplusStartup(&token, &input, nullptr) == Gdiplus::Ok;
  }();
  return started;
}

}  // namespace

// One decoded frame: a premultiplied 32-bit DIB and how long it is shown.
struct CGifAnimUI::Frame {
  HBITMAP bitmap = nullptr;
  int width = 0;
  int height = 0;
  UINT delayMs = 100;
  ~Frame() {
    if (bitmap != nullptr) ::DeleteObject(bitmap);
  }
};

namespace {

// Frame delays of the GIF in 10 ms units; a 0 delay is shown for 100 ms.
std::vector<UINT> ReadDelays(Gdiplus::Bitmap& gif, UINT frameCount) {
  std::vector<UINT> delays(frameCount, 100);
  UINT size = gif.GetPropertyItemSize(PropertyTagFrameDelay);
  if (size == 0) return delays;
  std::vector<unsigned char> buffer(size);
  auto* item = reinterpret_cast<Gdiplus::PropertyItem*>(buffer.data());
  if (gif.GetPropertyItem(PropertyTagFrameDelay, size, item) != Gdiplus::Ok) return delays;
  UINT count = std::min<UINT>(frameCount, item->length / 4);
  for (UINT i = 0; i < count; ++i) {
    UINT units = 0;
    std::memcpy(&units, static_cast<const unsigned char*>(item->value) + i * 4, 4);
    delays[i] = units == 0 ? 100 : units * 10;
  }
  return delays;
}

}  // namespace

CGifAnimUI::CGifAnimUI() = default;

CGifAnimUI::~CGifAnimUI() {
  if (manager_ != nullptr) manager_->KillTimer(this, kFrameTimerId);
}

const wchar_t* CGifAnimUI::GetClass() const { return L"GifAnimUI"; }

void CGifAnimUI::ApplyAttribute(const std::wstring& name, const std::wstring& value) {
  using C = CGifAnimUI;
  static const AttributeHandler<C> kTable[] = {
      {L"bkimage", [](C& c, const std::wstring& v) { c.SetGifImage(v); }},
      {L"autoplay", [](C& c, const std::wstring& v) { c.autoPlay_ = ParseBool(v.c_str()); }},
      {L"autosize", [](C& c, const std::wstring& v) { c.autoSize_ = ParseBool(v.c_str()); }},
  };
  if (!ApplyFromTable(kTable, *this, name, value)) CControlUI::ApplyAttribute(name, value);
}

void CGifAnimUI::SetGifImage(const std::wstring& name) {
  if (name == gifName_) return;
  StopGif();
  Unload();
  gifName_ = name;
  Invalidate();
}

// A GIF on a hidden page is decoded when the page is first shown: decoding needs the codec
// library, whose load is a large share of the window's start-up.
void CGifAnimUI::DoInit() {
  initialised_ = true;
  if (IsVisible()) Load();
}

// The GIF is read like a picture: the variant for the window's scale (repair@150.gif beside
// repair.gif), frames resampled when its scale is not the window's. A variant that is missing
// or cannot be decoded leaves the next best one.
void CGifAnimUI::Load() {
  if (loadTried_ || gifName_.empty()) return;
  loadTried_ = true;
  if (!EnsureGdiplus()) return;
  const int dpi = manager_ != nullptr ? manager_->GetDpi() : kBaseDpi;
  for (int percent : ScaleVariantOrder(dpi)) {
    std::vector<uint8_t> bytes;
    if (!ReadSkinImageFile(ScaleVariantName(gifName_, percent), bytes) || bytes.empty()) continue;
    if (DecodeFrames(bytes, percent, dpi)) break;
  }
  if (frames_.empty()) return;
  if (autoSize_) {
    // The fixed size is a 96-DPI length like any other: the 100 % GIF's size.
    SetFixedWidth(baseSize_.cx);
    SetFixedHeight(baseSize_.cy);
  }
  if (autoPlay_) PlayGif();
}

bool CGifAnimUI::DecodeFrames(const std::vector<uint8_t>& bytes, int percent, int dpi) {
  IStream* stream = ::SHCreateMemStream(bytes.data(), static_cast<UINT>(bytes.size()));
  if (stream == nullptr) return false;
  {
    Gdiplus::Bitmap gif(stream);
    if (gif.GetLastStatus() == Gdiplus::Ok) {
      GUID dimension = Gdiplus::FrameDimensionTime;
      UINT count = gif.GetFrameCount(&dimension);
      if (count == 0) count = 1;
      std::vector<UINT> delays = ReadDelays(gif, count);
      const int width = static_cast<int>(gif.GetWidth());
      const int height = static_cast<int>(gif.GetHeight());
      baseSize_ = SIZE{BaseLengthOfVariant(width, percent), BaseLengthOfVariant(height, percent)};
      for (UINT i = 0; i < count; ++i) {
        if (gif.SelectActiveFrame(&dimension, i) != Gdiplus::Ok && i > 0) break;
        Gdiplus::Rect all(0, 0, width, height);
        Gdiplus::BitmapData data{};
        if (gif.LockBits(&all, Gdiplus::ImageLockModeRead, PixelFormat32bppPARGB, &data) != Gdiplus::Ok) break;
        // Premultiplied BGRA rows, the layout of our pictures.
        DecodedImage pixels;
        pixels.width = width;
        pixels.height = height;
        pixels.has_alpha = true;
        pixels.pixels.resize(static_cast<size_t>(width) * height);
        for (int y = 0; y < height; ++y) {
          std::memcpy(pixels.pixels.data() + static_cast<size_t>(y) * width,
                      static_cast<const uint8_t*>(data.Scan0) + static_cast<ptrdiff_t>(y) * data.Stride,
                      static_cast<size_t>(width) * 4);
        }
        gif.UnlockBits(&data);
        pixels = PictureForScale(std::move(pixels), percent, dpi);
        auto frame = std::make_unique<Frame>();
        void* bits = nullptr;
        frame->bitmap = MakeTopDownDib(pixels.width, pixels.height, &bits);
        frame->width = pixels.width;
        frame->height = pixels.height;
        frame->delayMs = delays[i];
        if (frame->bitmap == nullptr) break;
        std::memcpy(bits, pixels.pixels.data(), pixels.pixels.size() * sizeof(uint32_t));
        frames_.push_back(std::move(frame));
      }
    }
  }
  stream->Release();
  return !frames_.empty();
}

// Frames are made for one scale; they are decoded again for the new one.
void CGifAnimUI::OnScaleChanged() {
  const bool wasPlaying = playing_;
  PauseGif();
  Unload();
  if (initialised_ && IsVisible()) Load();
  if (wasPlaying) PlayGif();
  Invalidate();
}

void CGifAnimUI::Unload() {
  frames_.clear();
  frame_ = 0;
  loadTried_ = false;
}

void CGifAnimUI::PlayGif() {
  if (playing_ || frames_.empty() || !IsVisible()) return;
  playing_ = true;
  ScheduleNextFrame();
}

void CGifAnimUI::PauseGif() {
  if (!playing_) return;
  playing_ = false;
  if (manager_ != nullptr) manager_->KillTimer(this, kFrameTimerId);
}

void CGifAnimUI::StopGif() {
  PauseGif();
  frame_ = 0;
  Invalidate();
}

void CGifAnimUI::ScheduleNextFrame() {
  if (manager_ == nullptr || frames_.empty()) return;
  manager_->KillTimer(this, kFrameTimerId);
  manager_->SetTimer(this, kFrameTimerId, frames_[frame_]->delayMs);
}

void CGifAnimUI::DoEvent(ControlEvent& event) {
  if (event.kind == UIEVENT_TIMER && event.wParam == kFrameTimerId) {
    if (!playing_ || frames_.empty()) return;
    frame_ = (frame_ + 1) % frames_.size();
    Invalidate();
    ScheduleNextFrame();
    return;
  }
  CControlUI::DoEvent(event);
}

void CGifAnimUI::SetVisible(bool visible) {
  CControlUI::SetVisible(visible);
  OnVisibilityChanged();
}

void CGifAnimUI::SetInternVisible(bool visible) {
  CControlUI::SetInternVisible(visible);
  OnVisibilityChanged();
}

void CGifAnimUI::OnVisibilityChanged() {
  if (IsVisible()) {
    // Before the layout that follows, so autosize has the GIF's size. While the skin is still
    // being built, pages are shown and hidden before they find their place: DoInit decides.
    if (initialised_) Load();
    PlayGif();
  } else {
    StopGif();
  }
}

void CGifAnimUI::DoPaint(HDC dc, const RECT& paint) {
  if (!::IntersectRect(&paintRect_, &paint, &pos_)) return;
  Load();
  CControlUI::DoPaint(dc, paint);
  if (frames_.empty()) return;
  const Frame& frame = *frames_[frame_];
  HDC memory = ::CreateCompatibleDC(dc);
  HGDIOBJ old = ::SelectObject(memory, frame.bitmap);
  int saved = ::SaveDC(dc);
  ::IntersectClipRect(dc, paintRect_.left, paintRect_.top, paintRect_.right, paintRect_.bottom);
  BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  ::AlphaBlend(dc, pos_.left, pos_.top, pos_.right - pos_.left, pos_.bottom - pos_.top, memory, 0, 0, frame.width,
               frame.height, blend);
  ::RestoreDC(dc, saved);
  ::SelectObject(memory, old);
  ::DeleteDC(memory);
}

}  // namespace DuiLib
