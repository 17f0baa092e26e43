// The screen reader's view: what each control is (a table of classes), and the window's side
// of it (ids, events, the posted default action). The COM object is in UIAccessibleClient.cpp.
#include "ui/UIAccessible.h"

#include <oleacc.h>

#include <cwchar>

#include "ui/UIAccessibleClient.h"
#include "ui/UIManager.h"
#include "ui/UIMenu.h"
#include "ui/controls/UIButton.h"
#include "ui/controls/UIContainer.h"
#include "ui/controls/UIEdit.h"
#include "ui/controls/UILabel.h"
#include "ui/controls/UIOption.h"
#include "ui/controls/UIProgress.h"

namespace DuiLib {

namespace {

// Names for controls that show no text: picture-only buttons, and the path field whose label
// is a separate control beside it.
struct NamedControl {
  const wchar_t* controlName;
  const wchar_t* accessibleName;
};
constexpr NamedControl kNames[] = {
    {L"closebtn", L"关闭"},
    {L"minbtn", L"最小化"},
    {L"maxbtn", L"最大化"},
    {L"restorebtn", L"还原"},
    {L"morebtn", L"菜单"},
    {L"install_path_edit", L"安装在"},
    {L"repairCancelLogo", L"正在取消修复"},
};

const wchar_t* TableName(const std::wstring& controlName) {
  for (const NamedControl& entry : kNames) {
    if (controlName == entry.controlName) return entry.accessibleName;
  }
  return nullptr;
}

// How each class shows itself, by its class name (the most derived class listed first where a
// class derives from another). Labels are static text when they carry text and a graphic when
// they only draw a picture; a button drawn underlined is a link.
enum class Kind { kButton, kOption, kCheckBox, kLabel, kProgress, kEdit, kGraphic, kList, kListItem, kMenu, kMenuItem };
struct ClassKind {
  const wchar_t* className;
  Kind kind;
};
constexpr ClassKind kKinds[] = {
    {L"ButtonUI", Kind::kButton},          {L"OptionUI", Kind::kOption},
    {L"CheckBoxUI", Kind::kCheckBox},      {L"LabelUI", Kind::kLabel},
    {L"TextUI", Kind::kLabel},             {L"ProgressUI", Kind::kProgress},
    {L"EditUI", Kind::kEdit},              {L"GifAnimUI", Kind::kGraphic},
    {L"ListUI", Kind::kList},              {L"ListContainerElementUI", Kind::kListItem},
    {L"MenuUI", Kind::kMenu},              {L"MenuElementUI", Kind::kMenuItem},
};

bool FindKind(CControlUI* control, Kind& kind) {
  for (const ClassKind& entry : kKinds) {
    if (std::wcscmp(control->GetClass(), entry.className) == 0) {
      kind = entry.kind;
      return true;
    }
  }
  return false;
}

bool IsUnderlined(CControlUI* control) {
  auto* label = static_cast<CLabelUI*>(control);
  if (label->IsShowHtml() && label->GetText().find(L"{u}") != std::wstring::npos) return true;
  CSkinManager* manager = control->GetManager();
  return manager != nullptr && label->GetFont() >= 0 && label->GetFont() < manager->GetFontCount() &&
         manager->GetFontInfo(label->GetFont()).underline;
}

// The texts of a row's visible labels, one blank between them: what the row says.
CControlUI* CollectText(CControlUI* control, void* data) {
  auto* text = static_cast<std::wstring*>(data);
  Kind kind;
  if (control->IsVisible() && FindKind(control, kind) && kind == Kind::kLabel) {
    std::wstring plain = PlainText(control->GetText());
    if (!plain.empty()) {
      if (!text->empty()) *text += L' ';
      *text += plain;
    }
  }
  return nullptr;
}

LONG FocusStates(CControlUI* control) {
  LONG state = STATE_SYSTEM_FOCUSABLE;
  if (control->GetManager() != nullptr && control->GetManager()->GetFocus() == control) state |= STATE_SYSTEM_FOCUSED;
  return state;
}

}  // namespace

std::wstring PlainText(const std::wstring& text) {
  std::wstring plain;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == L'{') {
      size_t end = text.find(L'}', i);
      size_t start = i + 1 + (i + 1 < text.size() && text[i + 1] == L'/' ? 1 : 0);
      bool tag = end != std::wstring::npos && end > start;
      for (size_t j = start; tag && j < end; ++j) tag = (text[j] >= L'a' && text[j] <= L'z') || (text[j] >= L'A' && text[j] <= L'Z');
      if (tag) {
        i = end;
        continue;
      }
    }
    plain += text[i];
  }
  return plain;
}

