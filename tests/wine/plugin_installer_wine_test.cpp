// The product's installer script, built by makensis as an amd64-unicode installer around the
// Unicode plug-in, run under Wine + Xvfb and clicked through like a person would: change the
// folder in the shell's chooser, install, then uninstall with the installed uninstaller.
#include <gtest/gtest.h>
#include <shlobj.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <vector>

#include "tests/wine/plugin_host.h"
#include "tests/wine/wizard_driver.h"

namespace {

namespace fs = std::filesystem;

using namespace wizdrive;

void ClickAt(HWND hwnd, POINT at) { plughost::Click(hwnd, at.x, at.y); }

std::string ReadTrace(const fs::path& trace) {
  std::stringstream text;
  text << std::ifstream(trace, std::ios::binary).rdbuf();
  return text.str();
}

void Shot(HWND hwnd, const wchar_t* name) {
  fs::create_directories(QV_SHOT_DIR);
  ::UpdateWindow(hwnd);  // the screen shows what the last paint drew
  EXPECT_TRUE(plughost::SaveWindowPng(hwnd, std::wstring(QV_SHOT_DIR) + L"/" + name + L".png"));
}

// Picks `folder` in the installer's folder chooser.
void ChooseFolderOf(DWORD pid, const std::wstring& folder) {
  HWND dialog = FindVisibleWindow(L"#32770", pid, 10000);
  ASSERT_NE(dialog, nullptr) << "no folder chooser";
  ASSERT_TRUE(ChooseFolder(dialog, pid, folder));
}

// Ends a process of the test that is still running when the test stops early, so that its
// window cannot be mistaken for the next run's.
class EndOnExit {
 public:
  explicit EndOnExit(HANDLE process) : process_(process) {}
  ~EndOnExit() {
    if (::WaitForSingleObject(process_, 0) == WAIT_TIMEOUT) ::TerminateProcess(process_, 1);
    ::CloseHandle(process_);
  }
  EndOnExit(const EndOnExit&) = delete;
  EndOnExit& operator=(const EndOnExit&) = delete;

