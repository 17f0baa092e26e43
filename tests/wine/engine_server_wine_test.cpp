// The engine against the local vendor server and the real service manager: the check run's
// view order (cancelled at each test point), the fixture companion service in each state
// checked and repaired for real (reinstalled from the server when missing or when it will
// not start), Flash Player installers downloaded and run, and Quorvane.exe's boot pass
// started by its launcher service.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <iterator>
#include <thread>
#include <vector>

#include "app/LauncherService.h"
#include "core/StrUtil.h"
#include "core/SysUtil.h"
#include "engine/CompanionService.h"
#include "engine/FlashInstall.h"
#include "engine/FlashProbe.h"
#include "engine/MemoryServiceControl.h"
#include "engine/RecordingRunView.h"
#include "engine/Runs.h"
#include "engine_wine_util.h"
#include "VendorServerClient.h"

using namespace enginetest;

namespace {

using Lines = std::vector<std::string>;
std::string U8(const wchar_t* text) { return RecordingRunView::Utf8(text); }

bool CopyTo(const wchar_t* from, const std::wstring& relative) {
  std::wstring www = vendor::WwwDir();
  std::wstring path = www + L"\\" + relative;
  for (size_t i = www.size() + 1; i < path.size(); ++i)
    if (path[i] == L'\\') CreateDirectoryW(path.substr(0, i).c_str(), nullptr);
  return CopyFileW(from, path.c_str(), FALSE) != FALSE;
}

class ServerTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    CopyTo(QV_BRENWICK_FIXTURE, L"brenwick\\2.0.1.3\\BrenwickService.exe");
    CopyTo(QV_BRENWICK_FIXTURE, L"brenwick\\BrenwickService.exe");  // empty version segment
    for (const wchar_t* name :
         {L"flashplayerax_install_cn.exe", L"flashplayer_install_cn.exe", L"flashplayerpp_install_cn.exe"})
      CopyTo(QV_FLASH_FIXTURE, std::wstring(L"cdm\\latest\\") + name);
    CreateParentDirs(CompanionServiceFolder() + L"x");
  }
  void SetUp() override {
    ASSERT_TRUE(vendor::Ping()) << "the local vendor server is not running";
    ASSERT_TRUE(vendor::Reset("normal"));
    ClearFlash();
  }
  void TearDown() override { ClearFlash(); }
};

// A view that sets cancelCheck when it is asked for one given change: the run then meets
// the flag at its next test point, on its own thread, with no timing involved.
class CancellingView : public RecordingRunView {
 public:
  CancellingView(CheckContext& ctx, std::string trigger) : ctx_(ctx), trigger_(std::move(trigger)) {}
  void SetProgress(const std::wstring& control, int value) override {
    RecordingRunView::SetProgress(control, value);
    if ("progress " + Utf8(control) + "=" + std::to_string(value) == trigger_) ctx_.cancelCheck = true;
  }

 private:
  CheckContext& ctx_;
  std::string trigger_;
};

const std::string kTipService = "text checkTip=" + U8(L"正在检测:必要组件是否正常……");
const std::string kTipFlash = "text checkTip=" + U8(L"正在检测:Flash 版本……");

TEST_F(ServerTest, CheckRunOrderAndCancelPoints) {
  struct Case {
    const char* name;
    const char* scenario;
    bool cancelFirst;
    std::string trigger;
    Lines lines;
  };
  const Case cases[] = {
      {"full check",
       "normal",
       false,
       "",
       {kTipService, "progress check_progress=33", kTipFlash, "progress check_progress=66",
        "progress check_progress=100", "post 1325"}},
      {"configuration unreachable: Flash step skipped",
       "html404",
       false,
       "",
       {kTipService, "progress check_progress=33", "post 1325"}},
      {"configuration nested 100 KB deep: not an object, Flash step skipped",
       "deep",
       false,
       "",
       {kTipService, "progress check_progress=33", "post 1325"}},
      {"cancelled before it starts", "normal", true, "", {"check cancelled"}},
      {"cancelled during the service check",
       "normal",
       false,
       "progress check_progress=33",
       {kTipService, "progress check_progress=33", "check cancelled"}},
      {"cancelled during the Flash step",
       "normal",
       false,
       "progress check_progress=66",
       {kTipService, "progress check_progress=33", kTipFlash, "progress check_progress=66", "check cancelled"}},
      {"cancelled at the end",
       "normal",
       false,
       "progress check_progress=100",
       {kTipService, "progress check_progress=33", kTipFlash, "progress check_progress=66",
        "progress check_progress=100", "check cancelled"}},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(vendor::SelectScenario(c.scenario));
    InstallFlash(L"FlashPlayerPepper", L"30.0.0.100");
    MemoryServiceControl sc;
    MemoryService stopped;
    stopped.state = svc::kStopped;
    sc.Add(kCompanionServiceName, stopped);
    CheckContext ctx;
    ctx.services = &sc;
    ctx.cancelCheck = c.cancelFirst;
    CancellingView view(ctx, c.trigger);
    RunCheck(ctx, view);
    EXPECT_EQ(view.Lines(), c.lines) << c.name;
  }
}

