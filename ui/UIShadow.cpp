#include "ui/UIShadow.h"

#include "ui/UIManager.h"
#include "ui/render/GdiScope.h"
#include "ui/render/RenderImage.h"

namespace DuiLib {

namespace {

constexpr UINT kPassActivation = WM_APP + 1;

// The shadow is never the active window. WS_EX_NOACTIVATE keeps clicks and the system's own
// choices off it, but Wine can still hand it the activation when its owner is restored from
// another process (a second launch bringing the first window back). Whatever activates it,
// the activation is passed on to the owner, where the keyboard and a screen reader expect it.
LRESULT CALLBACK ShadowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_MOUSEACTIVATE:
      return MA_NOACTIVATE;
    case WM_ACTIVATE:
      // Not from inside the activation itself: the owner takes it once this one has ended.
      if (LOWORD(wParam) != WA_INACTIVE) ::PostMessageW(hwnd, kPassActivation, 0, 0);
      return 0;
    case kPassActivation: {
      HWND owner = ::GetWindow(hwnd, GW_OWNER);
      if (owner != nullptr && ::GetForegroundWindow() == hwnd && ::IsWindowVisible(owner) && !::IsIconic(owner))
        ::SetForegroundWindow(owner);
      return 0;
    }
    default:
      return ::DefWindowProcW(hwnd, msg, wParam, lParam);
  }
}

}  // namespace

bool CShadowUI::Initialize(HINSTANCE instance) {
  WNDCLASSEXW existing{};
  existing.cbSize = sizeof(existing);
  if (::GetClassInfoExW(instance, kClassName, &existing)) return true;
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = ShadowProc;
  wc.hInstance = instance;
  wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
  wc.lpszClassName = kClassName;
  return ::RegisterClassExW(&wc) != 0;
}

CShadowUI::~CShadowUI() {
  for (HWND& edge : edges_)
    if (edge != nullptr && ::IsWindow(edge)) ::DestroyWindow(edge);
}

// The shadow windows are made when the owner is first painted: showing the window comes first,
// and the layered windows, their pictures and their surfaces are work for the moment after.
bool CShadowUI::Create(CSkinManager* manager) {
  manager_ = manager;
  owner_ = manager->GetPaintWindow();
  return owner_ != nullptr && Initialize(CSkinManager::GetInstance());
}

// Layered and transparent to the mouse; owned by the window, so they live and die with it.
bool CShadowUI::CreateWindowsIfNeeded() {
  if (edges_[0] != nullptr) return true;
  for (HWND& edge : edges_) {
    edge = ::CreateWindowExW(WS_EX_LAYERED | WS_EX_TRANSPARENT | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, kClassName,
                             nullptr, WS_POPUP, 0, 0, 0, 0, owner_, nullptr, CSkinManager::GetInstance(), nullptr);
    if (edge == nullptr) {
      for (HWND& made : edges_) {
        if (made != nullptr) ::DestroyWindow(made);
        made = nullptr;
      }
      return false;
    }
  }
  return true;
}

void CShadowUI::OnOwnerMessage(UINT msg, WPARAM wParam, LPARAM) {
  switch (msg) {
    case WM_MOVE:
      Reposition();
      break;
    case WM_SIZE:
      // Before the first paint there is no shadow yet; that paint makes it.
      if (edges_[0] != nullptr)
        Update(wParam != SIZE_MINIMIZED && wParam != SIZE_MAXIMIZED && ::IsWindowVisible(owner_));
      break;
    case WM_SHOWWINDOW:
      // Hidden with the window at once; shown by the paint that follows the window's showing.
      if (wParam == FALSE) Update(false);
      break;
    case WM_PAINT:
    case WM_EXITSIZEMOVE:
      Update(::IsWindowVisible(owner_) != FALSE);
      break;
    default:
      break;
  }
}

void CShadowUI::Update(bool ownerShown) {
  if (owner_ == nullptr) return;
  if (!ownerShown || ::IsIconic(owner_) || ::IsZoomed(owner_)) {
    for (HWND edge : edges_)
      if (edge != nullptr && ::IsWindowVisible(edge)) ::ShowWindow(edge, SW_HIDE);
    return;
  }
  if (!CreateWindowsIfNeeded()) return;
  Redraw();
  Reposition();
  for (int i = 0; i < kEdges; ++i)
    if (!::IsWindowVisible(edges_[i]) && drawn_[i]) ::ShowWindow(edges_[i], SW_SHOWNOACTIVATE);
}