 private:
  HANDLE process_;
};

// The exit code of `process`; a process still running after 30 s is ended so that it cannot
// get in the way of later runs.
DWORD WaitExit(HANDLE process) {
  bool ended = ::WaitForSingleObject(process, 30000) == WAIT_OBJECT_0;
  EXPECT_TRUE(ended);
  if (!ended) ::TerminateProcess(process, 12345);
  DWORD code = 12345;
  ::GetExitCodeProcess(process, &code);
  return code;
}

TEST(RealInstaller, InstallsIntoTheChosenFolderThenUninstalls) {
  wchar_t temp[MAX_PATH];
  ::GetTempPathW(MAX_PATH, temp);
  const fs::path trace = fs::path(temp) / L"qv_wizard_trace.txt";
  const fs::path parent = L"C:\\QvWizardTarget";
  const fs::path target = parent / L"Quorvane";
  fs::remove(trace);
  fs::remove_all(parent);
  fs::create_directories(parent);

  // ---- install
  STARTUPINFOW si = {};
  si.cb = sizeof(si);
  PROCESS_INFORMATION pi = {};
  std::wstring command = L"\"" QV_TEST_INSTALLER L"\"";
  ASSERT_TRUE(::CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
  ::CloseHandle(pi.hThread);
  EndOnExit installer(pi.hProcess);
  HWND wizard = FindVisibleWindow(L"QuorvanePlugInstallWnd", pi.dwProcessId, 30000);
  ASSERT_NE(wizard, nullptr);
  ASSERT_TRUE(WaitPainted(wizard, kInstallBtn));
  Shot(wizard, L"real_install_page0");

  ClickAt(wizard, kChangeFolderBtn);
  ChooseFolderOf(pi.dwProcessId, parent.wstring());
  Shot(wizard, L"real_install_page0_folder");
  const ULONGLONG installStart = Now();
  ClickAt(wizard, kInstallBtn);
  EXPECT_EQ(WaitExit(pi.hProcess), 0u);
#ifdef QV_HAS_APP
  // The finish starts the installed program; closed from outside, it ends.
  HWND program = FindVisibleWindow(L"ToolWnd", 0, 30000, L"Quorvane.exe", installStart);
  EXPECT_NE(program, nullptr) << "the installed program did not open after the finish";
  if (program != nullptr) {
    DWORD programPid = 0;
    ::GetWindowThreadProcessId(program, &programPid);
    HANDLE app = ::OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE | PROCESS_QUERY_INFORMATION, FALSE, programPid);
    ASSERT_NE(app, nullptr);
    EndOnExit appEnds(app);
    ::PostMessageW(program, WM_CLOSE, 0, 0);
    EXPECT_EQ(::WaitForSingleObject(app, 15000), WAIT_OBJECT_0) << "the program did not end when closed";
  }
#endif

  EXPECT_TRUE(fs::exists(target / L"uninst.exe"));
#ifdef QV_HAS_APP
  EXPECT_TRUE(fs::exists(target / L"Quorvane.exe"));
#endif
  std::string installTrace = ReadTrace(trace);
  EXPECT_NE(installTrace.find("InitWnd "), std::string::npos) << installTrace;
  size_t init = installTrace.find("InitWnd ");
  EXPECT_NE(installTrace.substr(init, 10), "InitWnd 0\r") << installTrace;
  EXPECT_NE(installTrace.find("ShowMainWnd\r\n"
                              "SelectInstallDir C:\\QvWizardTarget\\Quorvane\\\r\n"
                              "GetInstallDir C:\\QvWizardTarget\\Quorvane\r\n"  // $INSTDIR drops the backslash
                              "Installed\r\n"),
            std::string::npos)
      << installTrace;

  // ---- uninstall: the uninstaller runs a copy of itself from the temporary folder
  fs::remove(trace);
  std::wstring uninstall = L"\"" + (target / L"uninst.exe").wstring() + L"\"";
  const ULONGLONG uninstallStart = Now();
  ASSERT_TRUE(::CreateProcessW(nullptr, uninstall.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
  ::CloseHandle(pi.hThread);
  ::CloseHandle(pi.hProcess);
  // The copy is the installer's uninstaller program under its temporary name.
  HWND unwizard = FindVisibleWindow(L"QuorvanePlugUninstallWnd", 0, 30000, L"Un.exe", uninstallStart);
  ASSERT_NE(unwizard, nullptr);
  DWORD pid = 0;
  ::GetWindowThreadProcessId(unwizard, &pid);
  HANDLE copy = ::OpenProcess(SYNCHRONIZE | PROCESS_QUERY_INFORMATION | PROCESS_TERMINATE, FALSE, pid);
  ASSERT_NE(copy, nullptr);
  EndOnExit uninstaller(copy);
  ASSERT_TRUE(WaitPainted(unwizard, kUninstallBtn));
  Shot(unwizard, L"real_uninstall_page0");
  // The finish page's button is the only control ever painted at kFinishBtn; the first page
  // shows the backdrop there.
  const COLORREF backdrop = plughost::ClientPixel(unwizard, kFinishBtn.x, kFinishBtn.y);
  ClickAt(unwizard, kUninstallBtn);
  bool finishShown = false;
  for (int i = 0; i < 600 && !finishShown; ++i) {
    finishShown = plughost::ClientPixel(unwizard, kFinishBtn.x, kFinishBtn.y) != backdrop;
    if (!finishShown) ::Sleep(50);
  }
  ASSERT_TRUE(finishShown) << "no finish page; trace:\n" << ReadTrace(trace);
  ASSERT_TRUE(WaitPainted(unwizard, kFinishBtn));
  Shot(unwizard, L"real_uninstall_page2");
  ClickAt(unwizard, kFinishBtn);
  EXPECT_EQ(WaitExit(copy), 0u);

  EXPECT_FALSE(fs::exists(target)) << "install folder left behind";
  std::string uninstallTrace = ReadTrace(trace);
  EXPECT_NE(uninstallTrace.find("un.ShowMainWnd\r\nun.UninstallServ\r\nun.Removed\r\nun.ExitNsDui\r\n"),
            std::string::npos)
      << uninstallTrace;
  fs::remove_all(parent);
}

// ---- What the installer and the uninstaller report, and how their wizards close -------------

const wchar_t kUninstallKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Quorvane";
const wchar_t kProductKey[] = L"Software\\Quorvane";

fs::path TraceFile() {
  wchar_t temp[MAX_PATH];
  ::GetTempPathW(MAX_PATH, temp);
  return fs::path(temp) / L"qv_wizard_trace.txt";
}

// The installer's and uninstaller's working folders in %TEMP% (ns*.tmp, ~nsu*.tmp).
std::set<std::wstring> InstallerTempFolders() {
  wchar_t temp[MAX_PATH];
  ::GetTempPathW(MAX_PATH, temp);
  std::set<std::wstring> found;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(temp, ec)) {
    std::wstring name = entry.path().filename().wstring();
    for (auto& c : name) c = static_cast<wchar_t>(towlower(c));
    bool nsis = (name.rfind(L"ns", 0) == 0 || name.rfind(L"~nsu", 0) == 0) && name.size() > 4 &&
                name.compare(name.size() - 4, 4, L".tmp") == 0;
    if (nsis) found.insert(name);
  }
  return found;
}

std::wstring RegText(const wchar_t* key, const wchar_t* value) {
  wchar_t text[1024] = {};
  DWORD size = sizeof(text);
  if (::RegGetValueW(HKEY_LOCAL_MACHINE, key, value, RRF_RT_REG_SZ, nullptr, text, &size) != ERROR_SUCCESS) return {};
  return text;
}

bool KeyExists(const wchar_t* key) {
  HKEY h = nullptr;
  if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, key, 0, KEY_READ, &h) != ERROR_SUCCESS) return false;
  ::RegCloseKey(h);
  return true;
}