TEST_F(ServerTest, FullCheckFindsServiceAndOutdatedPepper) {
  InstallFlash(L"FlashPlayerPepper", L"30.0.0.100");
  MemoryServiceControl sc;
  MemoryService stopped;
  stopped.state = svc::kStopped;
  sc.Add(kCompanionServiceName, stopped);
  CheckContext ctx;
  ctx.services = &sc;
  RecordingRunView view;
  RunCheck(ctx, view);
  ASSERT_EQ(ctx.problems.size(), 2u);
  EXPECT_EQ(ctx.problems[0].kind, ServiceStopped);
  EXPECT_EQ(ctx.problems[1].kind, FlashOutdated);
  EXPECT_TRUE(ctx.problemsFound);
  ASSERT_EQ(ctx.downloads.size(), 1u);
  EXPECT_EQ(ctx.downloads[0].kind, Pepper);
  EXPECT_EQ(ctx.downloads[0].state, StateFound);
  EXPECT_EQ(ctx.remoteConfig.flashVersion, "32.0.0.171");
  EXPECT_EQ(CompanionServiceUrl(), std::string(kVendorWebOrigin) + "/brenwick/2.0.1.3/BrenwickService.exe");
}

// A check that ends before its Flash Player step must not leave the installer of the check
// before it to the repair: that repair would install what the window never listed.
TEST_F(ServerTest, ARepairRunsOnlyTheInstallersOfTheCheckShown) {
  struct Case {
    const char* name;
    const char* scenario;
    std::string trigger;  // the view change at which the second check is cancelled
  };
  const Case cases[] = {
      {"configuration fetch fails", "html404", ""},
      {"cancelled before the Flash Player step", "normal", "progress check_progress=33"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(vendor::Reset("normal"));
    InstallFlash(L"FlashPlayerPepper", L"20.0.0.1");
    ASSERT_TRUE(RegisterCompanion(QV_BRENWICK_FIXTURE, L"run", SERVICE_AUTO_START, true));
    CheckContext ctx;
    RecordingRunView first;
    ResetForCheck(ctx);
    RunCheck(ctx, first);
    ASSERT_EQ(ctx.downloads.size(), 1u);
    ASSERT_EQ(ctx.downloads[0].state, StateInstall) << "the first check names the Pepper installer";

    // The next check finds the companion service stopped and ends before the Flash Player step.
    ASSERT_TRUE(RegisterCompanion(QV_BRENWICK_FIXTURE, L"run", SERVICE_AUTO_START, false));
    ASSERT_TRUE(vendor::SelectScenario(c.scenario));
    CancellingView second(ctx, c.trigger);
    ResetForCheck(ctx);
    RunCheck(ctx, second);
    ASSERT_EQ(ctx.problems.size(), 1u);
    EXPECT_EQ(ctx.problems[0].kind, ServiceStopped);
    EXPECT_TRUE(ctx.downloads.empty());

    ASSERT_TRUE(vendor::Reset("normal"));
    RecordingRunView repair;
    RunRepair(ctx, repair);
    const Lines lines = repair.Lines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "rows installing"), 0);
    EXPECT_EQ(lines.back(), "post 1326");
    EXPECT_TRUE(WaitForCompanionState(SERVICE_RUNNING));
    EXPECT_FALSE(RepairResultReportDue(ctx));
    for (const auto& request : vendor::Requests())
      EXPECT_EQ(std::string(request["path"].GetString()).find("/cdm/"), std::string::npos) << "no installer fetched";
    EXPECT_EQ(ReadFlashVersion("FlashPlayerPepper"), "20.0.0.1");
    EXPECT_TRUE(EvaluateRepairOutcome(ctx));
  }
  RemoveCompanion();
}

