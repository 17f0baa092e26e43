// The keyboard rules of UIKeyboard.h, and the manager's side of them: the focus moves, the
// focus cue, Enter's main action and the focus observer.
#include "ui/UIKeyboard.h"

#include "ui/UIManager.h"
#include "ui/controls/UIButton.h"
#include "ui/controls/UIEdit.h"

namespace DuiLib {

// --- Tab stops -------------------------------------------------------------------------------

bool TakesKeyboardFocus(CControlUI* control) {
  if (control == nullptr) return false;
  if (dynamic_cast<CButtonUI*>(control) != nullptr) return true;
  // A read-only field takes no input: the folder a wizard shows is changed by its button.
  auto* edit = dynamic_cast<CEditUI*>(control);
  return edit != nullptr && !edit->IsReadOnly();
}

bool IsTabStop(CControlUI* control) {
  return TakesKeyboardFocus(control) && control->IsVisible() && control->IsEnabled() &&
         control->GetManager() != nullptr;
}

namespace {

CControlUI* Collect(CControlUI* control, void* data) {
  static_cast<std::vector<CControlUI*>*>(data)->push_back(control);
  return nullptr;
}

}  // namespace

std::vector<CControlUI*> ControlsInTreeOrder(CControlUI* root) {
  std::vector<CControlUI*> all;
  if (root != nullptr) root->FindControl(Collect, &all, CControlUI::FIND_ME_FIRST);
  return all;
}

CControlUI* NextTabStop(CControlUI* root, CControlUI* from, bool forward) {
  const std::vector<CControlUI*> all = ControlsInTreeOrder(root);
  const int count = static_cast<int>(all.size());
  if (count == 0) return nullptr;
  int at = -1;
  for (int i = 0; i < count; ++i) {
    if (all[i] == from) at = i;
  }
  // From none, the walk starts just outside the list so that its first step lands on an end.
  if (at < 0) at = forward ? -1 : count;
  for (int step = 1; step <= count; ++step) {
    const int i = ((at + (forward ? step : -step)) % count + count) % count;
    if (IsTabStop(all[i])) return all[i];
  }
  return nullptr;
}

// --- The manager's keyboard ------------------------------------------------------------------

void CSkinManager::SetDefaultActions(std::vector<std::wstring> names) { defaultActions_ = std::move(names); }

void CSkinManager::SetFocusObserver(FocusObserver observer) { focusObserver_ = std::move(observer); }

void CSkinManager::NotifyFocusObserver() {
  if (focusObserver_) focusObserver_(focus_);
}

bool CSkinManager::MoveFocus(bool forward) {
  CControlUI* next = NextTabStop(root_, focus_, forward);
  if (next == nullptr) return false;
  SetFocus(next);
  return true;
}

CControlUI* CSkinManager::DefaultAction() const {
  for (const std::wstring& name : defaultActions_) {
    auto found = names_.find(name);
    if (found != names_.end() && IsTabStop(found->second)) return found->second;
  }
  return nullptr;
}

// Asks the top-level window to show the cues; Windows answers every window below it with
// WM_UPDATEUISTATE. The flag is set here too, so the cue shows on a system that answers late
// or not at all.
void CSkinManager::ShowFocusCue() {
  if (window_ == nullptr) return;
  if (!focusCueShown_) {
    focusCueShown_ = true;
    ::InvalidateRect(window_, nullptr, FALSE);
  }
  ::SendMessageW(::GetAncestor(window_, GA_ROOT), WM_CHANGEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEFOCUS), 0);
}

void CSkinManager::OnUpdateUiState(WPARAM wParam) {
  if ((HIWORD(wParam) & UISF_HIDEFOCUS) == 0) return;
  const WORD action = LOWORD(wParam);
  if (action != UIS_SET && action != UIS_CLEAR) return;
  const bool shown = action == UIS_CLEAR;
  if (shown == focusCueShown_) return;
  focusCueShown_ = shown;
  if (window_ != nullptr) ::InvalidateRect(window_, nullptr, FALSE);
}

void CSkinManager::PaintFocusCue(HDC dc, const RECT& paint) {
  if (!focusCueShown_ || focus_ == nullptr || !IsTabStop(focus_)) return;
  RECT cue = focus_->GetPos();
  RECT visible;
  if (!::IntersectRect(&visible, &cue, &paint)) return;
  // Clipped to the damaged area: DrawFocusRect inverts, and only freshly drawn pixels may be
  // inverted, or a second paint of the rest would take the cue away again.
  const int saved = ::SaveDC(dc);
  ::IntersectClipRect(dc, paint.left, paint.top, paint.right, paint.bottom);
  ::SetTextColor(dc, RGB(0, 0, 0));
  ::SetBkColor(dc, RGB(255, 255, 255));
  ::DrawFocusRect(dc, &cue);
  ::RestoreDC(dc, saved);
}

bool CSkinManager::HandleKey(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  // A focus that can take no key any more (hidden, disabled, or a label the mouse pressed)
  // counts as none.
  if (focus_ != nullptr && !IsTabStop(focus_)) {
    if (!focus_->IsVisible() || !focus_->IsEnabled()) SetFocus(nullptr);
  }
  CControlUI* focus = focus_ != nullptr && IsTabStop(focus_) ? focus_ : nullptr;
  const bool plain = ::GetKeyState(VK_CONTROL) >= 0 && ::GetKeyState(VK_MENU) >= 0;
  if (msg == WM_KEYDOWN && wParam == VK_TAB && plain) {
    MoveFocus(::GetKeyState(VK_SHIFT) >= 0);
    ShowFocusCue();
    result = 0;
    return true;
  }
  // The character that Tab also makes has been acted on as a key already.
  if (msg == WM_CHAR && wParam == L'\t') {
    result = 0;
    return true;
  }
  if (focus == nullptr && msg == WM_KEYDOWN && wParam == VK_RETURN && plain) {
    if (auto* button = dynamic_cast<CButtonUI*>(DefaultAction())) button->Activate();
    result = 0;
    return true;
  }
  if (focus_ != nullptr) SendEvent(focus_, msg == WM_KEYDOWN ? UIEVENT_KEYDOWN : UIEVENT_CHAR, wParam, lParam);
  return false;
}

}  // namespace DuiLib