// No installation left by an earlier case: the entries that name one, and the folders.
void ForgetInstallations(const std::vector<fs::path>& folders) {
  ::RegDeleteTreeW(HKEY_LOCAL_MACHINE, kUninstallKey);
  ::RegDeleteTreeW(HKEY_LOCAL_MACHINE, kProductKey);
  std::error_code ec;
  for (const auto& f : folders) fs::remove_all(f, ec);
}

struct Started {
  HANDLE process = nullptr;
  DWORD pid = 0;
};

Started Start(std::wstring commandLine) {
  STARTUPINFOW si = {};
  si.cb = sizeof(si);
  PROCESS_INFORMATION pi = {};
  Started s;
  if (!::CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
    ADD_FAILURE() << "cannot start " << plughost::Narrow(commandLine);
    return s;
  }
  ::CloseHandle(pi.hThread);
  s.process = pi.hProcess;
  s.pid = pi.dwProcessId;
  return s;
}

// The Windows exit code of a command run to its end (the Linux status would keep 8 bits).
DWORD ExitCodeOf(const std::wstring& commandLine) {
  Started s = Start(commandLine);
  if (s.process == nullptr) return 12345;
  EndOnExit ends(s.process);
  return WaitExit(s.process);
}

std::wstring Installer(const std::wstring& args) { return L"\"" QV_TEST_INSTALLER L"\" " + args; }

// A file held open without sharing, as a running program or an editor holds it.
class HeldFile {
 public:
  explicit HeldFile(const fs::path& path) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << "held";
    handle_ = ::CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_NE(handle_, INVALID_HANDLE_VALUE) << path;
  }
  ~HeldFile() { Release(); }
  void Release() {
    if (handle_ != INVALID_HANDLE_VALUE) ::CloseHandle(handle_);
    handle_ = INVALID_HANDLE_VALUE;
  }
  HeldFile(const HeldFile&) = delete;
  HeldFile& operator=(const HeldFile&) = delete;

 private:
  HANDLE handle_ = INVALID_HANDLE_VALUE;
};

bool WaitTrace(const std::string& line, DWORD timeoutMs = 30000) {
  DWORD end = ::GetTickCount() + timeoutMs;
  while (ReadTrace(TraceFile()).find(line) == std::string::npos) {
    if (static_cast<int>(::GetTickCount() - end) >= 0) return false;
    ::Sleep(50);
  }
  return true;
}

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

enum class CloseBy { Message, SystemMenu, AltF4 };

