#include "engine/LauncherRegistration.h"

#include "core/ConfigFile.h"
#include "core/SysUtil.h"

namespace {
constexpr size_t kMaxBinaryPath = 259;  // a 260-character buffer with its terminator
constexpr DWORD kMarkedPollMs = 100;

// A launcher marked for deletion goes when its process stops. Ours answers the stop control
// at once and leaves a running boot pass to finish on its own, so asking it to stop costs
// nothing. True when the name is free again within the bound.
bool WaitUntilLauncherGone(ServiceControl& sc, DWORD boundMs) {
  const DWORD start = ::GetTickCount();
  bool stopAsked = false;
  for (;;) {
    {
      ScopedServiceHandle manager(sc, sc.OpenManager());
      if (!manager) return false;
      ScopedServiceHandle service(sc, sc.Open(manager.Get(), kLauncherServiceName));
      if (!service) return true;
      if (!stopAsked) {
        uint32_t state = svc::kStopped;
        if (sc.QueryState(service.Get(), state) && state != svc::kStopped) sc.Stop(service.Get());
        stopAsked = true;
      }
    }
    if (::GetTickCount() - start >= boundMs) return false;
    ::Sleep(kMarkedPollMs);
  }
}
}  // namespace

std::wstring LauncherBinaryPath(const std::wstring& exePath) { return QuotedCommandLine(exePath, L"-runservice"); }

bool LauncherServiceExists(ServiceControl& sc) {
  ScopedServiceHandle manager(sc, sc.OpenManager());
  if (!manager) return false;
  ScopedServiceHandle service(sc, sc.Open(manager.Get(), kLauncherServiceName));
  return static_cast<bool>(service);
}

bool StartupRepairRegistered(ServiceControl& sc) {
  ScopedServiceHandle manager(sc, sc.OpenManager());
  if (!manager) return false;
  ScopedServiceHandle service(sc, sc.Open(manager.Get(), kLauncherServiceName));
  return service && !sc.IsMarkedForDelete(service.Get());
}

int CreateLauncherService(ServiceControl& sc) {
  wchar_t path[MAX_PATH] = {};
  DWORD length = ::GetModuleFileNameW(nullptr, path, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return 1;
  return CreateLauncherServiceFor(path, sc);
}

int CreateLauncherServiceFor(const std::wstring& exePath, ServiceControl& sc) {
  ScopedServiceHandle manager(sc, sc.OpenManager());
  if (!manager) return 1;
  ServiceRegistration reg;
  reg.name = kLauncherServiceName;
  reg.displayName = kLauncherServiceName;
  reg.binaryPath = LauncherBinaryPath(exePath);
  if (reg.binaryPath.size() > kMaxBinaryPath) return 1;
  ScopedServiceHandle service(sc, sc.Create(manager.Get(), reg));
  return service ? 0 : 1;
}

int DeleteLauncherService(ServiceControl& sc) {
  ScopedServiceHandle manager(sc, sc.OpenManager());
  if (!manager) return 1;
  ScopedServiceHandle service(sc, sc.Open(manager.Get(), kLauncherServiceName));
  if (!service) return 1;
  return sc.Delete(service.Get()) ? 0 : 1;
}

void StopAndDeleteLauncherService(SC_HANDLE manager) { StopAndDeleteLauncherService(manager, SystemServiceControl()); }

void StopAndDeleteLauncherService(ServiceHandle manager, ServiceControl& sc) {
  ScopedServiceHandle service(sc, sc.Open(manager, kLauncherServiceName));
  if (!service) return;
  uint32_t state = 0;
  if (sc.QueryState(service.Get(), state) && state != svc::kStopped) sc.Stop(service.Get());
  // The manager removes the entry once the service has stopped.
  sc.Delete(service.Get());
}

void SetStartupRepair(bool enabled, ServiceControl& sc, DWORD markedWaitMs) {
  DeleteLauncherService(sc);
  // A running launcher is only marked by the delete, and the manager refuses a new service of
  // its name until it has gone.
  if (enabled && WaitUntilLauncherGone(sc, markedWaitMs)) CreateLauncherService(sc);
  WriteSetting("checked", StartupRepairRegistered(sc) ? "1" : "0");
}