AccessibleInfo DescribeControl(CControlUI* control) {
  AccessibleInfo info;
  Kind kind;
  if (control == nullptr || !FindKind(control, kind)) return info;
  const bool tableNamed = TableName(control->GetName()) != nullptr;
  if (!control->IsEnabled()) info.state |= STATE_SYSTEM_UNAVAILABLE;
  if (!control->IsVisible()) info.state |= STATE_SYSTEM_INVISIBLE;
  info.exposed = true;
  switch (kind) {
    case Kind::kButton: {
      bool link = IsUnderlined(control);
      info.role = link ? ROLE_SYSTEM_LINK : ROLE_SYSTEM_PUSHBUTTON;
      info.state |= FocusStates(control) | (link ? STATE_SYSTEM_LINKED : 0);
      if (static_cast<CButtonUI*>(control)->IsPushed()) info.state |= STATE_SYSTEM_PRESSED;
      info.defaultAction = link ? L"跳转" : L"按下";
      break;
    }
    case Kind::kOption:
    case Kind::kCheckBox: {
      auto* option = static_cast<COptionUI*>(control);
      bool radio = kind == Kind::kOption && !option->GetGroup().empty();
      info.role = radio ? ROLE_SYSTEM_RADIOBUTTON : ROLE_SYSTEM_CHECKBUTTON;
      info.state |= FocusStates(control) | (option->IsSelected() ? STATE_SYSTEM_CHECKED : 0);
      info.defaultAction = !radio && option->IsSelected() ? L"取消选中" : L"选中";
      break;
    }
    case Kind::kLabel:
      info.state |= STATE_SYSTEM_READONLY;
      if (!tableNamed && !PlainText(control->GetText()).empty()) {
        info.role = ROLE_SYSTEM_STATICTEXT;
      } else if (!control->GetBkImage().empty() || tableNamed) {
        info.role = ROLE_SYSTEM_GRAPHIC;
      } else {
        info.exposed = false;  // an empty box: a frame or a background band
      }
      break;
    case Kind::kProgress:
      info.role = ROLE_SYSTEM_PROGRESSBAR;
      info.state |= STATE_SYSTEM_READONLY;
      break;
    case Kind::kEdit:
      info.role = ROLE_SYSTEM_TEXT;
      // A read-only field is no tab stop: it only shows its text.
      info.state |= static_cast<CEditUI*>(control)->IsReadOnly() ? STATE_SYSTEM_READONLY : FocusStates(control);
      break;
    case Kind::kGraphic:
      info.role = ROLE_SYSTEM_GRAPHIC;
      info.state |= STATE_SYSTEM_READONLY | STATE_SYSTEM_ANIMATED;
      break;
    case Kind::kList:
      info.role = ROLE_SYSTEM_LIST;
      break;
    case Kind::kListItem:
      info.role = ROLE_SYSTEM_LISTITEM;
      info.state |= STATE_SYSTEM_READONLY;
      break;
    case Kind::kMenu:
      info.role = ROLE_SYSTEM_MENUPOPUP;
      break;
    case Kind::kMenuItem:
      info.role = ROLE_SYSTEM_MENUITEM;
      info.state |= FocusStates(control) |
                    (static_cast<CMenuElementUI*>(control)->IsChecked() ? STATE_SYSTEM_CHECKED : 0);
      info.defaultAction = L"执行";
      break;
  }
  return info;
}

std::wstring AccessibleName(CControlUI* control) {
  if (const wchar_t* tableName = TableName(control->GetName())) return tableName;
  Kind kind;
  if (!FindKind(control, kind) || kind == Kind::kProgress || kind == Kind::kEdit) return {};  // their text is a value
  std::wstring name = PlainText(control->GetText());
  // A row is named by what it says: its visible texts.
  if (kind == Kind::kListItem && name.empty()) control->FindControl(CollectText, &name, CControlUI::FIND_ALL);
  return name;
}

std::wstring AccessibleValue(CControlUI* control) {
  Kind kind;
  if (!FindKind(control, kind)) return {};
  if (kind == Kind::kEdit) return control->GetText();
  if (kind != Kind::kProgress) return {};
  auto* progress = static_cast<CProgressUI*>(control);
  int span = progress->GetMaxValue() - progress->GetMinValue();
  int percent = span > 0 ? (progress->GetValue() - progress->GetMinValue()) * 100 / span : 0;
  return std::to_wstring(percent) + L"%";
}

// --- The window's side ------------------------------------------------------------------------

CAccessibleWindow::CAccessibleWindow(CSkinManager& manager) : manager_(manager) {}

CAccessibleWindow::~CAccessibleWindow() {
  if (client_ != nullptr) {
    client_->Disconnect();
    client_->Release();
  }
}

HWND CAccessibleWindow::Window() const { return manager_.GetPaintWindow(); }

std::wstring CAccessibleWindow::Name() const {
  if (!name_.empty()) return name_;
  HWND window = Window();
  wchar_t title[256] = L"";
  if (window != nullptr) ::GetWindowTextW(window, title, 256);
  return title;
}