const char* Name(CloseBy how) {
  switch (how) {
    case CloseBy::Message: return "WM_CLOSE";
    case CloseBy::SystemMenu: return "SC_CLOSE";
    case CloseBy::AltF4: return "Alt+F4";
  }
  return "?";
}

void PostClose(HWND w, CloseBy how) {
  switch (how) {
    case CloseBy::Message: ::PostMessageW(w, WM_CLOSE, 0, 0); break;
    // What the taskbar's and the system menu's close send.
    case CloseBy::SystemMenu: ::PostMessageW(w, WM_SYSCOMMAND, SC_CLOSE, 0); break;
    // The key as it arrives: F4 with the context (Alt held) bit.
    case CloseBy::AltF4:
      ::PostMessageW(w, WM_SYSKEYDOWN, VK_F4, 0x20000001 | (::MapVirtualKeyW(VK_F4, MAPVK_VK_TO_VSC) << 16));
      ::PostMessageW(w, WM_SYSKEYUP, VK_F4, 0xE0000001 | (::MapVirtualKeyW(VK_F4, MAPVK_VK_TO_VSC) << 16));
      break;
  }
}

// Closes the wizard `how` until its process ends (a close that arrives while the script still
// finishes a step is refused, so it is asked again), and gives the process's exit code.
DWORD CloseUntilEnded(HWND wizard, HANDLE process, CloseBy how) {
  for (int i = 0; i < 30; ++i) {
    if (::IsWindow(wizard)) PostClose(wizard, how);
    if (::WaitForSingleObject(process, 1000) == WAIT_OBJECT_0) break;
  }
  return WaitExit(process);
}

HWND OpenWizard(const Started& s, const wchar_t* windowClass, POINT painted) {
  HWND w = FindVisibleWindow(windowClass, s.pid, 30000);
  if (w != nullptr && !WaitPainted(w, painted)) return nullptr;
  return w;
}

const fs::path kCodesRoot = L"C:\\QvExitCodes";

// Every exit code of the silent installer and of the published quiet uninstall, each with a
// held file and without: measured as Windows reports them.
TEST(RealInstaller, SilentInstallAndQuietUninstallTellTheTruth) {
  const fs::path dir = kCodesRoot / L"Quorvane";
  ForgetInstallations({kCodesRoot});
  struct InstallCase {
    const char* what;
    const wchar_t* held;  // a file of the folder held open while the installer runs, or null
    DWORD code;
  };
  const InstallCase installs[] = {
      {"the uninstaller cannot be written", L"uninst.exe", 1},
      {"the program still runs", L"Quorvane.exe", 2},
      {"nothing held", nullptr, 0},
  };
  for (const InstallCase& c : installs) {
    SCOPED_TRACE(c.what);
    ForgetInstallations({kCodesRoot});
    std::unique_ptr<HeldFile> held;
    if (c.held != nullptr) held = std::make_unique<HeldFile>(dir / c.held);
    EXPECT_EQ(ExitCodeOf(Installer(L"/S /D=" + dir.wstring())), c.code);
  }
  // The last case installed: the entry runs the real uninstall and waits for it.
  ASSERT_TRUE(fs::exists(dir / L"uninst.exe"));
  const std::wstring quiet = RegText(kUninstallKey, L"QuietUninstallString");
  EXPECT_EQ(quiet, L"\"" + (dir / L"uninst.exe").wstring() + L"\" /S _?=" + dir.wstring());

  struct UninstallCase {
    const char* what;
    const wchar_t* held;
    DWORD code;
  };
  const UninstallCase uninstalls[] = {
      {"nothing held", nullptr, 0},
      {"the settings file held", L"Quorvane.cfg", 3010},
  };
  for (const UninstallCase& c : uninstalls) {
    SCOPED_TRACE(c.what);
    if (!KeyExists(kUninstallKey)) {
      ForgetInstallations({kCodesRoot});
      ASSERT_EQ(ExitCodeOf(Installer(L"/S /D=" + dir.wstring())), 0u);
    }
    std::unique_ptr<HeldFile> held;
    if (c.held != nullptr) held = std::make_unique<HeldFile>(dir / c.held);
    EXPECT_EQ(ExitCodeOf(RegText(kUninstallKey, L"QuietUninstallString")), c.code);
    // Measured at its end, the uninstall is done: entry gone, and only the uninstaller itself
    // (scheduled for the restart) and the held file are left.
    EXPECT_FALSE(KeyExists(kUninstallKey));
    EXPECT_FALSE(fs::exists(dir / L"Quorvane.exe"));
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(dir, ec)) {
      std::wstring name = entry.path().filename().wstring();
      EXPECT_TRUE(_wcsicmp(name.c_str(), L"uninst.exe") == 0 || (c.held != nullptr && name == c.held))
          << plughost::Narrow(name) << " left behind";
    }
  }
  ForgetInstallations({kCodesRoot});
}

