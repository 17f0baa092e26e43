/*
 * Implements the base control: text, visibility, enabled and focus changes that repaint and report
 * accessibility events through the manager. Attributes are parsed from a table, and placement
 * setters ask the parent for a re-layout. FindControl handles the single-control case, default
 * event handling bubbles unhandled events to the parent, and painting follows a fixed sequence.
 * Lengths are stored as markup numbers and scaled through the manager only where they are used, so
 * a control without a manager sees them unchanged.
 */
#include "ui/controls/UIControl.h"

#include <cwctype>

#include "ui/UIManager.h"
#include "ui/controls/AttributeTable.h"
#include "ui/core/AttributeList.h"
#include "ui/core/Layout.h"
#include "ui/core/ValueSyntax.h"
#include "ui/render/RenderImage.h"

namespace DuiLib {

namespace {

// Compares character by character after towlower, with no locale-aware folding. Strings of
// different lengths fail at once.
bool EqualsNoCase(const std::wstring& a, const std::wstring& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::towlower(a[i]) != std::towlower(b[i])) return false;
  }
  return true;
}

// A FindProc used by FindSubControl, where data points to the wanted std::wstring.
CControlUI* FindByNameNoCase(CControlUI* control, void* data) {
  return EqualsNoCase(control->GetName(), *static_cast<const std::wstring*>(data)) ? control : nullptr;
}

RECT ToWin(const Rect& r) { return RECT{r.left, r.top, r.right, r.bottom}; }

}  // namespace

CControlUI::CControlUI() = default;

CControlUI::~CControlUI() {
  // The manager is told through ReapControl before the control goes away.
  if (manager_ != nullptr) manager_->ReapControl(this);
}

const wchar_t* CControlUI::GetClass() const { return L"ControlUI"; }

void* CControlUI::GetInterface(const wchar_t*) { return nullptr; }

void CControlUI::SetText(const std::wstring& text) {
  // Setting the same text does nothing: no repaint and no name-change notification.
  if (text_ == text) return;
  text_ = text;
  Invalidate();
  if (manager_ != nullptr) manager_->NotifyAccessible(this, EVENT_OBJECT_NAMECHANGE);
}

void CControlUI::SetVisible(bool visible) {
  if (visible_ == visible) return;
  // wasVisible includes internVisible_, so events fire only when the effective visibility changes.
  // Toggling visible_ on a control hidden by an ancestor reports nothing.
  bool wasVisible = IsVisible();
  visible_ = visible;
  // The focused bit is cleared whenever visible_ actually changes while the control is focused, on
  // show as well as hide.
  if (IsFocused()) state_ &= ~UISTATE_FOCUSED;
  if (IsVisible() != wasVisible) {
    NeedParentUpdate();
    if (manager_ != nullptr) manager_->NotifyAccessible(this, IsVisible() ? EVENT_OBJECT_SHOW : EVENT_OBJECT_HIDE);
  }
}

void CControlUI::SetInternVisible(bool visible) {
  bool wasVisible = IsVisible();
  internVisible_ = visible;
  // A control hidden by an ancestor gives up the manager's keyboard focus if it holds it.
  if (!visible && manager_ != nullptr && manager_->GetFocus() == this) manager_->SetFocus(nullptr);
  if (IsVisible() != wasVisible && manager_ != nullptr) {
    manager_->NotifyAccessible(this, IsVisible() ? EVENT_OBJECT_SHOW : EVENT_OBJECT_HIDE);
  }
}

void CControlUI::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  // UISTATE_DISABLED always mirrors enabled_, so painting code can read either one.
  if (enabled) {
    state_ &= ~UISTATE_DISABLED;
  } else {
    state_ |= UISTATE_DISABLED;
  }
  Invalidate();
  if (manager_ != nullptr) manager_->NotifyAccessible(this, EVENT_OBJECT_STATECHANGE);
}

void CControlUI::SetFocus() {
  if (manager_ != nullptr) manager_->SetFocus(this);
}

