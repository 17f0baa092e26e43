// Every view of both deliverables in real windows under Wine and Xvfb: the main window's views,
// the settings dialog's pages and the tool menu (the real CToolWnd and CDlgConfig, put into each
// view by the functions the runs and clicks call), and the pages of the real installer plug-in's
// two wizards. At the display's standard 96 DPI every view must be, pixel for pixel, the golden
// picture kept in tests/golden/views; the run writes what it sees under
// build/screenshots/views/<dpi>, and on a difference also the golden beside it.
//
// QV_GOLDEN_WRITE=1 in the environment writes the golden pictures instead of comparing them.
#include <gtest/gtest.h>

#include <objbase.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/ConfigFile.h"
#include "engine/CheckContext.h"
#include "engine/MemoryServiceControl.h"
#include "tests/wine/plugin_host.h"
#include "tests/wine/ui_driver.h"
#include "tests/wine/view_shots.h"
#include "windows/DlgConfig.h"
#include "windows/ResultRows.h"
#include "windows/ToolWnd.h"
#include "windows/ViewTexts.h"

using namespace DuiLib;
using viewshots::Picture;

namespace {

// --- windows of the test ----------------------------------------------------------------------

// The window's pixels once the screen shows its last paint: Wine hands a window's painted
// pixels to the display while its thread asks for messages, so the picture is taken again,
// asking for a message that never comes, until three takes in a row agree.
Picture SettledPicture(HWND window) {
  ::RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  RECT rc{};
  ::GetWindowRect(window, &rc);
  Picture last = viewshots::CaptureScreen(rc);
  int same = 0;
  const DWORD start = ::GetTickCount();
  while (same < 3 && ::GetTickCount() - start < 5000) {
    MSG none;
    ::PeekMessageW(&none, nullptr, WM_APP + 0x3FFF, WM_APP + 0x3FFF, PM_NOREMOVE);
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 30, QS_ALLINPUT);
    Picture now = viewshots::CaptureScreen(rc);
    same = now == last ? same + 1 : 0;
    last = std::move(now);
  }
  return last;
}

// Stops every animated picture on its first frame, so a view looks the same at every take.
void StopAnimations(CControlUI* root) {
  if (root == nullptr) return;
  if (auto* gif = dynamic_cast<CGifAnimUI*>(root)) gif->StopGif();
  if (auto* box = dynamic_cast<CContainerUI*>(root)) {
    for (int i = 0; i < box->GetCount(); ++i) StopAnimations(box->GetItemAt(i));
  }
}

plughost::Installer& Plugin() {
  static plughost::Installer installer(QV_PLUGIN_DLL);
  return installer;
}

// One view on screen: the windows opened for it, and the one to photograph.
class Stage {
 public:
  ~Stage() { Close(); }

  // --- the main window ---
  CToolWnd& Main() {
    if (main_ == nullptr) {
      // Never deleted: a report thread the window started may still hold it.
      main_ = new CToolWnd();
      // The companion service starts with Windows; it runs after a repair that worked.
      MemoryService companion;
      companion.startType = svc::kAutoStart;
      companion.state = companionRuns ? svc::kRunning : svc::kStopped;
      services_.Add(kCompanionServiceName, companion);
      main_->Context().services = &services_;
      main_->Create(nullptr, L"Quorvane", 0x00020100, WS_EX_WINDOWEDGE);
      ::ShowWindow(main_->GetHWND(), SW_SHOW);
      uitest::PumpUntil([&] { return !::GetUpdateRect(main_->GetHWND(), nullptr, FALSE); }, 5000);
      shown_ = main_->GetHWND();
    }
    return *main_;
  }
  CControlUI* C(const wchar_t* name) { return Main().GetManager().FindControl(name); }
  void Show(const wchar_t* name, bool visible) {
    if (CControlUI* c = C(name)) c->SetVisible(visible);
  }
  void Text(const wchar_t* name, const wchar_t* text) {
    if (CControlUI* c = C(name)) c->SetText(text);
  }
  void Page(int page) {
    if (auto* tab = dynamic_cast<CTabLayoutUI*>(C(L"mainSwitch"))) tab->SelectItem(page);
  }
  // What a check found, shown as the finished check shows it.
  void CheckFound(std::vector<RepairEntry> problems) {
    CheckContext& ctx = Main().Context();
    ctx.problems = std::move(problems);
    ctx.problemsFound = !ctx.problems.empty();
    Main().OnCheckDone();
  }
  // Carries out what the runs asked of the window so far.
  void Settle() { uitest::Pump(50); }

