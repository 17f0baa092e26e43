// IAccessible for a skinned window's client area: every answer comes from the window's
// accessible layer (UIAccessible.h), which asks the controls what they are.
#include "ui/UIAccessibleClient.h"

#include "ui/UIAccessible.h"
#include "ui/controls/UIControl.h"

namespace DuiLib {

namespace {

// Empty text answers S_FALSE and leaves `*out` as the caller set it (each caller sets it to null
// first); otherwise the reader receives a BSTR of exactly `text.size()` characters and owns it.
HRESULT ReturnText(const std::wstring& text, BSTR* out) {
  if (text.empty()) return S_FALSE;
  *out = ::SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
  return *out != nullptr ? S_OK : E_OUTOFMEMORY;
}

// Child ids, roles and state bits all travel as VT_I4. The old contents are not cleared, so
// callers run VariantInit on the VARIANT first.
void SetId(VARIANT* out, LONG id) {
  out->vt = VT_I4;
  out->lVal = id;
}

bool Contains(const RECT& rc, POINT pt) { return ::PtInRect(&rc, pt) != FALSE; }

}  // namespace

// --- IUnknown, IDispatch ----------------------------------------------------------------------

HRESULT CAccessibleClient::QueryInterface(REFIID riid, void** object) {
  if (object == nullptr) return E_POINTER;
  *object = nullptr;
  // IUnknown, IDispatch and IAccessible all return the same IAccessible pointer, so a reader
  // comparing IUnknown pointers sees one object. IEnumVARIANT is a second interface of the same
  // object and shares its reference count.
  if (IsEqualIID(riid, kIidIUnknown) || IsEqualIID(riid, kIidIDispatch) || IsEqualIID(riid, kIidIAccessible)) {
    *object = static_cast<IAccessible*>(this);
  } else if (IsEqualIID(riid, kIidIEnumVARIANT)) {
    *object = static_cast<IEnumVARIANT*>(this);
  } else {
    return E_NOINTERFACE;
  }
  AddRef();
  return S_OK;
}

ULONG CAccessibleClient::AddRef() { return static_cast<ULONG>(::InterlockedIncrement(&refs_)); }

// The object is deleted only when the last reference goes, so it may still be called after the
// window has let go of it. That is why the methods check `window_` for null and answer
// RPC_E_DISCONNECTED.
ULONG CAccessibleClient::Release() {
  LONG refs = ::InterlockedDecrement(&refs_);
  if (refs == 0) delete this;
  return static_cast<ULONG>(refs);
}

// No type information is offered and the dispatch calls are not implemented, so readers go through
// the IAccessible methods directly.
HRESULT CAccessibleClient::GetTypeInfoCount(UINT* count) {
  if (count == nullptr) return E_POINTER;
  *count = 0;
  return S_OK;
}
HRESULT CAccessibleClient::GetTypeInfo(UINT, LCID, ITypeInfo**) { return E_NOTIMPL; }
HRESULT CAccessibleClient::GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) { return E_NOTIMPL; }
HRESULT CAccessibleClient::Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) {
  return E_NOTIMPL;
}

// --- Children -----------------------------------------------------------------------------------

HRESULT CAccessibleClient::Resolve(const VARIANT& child, CControlUI** control) const {
  *control = nullptr;
  // Every method that takes a child goes through here. CHILDID_SELF succeeds with a null control,
  // meaning the client area itself. Any other id must still be in the window's id list: an id
  // whose control has been forgotten gives nullptr from ControlOf, and so E_INVALIDARG.
  if (window_ == nullptr) return RPC_E_DISCONNECTED;
  if (child.vt != VT_I4) return E_INVALIDARG;
  if (child.lVal == CHILDID_SELF) return S_OK;
  *control = window_->ControlOf(child.lVal);
  return *control != nullptr ? S_OK : E_INVALIDARG;
}

HRESULT CAccessibleClient::get_accParent(IDispatch** parent) {
  if (parent == nullptr) return E_POINTER;
  *parent = nullptr;
  if (window_ == nullptr) return RPC_E_DISCONNECTED;
  // The window's own object (frame, title bar, client) is the system's.
  return ::AccessibleObjectFromWindow(window_->Window(), static_cast<DWORD>(OBJID_WINDOW), kIidIDispatch,
                                      reinterpret_cast<void**>(parent));
}

HRESULT CAccessibleClient::get_accChildCount(long* count) {
  if (count == nullptr) return E_POINTER;
  if (window_ == nullptr) return RPC_E_DISCONNECTED;
  *count = static_cast<long>(window_->Children().size());
  return S_OK;
}

