// A screen reader's side, as a program of its own: it reaches a window of another process only
// through MSAA (AccessibleObjectFromWindow, IAccessible, out-of-context WinEvents), as Narrator
// and NVDA do. The tests start it and read what it wrote.
//
//   a11y_reader dump HWND FILE        the client object and every child, one line each
//   a11y_reader press HWND NAME       the default action of the visible child named NAME
//   a11y_reader events PID FILE READY records the object events of process PID until that
//                                     process raises the end mark (a name change of child
//                                     0x7FFF0001); the named event READY is set once hooked
//
// dump lines (UTF-8, tab-separated):
//   client  ROLE  NAME  CHILDREN  PARENT(0/1)  NAVIGATION(the ids accNavigate walks)
//   child   ID  ROLE  STATE  LEFT,TOP,WIDTH,HEIGHT  NAME  VALUE  ACTION  HIT(id at its centre)
// events lines: EVENT(hex)  CHILD  NAME-OR-VALUE
#include <windows.h>
#include <oleacc.h>
#include <shellapi.h>

#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

namespace {

// The GUID itself: in a static mingw link the import library's IID_IAccessible is a thunk.
constexpr IID kIidIAccessible = {0x618736e0, 0x3c3d, 0x11cf, {0x81, 0x0c, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71}};

std::string Utf8(const std::wstring& w) {
  if (w.empty()) return {};
  int n = ::WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), nullptr, 0, nullptr, nullptr);
  std::string s(n, '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), s.data(), n, nullptr, nullptr);
  return s;
}

VARIANT Id(LONG id) {
  VARIANT v;
  ::VariantInit(&v);
  v.vt = VT_I4;
  v.lVal = id;
  return v;
}

std::wstring Take(BSTR b) {
  std::wstring s = b != nullptr ? std::wstring(b, ::SysStringLen(b)) : std::wstring();
  ::SysFreeString(b);
  return s;
}

std::wstring Name(IAccessible* acc, LONG id) {
  BSTR b = nullptr;
  acc->get_accName(Id(id), &b);
  return Take(b);
}
std::wstring Value(IAccessible* acc, LONG id) {
  BSTR b = nullptr;
  acc->get_accValue(Id(id), &b);
  return Take(b);
}
std::wstring Action(IAccessible* acc, LONG id) {
  BSTR b = nullptr;
  acc->get_accDefaultAction(Id(id), &b);
  return Take(b);
}
LONG Number(HRESULT hr, const VARIANT& v) { return SUCCEEDED(hr) && v.vt == VT_I4 ? v.lVal : -1; }

IAccessible* Client(HWND window) {
  IAccessible* acc = nullptr;
  if (FAILED(::AccessibleObjectFromWindow(window, static_cast<DWORD>(OBJID_CLIENT), kIidIAccessible,
                                          reinterpret_cast<void**>(&acc)))) {
    return nullptr;
  }
  return acc;
}

std::vector<LONG> ChildIds(IAccessible* acc) {
  long count = 0;
  acc->get_accChildCount(&count);
  std::vector<VARIANT> kids(count > 0 ? count : 1);
  long got = 0;
  std::vector<LONG> ids;
  if (count > 0 && SUCCEEDED(::AccessibleChildren(acc, 0, count, kids.data(), &got))) {
    for (long i = 0; i < got; ++i) {
      if (kids[i].vt == VT_I4) ids.push_back(kids[i].lVal);
      ::VariantClear(&kids[i]);
    }
  }
  return ids;
}

int Dump(HWND window, const wchar_t* file) {
  IAccessible* acc = Client(window);
  if (acc == nullptr) return 2;
  FILE* out = _wfopen(file, L"wb");
  if (out == nullptr) return 3;
  VARIANT role;
  LONG clientRole = Number(acc->get_accRole(Id(CHILDID_SELF), &role), role);
  IDispatch* parent = nullptr;
  acc->get_accParent(&parent);
  if (parent != nullptr) parent->Release();
  std::vector<LONG> ids = ChildIds(acc);
  std::string walk;
  VARIANT at;
  HRESULT hr = acc->accNavigate(NAVDIR_FIRSTCHILD, Id(CHILDID_SELF), &at);
  for (int guard = 0; hr == S_OK && at.vt == VT_I4 && guard < 1000; ++guard) {
    walk += (walk.empty() ? "" : ",") + std::to_string(at.lVal);
    hr = acc->accNavigate(NAVDIR_NEXT, Id(at.lVal), &at);
  }
  std::fprintf(out, "client\t%ld\t%s\t%zu\t%d\t%s\n", clientRole, Utf8(Name(acc, CHILDID_SELF)).c_str(), ids.size(),
               parent != nullptr ? 1 : 0, walk.c_str());
  for (LONG id : ids) {
    VARIANT r, s, hit;
    LONG childRole = Number(acc->get_accRole(Id(id), &r), r);
    LONG state = Number(acc->get_accState(Id(id), &s), s);
    long x = 0, y = 0, w = 0, h = 0;
    acc->accLocation(&x, &y, &w, &h, Id(id));
    LONG hitId = Number(acc->accHitTest(x + w / 2, y + h / 2, &hit), hit);
    std::fprintf(out, "child\t%ld\t%ld\t%ld\t%ld,%ld,%ld,%ld\t%s\t%s\t%s\t%ld\n", id, childRole, state, x, y, w, h,
                 Utf8(Name(acc, id)).c_str(), Utf8(Value(acc, id)).c_str(), Utf8(Action(acc, id)).c_str(), hitId);
  }
  std::fclose(out);
  acc->Release();
  return 0;
}