// Deletes the files in each folder (each ending in a backslash), then the folder.
void RemoveFolders(std::initializer_list<std::wstring> folders) {
  for (const std::wstring& folder : folders) {
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((folder + L"*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
      do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) DeleteFileW((folder + found.cFileName).c_str());
      } while (FindNextFileW(search, &found));
      FindClose(search);
    }
    RemoveDirectoryW(folder.c_str());
  }
}

// Removes the Flash Player folder under the system folder and its parent "Macromed", files
// and all. A stopped service's process may still hold its program there for a moment, so it
// tries until the folders are gone, for at most 10 s. True when gone.
bool RemoveCompanionFolders() {
  const std::wstring flash = CompanionServiceFolder();
  const std::wstring macromed = flash.substr(0, flash.size() - std::wstring(L"Flash\\").size());
  for (int attempt = 0; attempt < 200 && GetFileAttributesW(macromed.c_str()) != INVALID_FILE_ATTRIBUTES; ++attempt) {
    if (attempt > 0) Sleep(50);
    RemoveFolders({flash, macromed});
  }
  return GetFileAttributesW(macromed.c_str()) == INVALID_FILE_ATTRIBUTES;
}

// ---------------------------------------------------------------------------------------
TEST_F(ServerTest, RealCompanionServiceCheckedAndRepaired) {
  struct Case {
    const char* name;
    bool registered;
    const wchar_t* mode;
    DWORD startType;
    bool running;
    int32_t kind;
    bool folderMissing;  // the Flash Player folder under the system folder, with its parent
  };
  const Case cases[] = {
      {"disabled, stopped", true, L"run", SERVICE_DISABLED, false, ServiceNotAutoStartStopped, false},
      {"manual, running", true, L"run", SERVICE_DEMAND_START, true, ServiceNotAutoStart, false},
      {"automatic, stopped", true, L"run", SERVICE_AUTO_START, false, ServiceStopped, false},
      {"automatic, refuses to start: reinstalled", true, L"refuse", SERVICE_AUTO_START, false, ServiceStopped, false},
      {"missing: reinstalled from the server", false, L"", 0, false, ServiceMissing, false},
      {"missing, and so is its folder: the folder is made", false, L"", 0, false, ServiceMissing, true},
  };
  InstallFlash(L"FlashPlayerPepper", L"32.0.0.171");
  for (const Case& c : cases) {
    if (c.registered) {
      ASSERT_TRUE(RegisterCompanion(QV_BRENWICK_FIXTURE, c.mode, c.startType, c.running)) << c.name;
    } else {
      RemoveCompanion();
    }
    if (c.folderMissing) {
      ASSERT_TRUE(RemoveCompanionFolders()) << c.name;
    }
    vendor::Reset("normal");
    CheckContext ctx;
    int32_t kind = 0;
    EXPECT_FALSE(CheckCompanionService(ctx, kind)) << c.name;
    EXPECT_EQ(kind, c.kind) << c.name;
    ctx.problems.push_back({kind, kServiceProblemText, "", StateFound});

    EnsureCompanionService(SystemServiceControl(), 60000);
    EXPECT_TRUE(WaitForCompanionState(SERVICE_RUNNING)) << c.name;
    EXPECT_EQ(QueryCompanion().startType, static_cast<DWORD>(SERVICE_AUTO_START)) << c.name;
    EXPECT_TRUE(EvaluateRepairOutcome(ctx)) << c.name;
    EXPECT_EQ(ctx.problems[0].state, StateServiceRepaired) << c.name;

    bool downloaded = false;
    for (const auto& request : vendor::Requests()) {
      std::string path = request["path"].GetString();
      downloaded |= path.size() > 20 && path.compare(path.size() - 20, 20, "/BrenwickService.exe") == 0;
    }
    EXPECT_EQ(downloaded, std::wstring(c.mode) != L"run") << c.name;
  }
  RemoveCompanion();
}

// ---------------------------------------------------------------------------------------
const Lines kInstallingView = {"show cancelRepairbtn=0", "text checkResult=" + U8(L"正在安装Flash Player，请稍候..."),
                               "attr checkTip.textcolor=#FF666666",
                               "text checkTip=" + U8(L"安装时间可能较长，还请耐心等待"), "rows installing"};

