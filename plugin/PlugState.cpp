/*
 * Keeps the plug-in's process-wide state in file-local globals behind the calls PlugState.h
 * declares. Each storing export saves the installer's parameters here, and the installer callbacks
 * read them. RunWizardScript counts how deeply script functions are nested, which is what
 * ScriptRunning reports. A close kept by CloseAfterRunningScript runs once the outermost function
 * returns, unless ExitNsDui was called meanwhile.
 */
#include "plugin/PlugState.h"

namespace plug {

namespace {

CallParams g_params;
IPlugWindow* g_current = nullptr;
int g_scriptDepth = 0;
int g_closeAfterScript = 0; // the close button's function address, or 0
bool g_exitRequested = false;

UINT_PTR DoNothingCallback(NsisCallbackMessage) { return 0; }

} // namespace

void StoreCallParams(const CallParams& params) { g_params = params; }
const CallParams& StoredCallParams() { return g_params; }

IPlugWindow* CurrentWindow() { return g_current; }
void SetCurrentWindow(IPlugWindow* window) { g_current = window; }
void ForgetWindow(IPlugWindow* window) {
  if (g_current == window) g_current = nullptr;
}

void RegisterWithInstaller() {
  if (g_params.extra != nullptr && g_params.extra->RegisterPluginCallback != nullptr) {
    g_params.extra->RegisterPluginCallback(PluginModule(), DoNothingCallback);
  }
}

bool RunScriptFunction(int address) {
  if (g_params.extra == nullptr || g_params.extra->ExecuteCodeSegment == nullptr) return false;
  // The script binds GetFunctionAddress's value, which is one above the code segment, so a bound
  // 42 runs segment 41.
  g_params.extra->ExecuteCodeSegment(address - 1, nullptr);
  return true;
}

bool ScriptRunning() { return g_scriptDepth > 0; }

void RunWizardScript(int address) {
  ++g_scriptDepth;
  RunScriptFunction(address);
  --g_scriptDepth;
  // Only the outermost return runs a kept close, and clearing it first keeps the nested call from
  // running it again.
  if (g_scriptDepth > 0 || g_closeAfterScript == 0) return;
  int close = g_closeAfterScript;
  g_closeAfterScript = 0;
  // A function that ended the installer itself has already done what the close would.
  if (!g_exitRequested) RunWizardScript(close);
}

void CloseAfterRunningScript(int closeAddress) { g_closeAfterScript = closeAddress; }

bool ExitRequested() { return g_exitRequested; }
void SetExitRequested() { g_exitRequested = true; }

HMODULE PluginModule() {
  HMODULE module = nullptr;
  ::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&PluginModule), &module);
  return module;
}

} // namespace plug