LRESULT CAccessibleWindow::OnGetObject(WPARAM wParam, LPARAM lParam) {
  if (static_cast<DWORD>(lParam) != static_cast<DWORD>(OBJID_CLIENT) || Window() == nullptr) return 0;
  if (client_ == nullptr) client_ = new CAccessibleClient(this);  // holds the one reference we keep
  LRESULT result = ::LresultFromObject(kIidIAccessible, wParam, static_cast<IAccessible*>(client_));
  // The object is handed over through COM. A window thread without it (an installer that never
  // initialised COM) joins a single-threaded apartment for the rest of its life, so the reader's
  // calls still arrive on this thread, through its message loop.
  if (static_cast<HRESULT>(result) == CO_E_NOTINITIALIZED && SUCCEEDED(::CoInitialize(nullptr))) {
    result = ::LresultFromObject(kIidIAccessible, wParam, static_cast<IAccessible*>(client_));
  }
  return result;
}

namespace {

// Containers come after their children in the tree's own walk; readers want a list before its
// rows and a row before its texts, so the walk here is written out: the control, then its items.
void CollectChildren(CControlUI* control, std::vector<CControlUI*>& out) {
  if (control == nullptr || !control->IsVisible()) return;
  if (DescribeControl(control).exposed) out.push_back(control);
  auto* container = static_cast<IContainerUI*>(control->GetInterface(kInterfaceContainer));
  if (container == nullptr) return;
  for (int i = 0; i < container->GetCount(); ++i) CollectChildren(container->GetItemAt(i), out);
}

}  // namespace

std::vector<CControlUI*> CAccessibleWindow::Children() const {
  std::vector<CControlUI*> children;
  CollectChildren(manager_.GetRoot(), children);
  return children;
}

LONG CAccessibleWindow::IdOf(CControlUI* control) {
  for (const auto& entry : ids_) {
    if (entry.first == control) return entry.second;
  }
  ids_.emplace_back(control, nextId_);
  return nextId_++;
}

CControlUI* CAccessibleWindow::ControlOf(LONG id) const {
  for (const auto& entry : ids_) {
    if (entry.second == id) return entry.first;
  }
  return nullptr;
}

void CAccessibleWindow::Forget(CControlUI* control) {
  for (auto it = ids_.begin(); it != ids_.end(); ++it) {
    if (it->first == control) {
      ids_.erase(it);
      return;
    }
  }
}

CControlUI* CAccessibleWindow::FocusedChild() const {
  CControlUI* focus = manager_.GetFocus();
  return focus != nullptr && focus->IsVisible() && DescribeControl(focus).exposed ? focus : nullptr;
}

void CAccessibleWindow::Notify(CControlUI* control, DWORD event) {
  HWND window = Window();
  if (window == nullptr || control == nullptr) return;
  // A hidden control's hide event still counts; other events only for what a reader sees.
  if (event != EVENT_OBJECT_HIDE && !control->IsVisible()) return;
  if (!DescribeControl(control).exposed) return;
  ::NotifyWinEvent(event, window, OBJID_CLIENT, IdOf(control));
}

void CAccessibleWindow::NotifyFocus(CControlUI* control) {
  HWND window = Window();
  if (window == nullptr || control == nullptr) return;
  ::NotifyWinEvent(EVENT_OBJECT_FOCUS, window, OBJID_CLIENT, IdOf(control));
}

RECT CAccessibleWindow::ScreenRect(CControlUI* control) const {
  RECT rc = control->GetPos();
  POINT topLeft{rc.left, rc.top};
  POINT bottomRight{rc.right, rc.bottom};
  ::ClientToScreen(Window(), &topLeft);
  ::ClientToScreen(Window(), &bottomRight);
  return RECT{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
}

UINT CAccessibleWindow::DefaultActionMessage() {
  static const UINT message = ::RegisterWindowMessageW(L"QuorvaneAccessibleDefaultAction");
  return message;
}

void CAccessibleWindow::PostDefaultAction(LONG id) const {
  ::PostMessageW(Window(), DefaultActionMessage(), static_cast<WPARAM>(id), 0);
}

bool CAccessibleWindow::OnDefaultActionMessage(UINT msg, WPARAM wParam) {
  if (msg != DefaultActionMessage() || msg == 0) return false;
  // Looked up again: the control may have gone or been hidden since the reader asked.
  CControlUI* control = ControlOf(static_cast<LONG>(wParam));
  if (control == nullptr || !control->IsVisible() || !control->IsEnabled()) return true;
  Kind kind;
  if (!FindKind(control, kind)) return true;
  switch (kind) {
    case Kind::kButton:
    case Kind::kOption:
    case Kind::kCheckBox:
      static_cast<CButtonUI*>(control)->Activate();
      break;
    case Kind::kMenuItem:
      if (CMenuWnd* menu = CMenuWnd::FromManager(&manager_)) menu->OnItemPicked(static_cast<CMenuElementUI*>(control));
      break;
    default:
      break;
  }
  return true;
}

void CAccessibleWindow::TakeFocus(CControlUI* control) { manager_.SetFocus(control); }

}  // namespace DuiLib
