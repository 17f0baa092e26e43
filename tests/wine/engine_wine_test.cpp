// The engine under Wine without the vendor servers: the registry probe with its views, the
// companion-service check and repair over every state (in-memory manager), the run orders
// seen through a recording view, the repair animation, the outcome evaluation, the boot
// pass, and the launcher service's registration in the real service manager.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>

#include "app/BootRepair.h"
#include "app/LauncherService.h"
#include "core/ConfigFile.h"
#include "core/StrUtil.h"
#include "core/SysUtil.h"
#include "engine/CompanionService.h"
#include "engine/FlashInstall.h"
#include "engine/FlashProbe.h"
#include "engine/MemoryServiceControl.h"
#include "engine/RecordingRunView.h"
#include "engine/Runs.h"
#include "engine_wine_util.h"
#include "net/Events.h"
#include "net/Statistics.h"
#include "tests/wine/VendorServerClient.h"
#include "tests/wine/system_proxy_setting.h"

using namespace enginetest;

namespace {

using Lines = std::vector<std::string>;
// Kept as UTF-8 because RecordingRunView records its lines in UTF-8. The RunRepair tests compare
// recorded lines with "text checkTip=" followed by this value.
const std::string kRepairTip = RecordingRunView::Utf8(L"修复时间可能较长，还请耐心等待");

// Builds a MemoryService with only its start type and state set. Every other field keeps its
// default, so no failure flag is set unless a caller sets one afterwards, as FailingQuery and
// failingStart do.
MemoryService Service(uint32_t startType, uint32_t state) {
  MemoryService s;
  s.startType = startType;
  s.state = state;
  return s;
}

// Flash registry entries are cleared before and after each test, so keys written by one test
// cannot decide another. Tests that loop over cases also clear inside the loop.
class FlashRegistry : public ::testing::Test {
 protected:
  void SetUp() override { ClearFlash(); }
  void TearDown() override { ClearFlash(); }
};

// ---------------------------------------------------------------------------------------
TEST(ProblemTexts, ShowAsChineseUnderCodePage936) {
  // AnsiToWide decodes through the active ANSI code page. Under any page other than 936 the same
  // bytes would decode to other characters, so the test stops here rather than report a mismatch.
  ASSERT_EQ(GetACP(), 936u);
  EXPECT_EQ(AnsiToWide(kServiceProblemText), L"Flash Player必要组件未运行，建议立即修复启动该组件");
  EXPECT_EQ(AnsiToWide(kFlashProblemText), L"您的Flash Player版本较低，建议下载最新版Flash Player");
}

// ---------------------------------------------------------------------------------------
TEST_F(FlashRegistry, PresenceCountsOnlyInThe64BitView) {
  // Written only to the 32-bit view. The checks below show that a value there is not counted as an
  // installed Flash Player.
  WriteFlashText(L"FlashPlayerPepper", KEY_WOW64_32KEY, L"UninstallerPath", L"C:\\u.exe");
  CheckContext ctx;
  EXPECT_FALSE(FlashKeyValueExists(L"FlashPlayerPepper", L"UninstallerPath"));
  EXPECT_FALSE(IsAnyFlashInstalled(ctx));
  EXPECT_FALSE(ctx.flashInstalled);

  // Any one flavour with its value in the 64-bit view is enough for IsAnyFlashInstalled, and the
  // result is also stored in ctx.flashInstalled.
  WriteFlashText(L"FlashPlayerPlugin", KEY_WOW64_64KEY, L"UninstallerPath", L"C:\\u.exe");
  EXPECT_TRUE(IsAnyFlashInstalled(ctx));
  EXPECT_TRUE(ctx.flashInstalled);
}

TEST_F(FlashRegistry, VersionAndDebuggerComeFromThe32BitView) {
  // The mirror of the presence rule: a Version in the 64-bit view alone reads as an empty string,
  // the same as no value.
  WriteFlashText(L"FlashPlayerActiveX", KEY_WOW64_64KEY, L"Version", L"11.0.0.1");
  EXPECT_EQ(ReadFlashVersion("FlashPlayerActiveX"), "");
  WriteFlashText(L"FlashPlayerActiveX", KEY_WOW64_32KEY, L"Version", L"28.0.0.137");
  EXPECT_EQ(ReadFlashVersion("FlashPlayerActiveX"), "28.0.0.137");
  EXPECT_EQ(ReadFlashVersion("FlashPlayerPepper"), "");

  // Each case writes isScriptDebugger with its own registry type and byte count. Only a 4-byte
  // REG_DWORD holding 1 counts as a debugger; 2, or a REG_QWORD holding 1, do not.
  struct Case {
    const char* name;
    DWORD type;
    uint64_t value;
    DWORD bytes;
    bool debugger;
  };
  const Case cases[] = {{"dword 1", REG_DWORD, 1, 4, true},
                        {"dword 2", REG_DWORD, 2, 4, false},
                        {"qword 1 is too wide", REG_QWORD, 1, 8, false}};
  for (const Case& c : cases) {
    // Each pass overwrites the same value name, so only the current case's type and size are in
    // the registry when it is read.
    WriteFlashValue(L"FlashPlayerPlugin", KEY_WOW64_32KEY, L"isScriptDebugger", c.type, &c.value, c.bytes);
    EXPECT_EQ(IsScriptDebugger("FlashPlayerPlugin"), c.debugger) << c.name;
  }
  // Passes the 64-bit value of case 0 but writes only 4 bytes; on little-endian Windows those are
  // the low bytes, holding 1. The flag still does not count, because it is in the 64-bit view.
  WriteFlashValue(L"FlashPlayerPepper", KEY_WOW64_64KEY, L"isScriptDebugger", REG_DWORD, &cases[0].value, 4);
  EXPECT_FALSE(IsScriptDebugger("FlashPlayerPepper"));
}

// The version is read into a buffer of 260 wide units, terminator included. For example, 259
// characters plus a terminator is exactly 260 units and reads back whole. 260 characters plus a
// terminator is 261 units, and the value then reads as "" rather than cut short.
TEST_F(FlashRegistry, VersionFitsItsBufferOf260Units) {
  struct Case {
    const char* name;
    size_t length;
    size_t read;  // characters read; 0: the value counts as missing
  };
  const Case cases[] = {
      {"259 characters and their terminator fill the buffer", 259, 259},
      {"260 characters and a terminator do not fit", 260, 0},
      {"300 characters", 300, 0},
  };
  for (const Case& c : cases) {
    WriteFlashText(L"FlashPlayerPepper", KEY_WOW64_32KEY, L"Version", std::wstring(c.length, L'9'));
    EXPECT_EQ(ReadFlashVersion("FlashPlayerPepper"), std::string(c.read, '9')) << c.name;
  }
}

TEST_F(FlashRegistry, FlavourUpToDateAfterRepair) {
  CheckContext ctx;
  ctx.remoteConfig.flashVersion = "32.0.0.171";
  EXPECT_TRUE(IsFlavourUpToDate(ctx, Pepper));  // not installed
  InstallFlash(L"FlashPlayerPepper", L"30.0.0.1");
  EXPECT_FALSE(IsFlavourUpToDate(ctx, Pepper));
  InstallFlash(L"FlashPlayerPepper", L"32.0.0.171.5");
  EXPECT_TRUE(IsFlavourUpToDate(ctx, Pepper));
  InstallFlash(L"FlashPlayerPlugin", L"20.0.0.1");
  DWORD one = 1;
  WriteFlashValue(L"FlashPlayerPlugin", KEY_WOW64_32KEY, L"isScriptDebugger", REG_DWORD, &one, 4);
  EXPECT_TRUE(IsFlavourUpToDate(ctx, Plugin));
  EXPECT_TRUE(IsFlavourUpToDate(ctx, 6));
}

// After the call the problem list holds only the FlashBelowMinimum entry; the ServiceStopped entry
// pushed beforehand is not kept. One Pepper download in state StateInstall is queued, with its
// address built on kVendorWebOrigin.
TEST_F(FlashRegistry, CheckFlashVersionsReadsTheRegistry) {
  // Wine reports at least 6.1 here; Pepper has no OS test, so the class does not matter.
  InstallFlash(L"FlashPlayerPepper", L"25.0.0.1");
  CheckContext ctx;
  ctx.remoteConfig.flashVersion = "32.0.0.171";
  ctx.problems.push_back({ServiceStopped, kServiceProblemText, "", StateFound});
  CheckFlashVersions(ctx);
  ASSERT_EQ(ctx.problems.size(), 1u);
  EXPECT_EQ(ctx.problems[0].kind, FlashBelowMinimum);
  ASSERT_EQ(ctx.downloads.size(), 1u);
  EXPECT_EQ(ctx.downloads[0].kind, Pepper);
  EXPECT_EQ(ctx.downloads[0].state, StateInstall);
  EXPECT_EQ(ctx.downloads[0].text, std::string(kVendorWebOrigin) + "/cdm/latest/flashplayerpp_install_cn.exe");
}

// For each Wine version the runner is started with "osclass", and its exit code is compared with
// the class: winxp 1, win2003 2, vista 3, win7 4, win8 5.
TEST(OsVersionClass, FollowsTheVersionWindowsReports) {
  // Wine reports the version set for a program under AppDefaults; the runner exits with
  // its GetOsVersionClass().
  const wchar_t kKey[] = L"Software\\Wine\\AppDefaults\\qv_engine_runner.exe";
  struct Case {
    const wchar_t* wineVersion;
    DWORD osClass;
  };
  const Case cases[] = {{L"winxp", 1}, {L"win2003", 2}, {L"vista", 3}, {L"win7", 4}, {L"win8", 5}};
  for (const Case& c : cases) {
    HKEY key = nullptr;
    // The per-program key sits under HKCU, so only processes of qv_engine_runner.exe see the
    // chosen version.
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr), 0);
    // The byte count includes the terminator. For example, "win7" gives (4 + 1) * 2 = 10 bytes.
    RegSetValueExW(key, L"Version", 0, REG_SZ, reinterpret_cast<const BYTE*>(c.wineVersion),
                   static_cast<DWORD>((wcslen(c.wineVersion) + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
    std::wstring command = QuotedCommandLine(QV_RUNNER, L"osclass");
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info{};
    // command.data() gives CreateProcessW the writable command-line buffer it requires.
    ASSERT_TRUE(CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info));
    // If the runner is still going after 30 s, GetExitCodeProcess reports STILL_ACTIVE (259), and
    // the expectation below fails instead of hanging the test.
    WaitForSingleObject(info.hProcess, 30000);
    DWORD code = 0;
    GetExitCodeProcess(info.hProcess, &code);
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
    EXPECT_EQ(code, c.osClass) << WideToAnsi(c.wineVersion);
  }
  // Removing the key lets later runner launches see Wine's default version again.
  RegDeleteTreeW(HKEY_CURRENT_USER, kKey);
}

// ---------------------------------------------------------------------------------------
struct CompanionCase {
  const char* name;
  // Whether a Pepper install is written before the check. Without one the companion service is not
  // examined at all.
  bool flash;
  // Copied to managerAvailable. False makes the check report ScmUnavailable without setting
  // problemsFound.
  bool manager;
  // Whether the companion service is registered in the in-memory manager. When false it is never
  // added, so the check finds none.
  bool exists;
  MemoryService service;
  // Expected return value of CheckCompanionService. A stop-pending or paused automatic service
  // still counts as fine.
  bool ok;
  // The problem kind the check writes to its out-parameter, or 0 when there is none.
  int32_t kind;
  bool problemsFound;
};

// The service is otherwise automatic and running, so the single failing query alone decides the
// outcome. A failed status query reads as ServiceMissing; a failed config query reads as
// ServiceNotAutoStart.
MemoryService FailingQuery(bool status) {
  MemoryService s = Service(svc::kAutoStart, svc::kRunning);
  (status ? s.statusQueryFails : s.configQueryFails) = true;
  return s;
}

TEST_F(FlashRegistry, CheckCompanionServiceStates) {
  const CompanionCase cases[] = {
      {"no Flash Player: not examined", false, true, false, {}, true, 0, false},
      {"automatic and running", true, true, true, Service(svc::kAutoStart, svc::kRunning), true, 0, false},
      {"missing", true, true, false, {}, false, ServiceMissing, true},
      {"automatic, stopped", true, true, true, Service(svc::kAutoStart, svc::kStopped), false, ServiceStopped, true},
      {"manual, running", true, true, true, Service(svc::kDemandStart, svc::kRunning), false, ServiceNotAutoStart,
       true},
      {"disabled, stopped", true, true, true, Service(svc::kDisabled, svc::kStopped), false, ServiceNotAutoStartStopped,
       true},
      {"automatic, stop pending", true, true, true, Service(svc::kAutoStart, svc::kStopPending), true, 0, false},
      {"automatic, paused", true, true, true, Service(svc::kAutoStart, svc::kPaused), true, 0, false},
      {"manager unavailable: caller records it", true, false, true, {}, false, ScmUnavailable, false},
      {"status query fails", true, true, true, FailingQuery(true), false, ServiceMissing, true},
      {"config query fails: not automatic", true, true, true, FailingQuery(false), false, ServiceNotAutoStart, true},
  };
  for (const CompanionCase& c : cases) {
    // Cleared on every pass because InstallFlash runs only in cases with Flash; otherwise an
    // earlier install would carry over.
    ClearFlash();
    if (c.flash) InstallFlash(L"FlashPlayerPepper", L"32.0.0.171");
    MemoryServiceControl sc;
    sc.managerAvailable = c.manager;
    if (c.exists) sc.Add(kCompanionServiceName, c.service);
    CheckContext ctx;
    ctx.services = &sc;
    int32_t kind = 0;
    // kind is an out-parameter and starts at 0, so a case expecting 0 shows that the check did not
    // write one.
    EXPECT_EQ(CheckCompanionService(ctx, kind), c.ok) << c.name;
    EXPECT_EQ(kind, c.kind) << c.name;
    EXPECT_EQ(ctx.problemsFound, c.problemsFound) << c.name;
    EXPECT_EQ(ctx.flashInstalled, c.flash) << c.name;
    // Every handle the check opened must be closed again, including on its failure paths.
    EXPECT_EQ(sc.OpenHandleCount(), 0) << c.name;
    // Calls() records the changing calls (SetAutoStart, Start, Stop and Delete in these tests), so
    // an empty list means the check only queried.
    EXPECT_TRUE(sc.Calls().empty()) << c.name;  // a check changes nothing
  }
}

// Each broken state gets only the calls it needs: manual needs SetAutoStart, stopped needs Start.
// A stop-pending service is left alone, and a paused one gets its start type fixed but is not
// started.
TEST(EnsureCompanionService, RepairsEachStateWithTheLeastChange) {
  struct Case {
    const char* name;
    MemoryService service;
    Lines calls;
    uint32_t startType, state;
  };
  const Case cases[] = {
      {"manual, running: start type only",
       Service(svc::kDemandStart, svc::kRunning),
       {"SetAutoStart Brenwick Service"},
       svc::kAutoStart,
       svc::kRunning},
      {"disabled, stopped",
       Service(svc::kDisabled, svc::kStopped),
       {"SetAutoStart Brenwick Service", "Start Brenwick Service"},
       svc::kAutoStart,
       svc::kRunning},
      {"automatic, stopped",
       Service(svc::kAutoStart, svc::kStopped),
       {"Start Brenwick Service"},
       svc::kAutoStart,
       svc::kRunning},
      {"automatic, stop pending: left alone",
       Service(svc::kAutoStart, svc::kStopPending),
       {},
       svc::kAutoStart,
       svc::kStopPending},
      {"manual, paused",
       Service(svc::kDemandStart, svc::kPaused),
       {"SetAutoStart Brenwick Service"},
       svc::kAutoStart,
       svc::kPaused},
  };
  for (const Case& c : cases) {
    MemoryServiceControl sc;
    sc.Add(kCompanionServiceName, c.service);
    EnsureCompanionService(sc, 0);
    EXPECT_EQ(sc.Calls(), c.calls) << c.name;
    EXPECT_EQ(sc.Get(kCompanionServiceName).startType, c.startType) << c.name;
    EXPECT_EQ(sc.Get(kCompanionServiceName).state, c.state) << c.name;
    EXPECT_EQ(sc.OpenHandleCount(), 0) << c.name;
  }
  // With the manager unavailable, nothing is attempted and no call is recorded.
  MemoryServiceControl none;
  none.managerAvailable = false;
  EnsureCompanionService(none, 0);
  EXPECT_TRUE(none.Calls().empty());
}

// The double slash is where the configured version would sit.
TEST(CompanionServiceInstaller, UrlFolderAndArguments) {
  // No configuration fetched in this process: the version segment is empty.
  EXPECT_EQ(CompanionServiceUrl(), std::string(kVendorWebOrigin) + "/brenwick//BrenwickService.exe");
  wchar_t wow64[MAX_PATH] = {};
  GetSystemWow64DirectoryW(wow64, MAX_PATH);
  EXPECT_EQ(CompanionServiceFolder(), std::wstring(wow64) + L"\\Macromed\\Flash\\");
  EXPECT_EQ(InstallerArguments(true), "-Start");
  EXPECT_EQ(InstallerArguments(false), "");
}

// ---------------------------------------------------------------------------------------
TEST(RunRepair, ViewOrderWithoutDownloads) {
  MemoryServiceControl sc;
  // A manual, stopped service. Even with no downloads and no problems listed, the repair still
  // fixes it, as the final state check shows.
  sc.Add(kCompanionServiceName, Service(svc::kDemandStart, svc::kStopped));
  CheckContext ctx;
  ctx.services = &sc;
  RecordingRunView view;
  RunRepair(ctx, view);
  // The expected order is: tip colour, the tip shown twice, then the 1326 post that ends the run.
  EXPECT_EQ(view.Lines(), (Lines{"attr checkTip.textcolor=#FF666666", "text checkTip=" + kRepairTip,
                                 "text checkTip=" + kRepairTip, "post 1326"}));
  EXPECT_EQ(sc.Get(kCompanionServiceName).state, svc::kRunning);  // repaired in every repair
}

// With cancelRepair set before the run, the tip is shown once, "repair cancelled" follows, and no
// service call is made.
TEST(RunRepair, CancelledBeforeTheServiceStep) {
  MemoryServiceControl sc;
  sc.Add(kCompanionServiceName, Service(svc::kDemandStart, svc::kStopped));
  CheckContext ctx;
  ctx.services = &sc;
  ctx.cancelRepair = true;
  RecordingRunView view;
  RunRepair(ctx, view);
  EXPECT_EQ(view.Lines(),
            (Lines{"attr checkTip.textcolor=#FF666666", "text checkTip=" + kRepairTip, "repair cancelled"}));
  EXPECT_TRUE(sc.Calls().empty());
}

// A download in StateFound is only offered. It produces no view lines and no local file, and
// progressLimit still moves from 10 to 96.
TEST(InstallFlashPlayers, OfferedDownloadsAreNotFetched) {
  CheckContext ctx;
  ctx.progressLimit = 10;
  ctx.downloads.push_back({Pepper, "https://127.0.0.1:1/x.exe", "qv_engine_offered.exe", StateFound});
  RecordingRunView view;
  InstallFlashPlayers(ctx, view);
  EXPECT_TRUE(view.Lines().empty());
  EXPECT_EQ(ctx.progressLimit, 96);
  EXPECT_EQ(GetFileAttributesW(InstallerLocalPath(ctx.downloads[0]).c_str()), INVALID_FILE_ATTRIBUTES);
}

// ---------------------------------------------------------------------------------------
Lines ProgressLines(int last) {
  Lines lines;
  for (int i = 0; i <= last; ++i) lines.push_back("progress repair_progress=" + std::to_string(i));
  return lines;
}

// The animation emits positions from 0 while they do not pass the limit. A limit of 48 gives
// 0..48; a limit of -1 gives nothing, since 0 is already above it. An event signalled beforehand
// also gives nothing.
TEST(AnimateRepairProgress, StopsAtTheLimitOr96OrTheEvent) {
  struct Case {
    const char* name;
    int limit;
    bool signalled;
    Lines lines;
  };
  const Case cases[] = {
      {"runs to 96", 96, false, ProgressLines(96)},
      {"a limit of 48 stops after 48", 48, false, ProgressLines(48)},
      {"a limit below the position stops at once", -1, false, {}},
      {"the event stops it", 96, true, {}},
  };
  for (const Case& c : cases) {
    CheckContext ctx;
    // A 1 ms step keeps the 97-step case short.
    ctx.timings.animationStepMs = 1;
    ctx.progressLimit = c.limit;
    // Manual-reset event whose initial state is the case's signalled flag. Only the case where it
    // fires expects repairEvent to end as kInvalidEvent.
    ctx.repairEvent = CreateEventW(nullptr, TRUE, c.signalled, nullptr);
    RecordingRunView view;
    AnimateRepairProgress(ctx, view);
    EXPECT_EQ(view.Lines(), c.lines) << c.name;
    EXPECT_EQ(ctx.repairEvent.load() == kInvalidEvent, c.signalled) << c.name;  // closed when it fired
  }
}

// A repair started by the window for a companion service that is already fine.
class RepairStart : public ::testing::Test {
 protected:
  // The service is already automatic and running, so the repair makes no service calls, and these
  // tests see only the run and the animation.
  void SetUp() override {
    sc.Add(kCompanionServiceName, Service(svc::kAutoStart, svc::kRunning));
    ctx.services = &sc;
  }
  // These members are shared with the threads StartRepair starts. Both tests wait for those
  // threads to finish before the fixture is destroyed.
  MemoryServiceControl sc;
  CheckContext ctx;
  RecordingRunView view;
};

TEST_F(RepairStart, CancelStopsTheRunAndTheAnimation) {
  // 96 steps of 50 ms: the animation is still far from its end when the run has ended.
  ctx.timings.animationStepMs = 50;
  auto has = [&](const std::string& line) {
    Lines lines = view.Lines();
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  };
  StartRepair(ctx, view);
  // Polls for up to 1000 × 10 ms = 10 s for the run to post its end.
  for (int i = 0; i < 1000 && !has("post 1326"); ++i) Sleep(10);
  ASSERT_TRUE(has("post 1326")) << "the run did not end";
  // The cancel arrives after the run has ended, so only the animation is left to react to it.
  RequestCancelRepair(ctx);
  for (int i = 0; i < 1000 && ctx.repairEvent.load() != kInvalidEvent; ++i) Sleep(10);
  // The animation closes the event when it sees it set and returns without another step.
  ASSERT_EQ(ctx.repairEvent.load(), kInvalidEvent) << "the animation did not see the cancel";
  Lines lines = view.Lines();
  EXPECT_FALSE(has("progress repair_progress=96")) << "the animation ran to its end";
  // 200 ms is four steps at 50 ms, so an animation still moving would have added lines by now.
  Sleep(200);
  EXPECT_EQ(view.Lines(), lines);  // nothing moves after the cancel
}

// An animation that ran out on its own leaves its event open; the next repair must not leak it.
TEST_F(RepairStart, ASecondRepairClosesTheEventTheFirstLeftOpen) {
  // With no delay between steps, the animation reaches 96 right away and ends by itself, leaving
  // its event open.
  ctx.timings.animationStepMs = 0;
  // Both threads of `repairs` repairs have ended: the run posted its message and the animation
  // showed its last step (nothing touches ctx or view after those).
  auto finished = [&](long repairs) {
    Lines lines = view.Lines();
    return std::count(lines.begin(), lines.end(), "progress repair_progress=96") == repairs &&
           std::count(lines.begin(), lines.end(), "post 1326") == repairs;
  };
  StartRepair(ctx, view);
  for (int i = 0; i < 500 && !finished(1); ++i) Sleep(10);
  ASSERT_TRUE(finished(1));
  // The first repair's event is still set, because an animation that runs out on its own does not
  // close it.
  void* first = ctx.repairEvent.load();
  ASSERT_NE(first, kInvalidEvent);
  // The second start has to replace the stored handle and close the one left open.
  StartRepair(ctx, view);
  EXPECT_NE(ctx.repairEvent.load(), first);
  DWORD flags = 0;
  // GetHandleInformation fails for a handle that is no longer open, so success here means the
  // first event was left open.
  EXPECT_FALSE(::GetHandleInformation(first, &flags)) << "the first repair's event is still open";
  for (int i = 0; i < 500 && !finished(2); ++i) Sleep(10);
  ASSERT_TRUE(finished(2));
}

// ---------------------------------------------------------------------------------------
struct OutcomeCase {
  const char* name;
  std::vector<RepairEntry> problems;
  std::vector<RepairEntry> downloads;
  const wchar_t* pepperVersion;  // installed after the repair; null: not installed
  bool serviceHealthy;
  // Each problem's state after the evaluation, in list order.
  std::vector<int32_t> states;
  // The expected return value: whether the repair counts as successful.
  bool result;
};

TEST_F(FlashRegistry, EvaluateRepairOutcome) {
  // Every problem starts in state 0. The evaluation then sets StateServiceRepaired,
  // StateFlashDealtWith or StateRepairFailed, as the cases below expect.
  const RepairEntry service{ServiceStopped, kServiceProblemText, "", 0};
  const RepairEntry outdated{FlashOutdated, kFlashProblemText, "", 0};
  const RepairEntry below{FlashBelowMinimum, kFlashProblemText, "", 0};
  // The same Pepper download in two states: StateInstall is fetched and installed, while
  // StateFound is only offered.
  const RepairEntry install{Pepper, "u", "f.exe", StateInstall};
  const RepairEntry offered{Pepper, "u", "f.exe", StateFound};
  const OutcomeCase cases[] = {
      {"service repaired", {service}, {}, nullptr, true, {StateServiceRepaired}, true},
      {"service still stopped", {service}, {}, nullptr, false, {StateRepairFailed}, false},
      {"no problem but service broken at the end", {}, {}, nullptr, false, {}, false},
      {"outdated is always dealt with",
       {outdated, service},
       {offered},
       L"30.0.0.1",
       true,
       {StateFlashDealtWith, StateServiceRepaired},
       true},
      {"below minimum installed", {below}, {install}, L"32.0.0.171", true, {StateFlashDealtWith}, true},
      {"below minimum, download failed", {below}, {install}, L"28.0.0.1", true, {StateRepairFailed}, false},
      {"below minimum, nothing to install", {below}, {}, L"28.0.0.1", true, {StateFlashDealtWith}, true},
      {"below minimum, first download offered", {below}, {offered}, L"28.0.0.1", true, {StateFlashDealtWith}, true},
  };
  for (const OutcomeCase& c : cases) {
    ClearFlash();
    if (c.pepperVersion) InstallFlash(L"FlashPlayerPepper", c.pepperVersion);
    MemoryServiceControl sc;
    // A healthy service is automatic and running; an unhealthy one is automatic and stopped.
    sc.Add(kCompanionServiceName, Service(svc::kAutoStart, c.serviceHealthy ? svc::kRunning : svc::kStopped));
    CheckContext ctx;
    ctx.services = &sc;
    ctx.remoteConfig.flashVersion = "32.0.0.171";
    ctx.problems = c.problems;
    ctx.downloads = c.downloads;
    EXPECT_EQ(EvaluateRepairOutcome(ctx), c.result) << c.name;
    std::vector<int32_t> states;
    for (const RepairEntry& p : ctx.problems) states.push_back(p.state);
    EXPECT_EQ(states, c.states) << c.name;
    EXPECT_EQ(sc.OpenHandleCount(), 0) << c.name;
  }
}

TEST(SnapshotProblems, ReportsWorkOnACopy) {
  CheckContext ctx;
  ctx.version = "1.0.2.7";
  ctx.problems = {{ServiceNotAutoStart, kServiceProblemText, "", 0}, {FlashOutdated, kFlashProblemText, "", 0}};
  // The snapshot copies ctx.problems at this point. SnapshotReportArgs reads the copy, so the
  // edits made below to problems[0] do not reach the report.
  SnapshotProblems(ctx);
  ctx.problems[0].kind = ServiceMissing;
  ctx.problems[0].text = "changed";
  ReportArgs args = SnapshotReportArgs(ctx);
  ASSERT_EQ(args.problems.size(), 2u);
  EXPECT_EQ(args.problems[0].kind, ServiceNotAutoStart);
  EXPECT_STREQ(ctx.problemSnapshot[0].text.c_str(), kServiceProblemText);
  EXPECT_EQ(args.version, "1.0.2.7");
  // With two problems but no download, no repair-result report is due; one StateInstall download
  // makes it due.
  EXPECT_FALSE(RepairResultReportDue(ctx));
  ctx.downloads = {{Pepper, "u", "f", StateInstall}};
  EXPECT_TRUE(RepairResultReportDue(ctx));
}

// ---------------------------------------------------------------------------------------
// Reports of the boot pass, recorded instead of sent.
std::mutex g_reportMutex;
// Report threads append here while the test thread reads, so every access goes through
// g_reportMutex.
Lines g_reports;
void RecordReport(const std::string& line) {
  std::lock_guard<std::mutex> lock(g_reportMutex);
  g_reports.push_back(line);
}
// Takes ownership of the heap ReportArgs passed as the thread parameter and frees it when the
// thread returns.
DWORD WINAPI RecordBoot(LPVOID param) {
  std::unique_ptr<ReportArgs> args(static_cast<ReportArgs*>(param));
  RecordReport("boot " + args->version);
  return 0;
}
DWORD WINAPI RecordBootResult(LPVOID param) {
  std::unique_ptr<ReportArgs> args(static_cast<ReportArgs*>(param));
  RecordReport("bootresult " + std::to_string(args->bootResult));
  return 0;
}
// Sleeps 5 s, far past the 100 ms limits the hanging test gives each report, yet it still frees
// its arguments when it wakes.
DWORD WINAPI HangingReport(LPVOID param) {
  std::unique_ptr<ReportArgs> args(static_cast<ReportArgs*>(param));
  Sleep(5000);
  return 0;
}

struct BootCase {
  const char* name;
  bool manager;
  bool exists;
  MemoryService service;
  // The service calls expected from the pass, in order.
  Lines calls;
  // Expected pass result. It is 2 when the service ends automatic and running, 0 when the pass
  // could not get it there, and -1 when there is no service or no manager.
  int result;
  // Expected reports in order. "bootresult" follows "boot" only in cases where the pass made a
  // service call.
  Lines reports;
};

TEST(BootRepair, EveryCompanionServiceState) {
  // Automatic and stopped, but Start fails, so after the single Start call the pass result is 0.
  MemoryService failingStart = Service(svc::kAutoStart, svc::kStopped);
  failingStart.startFails = true;
  // This program's own version resource (engine_wine_test.rc), as the report must carry it.
  const std::string boot = "boot 4.3.2.1";
  const BootCase cases[] = {
      {"automatic and running: no outcome report", true, true, Service(svc::kAutoStart, svc::kRunning), {}, 2, {boot}},
      {"disabled and stopped",
       true,
       true,
       Service(svc::kDisabled, svc::kStopped),
       {"SetAutoStart Brenwick Service", "Start Brenwick Service"},
       2,
       {boot, "bootresult 2"}},
      {"manual and running: start type only",
       true,
       true,
       Service(svc::kDemandStart, svc::kRunning),
       {"SetAutoStart Brenwick Service"},
       2,
       {boot, "bootresult 2"}},
      {"automatic, stopped, will not start",
       true,
       true,
       failingStart,
       {"Start Brenwick Service"},
       0,
       {boot, "bootresult 0"}},
      {"automatic, stop pending: nothing to do",
       true,
       true,
       Service(svc::kAutoStart, svc::kStopPending),
       {},
       0,
       {boot}},
      {"manual, paused: not started",
       true,
       true,
       Service(svc::kDemandStart, svc::kPaused),
       {"SetAutoStart Brenwick Service"},
       0,
       {boot, "bootresult 0"}},
      {"not installed", true, false, {}, {}, -1, {boot}},
      {"no service manager", false, true, {}, {}, -1, {boot}},
  };
  for (const BootCase& c : cases) {
    g_reports.clear();
    MemoryServiceControl sc;
    sc.managerAvailable = c.manager;
    if (c.exists) sc.Add(kCompanionServiceName, c.service);
    // BootReports pairs the boot report with the outcome report; here both record a line instead
    // of sending anything.
    CBootRepair pass(sc, BootRepairTimings{5000, 0, 5000}, BootReports{RecordBoot, RecordBootResult});
    pass.Run();
    EXPECT_EQ(pass.result(), c.result) << c.name;
    EXPECT_EQ(sc.Calls(), c.calls) << c.name;
    // The lock covers the read of g_reports against report threads that might still be writing.
    std::lock_guard<std::mutex> lock(g_reportMutex);
    EXPECT_EQ(g_reports, c.reports) << c.name;
    EXPECT_EQ(sc.OpenHandleCount(), 0) << c.name;
  }
}

TEST(BootRepair, HangingReportsOnlyCostTheirLimits) {
  MemoryServiceControl sc;
  sc.Add(kCompanionServiceName, Service(svc::kDisabled, svc::kStopped));
  // Each report may take 5 s, but the pass is given 100 ms for each. It must still repair the
  // service, so the result is 2.
  CBootRepair pass(sc, BootRepairTimings{100, 0, 100}, BootReports{HangingReport, HangingReport});
  DWORD start = GetTickCount();
  pass.Run();
  // Unsigned subtraction of GetTickCount values stays correct even if the counter wraps in
  // between.
  EXPECT_LT(GetTickCount() - start, 2000u);
  EXPECT_EQ(pass.result(), 2);
}

// The real report bodies, counted while they run.
std::atomic<int> g_reportsStarted{0}, g_reportsRunning{0};
// Wraps a real report body. g_reportsStarted counts launches, and g_reportsRunning counts bodies
// that have not returned, so 0 after Run means none is still running.
template <LPTHREAD_START_ROUTINE Report>
DWORD WINAPI CountedReport(LPVOID args) {
  ++g_reportsStarted;
  ++g_reportsRunning;
  DWORD result = Report(args);
  --g_reportsRunning;
  return result;
}

// Offline at boot, as the program sees it: the user's system proxy, the setting it honours,
// points at a port where nothing listens, or at a listener that takes the connection and never
// answers. The real reports fail within their own transfer limit, so the pass waits out
// neither its 150 s nor its 180 s limit, the service is repaired all the same, no report is
// still running when the pass returns, and the vendor server has received none.
TEST(BootRepair, NetworkDownDoesNotHoldThePass) {
  ASSERT_TRUE(vendor::Reset("normal")) << "the vendor_server fixture is not running";
  const int silent = vendor::Port("silent");
  ASSERT_GT(silent, 0);
  // Used only by the probe GET below, which confirms that the proxy makes transfers fail before
  // the pass runs.
  const std::string statistics = std::string(kStatisticsOrigin) + "/control/ping";
  struct Case {
    const char* name;
    std::string proxy;
    int transfer;  // what a GET from the statistics host gives through it
  } cases[] = {
      {"proxy port closed", "127.0.0.1:9", 7},  // CURLE_COULDNT_CONNECT
      {"proxy never answers", FormatStringA("127.0.0.1:%d", silent), 28},  // CURLE_OPERATION_TIMEDOUT
  };
  for (const Case& c : cases) {
    // Only the start count is reset; the running count must already be back at 0 after each case.
    g_reportsStarted = 0;
    MemoryServiceControl sc;
    sc.Add(kCompanionServiceName, Service(svc::kDisabled, svc::kStopped));
    // Default timings are the real report limits; only the settle delay is removed.
    BootRepairTimings timings;  // the real report limits
    timings.settleMs = 0;
    CBootRepair pass(sc, timings, BootReports{CountedReport<ReportBoot>, CountedReport<ReportBootResult>});
    ScopedSystemProxy proxy(c.proxy);
    ASSERT_TRUE(proxy.written()) << c.name;
    std::string body;
    EXPECT_EQ(HttpTransfer().HttpGet(statistics, body), c.transfer) << c.name;
    DWORD start = GetTickCount();
    pass.Run();
    DWORD elapsed = GetTickCount() - start;
    // The user's proxy setting is restored before the expectations run.
    proxy.Restore();
    // Two reports of at most the 2 s transfer limit each; far below either report limit.
    EXPECT_LT(elapsed, 20000u) << c.name;
    EXPECT_EQ(pass.result(), 2) << c.name;
    EXPECT_EQ(sc.Get(kCompanionServiceName).startType, svc::kAutoStart) << c.name;
    EXPECT_EQ(sc.Get(kCompanionServiceName).state, svc::kRunning) << c.name;
    EXPECT_EQ(g_reportsStarted, 2) << c.name;
    EXPECT_EQ(g_reportsRunning, 0) << c.name;
    EXPECT_EQ(vendor::Reports().size(), 0u) << c.name;
    // The records were read (they hold this test's own control requests), and hold no report.
    const auto requests = vendor::Requests();
    EXPECT_FALSE(requests.empty()) << c.name;
    // No recorded request has the path that a report would request.
    for (const auto& request : requests) EXPECT_STRNE(request["path"].GetString(), "/hm2.gif") << c.name;
  }
}

// ---------------------------------------------------------------------------------------
std::wstring LauncherBinaryPathRegistered() {
  // Returns the registered launcher service as "binary path|start type|service type|error
  // control". The text stays empty when the service is not registered or the query fails.
  SC_HANDLE manager = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
  SC_HANDLE service = OpenServiceW(manager, kLauncherServiceName, SERVICE_ALL_ACCESS);
  std::wstring text;
  if (service) {
    // 4096 bytes hold the QUERY_SERVICE_CONFIGW and the strings it points into. alignas(8) matches
    // the struct's pointer members, and a config too large makes QueryServiceConfigW fail, leaving
    // the text empty.
    alignas(8) unsigned char buffer[4096] = {};
    auto* config = reinterpret_cast<QUERY_SERVICE_CONFIGW*>(buffer);
    DWORD needed = 0;
    if (QueryServiceConfigW(service, config, sizeof(buffer), &needed)) {
      text = FormatStringW(L"%s|%lu|%lu|%lu", config->lpBinaryPathName, config->dwStartType, config->dwServiceType,
                           config->dwErrorControl);
    }
    CloseServiceHandle(service);
  }
  CloseServiceHandle(manager);
  return text;
}

TEST(LauncherService, RegistrationSwitch) {
  SetStartupRepair(false);
  ASSERT_FALSE(LauncherServiceExists());
  // Deleting a launcher service that is not registered returns 1.
  EXPECT_EQ(DeleteLauncherService(), 1);

  SetStartupRepair(true);
  EXPECT_TRUE(LauncherServiceExists());
  // 2 is SERVICE_AUTO_START, 16 is SERVICE_WIN32_OWN_PROCESS (0x10) and 1 is SERVICE_ERROR_NORMAL.
  // The module path is quoted, ahead of -runservice.
  const std::wstring expected = L"\"" + GetModulePath() + L"\" -runservice|2|16|1";
  EXPECT_EQ(LauncherBinaryPathRegistered(), expected);
  // The "checked" setting follows the switch: "1" when registered, "0" after removal.
  EXPECT_EQ(ReadSetting("checked"), "1");

  // A second registration fails and leaves the first as it was.
  EXPECT_EQ(CreateLauncherServiceFor(L"C:\\other\\Quorvane.exe", SystemServiceControl()), 1);
  EXPECT_EQ(LauncherBinaryPathRegistered(), expected);

  SetStartupRepair(false);
  EXPECT_FALSE(LauncherServiceExists());
  EXPECT_EQ(ReadSetting("checked"), "0");
}

TEST(LauncherService, OverlongPathRegistersNothing) {
  // `"` + path + `" -runservice` is the path plus 14 characters; 259 is the most that fits.
  std::wstring fits = L"C:\\" + std::wstring(245 - 3 - 4, L'a') + L".exe";
  std::wstring tooLong = L"C:\\" + std::wstring(246 - 3 - 4, L'a') + L".exe";
  // Traced: 3 + 238 + 4 = 245 characters of path, plus 14, gives 259. The longer path gives 260
  // and is refused with 1, and nothing is registered.
  ASSERT_EQ(LauncherBinaryPath(fits).size(), 259u);
  EXPECT_EQ(CreateLauncherServiceFor(tooLong, SystemServiceControl()), 1);
  EXPECT_FALSE(LauncherServiceExists());
  EXPECT_EQ(CreateLauncherServiceFor(fits, SystemServiceControl()), 0);
  EXPECT_TRUE(LauncherServiceExists());
  // Removes the registration made just above, so later tests start without it.
  EXPECT_EQ(DeleteLauncherService(), 0);
}

TEST(LauncherService, StopAndDeleteStopsOnlyWhatRuns) {
  struct Case {
    const char* name;
    bool exists;
    uint32_t state;
    Lines calls;
  };
  const Case cases[] = {
      {"running: stop, then delete", true, svc::kRunning, {"Stop QuorvaneSvr", "Delete QuorvaneSvr"}},
      {"stopped: delete only", true, svc::kStopped, {"Delete QuorvaneSvr"}},
      {"not registered: nothing", false, 0, {}},
  };
  for (const Case& c : cases) {
    MemoryServiceControl sc;
    if (c.exists) sc.Add(kLauncherServiceName, Service(svc::kAutoStart, c.state));
    // The manager handle belongs to the test. StopAndDeleteLauncherService uses it without closing
    // it.
    ServiceHandle manager = sc.OpenManager();
    StopAndDeleteLauncherService(manager, sc);
    EXPECT_EQ(sc.Calls(), c.calls) << c.name;
    EXPECT_FALSE(sc.Exists(kLauncherServiceName)) << c.name;
    // A count of 1 means that every handle the function opened was closed, and only the caller's
    // manager handle is left.
    EXPECT_EQ(sc.OpenHandleCount(), 1) << c.name;  // the caller's manager handle stays the caller's
    sc.Close(manager);
  }
}

}  // namespace