TEST_F(ServerTest, BelowMinimumFlavourInstalledDuringRepair) {
  InstallFlash(L"FlashPlayerPepper", L"25.0.0.1");
  SetEnvironmentVariableW(L"QV_FLASH_INSTALL_VERSION", L"32.0.0.171");
  CheckContext ctx;
  ctx.remoteConfig.flashVersion = "32.0.0.171";
  ctx.problems = {{FlashBelowMinimum, kFlashProblemText, "", StateFound}};
  ctx.downloads = {
      {ActiveX, std::string(kVendorWebOrigin) + kActiveXInstallerPath, "flashplayerax_install_cn.exe", StateFound},
      {Pepper, std::string(kVendorWebOrigin) + kPepperInstallerPath, "flashplayerpp_install_cn.exe", StateInstall}};
  std::wstring path = InstallerLocalPath(ctx.downloads[1]);
  vendor::PutFile(GetTempDir().substr(0, GetTempDir().size() - 1), L"flashplayerpp_install_cn.exe", "stale");
  DeleteFileW((path + L".ran").c_str());
  RecordingRunView view;
  InstallFlashPlayers(ctx, view);
  EXPECT_EQ(view.Lines(), kInstallingView);
  EXPECT_EQ(ctx.progressLimit, 96);  // two entries: half 24, full 48; after entry 1: 2 x 48
  EXPECT_NE(GetFileAttributesW((path + L".ran").c_str()), INVALID_FILE_ATTRIBUTES);  // the fresh download ran
  EXPECT_TRUE(IsFlavourUpToDate(ctx, Pepper));
  EXPECT_EQ(ReadFlashVersion("FlashPlayerPepper"), "32.0.0.171");
  // The offered ActiveX entry was never fetched.
  EXPECT_EQ(GetFileAttributesW(InstallerLocalPath(ctx.downloads[0]).c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST_F(ServerTest, FailedInstallerDownloadFailsTheFlashProblem) {
  InstallFlash(L"FlashPlayerPepper", L"25.0.0.1");
  MemoryServiceControl sc;
  sc.Add(kCompanionServiceName, MemoryService{});
  CheckContext ctx;
  ctx.services = &sc;
  ctx.remoteConfig.flashVersion = "32.0.0.171";
  ctx.problems = {{FlashBelowMinimum, kFlashProblemText, "", StateFound}};
  ctx.downloads = {
      {Pepper, "https://127.0.0.1:9/flashplayerpp_install_cn.exe", "flashplayerpp_install_cn.exe", StateInstall}};
  RecordingRunView view;
  RunRepair(ctx, view);
  Lines lines = view.Lines();
  EXPECT_EQ(lines.back(), "post 1326");
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "rows installing"), 0);
  EXPECT_EQ(ctx.progressLimit, 48);  // stays where the failed download left it
  EXPECT_FALSE(EvaluateRepairOutcome(ctx));
  EXPECT_EQ(ctx.problems[0].state, StateRepairFailed);
}

TEST_F(ServerTest, CancelDuringDownloadSkipsTheInstaller) {
  MemoryServiceControl sc;
  sc.Add(kCompanionServiceName, MemoryService{});
  CheckContext ctx;
  ctx.services = &sc;
  // An answer held by the server until the test lets it go, saved under the installer's name.
  ctx.downloads = {{Pepper, std::string(kVendorWebOrigin) + "/test/held", "qv_engine_slow_install.exe", StateInstall}};
  std::wstring path = InstallerLocalPath(ctx.downloads[0]);
  DeleteFileW(path.c_str());
  RecordingRunView view;
  std::thread repair([&] { RunRepair(ctx, view); });
  // The server has the request and holds its answer, so the flag is set during the download;
  // a download has no time limit of its own, so nothing races the release.
  bool asked = false;
  for (int i = 0; i < 1000 && !(asked = vendor::Requested("/test/held")); ++i) Sleep(10);
  ctx.cancelRepair = true;
  EXPECT_TRUE(vendor::ReleaseHeld());
  repair.join();
  ASSERT_TRUE(asked) << "the download never reached the server";
  const std::string tip = "text checkTip=" + U8(L"修复时间可能较长，还请耐心等待");
  EXPECT_EQ(view.Lines(), (Lines{"attr checkTip.textcolor=#FF666666", tip, tip, "repair cancelled"}));
  // The download ran to its end: the file holds the whole answer.
  std::string saved;
  FILE* file = _wfopen(path.c_str(), L"rb");
  ASSERT_NE(file, nullptr);
  char buffer[64];
  for (size_t n; (n = fread(buffer, 1, sizeof(buffer), file)) > 0;) saved.append(buffer, n);
  fclose(file);
  EXPECT_EQ(saved, "released");
}

// ---------------------------------------------------------------------------------------
DWORD RunApp(const std::wstring& arguments, DWORD timeoutMs) { return RunProgram(QV_APP_EXE, arguments, timeoutMs); }

std::vector<std::string> ReportActions() {
  std::vector<std::string> actions;
  for (const auto& report : vendor::Reports()) actions.push_back(vendor::PayloadField(report, "action"));
  return actions;
}

// The visible top-level window titled "Quorvane" of a process (its shadow windows have no
// title), or null.
struct ProcessWindowSearch {
  DWORD processId;
  HWND found;
};

// An EnumWindows callback: the Windows calling convention, which a lambda lacks on x86.
BOOL CALLBACK MatchProcessWindow(HWND window, LPARAM param) {
  auto* s = reinterpret_cast<ProcessWindowSearch*>(param);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  wchar_t title[32] = {};
  GetWindowTextW(window, title, 32);
  if (owner != s->processId || !IsWindowVisible(window) || wcscmp(title, L"Quorvane") != 0) return TRUE;
  s->found = window;
  return FALSE;
}

HWND FindProcessWindow(DWORD processId) {
  ProcessWindowSearch search{processId, nullptr};
  EnumWindows(MatchProcessWindow, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// Starts Quorvane.exe; when it opens a window, lets its "active" report arrive, ends its message
// loop with WM_QUIT (what the close button does) and answers the window's class name. The exit
// code comes back in `code`.
std::wstring RunAppClosingItsWindow(const std::wstring& arguments, DWORD& code) {
  std::wstring command = QuotedCommandLine(QV_APP_EXE, arguments);
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION info{};
  code = 999;
  // Under a loaded Wine a start has been seen to fail once; a second attempt tells a passing
  // hiccup from a real fault, and the error code shows which it was.
  bool started = false;
  for (int attempt = 0; attempt < 3 && !started; ++attempt) {
    started = CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info);
    if (!started) {
      std::printf("CreateProcessW(%ls) failed with %lu (attempt %d)\n", command.c_str(), GetLastError(), attempt + 1);
      Sleep(500);
    }
  }
  if (!started) return L"";
  std::wstring className;
  for (int i = 0; i < 300 && WaitForSingleObject(info.hProcess, 100) == WAIT_TIMEOUT; ++i) {
    HWND window = FindProcessWindow(info.dwProcessId);
    if (!window) continue;
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    className = name;
    for (int j = 0; j < 100 && vendor::Reports().empty(); ++j) Sleep(100);
    PostThreadMessageW(GetWindowThreadProcessId(window, nullptr), WM_QUIT, 0, 0);
    break;
  }
  code = 998;
  if (WaitForSingleObject(info.hProcess, 20000) == WAIT_OBJECT_0)
    GetExitCodeProcess(info.hProcess, &code);
  else
    TerminateProcess(info.hProcess, 1);
  CloseHandle(info.hThread);
  CloseHandle(info.hProcess);
  return className;
}

// The real executable in each mode its command line selects; every one ends with exit code 0.
TEST_F(ServerTest, RunModesOfTheExecutableEndWithExitCodeZero) {
  RemoveCompanion();  // the boot pass then ends as soon as its start report is done
  DeleteLauncherService();
  struct Case {
    const wchar_t* words;
    const wchar_t* windowClass;  // the interactive mode's main window; "" for the others
    std::vector<std::string> reports;
  };
  const Case cases[] = {
      {L"runservice", L"", {"boot"}},  // the launcher, outside the service manager: runs the pass
      {L"-runservice", L"", {"boot"}},
      {L"xrunservicex", L"", {"boot"}},
      {L"runservice runhide", L"", {"boot"}},
      {L"runhide UninstallServ", L"", {"boot"}},  // the boot pass itself
      {L"UninstallServ", L"", {}},                // no launcher service registered: nothing
      {L"RUNHIDE", L"ToolWnd", {"active"}},       // other letter case: the interactive tool
      {L"", L"ToolWnd", {"active"}},
  };
  for (const Case& c : cases) {
    vendor::Reset("normal");
    DWORD code = 0;
    EXPECT_EQ(RunAppClosingItsWindow(c.words, code), c.windowClass) << WideToAnsi(c.words);
    EXPECT_EQ(code, 0u) << WideToAnsi(c.words);
    EXPECT_EQ(ReportActions(), c.reports) << WideToAnsi(c.words);
  }
  EXPECT_FALSE(LauncherServiceExists());
}

// Every top-level main window ("ToolWnd") on the screen.
int MainWindowCount() {
  int count = 0;
  for (HWND w = FindWindowExW(nullptr, nullptr, L"ToolWnd", nullptr); w; w = FindWindowExW(nullptr, w, L"ToolWnd", nullptr))
    ++count;
  return count;
}

// One main window: a second interactive launch brings the first one to the front and ends
// with 0; the words of the service and the boot pass are never held up by an open window.
TEST_F(ServerTest, ASecondLaunchBringsTheFirstWindowToTheFront) {
  RemoveCompanion();  // the boot pass then ends as soon as its start report is done
  DeleteLauncherService();
  std::wstring command = QuotedCommandLine(QV_APP_EXE, L"");
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION first{};
  ASSERT_TRUE(CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &first));
  HWND window = nullptr;
  for (int i = 0; i < 300 && !(window = FindProcessWindow(first.dwProcessId)); ++i) Sleep(100);
  ASSERT_NE(window, nullptr);
  for (int i = 0; i < 100 && vendor::Reports().empty(); ++i) Sleep(100);  // its "active" report
  ShowWindow(window, SW_MINIMIZE);
  ASSERT_TRUE(IsIconic(window));

  struct Case {
    const wchar_t* words;
    std::vector<std::string> reports;
  };
  const Case cases[] = {
      {L"", {}},  // the second interactive launch: no window of its own, no "active" report
      {L"UninstallServ", {}},
      {L"runhide", {"boot"}},
      {L"runservice", {"boot"}},
  };
  for (const Case& c : cases) {
    vendor::Reset("normal");
    const DWORD start = GetTickCount();
    EXPECT_EQ(RunApp(c.words, 20000), 0u) << WideToAnsi(c.words);
    std::printf("\"%ls\" beside an open main window: %lu ms\n", c.words, GetTickCount() - start);
    EXPECT_EQ(ReportActions(), c.reports) << WideToAnsi(c.words);
  }
  EXPECT_FALSE(IsIconic(window)) << "restored";
  // Activating another thread's window is passed to that thread as a message, so the switch
  // may land a moment after the second launch has ended.
  HWND front = nullptr;
  for (int i = 0; i < 50 && (front = GetForegroundWindow()) != window; ++i) Sleep(100);
  wchar_t frontClass[64] = {};
  DWORD frontProcess = 0;
  GetClassNameW(front, frontClass, 64);
  GetWindowThreadProcessId(front, &frontProcess);
  EXPECT_EQ(front, window) << "in front; the front window is of class " << WideToAnsi(frontClass)
                           << " in process " << frontProcess << ", the first launch is " << first.dwProcessId;
  EXPECT_EQ(MainWindowCount(), 1);

  PostMessageW(window, WM_CLOSE, 0, 0);
  DWORD code = 998;
  if (WaitForSingleObject(first.hProcess, 20000) == WAIT_OBJECT_0) GetExitCodeProcess(first.hProcess, &code);
  else TerminateProcess(first.hProcess, 1);
  EXPECT_EQ(code, 0u);
  CloseHandle(first.hThread);
  CloseHandle(first.hProcess);
}

TEST_F(ServerTest, OfficialDownloadRunsEveryInstallerReportsAndExits) {
  InstallFlash(L"FlashPlayerPepper", L"25.0.0.1");
  SetEnvironmentVariableW(L"QV_FLASH_INSTALL_VERSION", L"32.0.0.171");
  std::wstring url = AnsiToWide(std::string(kVendorWebOrigin) + kPepperInstallerPath);
  EXPECT_EQ(RunProgram(QV_RUNNER, L"official " + url + L" flashplayerpp_install_cn.exe", 60000), 0u);
  EXPECT_EQ(ReadFlashVersion("FlashPlayerPepper"), "32.0.0.171");
  auto reports = vendor::Reports();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(vendor::PayloadField(reports[0], "action"), "repairresult");
  EXPECT_EQ(vendor::PayloadField(reports[0], "fp"), "1");

  // Nothing reachable: no installer runs, the report is still attempted, exit code 0.
  ClearFlash();
  vendor::Reset("normal");
  DWORD start = GetTickCount();
  EXPECT_EQ(RunProgram(QV_RUNNER, L"official https://127.0.0.1:9/flashplayerpp_install_cn.exe x.exe", 60000), 0u);
  EXPECT_LT(GetTickCount() - start, 20000u);
  EXPECT_EQ(ReadFlashVersion("FlashPlayerPepper"), "");
  EXPECT_EQ(ReportActions(), (std::vector<std::string>{"repairresult"}));
}

// Sets environment variables for the programs this process starts, and puts the old values
// back when it ends.
class ScopedEnvironment {
 public:
  void Set(const wchar_t* name, const std::wstring& value) {
    wchar_t old[MAX_PATH * 2] = {};
    DWORD length = GetEnvironmentVariableW(name, old, static_cast<DWORD>(std::size(old)));
    saved_.push_back({name, std::wstring(old, length < std::size(old) ? length : 0), length != 0});
    SetEnvironmentVariableW(name, value.c_str());
  }
  ~ScopedEnvironment() {
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it)
      SetEnvironmentVariableW(it->name, it->existed ? it->value.c_str() : nullptr);
  }

 private:
  struct Saved {
    const wchar_t* name;
    std::wstring value;
    bool existed;
  };
  std::vector<Saved> saved_;
};

