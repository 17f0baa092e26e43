// Quorvane.exe: one executable, four modes chosen by a word in the command line.
#include <windows.h>
#include <objbase.h>

#include <string>

#include "app/RunMode.h"
#include "core/ScopedHandle.h"
#include "core/SysUtil.h"

#ifdef QV_HAVE_DUILIB
#include "ui/DuiLib.h"
#endif
#ifdef QV_HAVE_TOOLWND
#include "windows/ToolWnd.h"
#endif
#ifdef QV_HAVE_BOOT
#include "app/BootRepair.h"
#include "app/LauncherService.h"
#endif

namespace {

void RunLauncher(const std::wstring& modulePath) {
#ifdef QV_HAVE_BOOT
  LaunchBootRepairProcess(modulePath);
#else
  (void)modulePath;
#endif
}

void RunBootRepair() {
#ifdef QV_HAVE_BOOT
  CBootRepair pass;
  pass.Run();
#endif
}

#ifdef QV_HAVE_BOOT
// Every registered service has its key under Services; without the launcher's key there is
// nothing to stop or remove, and the service manager (a round trip that costs more than the
// rest of this mode) is not asked. Any other answer, a refused read included, goes on to it.
bool LauncherServiceKeyMissing() {
  HKEY key = nullptr;
  const std::wstring path = std::wstring(L"SYSTEM\\CurrentControlSet\\Services\\") + kLauncherServiceName;
  const LSTATUS status = ::RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_QUERY_VALUE, &key);
  if (status == ERROR_SUCCESS) ::RegCloseKey(key);
  return status == ERROR_FILE_NOT_FOUND;
}
#endif

void RunRemoveService() {
#ifdef QV_HAVE_BOOT
  if (LauncherServiceKeyMissing()) return;
#endif
  ScopedScHandle manager(::OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ALL_ACCESS));
  if (!manager) return;
#ifdef QV_HAVE_BOOT
  StopAndDeleteLauncherService(manager.Get());
#endif
}

// One main window per session: every interactive launch holds this mutex for its lifetime.
constexpr const wchar_t* kMainWindowMutex = L"Local\\QuorvaneMainWindow";
// A first instance may hold the mutex before its window exists; this long a second one looks.
constexpr DWORD kFirstWindowWaitMs = 10000;
constexpr DWORD kFirstWindowPollMs = 50;

// The first instance's main window ("ToolWnd", titled "Quorvane"), brought to the front. It
// may still be building its window, so it is looked for a while. A hidden one is left hidden:
// its program is busy with a download that ends it.
void BringFirstMainWindowToFront() {
  const DWORD start = ::GetTickCount();
  HWND window = nullptr;
  while (!(window = ::FindWindowW(L"ToolWnd", L"Quorvane")) && ::GetTickCount() - start < kFirstWindowWaitMs)
    ::Sleep(kFirstWindowPollMs);
  if (!window || !::IsWindowVisible(window)) return;
  if (::IsIconic(window)) ::ShowWindow(window, SW_RESTORE);
  ::SetForegroundWindow(window);
}

void RunInteractive() {
#ifdef QV_HAVE_TOOLWND
  // Never closed: the process keeps it until it ends, however it ends.
  HANDLE instance = ::CreateMutexW(nullptr, FALSE, kMainWindowMutex);
  if (instance && ::GetLastError() == ERROR_ALREADY_EXISTS) {
    BringFirstMainWindowToFront();
    return;
  }
  // Never deleted explicitly: the process ends after the loop, and GoOfficialNet may end it
  // from inside the window.
  CToolWnd* window = new CToolWnd();
  window->Create(nullptr, L"Quorvane", 0x00020100, WS_EX_WINDOWEDGE, CW_USEDEFAULT, CW_USEDEFAULT,
                 CW_USEDEFAULT, CW_USEDEFAULT);
  ::ShowWindow(window->GetHWND(), SW_SHOW);
  // COM is for what the window does later (the shell, the reader's queries); loading it first
  // would put three libraries between the start and the window on the screen. A window
  // without COM still works: what needs it says so and fails on its own.
  const bool com = SUCCEEDED(::CoInitialize(nullptr));
  DuiLib::CSkinManager::MessageLoop();
  if (com) ::CoUninitialize();
#endif
}

// The framework's process set-up (instance, shadow window class), and COM, are prepared only by
// the modes that open windows or run the repair: the launcher and the service removal never
// touch them, and loading the window system and COM is most of what those short processes
// would otherwise spend (the GUI and COM libraries are delay-loaded for this).
void PrepareFramework(HINSTANCE instance) {
#ifdef QV_HAVE_DUILIB
  DuiLib::CSkinManager::SetInstance(instance);
  DuiLib::CShadowUI::Initialize(instance);
#else
  (void)instance;
#endif
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, LPWSTR commandLine, int) {
  wchar_t modulePath[MAX_PATH] = {};
  ::GetModuleFileNameW(nullptr, modulePath, MAX_PATH);
  std::wstring command = commandLine ? commandLine : L"";

  const RunMode mode = ChooseRunMode(command);
  switch (mode) {
    case RunMode::Launcher:
      RunLauncher(modulePath);
      return 0;
    case RunMode::RemoveService:
      RunRemoveService();
      return 0;
    case RunMode::BootRepair:
    case RunMode::Interactive:
      break;
  }

  PrepareFramework(instance);
  if (mode == RunMode::BootRepair) {
    if (FAILED(::CoInitialize(nullptr))) return 0;
    RunBootRepair();
    ::CoUninitialize();
  } else {
    RunInteractive();
  }
  return 0;
}
