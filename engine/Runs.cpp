/*
 * Runs the check and the repair on detached worker threads that share one CheckContext and report
 * through a RunView. StartCheck resets the context, then runs RunCheck and a check report in
 * parallel. StartRepair creates a manual-reset event and runs RunRepair alongside
 * AnimateRepairProgress, which advances the repair bar until the event is signalled, the limit is
 * passed or the last position is reached. Cancellation works through flags each run polls between
 * steps. RequestCancelRepair also signals the event to stop the animation. Afterwards
 * EvaluateRepairOutcome gives each problem a final state, and the report helpers copy those states
 * from a snapshot.
 */
#include "engine/Runs.h"

#include <windows.h>

#include <algorithm>

#include "core/ScopedHandle.h"
#include "core/ToolContext.h"
#include "engine/CompanionService.h"
#include "engine/FlashInstall.h"
#include "engine/FlashProbe.h"
#include "engine/ServiceControl.h"
#include "net/Statistics.h"
#include "net/ToolConfig.h"

namespace {
const wchar_t kCheckingServiceText[] = L"正在检测:必要组件是否正常……";
const wchar_t kCheckingFlashText[] = L"正在检测:Flash 版本……";
const wchar_t kRepairTakesTimeText[] = L"修复时间可能较长，还请耐心等待";
const wchar_t kTipColour[] = L"#FF666666";
// The last position of the repair bar; StartRepair sets progressLimit to the same value.
constexpr int kAnimationEnd = 96;

// Heap-allocated so it outlives StartDetached; the new thread copies and frees it.
struct RunArgs {
  CheckContext* ctx;
  RunView* view;
  void (*body)(CheckContext&, RunView&);
};

DWORD WINAPI RunThread(LPVOID param) {
  RunArgs args = *static_cast<RunArgs*>(param);
  // Freed before the body runs. Because nothing joins the thread, ctx and view must outlive it.
  delete static_cast<RunArgs*>(param);
  args.body(*args.ctx, *args.view);
  return 0;
}

// Threads are detached: their handles are closed at once and nothing joins them.
void StartDetached(CheckContext& ctx, RunView& view, void (*body)(CheckContext&, RunView&)) {
  auto* args = new RunArgs{&ctx, &view, body};
  HANDLE thread = ::CreateThread(nullptr, 0, RunThread, args, 0, nullptr);
  if (thread) {
    ::CloseHandle(thread);
  } else {
    // When no thread was created, nothing else frees the arguments.
    delete args;
  }
}

void StartReportDetached(LPTHREAD_START_ROUTINE body, const ReportArgs& args) {
  HANDLE thread = StartReportThread(body, args);
  if (thread) ::CloseHandle(thread);
}

// Healthy means automatic start and a readable state other than stopped, so pending or paused
// count as healthy. ScopedServiceHandle closes both handles on every return.
bool CompanionServiceHealthy(ServiceControl& sc) {
  ScopedServiceHandle manager(sc, sc.OpenManager());
  if (!manager) return false;
  ScopedServiceHandle service(sc, sc.Open(manager.Get(), kCompanionServiceName));
  if (!service) return false;
  uint32_t startType = 0;
  // The result is ignored: a failed query leaves startType at 0, which is never automatic.
  sc.QueryStartType(service.Get(), startType);
  uint32_t state = 0;
  bool statusRead = sc.QueryState(service.Get(), state);
  return startType == svc::kAutoStart && statusRead && state != svc::kStopped;
}
}  // namespace

void ResetForCheck(CheckContext& ctx) {
  ctx.problemsFound = false;
  ctx.cancelCheck = false;
  ctx.cancelRepair = false;
  ctx.repairSucceeded = true;
  ctx.flashInstalled = false;
  ctx.problems.clear();
  // The Flash Player step empties the list itself, but a check that never reaches it (the
  // configuration cannot be fetched, or the check is cancelled before) would leave the last
  // check's installers for the next repair to run.
  ctx.downloads.clear();
}

void StartCheck(CheckContext& ctx, RunView& view) {
  ResetForCheck(ctx);
  StartDetached(ctx, view, RunCheck);
  StartReportDetached(ReportCheck, CheckReportArgs(ctx));
}