  // --- windows above it ---
  void Dialog(int page) {
    Main();
    CDlgConfig* dialog = CDlgConfig::Open(main_->GetHWND(), page, L"");
    ASSERT_NE(dialog, nullptr);
    shown_ = dialog->GetHWND();
    uitest::PumpUntil([&] { return !::GetUpdateRect(shown_, nullptr, FALSE); }, 5000);
  }
  void Menu() {
    Main().ShowToolMenu();
    HWND menu = nullptr;
    uitest::PumpUntil([&] { return (menu = ::FindWindowW(CMenuWnd::kClassName, nullptr)) != nullptr; }, 5000);
    ASSERT_NE(menu, nullptr);
    shown_ = menu;
    uitest::PumpUntil([&] { return !::GetUpdateRect(menu, nullptr, FALSE); }, 5000);
  }

  // --- the installer plug-in's wizards ---
  void Wizard(const std::string& kind) {
    const std::string folder = std::string(QV_PACKAGING_DIR) + "\\" + (kind == "install" ? "skin_install" : "skin_uninstall");
    Plugin().Clear();
    Plugin().Call("InitWnd", {kind, folder, kind + ".xml"});
    wizard_ = reinterpret_cast<HWND>(static_cast<INT_PTR>(std::stoll(Plugin().PopOr("0"))));
    ASSERT_TRUE(::IsWindow(wizard_));
    ::ShowWindow(wizard_, SW_SHOWNORMAL);
    plughost::PumpUntil([&] { return !::GetUpdateRect(wizard_, nullptr, FALSE); }, 5000);
    shown_ = wizard_;
  }
  void WizardMessage(const char* message) { Plugin().Call("nsDuiSendMessage", {message, "", ""}); }
  // The working page's counter, left alone, counts up to 99 and stops there.
  void WizardCountsToTheEnd(const char* label, const char* prefix) {
    const std::string at99 = std::string(prefix) + "......99%";
    ASSERT_TRUE(plughost::PumpUntil([&] {
      Plugin().Call("GetInstallDir", {label});
      return Plugin().PopOr("") == at99;
    }, 15000));
  }
  // The finish page follows its message on the wizard's next timer tick.
  void WizardFinishPage() {
    WizardMessage("WM_UNINSTALL_SHOW_FINISH_PAGE");
    ASSERT_TRUE(plughost::PumpUntil([&] {
      MSG msg;
      return ::PeekMessageW(&msg, wizard_, WM_TIMER, WM_TIMER, PM_NOREMOVE) && msg.wParam == 12;
    }, 5000));
    plughost::Pump(30);
  }

  HWND Shown() const { return shown_; }
  bool companionRuns = true;

  // The picture of the view: animations stopped on their first frame, the pointer away.
  Picture Take() {
    if (main_ != nullptr) StopAnimations(main_->GetManager().GetRoot());
    return SettledPicture(shown_);
  }

  void Close() {
    CMenuWnd::CloseAll();
    for (CDlgConfig* d : std::vector<CDlgConfig*>(CDlgConfig::OpenDialogs())) ::DestroyWindow(d->GetHWND());
    if (main_ != nullptr) ::DestroyWindow(main_->GetHWND());
    if (wizard_ != nullptr && ::IsWindow(wizard_)) ::DestroyWindow(wizard_);
    main_ = nullptr;
    wizard_ = nullptr;
    uitest::Pump(30);
  }

 private:
  MemoryServiceControl services_;
  CToolWnd* main_ = nullptr;
  HWND wizard_ = nullptr;
  HWND shown_ = nullptr;
};

RepairEntry Problem(int32_t kind, const char* text, int32_t state = StateFound) {
  RepairEntry e;
  e.kind = kind;
  e.text = text;
  e.state = state;
  return e;
}

