// The main window and the settings dialog as a screen reader uses them, from its own process
// (tests/wine/a11y_reader.exe): a whole check and repair driven by default actions alone, and
// the events a check raises, heard by an out-of-context WinEvent hook. The runs use the local
// vendor server and an in-memory service manager, as windows_ui_wine_test does.
#include <gtest/gtest.h>

#include <objbase.h>
#include <oleacc.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "core/ConfigFile.h"
#include "engine/MemoryServiceControl.h"
#include "tests/wine/VendorServerClient.h"
#include "tests/wine/flash_keys.h"
#include "tests/wine/stopped_companion_window.h"
#include "tests/wine/reader_client.h"
#include "tests/wine/ui_driver.h"
#include "windows/DlgConfig.h"
#include "windows/ToolWnd.h"

using namespace DuiLib;
using flashkeys::DeleteFlashKeys;
using flashkeys::InstallCurrentPepper;
using uitest::PumpUntil;
using uitest::Utf8;

namespace {

constexpr DWORD kRunLimitMs = 30000;

class ReaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(vendor::Reset("normal")) << "the vendor_server fixture is not running";
    DeleteFlashKeys();
    InstallCurrentPepper();
    ::DeleteFileW(SettingsFilePath().c_str());
    uitest::QuitSeen() = false;
    window_ = uitest::OpenWindowWithStoppedCompanion(services_);
    ASSERT_NE(window_, nullptr);
    PumpUntil([&] { return !::GetUpdateRect(window_->GetHWND(), nullptr, FALSE); }, 5000);
  }
  void TearDown() override {
    for (CDlgConfig* dialog : std::vector<CDlgConfig*>(CDlgConfig::OpenDialogs())) ::DestroyWindow(dialog->GetHWND());
    if (window_ != nullptr) ::DestroyWindow(window_->GetHWND());
    uitest::Pump(30);
    DeleteFlashKeys();
  }

  HWND Window() const { return window_->GetHWND(); }
  CControlUI* C(const wchar_t* name) { return window_->GetManager().FindControl(name); }
  std::string Headline() { return C(L"checkResult") ? Utf8(C(L"checkResult")->GetText()) : ""; }
  // What the reader finds in `window` with this name, or nullptr.
  static const reader::Child* Find(const reader::View& view, const std::string& name) {
    for (const reader::Child& c : view.children) {
      if (c.name == name) return &c;
    }
    return nullptr;
  }

  MemoryServiceControl services_;
  CToolWnd* window_ = nullptr;
};

// A user who hears the window and acts only through the reader checks, repairs and finishes:
// every step is a default action on a child found by its spoken name.
TEST_F(ReaderTest, CheckAndRepairByDefaultActionsAlone) {
  ASSERT_TRUE(reader::Press(Window(), L"立即检测"));
  ASSERT_TRUE(PumpUntil([&] { return Headline() == "检测已完成，发现异常问题，请立即修复"; }, kRunLimitMs)) << Headline();

  bool ok = false;
  reader::View results = reader::Read(Window(), &ok);
  ASSERT_TRUE(ok);
  const reader::Child* headline = Find(results, "检测已完成，发现异常问题，请立即修复");
  ASSERT_NE(headline, nullptr) << "the reader hears the outcome";
  EXPECT_EQ(headline->role, ROLE_SYSTEM_STATICTEXT);
  EXPECT_NE(Find(results, "发现以下1个问题"), nullptr);
  EXPECT_EQ(Find(results, "立即检测"), nullptr) << "the start page's button is hidden, so not listed";
  bool rowHeard = false;
  for (const reader::Child& c : results.children) rowHeard |= c.role == ROLE_SYSTEM_LISTITEM && !c.name.empty();
  EXPECT_TRUE(rowHeard) << "the problem row is a list item named by its texts";

  ASSERT_TRUE(reader::Press(Window(), L"立即修复"));
  ASSERT_TRUE(PumpUntil([&] { return C(L"returnbtn")->IsVisible(); }, kRunLimitMs)) << Headline();
  EXPECT_EQ(Headline(), "修复已完成");
  EXPECT_EQ(services_.Get(kCompanionServiceName).state, svc::kRunning);

  ASSERT_TRUE(reader::Press(Window(), L"完成"));
  EXPECT_TRUE(PumpUntil([] { return uitest::QuitSeen(); }, 5000)) << "完成 after a successful repair ends the program";
}

