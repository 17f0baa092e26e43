// The launcher service's process: started as "QuorvaneSvr" with "-runservice" at every system
// start, it starts the boot pass ("runhide"). Its registration is engine/LauncherRegistration.
#pragma once

#include <windows.h>

#include <string>

#include "engine/LauncherRegistration.h"

// The "runservice" mode. Started by the service manager, it speaks the service protocol:
// reports running, starts `"<exe>" runhide` hidden, waits for it (or a stop control) and
// reports stopped. Started any other way, it starts the boot pass and waits for it. False
// when the boot pass could not be started.
bool LaunchBootRepairProcess(const std::wstring& exePath);
// The plain launch: `"<exe>" runhide`, hidden, waited for without limit.
bool RunBootRepairAndWait(const std::wstring& exePath);