// The two problems of a typical damaged machine: the companion service stopped, and Flash
// Player below the minimum version.
std::vector<RepairEntry> TwoProblems(int32_t serviceState = StateFound) {
  return {Problem(ServiceStopped, kServiceProblemText, serviceState), Problem(FlashBelowMinimum, kFlashProblemText)};
}

// The checking look, as starting a check sets it up before its thread reports anything.
void Checking(Stage& s) {
  s.Page(1);
  s.Show(L"MainLayout", false);
  s.Show(L"CheckLayout", true);
  for (const wchar_t* hidden : {L"resultList", L"cancelRepairbtn", L"recheckbtn", L"repairbtn", L"returnbtn",
                                L"RepairCancelTip"}) {
    s.Show(hidden, false);
  }
  for (const wchar_t* shown : {L"cancelCheckbtn", L"checkResult", L"checkTip", L"check_progress"}) s.Show(shown, true);
  s.Text(L"checkResult", kCheckingText);
}

// The repairing look, as starting a repair sets it up before its threads report anything.
void Repairing(Stage& s) {
  s.CheckFound(TwoProblems());
  s.Show(L"repairbtn", false);
  s.Show(L"cancelRepairbtn", true);
  s.Text(L"cancelRepairbtn", kCancelDownloadText);
  s.Show(L"repair_progress", true);
  if (auto* bar = dynamic_cast<CProgressUI*>(s.C(L"repair_progress"))) bar->SetValue(40);
  s.Text(L"checkResult", kDownloadingFlashText);
  auto* list = dynamic_cast<CListUI*>(s.C(L"resultList"));
  const auto& problems = s.Main().Context().problems;
  for (int i = 0; list != nullptr && i < list->GetCount(); ++i) {
    CControlUI* row = list->GetItemAt(i);
    ShowRowWorking(row, problems[row->GetTag()].kind, kRowDownloadingText);
  }
}

struct View {
  const char* name;
  std::function<void(Stage&)> open;
};

const std::vector<View>& Views() {
  static const std::vector<View> views = {
      {"main_start", [](Stage& s) { s.Main(); }},
      {"main_checking",
       [](Stage& s) {
         Checking(s);
         s.Text(L"checkTip", L"正在检测:Flash 版本……");
         if (auto* bar = dynamic_cast<CProgressUI*>(s.C(L"check_progress"))) bar->SetValue(66);
       }},
      {"main_results", [](Stage& s) { s.CheckFound(TwoProblems()); }},
      {"main_results_none", [](Stage& s) { s.CheckFound({}); }},
      {"main_check_cancelled",
       [](Stage& s) {
         // Cancelled while checking, after the two problems were found.
         Checking(s);
         s.Main().Context().problems = TwoProblems();
         s.Main().Context().problemsFound = true;
         s.Main().ShowCheckCancelled();
         s.Settle();
       }},
      {"main_repairing", Repairing},
      {"main_cancelling_repair",
       [](Stage& s) {
         Repairing(s);
         s.Main().RequestCancelRepair();
       }},
      {"main_repair_cancelled",
       [](Stage& s) {
         Repairing(s);
         s.Main().ShowRepairCancelled();
         s.Settle();
       }},
      {"main_repair_done",
       [](Stage& s) {
         s.CheckFound({Problem(ServiceStopped, kServiceProblemText)});
         s.Main().Context().problems[0].state = StateServiceRepaired;
         s.Main().OnRepairDone();
       }},
      {"main_repair_failed",
       [](Stage& s) {
         s.companionRuns = false;
         s.CheckFound(TwoProblems());
         s.Main().Context().problems[0].state = StateRepairFailed;
         s.Main().OnRepairDone();
       }},
      {"main_menu", [](Stage& s) { s.Menu(); }},
      {"dialog_page0", [](Stage& s) { s.Dialog(0); }},
      {"dialog_page1", [](Stage& s) { s.Dialog(1); }},
      {"dialog_page2", [](Stage& s) { s.Dialog(2); }},
      {"dialog_page3", [](Stage& s) { s.Dialog(3); }},
      {"install_page0", [](Stage& s) { s.Wizard("install"); }},
      {"install_page1",
       [](Stage& s) {
         s.Wizard("install");
         s.WizardMessage("WM_INSTALL_SHOW_INSTALLING_PAGE");
         Plugin().Call("SetProgressValue", {"90"});
         s.WizardCountsToTheEnd("install_Pro_Info", "\xd5\xfd\xd4\xda\xb0\xb2\xd7\xb0");  // 正在安装
       }},
      {"uninstall_page0", [](Stage& s) { s.Wizard("uninstall"); }},
      {"uninstall_page1",
       [](Stage& s) {
         s.Wizard("uninstall");
         s.WizardMessage("WM_UNINSTALL_SHOW_UNINSTALLING_PAGE");
         Plugin().Call("SetProgressValue", {"90"});
         s.WizardCountsToTheEnd("uninstall_Pro_Info", "\xd5\xfd\xd4\xda\xd0\xb6\xd4\xd8");  // 正在卸载
       }},
      {"uninstall_page2",
       [](Stage& s) {
         s.Wizard("uninstall");
         s.WizardMessage("WM_UNINSTALL_SHOW_UNINSTALLING_PAGE");
         Plugin().Call("SetProgressValue", {"100"});
         s.WizardFinishPage();
       }},
  };
  return views;
}

