/*
 * Gets the DPI a window is drawn at: the window's own value where user32 exports GetDpiForWindow,
 * else the screen's LOGPIXELSX, else 96.
 */
#include "ui/render/WindowDpi.h"

namespace DuiLib {

namespace {

using GetDpiForWindowFn = UINT(WINAPI*)(HWND);

GetDpiForWindowFn DynGetDpiForWindow() {
  // The lookup runs once, on the first call; later calls reuse the stored pointer, which stays
  // null where the export is absent.
  static const GetDpiForWindowFn fn = [] {
    HMODULE user32 = ::GetModuleHandleW(L"user32.dll");
    return user32 != nullptr ? reinterpret_cast<GetDpiForWindowFn>(
                                   reinterpret_cast<void*>(::GetProcAddress(user32, "GetDpiForWindow")))
                             : nullptr;
  }();
  return fn;
}

}  // namespace

int SystemDpi() {
  HDC screen = ::GetDC(nullptr);
  int dpi = screen != nullptr ? ::GetDeviceCaps(screen, LOGPIXELSX) : 0;
  if (screen != nullptr) ::ReleaseDC(nullptr, screen);
  return dpi > 0 ? dpi : 96;
}

int WindowDpi(HWND window) {
  if (GetDpiForWindowFn fn = DynGetDpiForWindow(); fn != nullptr && window != nullptr) {
    const UINT dpi = fn(window);
    // A zero result, as for an invalid handle, falls through to the system DPI.
    if (dpi > 0) return static_cast<int>(dpi);
  }
  return SystemDpi();
}

}  // namespace DuiLib