// A close through the system on each page does what that page's close button does: the
// process ends with the page's code and leaves nothing in %TEMP%; while files are removed it
// is refused.
TEST(RealInstaller, SystemCloseOnEveryWizardPageEndsLikeItsCloseButton) {
  const fs::path root = L"C:\\QvCloses";
  const fs::path dir = root / L"Quorvane";
  ForgetInstallations({root});
  const std::set<std::wstring> tempBefore = InstallerTempFolders();

  // Install wizard, start page, by each way of closing: code 1, nothing installed.
  for (CloseBy how : {CloseBy::Message, CloseBy::SystemMenu, CloseBy::AltF4}) {
    SCOPED_TRACE(Name(how));
    Started s = Start(Installer(L"/D=" + dir.wstring()));
    ASSERT_NE(s.process, nullptr);
    EndOnExit ends(s.process);
    HWND wizard = OpenWizard(s, L"QuorvanePlugInstallWnd", kInstallBtn);
    ASSERT_NE(wizard, nullptr);
    PostClose(wizard, how);
    EXPECT_EQ(WaitExit(s.process), 1u);
    EXPECT_FALSE(fs::exists(dir));
  }

  // Install wizard, installing page, after a failed step: an honest message instead of 100 %,
  // no program started, and closing gives 1.
  {
    fs::remove(TraceFile());
    HeldFile held(dir / L"uninst.exe");
    Started s = Start(Installer(L"/D=" + dir.wstring()));
    ASSERT_NE(s.process, nullptr);
    EndOnExit ends(s.process);
    HWND wizard = OpenWizard(s, L"QuorvanePlugInstallWnd", kInstallBtn);
    ASSERT_NE(wizard, nullptr);
    plughost::Click(wizard, kInstallBtn.x, kInstallBtn.y);
    ASSERT_TRUE(WaitTrace("InstallIncomplete")) << ReadTrace(TraceFile());
    Shot(wizard, L"real_install_incomplete");
    EXPECT_TRUE(::IsWindowVisible(wizard));
    EXPECT_EQ(CloseUntilEnded(wizard, s.process, CloseBy::SystemMenu), 1u);
    EXPECT_EQ(ReadTrace(TraceFile()).find("Installed\r"), std::string::npos);
  }
  ForgetInstallations({root});

  // Uninstall wizard (run in place, so the process started is the uninstaller): the
  // confirmation page gives 1 and removes nothing; the uninstalling page refuses a close while
  // it waits for a held program file, then reports the leftover, and closing gives 3010; the
  // finish page gives 0.
  struct UninstallPage {
    const char* what;
    const wchar_t* held;
    bool clickUninstall;
    CloseBy how;
    DWORD code;
  };
  const UninstallPage pages[] = {
      {"confirmation page", nullptr, false, CloseBy::SystemMenu, 1},
      {"uninstalling page, program file held", L"Quorvane.exe", true, CloseBy::Message, 3010},
      {"finish page", nullptr, true, CloseBy::AltF4, 0},
  };
  for (const UninstallPage& p : pages) {
    SCOPED_TRACE(p.what);
    ForgetInstallations({root});
    ASSERT_EQ(ExitCodeOf(Installer(L"/S /D=" + dir.wstring())), 0u);
    std::unique_ptr<HeldFile> held;
    if (p.held != nullptr) held = std::make_unique<HeldFile>(dir / p.held);
    fs::remove(TraceFile());
    Started s = Start(L"\"" + (dir / L"uninst.exe").wstring() + L"\" _?=" + dir.wstring());
    ASSERT_NE(s.process, nullptr);
    EndOnExit ends(s.process);
    HWND wizard = OpenWizard(s, L"QuorvanePlugUninstallWnd", kUninstallBtn);
    ASSERT_NE(wizard, nullptr);
    if (p.clickUninstall) {
      plughost::Click(wizard, kUninstallBtn.x, kUninstallBtn.y);
      if (p.held != nullptr) {
        // The close arrives while the uninstaller waits for the file: handled, and refused.
        ASSERT_TRUE(WaitTrace("un.UninstallServ"));
        DWORD_PTR ignored = 0;
        EXPECT_TRUE(::SendMessageTimeoutW(wizard, WM_CLOSE, 0, 0, SMTO_NORMAL, 10000, &ignored));
        EXPECT_TRUE(::IsWindowVisible(wizard));
        EXPECT_EQ(::WaitForSingleObject(s.process, 0), static_cast<DWORD>(WAIT_TIMEOUT));
        ASSERT_TRUE(WaitTrace("un.Leftovers"));
      } else {
        ASSERT_TRUE(WaitTrace("un.Removed"));
      }
    }
    EXPECT_EQ(CloseUntilEnded(wizard, s.process, p.how), p.code);
    EXPECT_EQ(KeyExists(kUninstallKey), !p.clickUninstall);
  }
  ForgetInstallations({root});
  EXPECT_EQ(InstallerTempFolders(), tempBefore) << "an installer left its working folder in %TEMP%";
}

