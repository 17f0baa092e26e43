/*
 * Implements a text field that draws like a label until it is clicked, then lays a native EDIT
 * child window over its text rectangle for editing. CEditUI creates a CEditWnd on button down or
 * double click and keeps it positioned and fonted as the field moves or the scale changes. The
 * field closes it when it is disabled, hidden or destroyed. CEditWnd copies the native text back
 * into the field's text_ after editing messages and deletes itself when its window is destroyed.
 * Each side clears the other's pointer on teardown: the field calls Detach, and the window clears
 * editWnd_.
 */
#include "ui/controls/UIEdit.h"

#include "ui/UIBase.h"
#include "ui/UIManager.h"
#include "ui/controls/AttributeTable.h"
#include "ui/core/ValueSyntax.h"
#include "ui/render/RenderImage.h"

namespace DuiLib {

// The native edit window lying over a focused edit field. It lives from the button press
// that focuses the field until it loses the keyboard focus; its text goes back to the field
// on every change ("textchanged") and Enter sends "return".
class CEditWnd : public CWindowWnd {
 public:
  explicit CEditWnd(CEditUI* owner) : owner_(owner) {}

  bool Open() {
    CSkinManager* manager = owner_->GetManager();
    RECT rc = TextRect();
    // The native style follows the field: password masking, read-only and horizontal alignment
    // from the text style, left-aligned by default.
    DWORD style = WS_CHILD | ES_AUTOHSCROLL | (owner_->password_ ? ES_PASSWORD : 0) |
                  (owner_->readOnly_ ? ES_READONLY : 0);
    UINT align = owner_->GetTextStyle();
    if (align & kTextCenter) style |= ES_CENTER;
    if (align & kTextRight) style |= ES_RIGHT;
    // The window starts with the field's text and is a child of the manager's paint window.
    HWND edit = ::CreateWindowExW(0, L"EDIT", owner_->GetText().c_str(), style, rc.left, rc.top,
                                  rc.right - rc.left, rc.bottom - rc.top, manager->GetPaintWindow(), nullptr,
                                  CSkinManager::GetInstance(), nullptr);
    // On failure, nothing is subclassed and the caller deletes this object.
    if (edit == nullptr) return false;
    Subclass(edit);
    ::SendMessageW(edit, WM_SETFONT, reinterpret_cast<WPARAM>(manager->GetFont(owner_->GetFont())), FALSE);
    ::SendMessageW(edit, EM_LIMITTEXT, owner_->maxChar_, 0);
    ::SendMessageW(edit, EM_SETSEL, 0, -1);
    ::ShowWindow(edit, SW_SHOWNOACTIVATE);
    ::SetFocus(edit);
    return true;
  }