std::string FileBytes(const std::wstring& path) {
  std::string bytes;
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return "<none>";
  char buffer[4096];
  DWORD got = 0;
  while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got) bytes.append(buffer, got);
  CloseHandle(file);
  return bytes;
}

// A user whose name lies outside code page 936 gets a temporary folder with that name, and the
// program may be installed under such a name too. In each, a check and a repair of a machine
// with an outdated Pepper download and run the stand-in installer, and a setting saved next to
// the program reads back after the program starts again. 张三 lies inside the code page.
TEST_F(ServerTest, CheckRepairAndSettingsWorkInFoldersOfAnyName) {
  const wchar_t* const names[] = {L"张三", L"사용자", L"😀", L"Łukasz", L"Straße"};
  ASSERT_TRUE(RegisterCompanion(QV_BRENWICK_FIXTURE, L"run", SERVICE_AUTO_START, true));
  for (const wchar_t* name : names) {
    const std::string label = RecordingRunView::Utf8(name);
    SCOPED_TRACE(label);
    const std::wstring root = GetTempDir() + L"qv_paths\\" + name + L"\\";
    const std::wstring temp = root + L"AppData\\Local\\Temp\\";
    const std::wstring program = root + L"Quorvane " + name + L"\\";
    ASSERT_TRUE(CreateParentDirs(temp + L"x") && CreateParentDirs(program + L"x"));
    const std::wstring runner = program + L"qv_engine_runner.exe";
    ASSERT_TRUE(CopyFileW(QV_RUNNER, runner.c_str(), FALSE));
    const std::wstring installer = temp + L"flashplayerpp_install_cn.exe";
    for (const std::wstring& old : {installer, installer + L".ran", program + L"Quorvane.cfg"}) DeleteFileW(old.c_str());
    ClearFlash();
    InstallFlash(L"FlashPlayerPepper", L"20.0.0.1");
    ASSERT_TRUE(vendor::Reset("normal"));

    ScopedEnvironment environment;
    environment.Set(L"TEMP", temp);
    environment.Set(L"TMP", temp);
    environment.Set(L"QV_FLASH_INSTALL_VERSION", L"32.0.0.171");
    EXPECT_EQ(RunProgram(runner, L"repair-and-save", 120000), 0u);
    const bool downloaded = FileBytes(installer).substr(0, 2) == "MZ";
    const bool installed = GetFileAttributesW((installer + L".ran").c_str()) != INVALID_FILE_ATTRIBUTES &&
                           ReadFlashVersion("FlashPlayerPepper") == "32.0.0.171";
    const bool saved = FileBytes(program + L"Quorvane.cfg") == "checked=1\r\n";
    const bool readBack = RunProgram(runner, L"read-setting checked", 30000) == 0;
    std::printf("%s: download %s, install %s, settings %s\n", label.c_str(), downloaded ? "ok" : "FAILED",
                installed ? "ok" : "FAILED", saved && readBack ? "ok" : "FAILED");
    EXPECT_TRUE(vendor::Requested(kPepperInstallerPath));
    EXPECT_TRUE(downloaded);
    EXPECT_TRUE(installed);
    EXPECT_TRUE(saved);
    EXPECT_TRUE(readBack) << "the setting after a restart of the program";
  }
  RemoveCompanion();
}