// The wait for a running program takes a close at once and ends the installer cleanly; the
// install button pressed again meanwhile starts nothing.
TEST(RealInstaller, CloseDuringTheWaitForTheProgramEndsTheInstaller) {
  const fs::path root = L"C:\\QvWaitClose";
  const fs::path dir = root / L"Quorvane";
  ForgetInstallations({root});
  const std::set<std::wstring> tempBefore = InstallerTempFolders();
  fs::remove(TraceFile());
  {
    HeldFile program(dir / L"Quorvane.exe");  // a program that does not close
    Started s = Start(Installer(L"/D=" + dir.wstring()));
    ASSERT_NE(s.process, nullptr);
    EndOnExit ends(s.process);
    HWND wizard = OpenWizard(s, L"QuorvanePlugInstallWnd", kInstallBtn);
    ASSERT_NE(wizard, nullptr);
    plughost::Click(wizard, kInstallBtn.x, kInstallBtn.y);
    ASSERT_TRUE(WaitTrace("WaitingForProgram"));
    plughost::Click(wizard, kInstallBtn.x, kInstallBtn.y);
    PostClose(wizard, CloseBy::AltF4);
    EXPECT_EQ(WaitExit(s.process), 1u);
  }
  const std::string trace = ReadTrace(TraceFile());
  EXPECT_NE(trace.find("WaitingForProgram\r\nWaitClosed\r\nExitNsDui\r\n"), std::string::npos) << trace;
  EXPECT_EQ(Count(trace, "GetInstallDir"), 1u) << trace;
  EXPECT_EQ(InstallerTempFolders(), tempBefore);
  ForgetInstallations({root});
}

// One installation: an install into a second folder is refused, silently with code 1 and in
// the wizard with a message, and the first stays installed and uninstallable.
TEST(RealInstaller, InstallIntoASecondFolderIsRefused) {
  const fs::path first = L"C:\\QvFirst\\Quorvane";
  const fs::path second = L"C:\\QvSecond\\Quorvane";
  ForgetInstallations({L"C:\\QvFirst", L"C:\\QvSecond"});
  ASSERT_EQ(ExitCodeOf(Installer(L"/S /D=" + first.wstring())), 0u);
  EXPECT_EQ(ExitCodeOf(Installer(L"/S /D=" + second.wstring())), 1u);
  EXPECT_FALSE(fs::exists(second / L"uninst.exe"));
  EXPECT_EQ(RegText(kUninstallKey, L"InstallLocation"), first.wstring());

  fs::remove(TraceFile());
  Started s = Start(Installer(L"/D=" + second.wstring()));
  ASSERT_NE(s.process, nullptr);
  {
    EndOnExit ends(s.process);
    HWND wizard = OpenWizard(s, L"QuorvanePlugInstallWnd", kInstallBtn);
    ASSERT_NE(wizard, nullptr);
    plughost::Click(wizard, kInstallBtn.x, kInstallBtn.y);
    ASSERT_TRUE(WaitTrace("InstalledElsewhere"));
    Shot(wizard, L"real_install_elsewhere");
    EXPECT_EQ(CloseUntilEnded(wizard, s.process, CloseBy::Message), 1u);
  }
  EXPECT_FALSE(fs::exists(second / L"uninst.exe"));

  EXPECT_EQ(ExitCodeOf(RegText(kUninstallKey, L"QuietUninstallString")), 0u);
  EXPECT_FALSE(KeyExists(kUninstallKey));
  ForgetInstallations({L"C:\\QvFirst", L"C:\\QvSecond"});
}

