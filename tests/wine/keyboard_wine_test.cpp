// The main window, its tool menu and settings dialog used with the keyboard alone, under Wine.
// Keys are posted to the real windows as WM_KEYDOWN/WM_KEYUP and go through the thread's
// queue, TranslateMessage and dispatch as typed keys do. They are posted rather than sent
// with SendInput because the windows belong to this test's own thread on a display that other
// programs share: a posted key reaches exactly the window meant, while SendInput would go to
// whatever window the display has in front. Shift is put into the thread's key state
// (SetKeyboardState), which is where the windows read it.
#include <gtest/gtest.h>

#include <objbase.h>

#include <string>
#include <vector>

#include "core/ConfigFile.h"
#include "engine/LauncherRegistration.h"
#include "engine/MemoryServiceControl.h"
#include "tests/wine/VendorServerClient.h"
#include "tests/wine/flash_keys.h"
#include "tests/wine/stopped_companion_window.h"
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

// One key press, handled before this returns.
void Press(HWND window, UINT key, bool shift = false) {
  BYTE state[256] = {};
  ::GetKeyboardState(state);
  const BYTE shiftBefore = state[VK_SHIFT];
  state[VK_SHIFT] = shift ? 0x80 : 0;
  ::SetKeyboardState(state);
  const LPARAM scan = static_cast<LPARAM>(::MapVirtualKeyW(key, MAPVK_VK_TO_VSC)) << 16;
  ::PostMessageW(window, WM_KEYDOWN, key, 1 | scan);
  ::PostMessageW(window, WM_KEYUP, key, 1 | scan | (LPARAM(3) << 30));
  uitest::PumpOnce();
  state[VK_SHIFT] = shiftBefore;
  ::SetKeyboardState(state);
}

std::string FocusName(CSkinManager& manager) {
  CControlUI* focus = manager.GetFocus();
  return focus ? Utf8(focus->GetName()) : "<none>";
}

// The pixels of the window's client area as the display shows them now.
std::vector<DWORD> ClientPixels(HWND window) {
  ::RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  // Wine hands painted pixels to the display while the thread asks for messages; ask for none
  // that exists, so that nothing waiting in the queue is handled before the picture.
  for (int i = 0; i < 3; ++i) {
    MSG none;
    ::PeekMessageW(&none, nullptr, WM_APP + 0x3FFF, WM_APP + 0x3FFF, PM_NOREMOVE);
    ::Sleep(40);
  }
  RECT rc{};
  ::GetClientRect(window, &rc);
  POINT origin{0, 0};
  ::ClientToScreen(window, &origin);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = rc.right;
  info.bmiHeader.biHeight = -rc.bottom;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HDC screen = ::GetDC(nullptr);
  HBITMAP bitmap = ::CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HDC memory = ::CreateCompatibleDC(screen);
  HGDIOBJ old = ::SelectObject(memory, bitmap);
  ::BitBlt(memory, 0, 0, rc.right, rc.bottom, screen, origin.x, origin.y, SRCCOPY);
  ::GdiFlush();
  std::vector<DWORD> pixels(static_cast<const DWORD*>(bits), static_cast<const DWORD*>(bits) + rc.right * rc.bottom);
  ::SelectObject(memory, old);
  ::DeleteDC(memory);
  ::DeleteObject(bitmap);
  ::ReleaseDC(nullptr, screen);
  return pixels;
}

// The smallest rectangle holding every pixel that differs between two pictures of a window.
RECT DifferingArea(const std::vector<DWORD>& a, const std::vector<DWORD>& b, int width) {
  RECT area{LONG_MAX, LONG_MAX, LONG_MIN, LONG_MIN};
  for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
    if (a[i] == b[i]) continue;
    const LONG x = static_cast<LONG>(i % width), y = static_cast<LONG>(i / width);
    area = RECT{std::min(area.left, x), std::min(area.top, y), std::max(area.right, x + 1), std::max(area.bottom, y + 1)};
  }
  return area.left == LONG_MAX ? RECT{} : area;
}

BOOL CALLBACK FindMenu(HWND window, LPARAM found) {
  wchar_t name[64] = {};
  ::GetClassNameW(window, name, 64);
  if (std::wstring(name) != CMenuWnd::kClassName || !::IsWindowVisible(window)) return TRUE;
  *reinterpret_cast<HWND*>(found) = window;
  return FALSE;
}

// The tool menu this thread has open, or null.
HWND OpenMenu() {
  HWND menu = nullptr;
  ::EnumThreadWindows(::GetCurrentThreadId(), FindMenu, reinterpret_cast<LPARAM>(&menu));
  return menu;
}

class KeyboardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(vendor::Reset("normal")) << "the vendor_server fixture is not running";
    DeleteFlashKeys();
    InstallCurrentPepper();
    ::DeleteFileW(SettingsFilePath().c_str());
    DeleteLauncherService();
    uitest::QuitSeen() = false;
    // The pointer rests off the window: a control under it would be drawn hot.
    ::SetCursorPos(0, 0);
    window_ = uitest::OpenWindowWithStoppedCompanion(services_);
    ASSERT_NE(window_, nullptr);
    ::UpdateWindow(window_->GetHWND());
    uitest::PumpOnce();
  }

  void TearDown() override {
    if (HWND menu = OpenMenu()) ::DestroyWindow(menu);
    for (CDlgConfig* dialog : std::vector<CDlgConfig*>(CDlgConfig::OpenDialogs())) ::DestroyWindow(dialog->GetHWND());
    if (window_) ::DestroyWindow(window_->GetHWND());
    uitest::PumpOnce();
    DeleteFlashKeys();
    DeleteLauncherService();
  }

  HWND Hwnd() { return window_->GetHWND(); }
  CSkinManager& Manager() { return window_->GetManager(); }
  CControlUI* C(const wchar_t* name) { return Manager().FindControl(name); }
  bool Visible(const wchar_t* name) { return C(name) && C(name)->IsVisible(); }
  int Page() { return static_cast<CTabLayoutUI*>(C(L"mainSwitch"))->GetCurSel(); }

  // The names the focus takes on `presses` presses of Tab (or Shift+Tab), from no focus.
  std::vector<std::string> TabWalk(int presses, bool backward) {
    Manager().SetFocus(nullptr);
    std::vector<std::string> names;
    for (int i = 0; i < presses; ++i) {
      Press(Hwnd(), VK_TAB, backward);
      names.push_back(FocusName(Manager()));
    }
    return names;
  }

  MemoryServiceControl services_;
  CToolWnd* window_ = nullptr;
};

// Tab and Shift+Tab visit the visible, enabled buttons in reading order and wrap round; the
// buttons of other views, hidden, are never visited.
TEST_F(KeyboardTest, TabVisitsTheShownButtonsInReadingOrder) {
  using Walk = std::vector<std::string>;
  EXPECT_EQ(TabWalk(6, false), (Walk{"helperbtn", "morebtn", "minbtn", "closebtn", "checkbtn", "helperbtn"}));
  EXPECT_EQ(TabWalk(2, true), (Walk{"checkbtn", "closebtn"}));

  Manager().SetFocus(nullptr);
  Press(Hwnd(), VK_RETURN);  // nothing focused: the check starts
  ASSERT_TRUE(PumpUntil([&] { return Page() == 2 && Visible(L"repairbtn"); }, kRunLimitMs));
  EXPECT_EQ(TabWalk(5, false), (Walk{"helperbtn", "morebtn", "minbtn", "closebtn", "repairbtn"}));
  EXPECT_EQ(TabWalk(1, true), (Walk{"repairbtn"}));
}

// One whole check and repair with keys alone: Enter with nothing focused checks, Tab to 立即修复
// and Space repairs, and Enter presses 完成, which ends the program after the repair.
TEST_F(KeyboardTest, CheckAndRepairByKeyboardAlone) {
  Press(Hwnd(), VK_RETURN);
  EXPECT_NE(Page(), 0) << "Enter with nothing focused presses 立即检测";
  ASSERT_TRUE(PumpUntil([&] { return Page() == 2 && Visible(L"repairbtn"); }, kRunLimitMs))
      << "the check did not find the stopped companion service";

  for (int i = 0; i < 5 && FocusName(Manager()) != "repairbtn"; ++i) Press(Hwnd(), VK_TAB);
  ASSERT_EQ(FocusName(Manager()), "repairbtn");
  Press(Hwnd(), VK_SPACE);
  ASSERT_TRUE(PumpUntil([&] { return Visible(L"returnbtn"); }, kRunLimitMs)) << "Space pressed no 立即修复";
  EXPECT_EQ(Utf8(C(L"returnbtn")->GetText()), "完成");
  EXPECT_EQ(services_.Get(kCompanionServiceName).state, svc::kRunning);

  // The focused 立即修复 went with its view: Enter takes the view's main action, 完成.
  Press(Hwnd(), VK_RETURN);
  EXPECT_TRUE(uitest::QuitSeen()) << "Enter pressed 完成 after the successful repair";
}