  void Reposition() {
    RECT rc = TextRect();
    ::SetWindowPos(hwnd_, nullptr, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
  }

  // After Detach, messages still arriving before the close neither notify nor write into the
  // field.
  void Detach() { owner_ = nullptr; }
  // The window's fonts were made again for a new scale.
  void Refont() {
    CSkinManager* manager = owner_->GetManager();
    if (manager != nullptr) {
      ::SendMessageW(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(manager->GetFont(owner_->GetFont())), TRUE);
    }
    Reposition();
  }

  const wchar_t* WindowClassName() const override { return L"EDIT"; }

  LRESULT RouteMessage(UINT msg, WPARAM wParam, LPARAM lParam) override {
    if (msg == WM_KILLFOCUS) {
      // Focus loss is handled normally first, and the close is posted rather than done inside the
      // focus change.
      LRESULT result = CWindowWnd::RouteMessage(msg, wParam, lParam);
      ::PostMessageW(hwnd_, WM_CLOSE, 0, 0);
      return result;
    }
    if (msg == WM_CLOSE) {
      ::DestroyWindow(hwnd_);
      return 0;
    }
    if (msg == WM_CHAR && wParam == VK_RETURN) {
      // Enter is not passed to the window. It only sends "return", and only while the field is
      // still attached and managed.
      if (owner_ != nullptr && owner_->GetManager() != nullptr) owner_->GetManager()->SendNotify(owner_, L"return");
      return 0;
    }
    // The text is copied back only after the window has processed the editing message.
    LRESULT result = CWindowWnd::RouteMessage(msg, wParam, lParam);
    if (msg == WM_CHAR || msg == WM_PASTE || msg == WM_CUT || msg == WM_CLEAR || msg == WM_UNDO ||
        (msg == WM_KEYDOWN && wParam == VK_DELETE)) {
      SyncText();
    }
    return result;
  }

  void OnWindowDestroyed(HWND) override {
    // A detached window leaves the field alone. delete this requires heap allocation, as DoEvent
    // provides.
    if (owner_ != nullptr) owner_->editWnd_ = nullptr;
    delete this;
  }

 private:
  RECT TextRect() const { return owner_->GetTextRect(); }

  void SyncText() {
    if (owner_ == nullptr) return;
    int length = ::GetWindowTextLengthW(hwnd_);
    // The buffer has room for the terminator and is then trimmed. For "abc", the length is 3, the
    // buffer holds 4 and is resized to 3.
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    ::GetWindowTextW(hwnd_, text.data(), length + 1);
    text.resize(static_cast<size_t>(length));
    // A message that left the text unchanged, such as a character refused by a read-only window,
    // sends nothing.
    if (text == owner_->text_) return;
    // text_ is written directly, not through SetText, so the text is not pushed back into the
    // window that supplied it.
    owner_->text_ = text;
    if (owner_->GetManager() != nullptr) owner_->GetManager()->SendNotify(owner_, L"textchanged");
  }

  CEditUI* owner_;
};

CEditUI::CEditUI() { textStyle_ = InitialTextStyle(TextControlKind::kEdit); }

CEditUI::~CEditUI() { CloseEditWindow(); }

const wchar_t* CEditUI::GetClass() const { return L"EditUI"; }

void CEditUI::ApplyAttribute(const std::wstring& name, const std::wstring& value) {
  using C = CEditUI;
  static const AttributeHandler<C> kTable[] = {
      {L"readonly", [](C& c, const std::wstring& v) { c.SetReadOnly(ParseBool(v.c_str())); }},
      {L"password", [](C& c, const std::wstring& v) { c.password_ = ParseBool(v.c_str()); }},
      {L"maxchar", [](C& c, const std::wstring& v) { c.maxChar_ = ParseInt(v.c_str()); }},
      {L"normalimage", [](C& c, const std::wstring& v) { c.normalImage_ = v; }},
      {L"hotimage", [](C& c, const std::wstring& v) { c.hotImage_ = v; }},
      {L"focusedimage", [](C& c, const std::wstring& v) { c.focusedImage_ = v; }},
      {L"disabledimage", [](C& c, const std::wstring& v) { c.disabledImage_ = v; }},
  };
  if (!ApplyFromTable(kTable, *this, name, value)) CLabelUI::ApplyAttribute(name, value);
}

void CEditUI::SetReadOnly(bool readOnly) {
  readOnly_ = readOnly;
  // A change applies at once to an open window as well as to the field's own flag.
  if (editWnd_ != nullptr) ::SendMessageW(editWnd_->GetHWND(), EM_SETREADONLY, readOnly, 0);
  Invalidate();
}

void CEditUI::SetText(const std::wstring& text) {
  CLabelUI::SetText(text);
  // The window receives text_ after the label has stored it, keeping both copies equal.
  if (editWnd_ != nullptr) ::SetWindowTextW(editWnd_->GetHWND(), text_.c_str());
}

void CEditUI::SetEnabled(bool enabled) {
  CLabelUI::SetEnabled(enabled);
  // Disabling closes an open window; enabling never opens one.
  if (!enabled) CloseEditWindow();
}

void CEditUI::SetVisible(bool visible) {
  CLabelUI::SetVisible(visible);
  if (!IsVisible()) CloseEditWindow();
}

void CEditUI::SetInternVisible(bool visible) {
  CLabelUI::SetInternVisible(visible);
  if (!IsVisible()) CloseEditWindow();
}

void CEditUI::SetPos(RECT rc) {
  CLabelUI::SetPos(rc);
  // An open window follows the field's new text rectangle.
  if (editWnd_ != nullptr) editWnd_->Reposition();
}

void CEditUI::OnScaleChanged() {
  if (editWnd_ != nullptr) editWnd_->Refont();
}

void CEditUI::CloseEditWindow() {
  if (editWnd_ == nullptr) return;
  CEditWnd* wnd = editWnd_;
  // The pointer is cleared and the window detached before the close is posted, so nothing reaching
  // the field from the window runs after this point.
  editWnd_ = nullptr;
  wnd->Detach();
  if (::IsWindow(wnd->GetHWND())) ::PostMessageW(wnd->GetHWND(), WM_CLOSE, 0, 0);
}

void CEditUI::DoEvent(ControlEvent& event) {
  // With mouse input off, the whole mouse event range goes to the parent. This depends on the
  // mouse events being contiguous in the event enum.
  if (!IsMouseEnabled() && event.kind >= UIEVENT_MOUSEMOVE && event.kind <= UIEVENT_SCROLLWHEEL) {
    if (parent_ != nullptr) parent_->DoEvent(event);
    return;
  }
  switch (event.kind) {
    case UIEVENT_SETCURSOR:
      // The I-beam cursor shows only when enabled; a disabled field falls through to the base
      // arrow.
      if (IsEnabled()) {
        ::SetCursor(::LoadCursorW(nullptr, IDC_IBEAM));
        return;
      }
      break;
    case UIEVENT_BUTTONDOWN:
    case UIEVENT_DBLCLICK:
      // Only one window is opened at a time, and none without a manager. Button events are
      // consumed here and not bubbled.
      if (IsEnabled() && editWnd_ == nullptr && manager_ != nullptr) {
        auto* wnd = new CEditWnd(this);
        if (wnd->Open()) {
          editWnd_ = wnd;
        } else {
          delete wnd;
        }
      }
      return;
    case UIEVENT_MOUSEENTER:
    case UIEVENT_MOUSELEAVE:
      // The hot image depends on hover, so entry and exit repaint before the base handling.
      Invalidate();
      break;
    default:
      break;
  }
  CLabelUI::DoEvent(event);
}

void CEditUI::PaintStatusImage(HDC dc) {
  // The priority is disabled, then focused (window open or keyboard focus), then hot, then normal.
  // An empty or undrawable choice falls back to the normal image.
  const std::wstring* image = &normalImage_;
  if (!IsEnabled()) {
    image = &disabledImage_;
  } else if (editWnd_ != nullptr || IsFocused()) {
    image = &focusedImage_;
  } else if (manager_ != nullptr && manager_->GetHover() == this) {
    image = &hotImage_;
  }
  if (image->empty() || !DrawImage(dc, *image)) {
    if (!normalImage_.empty()) DrawImage(dc, normalImage_);
  }
}

// While the native window is open it draws the text itself.
void CEditUI::PaintText(HDC dc) {
  // While the native window is open, the field draws no text of its own.
  if (editWnd_ != nullptr) return;
  if (password_) {
    // text_ is temporarily replaced by one '*' per code unit and restored after drawing, so "abc"
    // is drawn as "***".
    std::wstring shown = text_;
    text_.assign(shown.size(), L'*');
    CLabelUI::PaintText(dc);
    text_ = shown;
    return;
  }
  CLabelUI::PaintText(dc);
}

}  // namespace DuiLib