// A key typed into a wizard of another process: posted to its window, it takes the way of a
// typed key through that thread's queue and TranslateMessage. Posted rather than sent with
// SendInput, which would go to whatever window the shared display has in front.
void PressKey(HWND wizard, UINT key, int times = 1) {
  const LPARAM scan = static_cast<LPARAM>(::MapVirtualKeyW(key, MAPVK_VK_TO_VSC)) << 16;
  for (int i = 0; i < times; ++i) {
    ::PostMessageW(wizard, WM_KEYDOWN, key, 1 | scan);
    ::PostMessageW(wizard, WM_KEYUP, key, 1 | scan | (LPARAM(3) << 30));
  }
}

// The pixel at `at` once it has held one value for a quarter of a second: a page still
// painting, or a repaint under way, is not taken for the state being compared.
COLORREF SettledPixel(HWND hwnd, POINT at) {
  COLORREF last = plughost::ClientPixel(hwnd, at.x, at.y);
  for (int same = 0, tries = 0; same < 5 && tries < 200; ++tries) {
    ::Sleep(50);
    const COLORREF now = plughost::ClientPixel(hwnd, at.x, at.y);
    same = now == last ? same + 1 : 0;
    last = now;
  }
  return last;
}

// Waits until the pixel at `at` is (or, with `differs`, is no longer) `colour`.
bool WaitPixel(HWND hwnd, POINT at, COLORREF colour, bool differs, DWORD timeoutMs = 10000) {
  for (DWORD waited = 0; waited < timeoutMs; waited += 50) {
    if ((plughost::ClientPixel(hwnd, at.x, at.y) != colour) == differs) return true;
    ::Sleep(50);
  }
  return false;
}

// An install and an uninstall with keys alone. Install: Tab to the licence box, Space clears
// it (立即安装 greys out) and ticks it again, Tab on to 立即安装 and Enter. Uninstall: Enter with
// nothing focused presses 开始卸载, the page's main action; on the finish page Tab to 卸载完成
// and Enter.
TEST(RealInstaller, InstallAndUninstallByKeyboardAlone) {
  // The wizard installs into the folder its page shows, which no key changes: the default one.
  const fs::path dir = L"C:\\Program Files (x86)\\Quorvane";
  ForgetInstallations({dir});
  fs::remove(TraceFile());
  const ULONGLONG installStart = Now();
  Started s = Start(Installer(L""));
  ASSERT_NE(s.process, nullptr);
  {
    EndOnExit ends(s.process);
    HWND wizard = OpenWizard(s, L"QuorvanePlugInstallWnd", kInstallBtn);
    ASSERT_NE(wizard, nullptr);
    // A point of 立即安装's face away from its text and its edges, where the focus cue runs.
    const POINT face = {kInstallBtn.x - 70, kInstallBtn.y - 15};
    const COLORREF enabled = SettledPixel(wizard, face);
    PressKey(wizard, VK_TAB, 5);  // 最小化, 关闭, 立即安装, 更改目录, the licence box
    PressKey(wizard, VK_SPACE);
    ASSERT_TRUE(WaitPixel(wizard, face, enabled, true)) << "Space on the licence box did not grey out 立即安装";
    Shot(wizard, L"keyboard_install_licence_cleared");
    // Back from grey; not compared with the first colour, which may be the hot one when the
    // pointer rests where an earlier case clicked.
    const COLORREF greyed = SettledPixel(wizard, face);
    PressKey(wizard, VK_SPACE);
    ASSERT_TRUE(WaitPixel(wizard, face, greyed, true)) << "Space again did not enable 立即安装";
    PressKey(wizard, VK_TAB, 4);  // the licence link, 最小化, 关闭, 立即安装
    PressKey(wizard, VK_RETURN);
    EXPECT_EQ(WaitExit(s.process), 0u) << ReadTrace(TraceFile());
  }
#ifdef QV_HAS_APP
  // The finish starts the installed program; closed from outside, it ends.
  if (HWND program = FindVisibleWindow(L"ToolWnd", 0, 30000, L"Quorvane.exe", installStart)) {
    DWORD programPid = 0;
    ::GetWindowThreadProcessId(program, &programPid);
    HANDLE app = ::OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE | PROCESS_QUERY_INFORMATION, FALSE, programPid);
    ASSERT_NE(app, nullptr);
    EndOnExit appEnds(app);
    ::PostMessageW(program, WM_CLOSE, 0, 0);
    EXPECT_EQ(::WaitForSingleObject(app, 15000), WAIT_OBJECT_0);
  }