int DisplayDpi() {
  HDC screen = ::GetDC(nullptr);
  const int dpi = ::GetDeviceCaps(screen, LOGPIXELSX);
  ::ReleaseDC(nullptr, screen);
  return dpi;
}

std::wstring Wide(const std::string& s) { return std::wstring(s.begin(), s.end()); }

std::wstring ShotFolder() {
  const std::wstring folder = std::wstring(QV_SHOT_DIR) + L"/" + std::to_wstring(DisplayDpi());
  std::filesystem::create_directories(folder);
  return folder;
}

class ViewAt96Dpi : public ::testing::TestWithParam<size_t> {};

TEST_P(ViewAt96Dpi, IsTheGoldenPicture) {
  if (DisplayDpi() != 96) GTEST_SKIP() << "the display is at " << DisplayDpi() << " DPI";
  const View& view = Views()[GetParam()];
  Stage stage;
  view.open(stage);
  if (HasFatalFailure()) return;
  const Picture now = stage.Take();
  ASSERT_GT(now.width, 0);
  const std::wstring name = Wide(view.name);
  const std::wstring golden = std::wstring(QV_GOLDEN_DIR) + L"/" + name + L".png";
  const std::wstring shot = ShotFolder() + L"/" + name + L".png";
  ASSERT_TRUE(viewshots::SavePng(now, shot));
  const char* write = std::getenv("QV_GOLDEN_WRITE");
  if (write != nullptr && std::string(write) == "1") {
    ASSERT_TRUE(viewshots::SavePng(now, golden));
    return;
  }
  Picture expected;
  ASSERT_TRUE(viewshots::LoadPng(golden, &expected)) << "no golden picture " << uitest::Utf8(golden);
  if (expected == now) return;
  viewshots::SavePng(expected, ShotFolder() + L"/" + name + L".golden.png");
  ASSERT_EQ(expected.width, now.width) << "height golden " << expected.height << ", now " << now.height;
  ASSERT_EQ(expected.height, now.height);
  FAIL() << viewshots::FirstDifference(expected, now) << "; the view now: " << uitest::Utf8(shot);
}

INSTANTIATE_TEST_SUITE_P(EveryView, ViewAt96Dpi, ::testing::Range<size_t>(0, Views().size()),
                         [](const ::testing::TestParamInfo<size_t>& info) { return std::string(Views()[info.param].name); });

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  plughost::LeaveWindowsUnmanaged(L"views_wine_test.exe");
  CSkinManager::SetInstance(::GetModuleHandleW(nullptr));
  CShadowUI::Initialize(::GetModuleHandleW(nullptr));
  ::CoInitialize(nullptr);
  // The pointer rests where no window opens, so no control is drawn hot.
  ::SetCursorPos(0, 0);
  // A fresh settings file: the hints of some views depend on what it has counted.
  ::DeleteFileW(SettingsFilePath().c_str());
  const int rc = RUN_ALL_TESTS();
  ::CoUninitialize();
  return rc;
}
