#include "app/LauncherService.h"

#include <tlhelp32.h>

#include <cwctype>

#include "core/ScopedHandle.h"
#include "core/SysUtil.h"

namespace {
bool StartBootRepairProcess(const std::wstring& exePath, ScopedHandle& process) {
  std::wstring command = QuotedCommandLine(exePath, L"runhide");
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_HIDE;
  PROCESS_INFORMATION info{};
  if (!::CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info)) {
    return false;
  }
  ::CloseHandle(info.hThread);
  process.Reset(info.hProcess);
  return true;
}

// The service manager starts its services from services.exe. Asking first spares a process
// started any other way the dispatcher's attempt to connect, which Wine lets run for seconds.
bool StartedByServiceManager() {
  ScopedHandle snapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  if (!snapshot) return true;  // cannot tell: let the dispatcher decide
  const DWORD self = ::GetCurrentProcessId();
  DWORD parent = 0;
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof(entry);
  for (BOOL more = ::Process32FirstW(snapshot.Get(), &entry); more; more = ::Process32NextW(snapshot.Get(), &entry)) {
    if (entry.th32ProcessID == self) parent = entry.th32ParentProcessID;
  }
  entry.dwSize = sizeof(entry);
  for (BOOL more = ::Process32FirstW(snapshot.Get(), &entry); more; more = ::Process32NextW(snapshot.Get(), &entry)) {
    if (entry.th32ProcessID != parent) continue;
    std::wstring name = entry.szExeFile;
    for (wchar_t& c : name) c = static_cast<wchar_t>(std::towlower(c));
    return name == L"services.exe";
  }
  return false;
}

// The launcher as a service: one service per process, so one process-wide state, made on
// first use: a namespace-scope object with a string would be constructed (and its destruction
// registered) before the entry point in every mode, the main window's too.
struct LauncherServiceState {
  std::wstring exePath;
  SERVICE_STATUS_HANDLE statusHandle = nullptr;
  HANDLE stopRequested = nullptr;
  bool launched = false;
};
LauncherServiceState& Launcher() {
  static LauncherServiceState state;
  return state;
}

void ReportStatus(DWORD state) {
  SERVICE_STATUS status{};
  status.dwServiceType = SERVICE_WIN32_OWN_PROCESS;
  status.dwCurrentState = state;
  status.dwControlsAccepted = state == SERVICE_RUNNING ? SERVICE_ACCEPT_STOP : 0;
  ::SetServiceStatus(Launcher().statusHandle, &status);
}

DWORD WINAPI LauncherControl(DWORD control, DWORD, LPVOID, LPVOID) {
  if (control == SERVICE_CONTROL_STOP || control == SERVICE_CONTROL_SHUTDOWN) {
    ReportStatus(SERVICE_STOP_PENDING);
    ::SetEvent(Launcher().stopRequested);
  }
  return NO_ERROR;
}

void WINAPI LauncherMain(DWORD, LPWSTR*) {
  Launcher().statusHandle = ::RegisterServiceCtrlHandlerExW(kLauncherServiceName, LauncherControl, nullptr);
  if (!Launcher().statusHandle) return;
  Launcher().stopRequested = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  ReportStatus(SERVICE_RUNNING);
  ScopedHandle process;
  Launcher().launched = StartBootRepairProcess(Launcher().exePath, process);
  if (Launcher().launched) {
    // A stop leaves the boot pass to finish on its own; it needs nothing from us.
    HANDLE waits[] = {process.Get(), Launcher().stopRequested};
    ::WaitForMultipleObjects(2, waits, FALSE, INFINITE);
  }
  ReportStatus(SERVICE_STOPPED);
}
}  // namespace

bool RunBootRepairAndWait(const std::wstring& exePath) {
  ScopedHandle process;
  if (!StartBootRepairProcess(exePath, process)) return false;
  ::WaitForSingleObject(process.Get(), INFINITE);
  return true;
}

bool LaunchBootRepairProcess(const std::wstring& exePath) {
  Launcher().exePath = exePath;
  if (!StartedByServiceManager()) return RunBootRepairAndWait(exePath);
  SERVICE_TABLE_ENTRYW table[] = {{const_cast<LPWSTR>(kLauncherServiceName), LauncherMain}, {nullptr, nullptr}};
  if (::StartServiceCtrlDispatcherW(table)) return Launcher().launched;
  // The manager did not answer: the plain launch-and-wait.
  return RunBootRepairAndWait(exePath);
}