// Names a class handles are not seen by its bases; unknown names are ignored (tooltip,
// userdata, relativepos and the like change nothing the skins rely on).
void CControlUI::ApplyAttribute(const std::wstring& name, const std::wstring& value) {
  using C = CControlUI;
  // A static table shared by every control. Names not in any table along the chain are ignored
  // here.
  static const AttributeHandler<C> kTable[] = {
      {L"name", [](C& c, const std::wstring& v) { c.SetName(v); }},
      {L"text", [](C& c, const std::wstring& v) { c.SetText(v); }},
      {L"pos",
       [](C& c, const std::wstring& v) {
         // The pos rectangle is turned into a fixed origin and size together, so all four fixed
         // fields change at once.
         FixedPlacement placement = PlacementFromPos(ParseRect(v.c_str()));
         c.fixedX_ = placement.pos.x;
         c.fixedY_ = placement.pos.y;
         c.fixedWidth_ = placement.size.cx;
         c.fixedHeight_ = placement.size.cy;
         c.NeedParentUpdate();
       }},
      {L"float", [](C& c, const std::wstring& v) { c.float_ = ParseBool(v.c_str()); c.NeedParentUpdate(); }},
      {L"width", [](C& c, const std::wstring& v) { c.SetFixedWidth(ParseInt(v.c_str())); }},
      {L"height", [](C& c, const std::wstring& v) { c.SetFixedHeight(ParseInt(v.c_str())); }},
      {L"minwidth", [](C& c, const std::wstring& v) { c.minWidth_ = ParseInt(v.c_str()); }},
      {L"minheight", [](C& c, const std::wstring& v) { c.minHeight_ = ParseInt(v.c_str()); }},
      {L"maxwidth", [](C& c, const std::wstring& v) { c.maxWidth_ = ParseInt(v.c_str()); }},
      {L"maxheight", [](C& c, const std::wstring& v) { c.maxHeight_ = ParseInt(v.c_str()); }},
      {L"padding", [](C& c, const std::wstring& v) { c.padding_ = ToWin(ParseRect(v.c_str())); c.NeedParentUpdate(); }},
      {L"bkcolor", [](C& c, const std::wstring& v) { c.SetBkColor(ParseColor(v.c_str())); }},
      {L"bordercolor", [](C& c, const std::wstring& v) { c.borderColor_ = ParseColor(v.c_str()); }},
      {L"bkimage", [](C& c, const std::wstring& v) { c.SetBkImage(v); }},
      {L"bordersize",
       [](C& c, const std::wstring& v) {
         // A comma means per-side values; a single number applies to all four sides. For example,
         // "2" gives {2,2,2,2}.
         if (v.find(L',') != std::wstring::npos) {
           c.borderSize_ = ToWin(ParseRect(v.c_str()));
         } else {
           int size = ParseInt(v.c_str());
           c.borderSize_ = RECT{size, size, size, size};
         }
         c.Invalidate();
       }},
      {L"visible", [](C& c, const std::wstring& v) { c.SetVisible(ParseBool(v.c_str())); }},
      {L"enabled", [](C& c, const std::wstring& v) { c.SetEnabled(ParseBool(v.c_str())); }},
      {L"mouse", [](C& c, const std::wstring& v) { c.SetMouseEnabled(ParseBool(v.c_str())); }},
      {L"menu", [](C& c, const std::wstring& v) { c.menuUsed_ = ParseBool(v.c_str()); }},
  };
  // The result is ignored because this is the end of the attribute chain.
  ApplyFromTable(kTable, *this, name, value);
}

void CControlUI::ApplyAttributes(const std::wstring& list) {
  // Pairs are applied in order through the virtual ApplyAttribute, so derived handlers see them,
  // and a repeated name ends with its last value.
  for (const AttributePair& pair : ParseAttributeList(list.c_str())) ApplyAttribute(pair.first, pair.second);
}