int Press(HWND window, const std::wstring& name) {
  IAccessible* acc = Client(window);
  if (acc == nullptr) return 2;
  int rc = 4;
  for (LONG id : ChildIds(acc)) {
    VARIANT s;
    LONG state = Number(acc->get_accState(Id(id), &s), s);
    if (Name(acc, id) != name || (state & (STATE_SYSTEM_INVISIBLE | STATE_SYSTEM_UNAVAILABLE)) != 0) continue;
    rc = SUCCEEDED(acc->accDoDefaultAction(Id(id))) ? 0 : 5;
    break;
  }
  acc->Release();
  return rc;
}

FILE* g_events = nullptr;
DWORD g_pid = 0;
bool g_endSeen = false;
constexpr LONG kEndMark = 0x7FFF0001;

void CALLBACK OnEvent(HWINEVENTHOOK, DWORD event, HWND window, LONG object, LONG child, DWORD, DWORD) {
  DWORD pid = 0;
  ::GetWindowThreadProcessId(window, &pid);
  if (object != OBJID_CLIENT || pid != g_pid) return;
  if (child == kEndMark) {
    g_endSeen = true;
    ::PostQuitMessage(0);  // GetMessage returns only for a message, not for a hook's call
    return;
  }
  std::wstring text;
  IAccessible* acc = nullptr;
  VARIANT id;
  ::VariantInit(&id);
  if (event == EVENT_OBJECT_NAMECHANGE || event == EVENT_OBJECT_VALUECHANGE || event == EVENT_OBJECT_FOCUS) {
    if (SUCCEEDED(::AccessibleObjectFromEvent(window, object, child, &acc, &id)) && acc != nullptr) {
      text = event == EVENT_OBJECT_VALUECHANGE ? Value(acc, id.vt == VT_I4 ? id.lVal : CHILDID_SELF)
                                               : Name(acc, id.vt == VT_I4 ? id.lVal : CHILDID_SELF);
      acc->Release();
    }
  }
  std::fprintf(g_events, "%lx\t%ld\t%s\n", event, child, Utf8(text).c_str());
  std::fflush(g_events);
}

int Events(DWORD pid, const wchar_t* file, const wchar_t* ready) {
  g_events = _wfopen(file, L"wb");
  HANDLE readyEvent = ::OpenEventW(EVENT_MODIFY_STATE, FALSE, ready);
  if (g_events == nullptr || readyEvent == nullptr) return 3;
  // Every process's events, sorted by the window's process in OnEvent: Wine 8 delivers none
  // to a hook that names the process.
  g_pid = pid;
  HWINEVENTHOOK hook = ::SetWinEventHook(EVENT_OBJECT_SHOW, EVENT_OBJECT_VALUECHANGE, nullptr, OnEvent, 0, 0,
                                         WINEVENT_OUTOFCONTEXT);
  if (hook == nullptr) return 4;
  ::SetEvent(readyEvent);
  MSG msg;
  while (!g_endSeen && ::GetMessageW(&msg, nullptr, 0, 0) > 0) ::DispatchMessageW(&msg);
  ::UnhookWinEvent(hook);
  std::fclose(g_events);
  return 0;
}

HWND WindowArg(const wchar_t* text) { return reinterpret_cast<HWND>(static_cast<INT_PTR>(_wcstoi64(text, nullptr, 10))); }

}  // namespace

int main() {
  int argc = 0;
  wchar_t** argv = ::CommandLineToArgvW(::GetCommandLineW(), &argc);
  if (argv == nullptr || argc < 3) return 1;
  ::CoInitialize(nullptr);
  const std::wstring mode = argv[1];
  int rc = 1;
  if (mode == L"dump" && argc == 4) rc = Dump(WindowArg(argv[2]), argv[3]);
  if (mode == L"press" && argc == 4) rc = Press(WindowArg(argv[2]), argv[3]);
  if (mode == L"events" && argc == 5) rc = Events(static_cast<DWORD>(_wtoi(argv[2])), argv[3], argv[4]);
  ::CoUninitialize();
  return rc;
}
