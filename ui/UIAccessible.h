// The screen reader's view of a skinned window (MSAA). A skinned window has no child windows,
// so the system cannot see its buttons; one IAccessible object per window, answered through
// WM_GETOBJECT, shows every visible control as a simple child element, and the manager's
// changes of focus, text, visibility, value and state become WinEvents.
//
// Controls only describe themselves (DescribeControl: role, name, state, value, default action,
// from a table of classes); this layer turns the description into IAccessible answers for every
// control alike.
//
// Child ids are stable: a control keeps its id for as long as it lives, so an event raised
// before a page switch still names the right control when a reader asks about it afterwards.
// Children are enumerated in the tree's order (the reading order of the markup) through
// IEnumVARIANT; accNavigate walks the same order.
#pragma once

#include <windows.h>

#include <string>
#include <utility>
#include <vector>

namespace DuiLib {

class CControlUI;
class CSkinManager;
class CAccessibleClient;

// What one control is to a screen reader. `exposed` is false for what a reader need not see:
// layouts, and labels that draw neither text nor a picture. Texts are made only when a reader
// asks for them (AccessibleName, AccessibleValue): the description is taken for every child at
// every enumeration.
struct AccessibleInfo {
  bool exposed = false;
  LONG role = 0;
  LONG state = 0;
  const wchar_t* defaultAction = nullptr;  // nullptr: none
};

AccessibleInfo DescribeControl(CControlUI* control);
std::wstring AccessibleName(CControlUI* control);
// A progress bar's "51%", an edit field's text; empty for the rest.
std::wstring AccessibleValue(CControlUI* control);

// The text a reader hears for a control's text: the {u}…{/u} style tags of HTML text removed.
std::wstring PlainText(const std::wstring& text);

class CAccessibleWindow {
 public:
  explicit CAccessibleWindow(CSkinManager& manager);
  ~CAccessibleWindow();
  CAccessibleWindow(const CAccessibleWindow&) = delete;
  CAccessibleWindow& operator=(const CAccessibleWindow&) = delete;

  // WM_GETOBJECT: the client object for OBJID_CLIENT, 0 (the system's answer) otherwise.
  LRESULT OnGetObject(WPARAM wParam, LPARAM lParam);
  // Raises `event` (EVENT_OBJECT_*) for `control` when a reader can see it.
  void Notify(CControlUI* control, DWORD event);
  // Focus is raised for any focused control, shown or not to a reader otherwise.
  void NotifyFocus(CControlUI* control);
  // The control leaves the tree: its id is retired.
  void Forget(CControlUI* control);
  // The window's accessible name; empty means the window's title.
  void SetName(const std::wstring& name) { name_ = name; }
  std::wstring Name() const;
  // The message the default action is posted with: a reader's call returns at once and the
  // action runs on the window's own message loop, as a click would.
  static UINT DefaultActionMessage();
  // Runs a posted default action; true when the message was one.
  bool OnDefaultActionMessage(UINT msg, WPARAM wParam);

  // For the client object.
  HWND Window() const;
  // The exposed, visible controls in reading order.
  std::vector<CControlUI*> Children() const;
  LONG IdOf(CControlUI* control);
  // The live control with this id, or nullptr.
  CControlUI* ControlOf(LONG id) const;
  CControlUI* FocusedChild() const;
  void PostDefaultAction(LONG id) const;
  void TakeFocus(CControlUI* control);
  // The control's rectangle in screen coordinates.
  RECT ScreenRect(CControlUI* control) const;

 private:
  CSkinManager& manager_;
  CAccessibleClient* client_ = nullptr;
  // Control and id, in the order ids were given; a window has a few dozen controls.
  std::vector<std::pair<CControlUI*, LONG>> ids_;
  LONG nextId_ = 1;
  std::wstring name_;
};

}  // namespace DuiLib