HRESULT CAccessibleClient::get_accChild(VARIANT child, IDispatch** dispatch) {
  if (dispatch == nullptr) return E_POINTER;
  *dispatch = nullptr;
  CControlUI* control;
  HRESULT hr = Resolve(child, &control);
  if (FAILED(hr)) return hr;
  // The client itself is not a child of itself.
  if (control == nullptr) return E_INVALIDARG;
  // S_FALSE with a null dispatch tells the reader to ask this same object, passing the child id.
  return S_FALSE;  // every child is a simple element of this object
}

// --- What a child is ------------------------------------------------------------------------------

HRESULT CAccessibleClient::get_accName(VARIANT child, BSTR* name) {
  if (name == nullptr) return E_POINTER;
  *name = nullptr;
  CControlUI* control;
  HRESULT hr = Resolve(child, &control);
  if (FAILED(hr)) return hr;
  // For the client itself the window's set name is used, or else its title (at most 255
  // characters). An empty name comes back as S_FALSE.
  return ReturnText(control == nullptr ? window_->Name() : AccessibleName(control), name);
}

HRESULT CAccessibleClient::get_accValue(VARIANT child, BSTR* value) {
  if (value == nullptr) return E_POINTER;
  *value = nullptr;
  CControlUI* control;
  HRESULT hr = Resolve(child, &control);
  if (FAILED(hr)) return hr;
  if (control == nullptr) return S_FALSE;
  return ReturnText(AccessibleValue(control), value);
}

HRESULT CAccessibleClient::get_accDescription(VARIANT, BSTR* description) {
  if (description == nullptr) return E_POINTER;
  *description = nullptr;
  // Nothing has a description; the child is not even checked.
  return window_ == nullptr ? RPC_E_DISCONNECTED : S_FALSE;
}

HRESULT CAccessibleClient::get_accRole(VARIANT child, VARIANT* role) {
  if (role == nullptr) return E_POINTER;
  ::VariantInit(role);
  CControlUI* control;
  HRESULT hr = Resolve(child, &control);
  if (FAILED(hr)) return hr;
  // DescribeControl supplies a child's role; the client area itself reports ROLE_SYSTEM_CLIENT.
  SetId(role, control == nullptr ? ROLE_SYSTEM_CLIENT : DescribeControl(control).role);
  return S_OK;
}

HRESULT CAccessibleClient::get_accState(VARIANT child, VARIANT* state) {
  if (state == nullptr) return E_POINTER;
  ::VariantInit(state);
  CControlUI* control;
  HRESULT hr = Resolve(child, &control);
  if (FAILED(hr)) return hr;
  LONG bits = 0;
  if (control != nullptr) {
    bits = DescribeControl(control).state;
  } else {
    HWND window = window_->Window();
    // The client area is focusable. It is focused only while its window holds the keyboard focus,
    // and invisible while that window is hidden.
    bits = STATE_SYSTEM_FOCUSABLE | (::GetFocus() == window ? STATE_SYSTEM_FOCUSED : 0) |
           (::IsWindowVisible(window) ? 0 : STATE_SYSTEM_INVISIBLE);
  }
  SetId(state, bits);
  return S_OK;
}

HRESULT CAccessibleClient::get_accHelp(VARIANT, BSTR* help) {
  if (help == nullptr) return E_POINTER;
  *help = nullptr;
  return window_ == nullptr ? RPC_E_DISCONNECTED : S_FALSE;
}

HRESULT CAccessibleClient::get_accHelpTopic(BSTR* file, VARIANT, long* topic) {
  if (file != nullptr) *file = nullptr;
  // A topic of -1 together with a null file means no help exists.
  if (topic != nullptr) *topic = -1;
  return window_ == nullptr ? RPC_E_DISCONNECTED : S_FALSE;
}

HRESULT CAccessibleClient::get_accKeyboardShortcut(VARIANT, BSTR* shortcut) {
  if (shortcut == nullptr) return E_POINTER;
  *shortcut = nullptr;
  return window_ == nullptr ? RPC_E_DISCONNECTED : S_FALSE;
}

HRESULT CAccessibleClient::get_accDefaultAction(VARIANT child, BSTR* action) {
  if (action == nullptr) return E_POINTER;
  *action = nullptr;
  CControlUI* control;
  HRESULT hr = Resolve(child, &control);
  if (FAILED(hr)) return hr;
  if (control == nullptr) return S_FALSE;
  const wchar_t* text = DescribeControl(control).defaultAction;
  // `defaultAction` is a fixed literal from the class table; ReturnText copies it into a new BSTR.
  return text != nullptr ? ReturnText(text, action) : S_FALSE;
}

// --- Focus and selection ----------------------------------------------------------------------------

