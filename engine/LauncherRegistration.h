// Start-up repair: registering, finding and removing the tool's own service "QuorvaneSvr",
// which runs this executable with "-runservice" at every system start.
#pragma once

#include <windows.h>

#include <string>

#include "engine/ServiceControl.h"

constexpr const wchar_t* kLauncherServiceName = L"QuorvaneSvr";

// How long switching start-up repair on waits for a launcher service marked for deletion to
// go before it registers the new one.
constexpr DWORD kMarkedLauncherWaitMs = 10000;

// True when "QuorvaneSvr" can be opened (also while it is only marked for deletion).
bool LauncherServiceExists(ServiceControl& sc = SystemServiceControl());
// True when "QuorvaneSvr" is registered and not marked for deletion: the next system start
// will run it. This is what start-up repair being on means.
bool StartupRepairRegistered(ServiceControl& sc = SystemServiceControl());
// 0 when registered, 1 on failure (also when it exists already, or when the binary path
// `"<exe>" -runservice` would not fit in 259 characters).
int CreateLauncherService(ServiceControl& sc = SystemServiceControl());
int CreateLauncherServiceFor(const std::wstring& exePath, ServiceControl& sc);
// 0 when unregistered (without stopping it first), 1 on failure.
int DeleteLauncherService(ServiceControl& sc = SystemServiceControl());
// Sends a running launcher the stop control and unregisters it; returns at once. The caller
// keeps ownership of the manager handle and closes it.
void StopAndDeleteLauncherService(SC_HANDLE manager);
void StopAndDeleteLauncherService(ServiceHandle manager, ServiceControl& sc);
// The settings dialog's switch: unregister; when enabled, wait (at most `markedWaitMs`) for a
// launcher that is only marked for deletion to go, stopping it so it can, and register again.
// "checked" is then written from what is registered, not from what was asked.
void SetStartupRepair(bool enabled, ServiceControl& sc = SystemServiceControl(),
                      DWORD markedWaitMs = kMarkedLauncherWaitMs);

// `"<exe>" -runservice`, the launcher's binary path.
std::wstring LauncherBinaryPath(const std::wstring& exePath);
