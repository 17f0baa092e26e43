// Runs tests/wine/a11y_reader.exe, the screen reader of the tests, against this process's
// windows. While it runs, this thread keeps handling messages: the reader's calls reach the
// windows as sent messages and COM calls that only this thread's message loop delivers.
#pragma once

#include <windows.h>
#include <oleacc.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/wine/ui_driver.h"

namespace reader {

struct Child {
  long id = 0;
  long role = 0;
  long state = 0;
  RECT place{};
  std::string name, value, action;
  long hit = 0;
};

struct View {
  long role = 0;
  std::string name;
  size_t count = 0;
  bool parent = false;
  std::string navigation;
  std::vector<Child> children;
};

inline std::wstring Exe() { return QV_A11Y_READER; }

// Starts the reader with `args`; the process handle, or nullptr.
inline HANDLE Start(const std::wstring& args) {
  std::wstring line = L"\"" + Exe() + L"\" " + args;
  STARTUPINFOW si{};
  si.cb = sizeof(si);
  PROCESS_INFORMATION pi{};
  if (!::CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return nullptr;
  ::CloseHandle(pi.hThread);
  return pi.hProcess;
}

// Handles this thread's messages until `handle` is signalled or `ms` pass; true when signalled.
inline bool PumpUntilSignalled(HANDLE handle, DWORD ms) {
  const DWORD start = ::GetTickCount();
  for (;;) {
    DWORD elapsed = ::GetTickCount() - start;
    if (elapsed >= ms) return false;
    DWORD wait = ::MsgWaitForMultipleObjects(1, &handle, FALSE, ms - elapsed, QS_ALLINPUT);
    if (wait == WAIT_OBJECT_0) return true;
    uitest::PumpOnce();
  }
}

// Runs the reader to its end; its exit code, or -1 when it could not start or did not end.
inline int Run(const std::wstring& args) {
  HANDLE process = Start(args);
  if (process == nullptr) return -1;
  DWORD code = static_cast<DWORD>(-1);
  if (PumpUntilSignalled(process, 30000)) ::GetExitCodeProcess(process, &code);
  else ::TerminateProcess(process, 9);
  ::CloseHandle(process);
  return static_cast<int>(code);
}

inline std::wstring HwndArg(HWND window) { return std::to_wstring(reinterpret_cast<INT_PTR>(window)); }

inline std::wstring TempFile(const wchar_t* name) {
  wchar_t dir[MAX_PATH] = L"";
  ::GetTempPathW(MAX_PATH, dir);
  return std::wstring(dir) + name;
}

inline std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> fields;
  std::stringstream in(line);
  std::string field;
  while (std::getline(in, field, '\t')) fields.push_back(field);
  if (!line.empty() && line.back() == '\t') fields.emplace_back();
  return fields;
}

// What the reader sees of `window`; `ok` false when it could not read it.
inline View Read(HWND window, bool* ok) {
  const std::wstring file = TempFile(L"qv_reader_dump.txt");
  ::DeleteFileW(file.c_str());
  View view;
  *ok = Run(L"dump " + HwndArg(window) + L" \"" + file + L"\"") == 0;
  std::ifstream in(std::filesystem::path(file), std::ios::binary);
  std::string line;
  while (*ok && std::getline(in, line)) {
    std::vector<std::string> f = Fields(line);
    while (f.size() < 10) f.emplace_back();
    if (f[0] == "client") {
      view.role = std::stol(f[1]);
      view.name = f[2];
      view.count = std::stoul(f[3]);
      view.parent = f[4] == "1";
      view.navigation = f[5];
    } else if (f[0] == "child") {
      Child c;
      c.id = std::stol(f[1]);
      c.role = std::stol(f[2]);
      c.state = std::stol(f[3]);
      long x = 0, y = 0, w = 0, h = 0;
      std::sscanf(f[4].c_str(), "%ld,%ld,%ld,%ld", &x, &y, &w, &h);
      c.place = RECT{x, y, x + w, y + h};
      c.name = f[5];
      c.value = f[6];
      c.action = f[7];
      c.hit = std::stol(f[8]);
      view.children.push_back(c);
    }
  }
  return view;
}

// The reader's default action on the visible child named `name` (UTF-16); true when done.
inline bool Press(HWND window, const std::wstring& name) {
  return Run(L"press " + HwndArg(window) + L" \"" + name + L"\"") == 0;
}

// The object events the reader hears from this process, from Listen until Heard.
class Listener {
 public:
  // Starts the reader's hook and waits until it is in place.
  bool Listen() {
    static int listeners = 0;
    file_ = TempFile((L"qv_reader_events" + std::to_wstring(++listeners) + L".txt").c_str());
    ::DeleteFileW(file_.c_str());
    const std::wstring ready = L"qv_reader_ready_" + std::to_wstring(::GetCurrentProcessId());
    readyEvent_ = ::CreateEventW(nullptr, TRUE, FALSE, ready.c_str());
    process_ = Start(L"events " + std::to_wstring(::GetCurrentProcessId()) + L" \"" + file_ + L"\" " + ready);
    return process_ != nullptr && PumpUntilSignalled(readyEvent_, 10000);
  }
  // Raises the end mark and waits for the reader to reach it: every event raised before it has
  // then been heard (WinEvents reach an out-of-context hook in the order they were raised).
  // Each line: EVENT(hex) CHILD NAME-OR-VALUE.
  std::vector<std::vector<std::string>> Heard(HWND window) {
    ::NotifyWinEvent(EVENT_OBJECT_NAMECHANGE, window, OBJID_CLIENT, kEndMark);
    std::vector<std::vector<std::string>> events;
    if (!PumpUntilSignalled(process_, 20000)) return events;
    std::ifstream in(std::filesystem::path(file_), std::ios::binary);
    for (std::string line; std::getline(in, line);) events.push_back(Fields(line));
    return events;
  }
  ~Listener() {
    if (process_ != nullptr) {
      ::TerminateProcess(process_, 9);
      ::CloseHandle(process_);
    }
    if (readyEvent_ != nullptr) ::CloseHandle(readyEvent_);
  }
  static constexpr LONG kEndMark = 0x7FFF0001;

 private:
  std::wstring file_;
  HANDLE readyEvent_ = nullptr;
  HANDLE process_ = nullptr;
};

}  // namespace reader