HRESULT CAccessibleClient::get_accFocus(VARIANT* child) {
  if (child == nullptr) return E_POINTER;
  ::VariantInit(child);
  if (window_ == nullptr) return RPC_E_DISCONNECTED;
  // While another window has the focus the answer is VT_EMPTY. When this window has it but no
  // visible, exposed control is focused, the answer is CHILDID_SELF.
  if (::GetFocus() != window_->Window()) return S_FALSE;  // VT_EMPTY: the focus is elsewhere
  CControlUI* focused = window_->FocusedChild();
  SetId(child, focused != nullptr ? window_->IdOf(focused) : CHILDID_SELF);
  return S_OK;
}

HRESULT CAccessibleClient::get_accSelection(VARIANT* children) {
  if (children == nullptr) return E_POINTER;
  ::VariantInit(children);
  return window_ == nullptr ? RPC_E_DISCONNECTED : S_FALSE;
}

HRESULT CAccessibleClient::accSelect(long flags, VARIANT child) {
  CControlUI* control;
  HRESULT hr = Resolve(child, &control);
  if (FAILED(hr)) return hr;
  // Only SELFLAG_TAKEFOCUS is accepted, and flags 0 passes too. For example, SELFLAG_TAKEFOCUS |
  // SELFLAG_TAKESELECTION gives E_INVALIDARG.
  if ((flags & ~SELFLAG_TAKEFOCUS) != 0) return E_INVALIDARG;
  HWND window = window_->Window();
  if (control == nullptr) {
    ::SetFocus(window);
    return S_OK;
  }
  // Controls without STATE_SYSTEM_FOCUSABLE, such as labels and read-only edits, get S_FALSE and
  // the focus stays where it is.
  if ((DescribeControl(control).state & STATE_SYSTEM_FOCUSABLE) == 0) return S_FALSE;
  // The window takes the keyboard focus before the manager moves its own focus to the control.
  if (::GetFocus() != window) ::SetFocus(window);
  window_->TakeFocus(control);
  return S_OK;
}

// --- Where ----------------------------------------------------------------------------------------------

HRESULT CAccessibleClient::accLocation(long* left, long* top, long* width, long* height, VARIANT child) {
  if (left == nullptr || top == nullptr || width == nullptr || height == nullptr) return E_POINTER;
  CControlUI* control;
  HRESULT hr = Resolve(child, &control);
  if (FAILED(hr)) return hr;
  RECT rc{};
  if (control != nullptr) {
    // Control positions are in client coordinates; ScreenRect maps both corners to the screen.
    rc = window_->ScreenRect(control);
  } else {
    ::GetClientRect(window_->Window(), &rc);
    ::MapWindowPoints(window_->Window(), nullptr, reinterpret_cast<POINT*>(&rc), 2);
  }
  *left = rc.left;
  *top = rc.top;
  *width = rc.right - rc.left;
  *height = rc.bottom - rc.top;
  return S_OK;
}

HRESULT CAccessibleClient::accNavigate(long direction, VARIANT start, VARIANT* end) {
  if (end == nullptr) return E_POINTER;
  ::VariantInit(end);
  CControlUI* from;
  HRESULT hr = Resolve(start, &from);
  if (FAILED(hr)) return hr;
  std::vector<CControlUI*> children = window_->Children();
  CControlUI* to = nullptr;
  if (from == nullptr) {
    // From the client itself only its children are reached; siblings are the system's business.
    if (direction == NAVDIR_FIRSTCHILD && !children.empty()) to = children.front();
    // Either way the client area's own siblings are not returned from here.
    if (direction == NAVDIR_LASTCHILD && !children.empty()) to = children.back();
    if (direction != NAVDIR_FIRSTCHILD && direction != NAVDIR_LASTCHILD) return S_FALSE;
  } else {
    size_t index = 0;
    while (index < children.size() && children[index] != from) ++index;
    // The start may have been hidden or stopped being exposed since it got its id; then it has no
    // neighbours.
    if (index == children.size()) return S_FALSE;  // hidden now: it has no neighbours
    switch (direction) {
      // Spatial directions follow the reading order. With children [A, B, C]: from B, NAVDIR_UP
      // gives A; from C, NAVDIR_NEXT finds nothing and answers S_FALSE.
      case NAVDIR_NEXT:
      case NAVDIR_DOWN:
      case NAVDIR_RIGHT:
        if (index + 1 < children.size()) to = children[index + 1];
        break;
      case NAVDIR_PREVIOUS:
      case NAVDIR_UP:
      case NAVDIR_LEFT:
        if (index > 0) to = children[index - 1];
        break;
      case NAVDIR_FIRSTCHILD:
      case NAVDIR_LASTCHILD:
        return S_FALSE;  // simple elements have no children
      default:
        return E_INVALIDARG;
    }
  }
  if (to == nullptr) return S_FALSE;
  SetId(end, window_->IdOf(to));
  return S_OK;
}