CControlUI* CControlUI::FindSubControl(const std::wstring& name) {
  // The search passes its data as void*, so a local copy supplies the address of a std::wstring
  // that FindByNameNoCase reads.
  std::wstring wanted = name;
  // FIND_ALL is 0, so no visibility, enabled or hit-test filter applies.
  return FindControl(FindByNameNoCase, &wanted, FIND_ALL);
}

void CControlUI::SetPos(RECT rc) {
  // An inverted rectangle collapses to zero size. For example, {10,0,5,20} becomes {10,0,10,20}.
  if (rc.right < rc.left) rc.right = rc.left;
  if (rc.bottom < rc.top) rc.bottom = rc.top;
  RECT old = pos_;
  pos_ = rc;
  // Receiving a position counts as being laid out, which clears the flag set by NeedUpdate.
  updateNeeded_ = false;
  // The union of the old and new rectangles is invalidated, so both the vacated area and the new
  // one repaint.
  if (manager_ != nullptr && !::EqualRect(&old, &pos_)) {
    RECT both;
    ::UnionRect(&both, &old, &pos_);
    manager_->Invalidate(both);
  }
}

void CControlUI::SetFixedWidth(int cx) {
  // Negative sizes are ignored without any effect.
  if (cx < 0) return;
  fixedWidth_ = cx;
  NeedParentUpdate();
}

void CControlUI::SetFixedHeight(int cy) {
  if (cy < 0) return;
  fixedHeight_ = cy;
  NeedParentUpdate();
}

void CControlUI::SetFixedXY(int x, int y) {
  fixedX_ = x;
  fixedY_ = y;
  NeedParentUpdate();
}

// The available size is not consulted; the base control always asks for its scaled fixed size.
SIZE CControlUI::EstimateSize(SIZE) { return SIZE{Scaled(fixedWidth_), Scaled(fixedHeight_)}; }

void CControlUI::SetManager(CSkinManager* manager, CControlUI* parent, bool init) {
  manager_ = manager;
  parent_ = parent;
  // The manager's InitControl runs only when init is set and a manager exists. Otherwise only the
  // links are stored.
  if (init && manager_ != nullptr) manager_->InitControl(this);
}

CControlUI* CControlUI::FindControl(FindProc proc, void* data, UINT flags) {
  if ((flags & FIND_VISIBLE) && !IsVisible()) return nullptr;
  if ((flags & FIND_ENABLED) && !IsEnabled()) return nullptr;
  // A hit needs mouse input enabled and the POINT in data inside pos_.
  if ((flags & FIND_HITTEST) && (!mouseEnabled_ || !::PtInRect(&pos_, *static_cast<POINT*>(data)))) {
    return nullptr;
  }
  return proc(this, data);
}

void CControlUI::DoEvent(ControlEvent& event) {
  switch (event.kind) {
    case UIEVENT_SETCURSOR:
      ::SetCursor(::LoadCursorW(nullptr, IDC_ARROW));
      return;
    case UIEVENT_SETFOCUS:
      state_ |= UISTATE_FOCUSED;
      Invalidate();
      return;
    case UIEVENT_KILLFOCUS:
      state_ &= ~UISTATE_FOCUSED;
      Invalidate();
      return;
    case UIEVENT_TIMER:
      if (manager_ != nullptr) manager_->SendNotify(this, L"timer", event.wParam, event.lParam);
      return;
    case UIEVENT_CONTEXTMENU:
      // The "menu" notification is sent only when the menu attribute turned it on; otherwise the
      // event is dropped.
      if (menuUsed_ && manager_ != nullptr) manager_->SendNotify(this, L"menu", event.wParam, event.lParam);
      return;
    case UIEVENT_MOUSEENTER:
      // Entry is swallowed here; the "mouseenter" notification waits for the hover event below.
      return;
    case UIEVENT_MOUSEHOVER:
      // The system's hover report (after 5 ms at rest) is what announces the pointer.
      if (manager_ != nullptr) manager_->SendNotify(this, L"mouseenter");
      return;
    case UIEVENT_MOUSELEAVE:
      if (manager_ != nullptr) manager_->SendNotify(this, L"mouseleave");
      return;
    default:
      // Every other event bubbles up to the parent, and at the root it is dropped.
      if (parent_ != nullptr) parent_->DoEvent(event);
      return;
  }
}

