// The main window on a machine whose companion service starts automatically but is stopped:
// a check finds that one problem and the repair starts the service.
#pragma once

#include <windows.h>

#include "engine/MemoryServiceControl.h"
#include "engine/ServiceControl.h"
#include "windows/ToolWnd.h"

namespace uitest {

// Shown, not yet painted; nullptr when it cannot be created. Never deleted: detached run
// threads may still hold it when the test ends.
inline CToolWnd* OpenWindowWithStoppedCompanion(MemoryServiceControl& services) {
  MemoryService companion;
  companion.startType = svc::kAutoStart;
  companion.state = svc::kStopped;
  services.Add(kCompanionServiceName, companion);
  auto* window = new CToolWnd();
  window->Context().services = &services;
  window->Context().timings.animationStepMs = 5;
  if (!window->Create(nullptr, L"Quorvane", 0x00020100, WS_EX_WINDOWEDGE)) return nullptr;
  ::ShowWindow(window->GetHWND(), SW_SHOW);
  return window;
}

}  // namespace uitest