void StartRepair(CheckContext& ctx, RunView& view) {
  // Equal to kAnimationEnd, so the animation may run to its last position unless the limit is
  // lowered during the repair.
  ctx.progressLimit = 96;
  // An animation that ended at its limit never closed the previous repair's event; its thread
  // is long gone (the window signalled the event when that repair finished), so close it here.
  void* previous = ctx.repairEvent.exchange(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
  // kInvalidEvent marks an event the animation already closed, and null a failed CreateEventW;
  // neither is closed here.
  if (previous != kInvalidEvent && previous != nullptr) ::CloseHandle(previous);
  ctx.cancelRepair = false;
  StartDetached(ctx, view, RunRepair);
  // Both threads start only after the new event is in place, so the animation's first wait uses
  // it.
  StartDetached(ctx, view, AnimateRepairProgress);
}

void RequestCancelCheck(CheckContext& ctx) { ctx.cancelCheck = true; }

void RequestCancelRepair(CheckContext& ctx) {
  ctx.cancelRepair = true;
  // Wakes the animation so the bar stops at once rather than after its current step.
  SignalRepairEvent(ctx);
}

void SignalRepairEvent(CheckContext& ctx) {
  // Read once into a local so the check and SetEvent see the same value.
  void* event = ctx.repairEvent;
  if (event != kInvalidEvent && event != nullptr) ::SetEvent(event);
}

void RunCheck(CheckContext& ctx, RunView& view) {
  // Each cancel check sits between steps, and returning the view call ends the run, so a cancelled
  // check never posts kWmCheckDone.
  if (ctx.cancelCheck) return view.ShowCheckCancelled();
  view.SetText(L"checkTip", kCheckingServiceText);
  int32_t kind = ScmUnavailable;
  if (!CheckCompanionService(ctx, kind)) {
    ctx.problems.push_back({kind, kServiceProblemText, "", StateFound});
    ctx.problemsFound = true;
  }
  view.SetProgress(L"check_progress", 33);
  if (ctx.cancelCheck) return view.ShowCheckCancelled();
  const bool fetched = FetchToolConfig(GetToolContext(), ctx.remoteConfig);
  if (ctx.afterConfigFetch) ctx.afterConfigFetch();
  // Without the configuration the Flash step is skipped and the check still completes, with
  // downloads left empty by ResetForCheck.
  if (fetched) {
    view.SetText(L"checkTip", kCheckingFlashText);
    CheckFlashVersions(ctx);
    view.SetProgress(L"check_progress", 66);
    if (ctx.cancelCheck) return view.ShowCheckCancelled();
    view.SetProgress(L"check_progress", 100);
    if (ctx.cancelCheck) return view.ShowCheckCancelled();
  }
  view.Post(kWmCheckDone);
}

void RunRepair(CheckContext& ctx, RunView& view) {
  view.SetAttribute(L"checkTip", L"textcolor", kTipColour);
  view.SetText(L"checkTip", kRepairTakesTimeText);
  if (ctx.cancelRepair) return view.ShowRepairCancelled();
  view.SetText(L"checkTip", kRepairTakesTimeText);
  // The companion service is handled first; Flash installers follow only if no cancel arrived in
  // the meantime.
  EnsureCompanionService(ServicesOf(ctx), ctx.timings.companionInstallerWaitMs);
  if (ctx.cancelRepair) return view.ShowRepairCancelled();
  InstallFlashPlayers(ctx, view);
  if (ctx.cancelRepair) return view.ShowRepairCancelled();
  view.Post(kWmRepairDone);
}

void AnimateRepairProgress(CheckContext& ctx, RunView& view) {
  // The delay grows with the number of installers, counting at least one. With 3 downloads and a
  // 100 ms step, each position waits 300 ms, so all 97 positions take about 29 seconds.
  const DWORD step = static_cast<DWORD>(std::max<size_t>(ctx.downloads.size(), 1)) * ctx.timings.animationStepMs;
  for (int i = 0; i <= kAnimationEnd; ++i) {
    // A limit lowered below the position ends the animation for the rest of the repair.
    if (i > ctx.progressLimit) return;
    // A signal from the finished or cancelled repair ends the animation. It closes the event and
    // leaves kInvalidEvent, which StartRepair and SignalRepairEvent then skip.
    if (::WaitForSingleObject(ctx.repairEvent.load(), step) == WAIT_OBJECT_0) {
      ::CloseHandle(ctx.repairEvent.exchange(kInvalidEvent));
      return;
    }
    view.SetProgress(L"repair_progress", i);
  }
}

bool EvaluateRepairOutcome(CheckContext& ctx) {
  bool flashOk = true;
  // First pass: Flash problems are judged from the downloads, and every other kind is set to
  // failed for now.
  for (RepairEntry& problem : ctx.problems) {
    if (problem.kind == FlashOutdated) {
      problem.state = StateFlashDealtWith;
    } else if (problem.kind == FlashBelowMinimum) {
      if (ctx.downloads.empty()) {
        problem.state = StateFlashDealtWith;
      } else if (ctx.downloads.front().state == StateFound) {
        flashOk = true;
        problem.state = StateFlashDealtWith;
      } else {
        // Otherwise the first download's flavour decides, by whether it is now up to date.
        flashOk = IsFlavourUpToDate(ctx, ctx.downloads.front().kind);
        problem.state = flashOk ? StateFlashDealtWith : StateRepairFailed;
      }
    } else {
      problem.state = StateRepairFailed;
    }
  }
  // The service is probed once, and the result overwrites the first pass for every non-Flash
  // problem.
  const bool serviceOk = CompanionServiceHealthy(ServicesOf(ctx));
  for (RepairEntry& problem : ctx.problems) {
    if (problem.kind != FlashOutdated && problem.kind != FlashBelowMinimum) {
      problem.state = serviceOk ? StateServiceRepaired : StateRepairFailed;
    }
  }
  // flashOk is reassigned for each FlashBelowMinimum entry whose first download was acted on, so
  // with several such entries the last one decides.
  return serviceOk && flashOk;
}

void SnapshotProblems(CheckContext& ctx) { ctx.problemSnapshot = ctx.problems; }

ReportArgs CheckReportArgs(const CheckContext& ctx) {
  ReportArgs args;
  args.version = ctx.version;
  return args;
}

ReportArgs SnapshotReportArgs(const CheckContext& ctx) {
  ReportArgs args = CheckReportArgs(ctx);
  for (const RepairEntry& entry : ctx.problemSnapshot) args.problems.push_back({entry.kind, entry.state});
  return args;
}

bool RepairResultReportDue(const CheckContext& ctx) {
  // Due only when the first download reached StateInstall; an empty list is never due.
  return !ctx.downloads.empty() && ctx.downloads.front().state == StateInstall;
}