// Paint order: background colour, background image, state images, text, border.
void CControlUI::DoPaint(HDC dc, const RECT& paint) {
  // paintRect_ keeps the clipped region for PaintBkColor and DrawImage. If the request misses the
  // control, nothing is drawn.
  if (!::IntersectRect(&paintRect_, &paint, &pos_)) return;
  PaintBkColor(dc);
  PaintBkImage(dc);
  PaintStatusImage(dc);
  PaintText(dc);
  PaintBorder(dc);
}

void CControlUI::PaintBkColor(HDC dc) {
  // A colour value of 0 draws nothing.
  if (bkColor_ != 0) DrawColor(dc, FromRECT(paintRect_), bkColor_);
}

void CControlUI::PaintBkImage(HDC dc) {
  if (!bkImage_.empty()) DrawImage(dc, bkImage_);
}

void CControlUI::PaintBorder(HDC dc) {
  if (borderColor_ == 0) return;
  // Each side is scaled separately. With pos (0,0,100,50) and a scaled left width of 2, the left
  // strip is (0,0,2,50). Strips use pos_, not paintRect_, and corners are covered by two strips.
  const RECT b = Scaled(borderSize_);
  Rect r = FromRECT(pos_);
  if (b.left > 0) DrawColor(dc, Rect{r.left, r.top, r.left + b.left, r.bottom}, borderColor_);
  if (b.top > 0) DrawColor(dc, Rect{r.left, r.top, r.right, r.top + b.top}, borderColor_);
  if (b.right > 0) DrawColor(dc, Rect{r.right - b.right, r.top, r.right, r.bottom}, borderColor_);
  if (b.bottom > 0) DrawColor(dc, Rect{r.left, r.bottom - b.bottom, r.right, r.bottom}, borderColor_);
}

bool CControlUI::DrawImage(HDC dc, const std::wstring& image, const std::wstring& modify) {
  // With no manager, nothing can be drawn and the result is false.
  if (manager_ == nullptr) return false;
  return manager_->DrawImageString(dc, pos_, paintRect_, image, modify);
}

// With no manager, the 96-DPI value is returned unchanged.
int CControlUI::Scaled(int length) const { return manager_ != nullptr ? manager_->Scale(length) : length; }

RECT CControlUI::Scaled(const RECT& rect) const { return manager_ != nullptr ? manager_->Scale(rect) : rect; }

void CControlUI::Invalidate() {
  // Hidden or unmanaged controls request no repaint.
  if (!IsVisible() || manager_ == nullptr) return;
  manager_->Invalidate(pos_);
}

void CControlUI::NeedUpdate() {
  // A hidden control is not marked; it is laid out when it becomes visible through its parent.
  if (!IsVisible()) return;
  updateNeeded_ = true;
  Invalidate();
  if (manager_ != nullptr) manager_->NeedUpdate();
}

void CControlUI::NeedParentUpdate() {
  // The parent re-lays out its children; a root control marks itself instead.
  if (parent_ != nullptr) {
    parent_->NeedUpdate();
    parent_->Invalidate();
  } else {
    NeedUpdate();
  }
  if (manager_ != nullptr) manager_->NeedUpdate();
}

void CControlUI::SetBkColor(DWORD color) {
  // Equal values return early, skipping the repaint.
  if (bkColor_ == color) return;
  bkColor_ = color;
  Invalidate();
}

void CControlUI::SetBkImage(const std::wstring& image) {
  // Equal strings return early, skipping the repaint.
  if (bkImage_ == image) return;
  bkImage_ = image;
  Invalidate();
}

}  // namespace DuiLib