void CShadowUI::OnScaleChanged() {
  drawnSize_ = SIZE{};
  Update(::IsWindowVisible(owner_) != FALSE);
}

// The shadow rectangle is the window's rectangle grown by the picture's border widths; the four
// edges are its bands outside the window: top and bottom across the whole width (corners
// included), left and right beside the window. Each part of the nine-part picture falls inside
// one edge, so together they draw exactly what one window over the whole rectangle would, with
// a fraction of its surface.
void CShadowUI::EdgeRects(RECT (&edges)[kEdges]) const {
  RECT w;
  ::GetWindowRect(owner_, &w);
  const RECT c = manager_->GetShadowCorner();
  const RECT all{w.left - c.left, w.top - c.top, w.right + c.right, w.bottom + c.bottom};
  edges[0] = RECT{all.left, all.top, all.right, w.top};
  edges[1] = RECT{all.left, w.bottom, all.right, all.bottom};
  edges[2] = RECT{all.left, w.top, w.left, w.bottom};
  edges[3] = RECT{w.right, w.top, all.right, w.bottom};
}

void CShadowUI::Reposition() {
  if (edges_[0] == nullptr) return;
  RECT edges[kEdges], now;
  EdgeRects(edges);
  // Every paint of the owner comes here (an animation paints many times a second); a shadow
  // already in place is left alone rather than moved to where it is.
  if (::GetWindowRect(edges_[0], &now) && now.left == edges[0].left && now.top == edges[0].top) return;
  for (int i = 0; i < kEdges; ++i)
    ::SetWindowPos(edges_[i], nullptr, edges[i].left, edges[i].top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// The nine parts of shadowimage, the centre left out (an owned window lies above its owner, so
// the middle must stay clear for the window itself to show), each edge drawing its share.
void CShadowUI::Redraw() {
  RECT window, edges[kEdges];
  ::GetWindowRect(owner_, &window);
  EdgeRects(edges);
  const RECT corner = manager_->GetShadowCorner();
  SIZE size{window.right - window.left + corner.left + corner.right,
            window.bottom - window.top + corner.top + corner.bottom};
  if (size.cx <= 0 || size.cy <= 0) return;
  if (size.cx == drawnSize_.cx && size.cy == drawnSize_.cy) return;
  const ImageEntry* image = manager_->GetImage(manager_->GetShadowImage());
  if (image == nullptr) return;

  HDC screen = ::GetDC(nullptr);
  HDC memory = ::CreateCompatibleDC(screen);
  bool all = memory != nullptr;
  for (int i = 0; i < kEdges && memory != nullptr; ++i) {
    const RECT& edge = edges[i];
    SIZE part{edge.right - edge.left, edge.bottom - edge.top};
    drawn_[i] = false;
    if (part.cx <= 0 || part.cy <= 0) continue;  // a border of width 0 has nothing to show
    void* bits = nullptr;
    HBITMAP bitmap = MakeTopDownDib(part.cx, part.cy, &bits);
    if (bitmap == nullptr) {
      all = false;
      continue;
    }
    HGDIOBJ old = ::SelectObject(memory, bitmap);
    // Drawn in the whole shadow's coordinates, moved so that this edge lands on the bitmap.
    const int x = edge.left - (window.left - corner.left), y = edge.top - (window.top - corner.top);
    POINT origin{};
    ::SetViewportOrgEx(memory, -x, -y, &origin);
    ImageDrawParams params;
    params.dest = Rect{0, 0, size.cx, size.cy};
    params.clip = Rect{x, y, x + part.cx, y + part.cy};
    params.source = Rect{0, 0, image->width(), image->height()};
    params.corner = Rect{corner.left, corner.top, corner.right, corner.bottom};
    params.alpha = true;
    params.hole = true;
    DrawImage(memory, *image, params);
    ::SetViewportOrgEx(memory, origin.x, origin.y, nullptr);
    POINT from{0, 0};
    POINT at{edge.left, edge.top};
    BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    drawn_[i] = ::UpdateLayeredWindow(edges_[i], screen, &at, &part, memory, &from, 0, &blend, ULW_ALPHA) != FALSE;
    all = all && drawn_[i];
    ::SelectObject(memory, old);
    ::DeleteObject(bitmap);
  }
  if (all) drawnSize_ = size;
  if (memory != nullptr) ::DeleteDC(memory);
  ::ReleaseDC(nullptr, screen);
}

}  // namespace DuiLib
