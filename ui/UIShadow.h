// CShadowUI: the drop shadow of a skinned window: four layered, mouse-transparent windows owned
// by it, one per edge, that draw the skin's shadowimage in nine parts around the window's
// rectangle.
#pragma once

#include <windows.h>

#include <string>

namespace DuiLib {

class CSkinManager;

class CShadowUI {
 public:
  static constexpr const wchar_t* kClassName = L"TolvanShadowWnd";

  // Registers the shadow window class; both deliverables call this at start-up.
  static bool Initialize(HINSTANCE instance);

  CShadowUI() = default;
  ~CShadowUI();
  CShadowUI(const CShadowUI&) = delete;
  CShadowUI& operator=(const CShadowUI&) = delete;

  static constexpr int kEdges = 4;  // top, bottom, left, right

  // Starts following the manager's window; the shadow windows themselves are made at the
  // window's first paint, so that they never delay the window's own showing.
  bool Create(CSkinManager* manager);
  // One edge's window (0 top, 1 bottom, 2 left, 3 right); nullptr before the first paint.
  HWND GetEdge(int index) const { return edges_[index]; }
  // Called by the manager for the owner window's messages.
  void OnOwnerMessage(UINT msg, WPARAM wParam, LPARAM lParam);
  // Redraws the picture for the owner's current rectangle and shows the shadow, or hides it
  // while the owner is hidden, minimised or maximised.
  void Update(bool ownerShown);
  // The owner's scale changed: the picture and its border widths are drawn again.
  void OnScaleChanged();

 private:
  bool CreateWindowsIfNeeded();
  void EdgeRects(RECT (&edges)[kEdges]) const;
  void Reposition();
  void Redraw();

  CSkinManager* manager_ = nullptr;
  HWND owner_ = nullptr;
  HWND edges_[kEdges] = {};
  bool drawn_[kEdges] = {};
  SIZE drawnSize_{};
};

}  // namespace DuiLib
