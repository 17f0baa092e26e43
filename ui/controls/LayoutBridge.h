// Conversions between the controls and the platform-free layout arithmetic.
#pragma once

#include <windows.h>

#include <vector>

#include "ui/controls/UIControl.h"
#include "ui/core/Layout.h"

namespace DuiLib {

inline RECT ToWinRect(const Rect& r) { return RECT{r.left, r.top, r.right, r.bottom}; }
inline Rect FromWinRect(const RECT& r) { return Rect{r.left, r.top, r.right, r.bottom}; }

// The child's placement values in its window's pixels: this is where the markup's 96-DPI
// positions, sizes, limits and paddings meet the window's scale.
inline LayoutItem MakeLayoutItem(const CControlUI* child) {
  LayoutItem item;
  item.visible = child->IsVisible();
  item.floating = child->IsFloat();
  item.fixed_pos = Point{child->Scaled(child->GetFixedX()), child->Scaled(child->GetFixedY())};
  item.fixed = Size{child->Scaled(child->GetFixedWidth()), child->Scaled(child->GetFixedHeight())};
  item.min_size = Size{child->Scaled(child->GetMinWidth()), child->Scaled(child->GetMinHeight())};
  // The "no limit" maximum stays what it is.
  auto limit = [child](int max) { return max == kDefaultMaxExtent ? max : child->Scaled(max); };
  item.max_size = Size{limit(child->GetMaxWidth()), limit(child->GetMaxHeight())};
  item.padding = FromWinRect(child->Scaled(child->GetPadding()));
  if (item.floating && item.fixed.cx > 0) item.fixed.cx += child->TextOverhang();
  return item;
}

inline std::vector<LayoutItem> MakeLayoutItems(const std::vector<CControlUI*>& children) {
  std::vector<LayoutItem> items;
  items.reserve(children.size());
  for (const CControlUI* child : children) items.push_back(MakeLayoutItem(child));
  return items;
}

// Gives every visible child its rectangle from a layout result.
inline void ApplyLayout(const std::vector<CControlUI*>& children, const std::vector<Rect>& rects) {
  for (size_t i = 0; i < children.size() && i < rects.size(); ++i) {
    if (children[i]->IsVisible()) children[i]->SetPos(ToWinRect(rects[i]));
  }
}

}  // namespace DuiLib