DWORD LauncherState() {
  SC_HANDLE manager = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
  SC_HANDLE service = OpenServiceW(manager, kLauncherServiceName, SERVICE_QUERY_STATUS);
  SERVICE_STATUS status{};
  DWORD state = 0;
  if (service && QueryServiceStatus(service, &status)) state = status.dwCurrentState;
  if (service) CloseServiceHandle(service);
  CloseServiceHandle(manager);
  return state;
}

// What the service manager does for an automatic service at system start.
bool StartLauncherThroughServiceManager() {
  SC_HANDLE manager = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
  SC_HANDLE service = OpenServiceW(manager, kLauncherServiceName, SERVICE_ALL_ACCESS);
  // Succeeds only when the launcher speaks the service protocol and reports running.
  bool started = service && StartServiceW(service, 0, nullptr);
  if (service) CloseServiceHandle(service);
  CloseServiceHandle(manager);
  return started;
}

// With no companion service the boot pass ends after its start report; the launcher then
// reports stopped by itself, and "UninstallServ" only has to delete it.
TEST_F(ServerTest, LauncherServiceStopsWhenItsBootPassEnds) {
  RemoveCompanion();
  DeleteLauncherService();
  ASSERT_EQ(CreateLauncherServiceFor(QV_APP_EXE, SystemServiceControl()), 0);
  EXPECT_TRUE(StartLauncherThroughServiceManager()) << GetLastError();
  for (int i = 0; i < 200 && LauncherState() != SERVICE_STOPPED; ++i) Sleep(100);
  EXPECT_EQ(LauncherState(), static_cast<DWORD>(SERVICE_STOPPED));
  ASSERT_EQ(ReportActions(), (std::vector<std::string>{"boot"}));
  EXPECT_TRUE(vendor::Reports()[0]["valid"].GetBool());
  EXPECT_EQ(RunApp(L"UninstallServ", 20000), 0u);
  for (int i = 0; i < 50 && LauncherServiceExists(); ++i) Sleep(100);
  EXPECT_FALSE(LauncherServiceExists());
}

