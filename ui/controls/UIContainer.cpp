/*
 * Implements a container control that owns a list of child controls. Adding a child attaches it to
 * the container's manager and visibility. Removing a child hands it to the manager's
 * DelayedDestroy, or deletes it directly when there is no manager, and the destructor deletes
 * whatever remains. Visibility and manager changes are pushed down to every child. SetPos stacks
 * visible non-floating children over the inset child area and places floating ones with the shared
 * layout arithmetic. FindControl's search order depends on its flags, and DoPaint paints the
 * container and then each visible child that overlaps the painted region.
 */
#include "ui/controls/UIContainer.h"

#include <algorithm>

#include "ui/UIManager.h"
#include "ui/controls/AttributeTable.h"
#include "ui/controls/LayoutBridge.h"
#include "ui/core/ValueSyntax.h"

namespace DuiLib {

CContainerUI::CContainerUI() = default;

CContainerUI::~CContainerUI() {
  // Children still in the list at destruction are deleted directly, without going through the
  // manager's delayed destruction.
  for (CControlUI* child : items_) delete child;
  items_.clear();
}

const wchar_t* CContainerUI::GetClass() const { return L"ContainerUI"; }

void* CContainerUI::GetInterface(const wchar_t* name) {
  if (std::wstring(name) == kInterfaceContainer) return static_cast<IContainerUI*>(this);
  return CControlUI::GetInterface(name);
}

void CContainerUI::ApplyAttribute(const std::wstring& name, const std::wstring& value) {
  using C = CContainerUI;
  // The table is built once and shared by all containers. Names not in it fall through to
  // CControlUI::ApplyAttribute. Only inset and childpadding change the child area, so only they
  // request a re-layout.
  static const AttributeHandler<C> kTable[] = {
      {L"inset", [](C& c, const std::wstring& v) { c.inset_ = ToWinRect(ParseRect(v.c_str())); c.NeedUpdate(); }},
      {L"childpadding", [](C& c, const std::wstring& v) { c.childPadding_ = ParseInt(v.c_str()); c.NeedUpdate(); }},
      {L"mousechild", [](C& c, const std::wstring& v) { c.mouseChild_ = ParseBool(v.c_str()); }},
  };
  if (!ApplyFromTable(kTable, *this, name, value)) CControlUI::ApplyAttribute(name, value);
}

CControlUI* CContainerUI::GetItemAt(int index) const {
  if (index < 0 || index >= static_cast<int>(items_.size())) return nullptr;
  return items_[index];
}

int CContainerUI::GetItemIndex(CControlUI* control) const {
  auto it = std::find(items_.begin(), items_.end(), control);
  return it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
}

int CContainerUI::GetCount() const { return static_cast<int>(items_.size()); }

bool CContainerUI::Add(CControlUI* control) { return AddAt(control, GetCount()); }

bool CContainerUI::AddAt(CControlUI* control, int index) {
  // An index equal to the count appends, and anything beyond is rejected. With three items,
  // indexes 0 to 3 are accepted and 4 returns false.
  if (control == nullptr || index < 0 || index > static_cast<int>(items_.size())) return false;
  if (manager_ != nullptr) {
    // Initialisation runs only when there is a manager to run it. Without one, the child just
    // records this container as its parent.
    control->SetManager(manager_, this, true);
  } else {
    control->SetManager(nullptr, this, false);
  }
  // A hidden container hides what it receives.
  control->SetInternVisible(IsVisible());
  items_.insert(items_.begin() + index, control);
  NeedUpdate();
  return true;
}

bool CContainerUI::Remove(CControlUI* control) { return RemoveAt(GetItemIndex(control)); }

bool CContainerUI::RemoveAt(int index) {
  CControlUI* child = GetItemAt(index);
  // GetItemAt gives null for any out-of-range index, including the -1 that Remove gets for an
  // unknown control, so both return false without touching the list.
  if (child == nullptr) return false;
  // The child leaves the list before it is destroyed, so the list never holds a pointer that is
  // being torn down.
  items_.erase(items_.begin() + index);
  DestroyChild(child);
  NeedUpdate();
  return true;
}

void CContainerUI::RemoveAll() {
  std::vector<CControlUI*> children;
  // The swap empties items_ before any child is destroyed, so nothing reached during destruction
  // sees the old list.
  children.swap(items_);
  for (CControlUI* child : children) DestroyChild(child);
  NeedUpdate();
}

void CContainerUI::DestroyChild(CControlUI* child) {
  if (manager_ != nullptr) {
    manager_->DelayedDestroy(child);
  } else {
    delete child;
  }
}

void CContainerUI::SetVisible(bool visible) {
  // The raw flag is compared, so calling with the current value does nothing and pushes nothing to
  // the children.
  if (visible_ == visible) return;
  CControlUI::SetVisible(visible);
  for (CControlUI* child : items_) child->SetInternVisible(IsVisible());
}

void CContainerUI::SetInternVisible(bool visible) {
  CControlUI::SetInternVisible(visible);
  for (CControlUI* child : items_) child->SetInternVisible(IsVisible());
}

void CContainerUI::SetManager(CSkinManager* manager, CControlUI* parent, bool init) {
  // Children are rebound first, each with this container as parent, and then the container itself.
  for (CControlUI* child : items_) child->SetManager(manager, this, init);
  CControlUI::SetManager(manager, parent, init);
}

// Children are searched before the container itself (deepest first), later siblings before
// earlier ones for hit tests, so the control drawn on top wins.
CControlUI* CContainerUI::FindControl(FindProc proc, void* data, UINT flags) {
  if ((flags & FIND_VISIBLE) && !IsVisible()) return nullptr;
  if ((flags & FIND_ENABLED) && !IsEnabled()) return nullptr;
  // In a hit test, data points to a POINT in window pixels, and the point must lie inside this
  // container.
  if (flags & FIND_HITTEST) {
    if (!::PtInRect(&pos_, *static_cast<POINT*>(data))) return nullptr;
    // With mouseChild_ off, no child can be hit, but the container itself still can.
    if (mouseChild_) {
      for (auto it = items_.rbegin(); it != items_.rend(); ++it) {
        CControlUI* found = (*it)->FindControl(proc, data, flags);
        if (found != nullptr) return found;
      }
    }
    // With mouse input off, the container never matches a hit test itself, although a child may
    // already have matched.
    return mouseEnabled_ ? proc(this, data) : nullptr;
  }
  // Without FIND_ME_FIRST the container is tested only after all children, in list order (see the
  // last line).
  if (flags & FIND_ME_FIRST) {
    CControlUI* found = proc(this, data);
    if (found != nullptr) return found;
  }
  for (CControlUI* child : items_) {
    CControlUI* found = child->FindControl(proc, data, flags);
    if (found != nullptr) return found;
  }
  return (flags & FIND_ME_FIRST) ? nullptr : proc(this, data);
}

RECT CContainerUI::ChildArea() const {
  // The inset is scaled when used. For example, pos (0,0,200,100) with a scaled inset of 10 on
  // every side gives (10,10,190,90).
  const RECT inset = Scaled(inset_);
  return RECT{pos_.left + inset.left, pos_.top + inset.top, pos_.right - inset.right, pos_.bottom - inset.bottom};
}

void CContainerUI::SetFloatPos(CControlUI* child, const RECT&) {
  // The area argument is not used: floating children are placed against the container's full
  // rectangle.
  child->SetPos(ToWinRect(PlaceFloating(FromWinRect(pos_), MakeLayoutItem(child))));
}

// A plain container stacks its non-floating children over the whole child area.
void CContainerUI::SetPos(RECT rc) {
  // The base call stores and clamps the new rectangle first, so ChildArea reads the updated pos_.
  CControlUI::SetPos(rc);
  RECT area = ChildArea();
  for (CControlUI* child : items_) {
    // Hidden children keep their old rectangle until they are shown and laid out again.
    if (!child->IsVisible()) continue;
    if (child->IsFloat()) {
      SetFloatPos(child, area);
    } else {
      child->SetPos(area);
    }
  }
}

void CContainerUI::DoPaint(HDC dc, const RECT& paint) {
  RECT visible;
  // Painting is clipped to the part of the request that this container covers. If there is no
  // overlap, nothing is painted.
  if (!::IntersectRect(&visible, &paint, &pos_)) return;
  CControlUI::DoPaint(dc, paint);
  for (CControlUI* child : items_) {
    if (!child->IsVisible()) continue;
    RECT overlap;
    // Each overlapping child gets the container's clipped region and clips it again to its own
    // rectangle in its DoPaint.
    if (::IntersectRect(&overlap, &visible, &child->GetPos())) child->DoPaint(dc, visible);
  }
}

void CContainerUI::DoEvent(ControlEvent& event) { CControlUI::DoEvent(event); }

}  // namespace DuiLib