// The focus cue shows only once the keyboard has been used: a mouse press that gives a
// button the focus leaves every pixel as it was; Tab then draws the cue around the next
// button, and moves it with the focus; the system's "hide the cues" takes it away again.
TEST_F(KeyboardTest, TabDrawsTheFocusCueAndTheMouseDoesNot) {
  RECT client{};
  ::GetClientRect(Hwnd(), &client);
  const int width = client.right;
  const std::vector<DWORD> before = ClientPixels(Hwnd());

  // Pressed on 立即检测 and released away from it: the button has the focus and is not clicked.
  const RECT check = C(L"checkbtn")->GetPos();
  const LPARAM on = MAKELPARAM((check.left + check.right) / 2, (check.top + check.bottom) / 2);
  const LPARAM away = MAKELPARAM(5, client.bottom - 5);
  ::SendMessageW(Hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, on);
  ::SendMessageW(Hwnd(), WM_MOUSEMOVE, MK_LBUTTON, away);
  ::SendMessageW(Hwnd(), WM_LBUTTONUP, 0, away);
  ASSERT_EQ(FocusName(Manager()), "checkbtn");
  ASSERT_EQ(Page(), 0);
  const RECT mouse = DifferingArea(before, ClientPixels(Hwnd()), width);
  EXPECT_TRUE(::IsRectEmpty(&mouse)) << "the mouse's focus changed pixels at " << mouse.left << "," << mouse.top;

  struct Step {
    const char* focus;
  };
  for (const Step& step : {Step{"helperbtn"}, Step{"morebtn"}}) {
    SCOPED_TRACE(step.focus);
    Press(Hwnd(), VK_TAB);
    ASSERT_EQ(FocusName(Manager()), step.focus);
    const std::vector<DWORD> now = ClientPixels(Hwnd());
    const RECT changed = DifferingArea(before, now, width);
    int count = 0;
    for (size_t i = 0; i < now.size() && i < before.size(); ++i) count += now[i] != before[i];
    RecordProperty(std::string("changed_pixels_") + step.focus, count);
    const RECT cue = Manager().GetFocus()->GetPos();
    // The dotted rectangle runs along the focused control's edges, and nowhere else.
    RECT outside{};
    ::UnionRect(&outside, &changed, &cue);
    EXPECT_FALSE(::IsRectEmpty(&changed)) << "Tab changed no pixel";
    EXPECT_TRUE(::EqualRect(&outside, &cue) && changed.right - changed.left >= cue.right - cue.left - 2 &&
                changed.bottom - changed.top >= cue.bottom - cue.top - 2) << "changed " << changed.left << "," << changed.top << "-"
                                              << changed.right << "," << changed.bottom << ", focus at "
                                              << cue.left << "," << cue.top << "-" << cue.right << "," << cue.bottom;
  }

  ::SendMessageW(Hwnd(), WM_UPDATEUISTATE, MAKEWPARAM(UIS_SET, UISF_HIDEFOCUS), 0);
  const RECT hidden = DifferingArea(before, ClientPixels(Hwnd()), width);
  EXPECT_TRUE(::IsRectEmpty(&hidden)) << "the cue stayed after the system hid the cues";
  EXPECT_EQ(FocusName(Manager()), "morebtn");
}

// The tool menu from its button: Enter opens it with its item highlighted, Esc closes it with
// nothing picked; Space opens it again, the arrows keep to its items, Enter picks 设置开机启动项.
// In the settings dialog that opens, Tab walks the page, Space toggles the box, and Enter on
// the focused 取消 cancels: the choice is not applied.
TEST_F(KeyboardTest, ToolMenuAndSettingsDialogByKeyboard) {
  for (int i = 0; i < 2; ++i) Press(Hwnd(), VK_TAB);
  ASSERT_EQ(FocusName(Manager()), "morebtn");
  Press(Hwnd(), VK_RETURN);
  HWND menu = OpenMenu();
  ASSERT_NE(menu, nullptr) << "Enter on the focused menu button opens the menu";
  Press(menu, VK_ESCAPE);
  ASSERT_TRUE(PumpUntil([] { return OpenMenu() == nullptr; }, 3000)) << "Esc closes the menu";
  EXPECT_TRUE(CDlgConfig::OpenDialogs().empty()) << "Esc picked nothing";

  Press(Hwnd(), VK_SPACE);
  menu = OpenMenu();
  ASSERT_NE(menu, nullptr) << "Space on the focused menu button opens the menu";
  Press(menu, VK_DOWN);
  Press(menu, VK_UP);
  Press(menu, VK_RETURN);
  ASSERT_TRUE(PumpUntil([] { return CDlgConfig::OpenDialogs().size() == 1; }, 3000)) << "Enter picks the item";
  EXPECT_EQ(OpenMenu(), nullptr);

  CDlgConfig* dialog = CDlgConfig::OpenDialogs().back();
  HWND dlg = dialog->GetHWND();
  CSkinManager& pm = dialog->GetManager();
  std::vector<std::string> walk;
  for (int i = 0; i < 5; ++i) {
    Press(dlg, VK_TAB);
    walk.push_back(FocusName(pm));
  }
  EXPECT_EQ(walk, (std::vector<std::string>{"closebtn", "autoRun", "ok", "cancel", "closebtn"}));

  Press(dlg, VK_TAB);
  ASSERT_EQ(FocusName(pm), "autoRun");
  ASSERT_TRUE(dialog->ActiveCheck()->IsSelected());
  Press(dlg, VK_SPACE);
  EXPECT_FALSE(dialog->ActiveCheck()->IsSelected()) << "Space toggles the focused box";
  Press(dlg, VK_SPACE);
  EXPECT_TRUE(dialog->ActiveCheck()->IsSelected());

  // Ticked, and start-up repair off: 确定 would register the launcher service.
  ASSERT_FALSE(LauncherServiceExists());
  Press(dlg, VK_TAB);
  Press(dlg, VK_TAB);
  ASSERT_EQ(FocusName(pm), "cancel");
  Press(dlg, VK_RETURN);
  ASSERT_TRUE(PumpUntil([] { return CDlgConfig::OpenDialogs().empty(); }, 3000)) << "Enter on 取消 closes";
  EXPECT_FALSE(LauncherServiceExists()) << "Enter on the focused 取消 applied the choice";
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