// The one test that waits out the real 30 s settle of the boot pass.
TEST_F(ServerTest, LauncherServiceRunsTheBootPassThatRepairsTheCompanion) {
  ASSERT_TRUE(RegisterCompanion(QV_BRENWICK_FIXTURE, L"run", SERVICE_DISABLED, false));
  DeleteLauncherService();
  ASSERT_EQ(CreateLauncherServiceFor(QV_APP_EXE, SystemServiceControl()), 0);
  EXPECT_TRUE(StartLauncherThroughServiceManager()) << GetLastError();
  EXPECT_EQ(LauncherState(), static_cast<DWORD>(SERVICE_RUNNING));
  // The boot pass repairs the companion service at once, then settles for 30 s.
  EXPECT_TRUE(WaitForCompanionState(SERVICE_RUNNING, 20000));
  // "UninstallServ" while the launcher runs: stopped and removed, returning at once.
  EXPECT_EQ(RunApp(L"UninstallServ", 20000), 0u);
  for (int i = 0; i < 100 && LauncherServiceExists(); ++i) Sleep(100);
  EXPECT_FALSE(LauncherServiceExists());
  // The pass goes on without its launcher and reports its outcome after the settle.
  std::vector<std::string> actions;
  for (int i = 0; i < 900 && actions.size() < 2; ++i) {
    Sleep(100);
    actions = ReportActions();
  }
  ASSERT_EQ(actions, (std::vector<std::string>{"boot", "bootresult"}));
  auto reports = vendor::Reports();
  for (const auto& report : reports) EXPECT_TRUE(report["valid"].GetBool());
  EXPECT_EQ(vendor::PayloadField(reports[1], "helper"), "2");
  EXPECT_EQ(vendor::PayloadField(reports[1], "fp"), "-1");
  EXPECT_EQ(vendor::PayloadField(reports[1], "safesoft"), "0");
  ServiceState companion = QueryCompanion();
  EXPECT_EQ(companion.startType, static_cast<DWORD>(SERVICE_AUTO_START));
  EXPECT_EQ(companion.state, static_cast<DWORD>(SERVICE_RUNNING));
  RemoveCompanion();
}

}  // namespace