HRESULT CAccessibleClient::accHitTest(long x, long y, VARIANT* child) {
  if (child == nullptr) return E_POINTER;
  ::VariantInit(child);
  if (window_ == nullptr) return RPC_E_DISCONNECTED;
  HWND window = window_->Window();
  POINT pt{x, y};
  ::ScreenToClient(window, &pt);
  RECT client{};
  ::GetClientRect(window, &client);
  // Points outside the client area come back as VT_EMPTY with S_FALSE.
  if (!Contains(client, pt)) return S_FALSE;
  // The last child containing the point is the one drawn on top (a row's text over the row).
  std::vector<CControlUI*> children = window_->Children();
  for (auto it = children.rbegin(); it != children.rend(); ++it) {
    // GetPos is in client coordinates, which is why the point was converted first.
    if (Contains((*it)->GetPos(), pt)) {
      SetId(child, window_->IdOf(*it));
      return S_OK;
    }
  }
  // A point inside the client area that touches no exposed child names the client itself.
  SetId(child, CHILDID_SELF);
  return S_OK;
}

HRESULT CAccessibleClient::accDoDefaultAction(VARIANT child) {
  CControlUI* control;
  HRESULT hr = Resolve(child, &control);
  if (FAILED(hr)) return hr;
  // The client area itself has no default action.
  if (control == nullptr) return DISP_E_MEMBERNOTFOUND;
  AccessibleInfo info = DescribeControl(control);
  if (info.defaultAction == nullptr) return DISP_E_MEMBERNOTFOUND;
  // Disabled or hidden controls fail at once and nothing is posted. The posted handler checks the
  // control again when the message arrives.
  if ((info.state & (STATE_SYSTEM_UNAVAILABLE | STATE_SYSTEM_INVISIBLE)) != 0) return E_FAIL;
  // Posting lets the reader's call return before the action runs on the window's message loop.
  window_->PostDefaultAction(window_->IdOf(control));
  return S_OK;
}

// Names and values are read-only to readers.
HRESULT CAccessibleClient::put_accName(VARIANT, BSTR) { return E_NOTIMPL; }
HRESULT CAccessibleClient::put_accValue(VARIANT, BSTR) { return E_NOTIMPL; }

// --- IEnumVARIANT ---------------------------------------------------------------------------------------

HRESULT CAccessibleClient::Reset() {
  if (window_ == nullptr) return RPC_E_DISCONNECTED;
  snapshot_.clear();
  // The ids are fixed at this point: changes to the tree do not alter what Next yields until the
  // next Reset. IdOf may hand out fresh ids here.
  for (CControlUI* control : window_->Children()) snapshot_.push_back(window_->IdOf(control));
  cursor_ = 0;
  snapshotTaken_ = true;
  return S_OK;
}

HRESULT CAccessibleClient::Next(ULONG count, VARIANT* items, ULONG* fetched) {
  if (items == nullptr) return E_POINTER;
  // Calling Next or Skip before any Reset takes the snapshot at that moment.
  if (!snapshotTaken_) {
    HRESULT hr = Reset();
    if (FAILED(hr)) return hr;
  }
  ULONG n = 0;
  // With 5 ids, the cursor at 3 and count 4, two items are filled in, `*fetched` is 2 and the
  // result is S_FALSE.
  while (n < count && cursor_ < snapshot_.size()) {
    ::VariantInit(&items[n]);
    SetId(&items[n], snapshot_[cursor_]);
    ++n;
    ++cursor_;
  }
  if (fetched != nullptr) *fetched = n;
  return n == count ? S_OK : S_FALSE;
}

HRESULT CAccessibleClient::Skip(ULONG count) {
  if (!snapshotTaken_) {
    HRESULT hr = Reset();
    if (FAILED(hr)) return hr;
  }
  // The cursor never passes the snapshot's size, so this subtraction cannot wrap. With a size of 5
  // and the cursor at 3, Skip(4) moves the cursor to 5 and answers S_FALSE.
  ULONG left = static_cast<ULONG>(snapshot_.size()) - cursor_;
  ULONG step = count < left ? count : left;
  cursor_ += step;
  return step == count ? S_OK : S_FALSE;
}

HRESULT CAccessibleClient::Clone(IEnumVARIANT** clone) {
  // The out pointer is set to null even though cloning is refused.
  if (clone != nullptr) *clone = nullptr;
  return E_NOTIMPL;
}

}  // namespace DuiLib