// A reader speaks at the right moments of a check: the focus on the pressed button, the
// headline and hint as they change, the progress as it grows, the pages as they switch.
TEST_F(ReaderTest, ACheckRaisesTheEventsAReaderSpeaks) {
  reader::Listener listener;
  ASSERT_TRUE(listener.Listen());
  ASSERT_TRUE(uitest::Click(Window(), C(L"checkbtn")));  // the mouse press gives the focus
  ASSERT_TRUE(PumpUntil([&] { return Headline() == "检测已完成，发现异常问题，请立即修复"; }, kRunLimitMs)) << Headline();
  const auto events = listener.Heard(Window());

  std::map<std::string, int> count;
  std::vector<std::string> names;
  std::string focused;
  for (const auto& e : events) {
    ASSERT_GE(e.size(), 2u);
    ++count[e[0]];
    if (e[0] == "800c" && e.size() > 2) names.push_back(e[2]);
    if (e[0] == "8005" && e.size() > 2 && focused.empty()) focused = e[2];
  }
  std::string summary;
  for (const auto& [event, n] : count) summary += event + "=" + std::to_string(n) + " ";
  RecordProperty("events", summary);
  std::printf("events of one check: %s(8002 show, 8003 hide, 8005 focus, 800a state, 800c name, 800e value)\n",
              summary.c_str());

  EXPECT_EQ(focused, "立即检测");
  EXPECT_GE(count["8002"], 1) << "the check's page and header are shown";
  EXPECT_GE(count["8003"], 1) << "the start page is hidden";
  EXPECT_GE(count["800e"], 3) << "33, 66 and 100 %";
  EXPECT_GE(count["800c"], 3) << "headline and hint";
  // The reader reads each name when its event reaches it; the last headline is the outcome.
  EXPECT_NE(std::find(names.begin(), names.end(), "检测已完成，发现异常问题，请立即修复"), names.end());
}

// A check box's default action toggles it, the reader hears the state change and reads the
// new state; the dialog is named after what it shows, not its internal window title.
TEST_F(ReaderTest, SettingsCheckBoxTogglesByDefaultActionWithAStateEvent) {
  CDlgConfig* dialog = CDlgConfig::Open(Window(), 0, L"");
  ASSERT_NE(dialog, nullptr);
  HWND dlg = dialog->GetHWND();
  auto* box = dynamic_cast<COptionUI*>(dialog->GetManager().FindControl(L"autoRun"));
  ASSERT_NE(box, nullptr);
  const bool before = box->IsSelected();

  bool ok = false;
  reader::View view = reader::Read(dlg, &ok);
  ASSERT_TRUE(ok);
  EXPECT_EQ(view.name, "设置开机启动");
  const reader::Child* seen = Find(view, "设置开机启动");
  ASSERT_NE(seen, nullptr);
  EXPECT_EQ(seen->role, ROLE_SYSTEM_CHECKBUTTON);
  EXPECT_EQ((seen->state & STATE_SYSTEM_CHECKED) != 0, before);

  reader::Listener listener;
  ASSERT_TRUE(listener.Listen());
  ASSERT_TRUE(reader::Press(dlg, L"设置开机启动"));
  ASSERT_TRUE(PumpUntil([&] { return box->IsSelected() != before; }, 5000));
  int stateEvents = 0;
  for (const auto& e : listener.Heard(dlg)) stateEvents += e[0] == "800a" && std::stol(e[1]) == seen->id;
  EXPECT_EQ(stateEvents, 1);
  view = reader::Read(dlg, &ok);
  seen = Find(view, "设置开机启动");
  ASSERT_NE(seen, nullptr);
  EXPECT_EQ((seen->state & STATE_SYSTEM_CHECKED) != 0, !before);
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  CSkinManager::SetInstance(::GetModuleHandleW(nullptr));
  CShadowUI::Initialize(::GetModuleHandleW(nullptr));
  ::CoInitialize(nullptr);
  const int rc = RUN_ALL_TESTS();
  ::CoUninitialize();
  return rc;
}