#endif
  ASSERT_TRUE(fs::exists(dir / L"uninst.exe")) << "not installed by keyboard; trace:\n" << ReadTrace(TraceFile());

  const ULONGLONG uninstallStart = Now();
  Started u = Start(L"\"" + (dir / L"uninst.exe").wstring() + L"\"");
  ASSERT_NE(u.process, nullptr);
  ::CloseHandle(u.process);
  HWND unwizard = FindVisibleWindow(L"QuorvanePlugUninstallWnd", 0, 30000, L"Un.exe", uninstallStart);
  ASSERT_NE(unwizard, nullptr);
  DWORD pid = 0;
  ::GetWindowThreadProcessId(unwizard, &pid);
  HANDLE copy = ::OpenProcess(SYNCHRONIZE | PROCESS_QUERY_INFORMATION | PROCESS_TERMINATE, FALSE, pid);
  ASSERT_NE(copy, nullptr);
  EndOnExit uninstaller(copy);
  ASSERT_TRUE(WaitPainted(unwizard, kUninstallBtn));
  const COLORREF backdrop = plughost::ClientPixel(unwizard, kFinishBtn.x, kFinishBtn.y);
  PressKey(unwizard, VK_RETURN);
  ASSERT_TRUE(WaitPixel(unwizard, kFinishBtn, backdrop, true, 30000))
      << "Enter did not start the uninstall; trace:\n" << ReadTrace(TraceFile());
  ASSERT_TRUE(WaitPainted(unwizard, kFinishBtn));
  PressKey(unwizard, VK_TAB, 3);  // 最小化, 关闭, 卸载完成
  PressKey(unwizard, VK_RETURN);
  EXPECT_EQ(WaitExit(copy), 0u);
  EXPECT_FALSE(fs::exists(dir)) << "not uninstalled by keyboard";
  ForgetInstallations({dir});
}

#ifdef QV_HAS_APP
// The uninstaller asks the open program to close, as the installer does, and removes it.
TEST(RealInstaller, UninstallClosesTheOpenProgram) {
  const fs::path root = L"C:\\QvOpenProgram";
  const fs::path dir = root / L"Quorvane";
  ForgetInstallations({root});
  ASSERT_EQ(ExitCodeOf(Installer(L"/S /D=" + dir.wstring())), 0u);
  Started app = Start(L"\"" + (dir / L"Quorvane.exe").wstring() + L"\"");
  ASSERT_NE(app.process, nullptr);
  EndOnExit appEnds(app.process);
  ASSERT_NE(FindVisibleWindow(L"ToolWnd", app.pid, 30000), nullptr);
  EXPECT_EQ(ExitCodeOf(RegText(kUninstallKey, L"QuietUninstallString")), 0u);
  EXPECT_EQ(::WaitForSingleObject(app.process, 0), WAIT_OBJECT_0) << "the program still runs";
  EXPECT_FALSE(fs::exists(dir / L"Quorvane.exe"));
  ForgetInstallations({root});
}
#endif

}  // namespace
