/*
 * Makes a button that keeps a selected state, like a check box or, with a group name, a radio
 * button. Selecting a grouped option searches the whole control tree from the window's root and
 * deselects every other selected option with the same group. Each selection updates the state
 * flags, raises an accessibility event when the state really changes, and sends "selectchanged".
 * Painting uses the selected colours and images while selected, and otherwise falls back to the
 * button's own painting.
 */
#include "ui/controls/UIOption.h"

#include "ui/UIManager.h"
#include "ui/controls/AttributeTable.h"
#include "ui/core/ValueSyntax.h"
#include "ui/render/RenderImage.h"

namespace DuiLib {

namespace {

// Holds the group to match, the option doing the search (which is left out), and the matches
// gathered so far.
struct GroupSearch {
  const std::wstring* group;
  COptionUI* except;
  std::vector<COptionUI*> found;
};

CControlUI* CollectGroup(CControlUI* control, void* data) {
  auto* search = static_cast<GroupSearch*>(data);
  auto* option = dynamic_cast<COptionUI*>(control);
  if (option != nullptr && option != search->except && option->GetGroup() == *search->group) {
    search->found.push_back(option);
  }
  // Nothing is returned as a hit; the matches travel back in `search` instead.
  return nullptr;
}

}  // namespace

const wchar_t* COptionUI::GetClass() const { return L"OptionUI"; }

void COptionUI::ApplyAttribute(const std::wstring& name, const std::wstring& value) {
  using C = COptionUI;
  static const AttributeHandler<C> kTable[] = {
      {L"selected", [](C& c, const std::wstring& v) { c.Selected(ParseBool(v.c_str())); }},
      {L"group", [](C& c, const std::wstring& v) { c.group_ = v; }},
      {L"selectedimage", [](C& c, const std::wstring& v) { c.selectedImage_ = v; c.Invalidate(); }},
      {L"selectedhotimage", [](C& c, const std::wstring& v) { c.selectedHotImage_ = v; }},
      {L"selectedforeimage", [](C& c, const std::wstring& v) { c.selectedForeImage_ = v; }},
      {L"selectedbkcolor", [](C& c, const std::wstring& v) { c.selectedBkColor_ = ParseColor(v.c_str()); }},
      {L"selectedtextcolor", [](C& c, const std::wstring& v) { c.selectedTextColor_ = ParseColor(v.c_str()); }},
  };
  if (!ApplyFromTable(kTable, *this, name, value)) CButtonUI::ApplyAttribute(name, value);
}

void COptionUI::Selected(bool selected) {
  // This is worked out before the assignment, so the accessibility event fires only on a real
  // change. Invalidate and the notification still run when the state is the same.
  bool changed = selected_ != selected;
  selected_ = selected;
  if (selected) {
    state_ |= UISTATE_SELECTED;
  } else {
    state_ &= ~UISTATE_SELECTED;
  }
  Invalidate();
  if (manager_ == nullptr) return;
  if (changed) manager_->NotifyAccessible(this, EVENT_OBJECT_STATECHANGE);
  // An ungrouped option sends the notification both when it is selected and when it is cleared.
  if (group_.empty()) {
    manager_->SendNotify(this, L"selectchanged");
    return;
  }
  // A grouped option sends nothing when it is cleared. That is also why the Selected(false) calls
  // below return here, without starting a new search.
  if (!selected) return;
  GroupSearch search{&group_, this, {}};
  if (manager_->GetRoot() != nullptr) {
    manager_->GetRoot()->FindControl(CollectGroup, &search, CControlUI::FIND_ALL);
  }
  for (COptionUI* other : search.found) {
    // Only options that are already selected are touched, and each of them raises its own
    // state-change event.
    if (other->IsSelected()) other->Selected(false);
  }
  manager_->SendNotify(this, L"selectchanged");
}

bool COptionUI::Activate() {
  if (!CButtonUI::Activate()) return false;
  // An ungrouped option toggles. A grouped one always selects, so clicking the selected option of
  // a group keeps it selected.
  Selected(group_.empty() ? !selected_ : true);
  return true;
}

void COptionUI::PaintStatusImage(HDC dc) {
  if (selected_) {
    if (selectedBkColor_ != 0) DrawColor(dc, FromRECT(paintRect_), selectedBkColor_);
    bool drawn = false;
    // The hot image is tried first. If it is empty or is not drawn, the plain selected image is
    // used. If neither is drawn, the button paints normally and the selected fore image is
    // skipped.
    if ((buttonState_ & UISTATE_HOT) && !selectedHotImage_.empty()) drawn = DrawStateImage(dc, selectedHotImage_);
    if (!drawn) drawn = DrawStateImage(dc, selectedImage_);
    if (drawn) {
      if (!selectedForeImage_.empty()) DrawImage(dc, selectedForeImage_);
      return;
    }
  }
  CButtonUI::PaintStatusImage(dc);
}

void COptionUI::PaintText(HDC dc) {
  // A disabled option ignores the selected colour and paints with the button's colours.
  if (selected_ && selectedTextColor_ != 0 && IsEnabled()) {
    DrawTextIn(dc, selectedTextColor_);
    return;
  }
  CButtonUI::PaintText(dc);
}

}  // namespace DuiLib
