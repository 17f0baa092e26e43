// The window framework under Wine: a real skinned window built from a skin folder, driven
// with real window messages; the main program's flavour of the library.
#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/unit/ui/ZipBuilder.h"
#include "tests/wine/ui_test_window.h"
#include "ui/core/DpiScale.h"

using namespace DuiLib;
using uitest::TestWnd;

// For EXPECT_EQ on rectangles (found by argument-dependent lookup in RECT's namespace).
static bool operator==(const RECT& a, const RECT& b) { return ::EqualRect(&a, &b) != FALSE; }

namespace {

// The skin exercises one case per feature for the tests below: a 300x220 window with a 40 px
// caption band, a shadow with 10 px corners, a minsize the tests expect to be ignored, three fonts
// (one with the misspelled `defult`), two Defaults for Button, a Font attribute with a capital F,
// an unknown Mystery element, the name "dup" on both a layout and its label, and two labels with
// the same long text.
const char kSkin[] = R"(<?xml version="1.0" encoding="utf-8"?>
<Window size="300,220" caption="0,0,0,40" showshadow="true" shadowimage="shadow.png" shadowcorner="10,10,10,10" minsize="900,900">
  <Font name="微软雅黑" size="12" id="1"/>
  <Font name="微软雅黑" size="14" id="0" defult="true"/>
  <Font name="微软雅黑" size="16" underline="true" default="true"/>
  <Default name="Button" value="textcolor=&quot;#FF111111&quot; hottextcolor=&quot;#FF222222&quot;"/>
  <Default name="Button" value="textcolor=&quot;#FF333333&quot;"/>
  <VerticalLayout name="root" bkcolor="#FFF0F0F0">
    <HorizontalLayout name="titlebar" height="40" bkcolor="#FF3060A0">
      <Label name="title" float="true" pos="10,10,110,30" text="标题" textcolor="#FFFFFFFF"/>
      <CheckBox name="captionCheck" float="true" pos="150,12,166,28"/>
      <Button name="closebtn" float="true" pos="-40,8,-8,32" normalimage="file='close.png' source='0,0,32,24'"/>
    </HorizontalLayout>
    <TabLayout name="tabs">
      <HorizontalLayout name="page0">
        <Button name="okbtn" float="true" pos="10,10,110,40" text="OK" textcolor="0xFF999999" Font="2"/>
        <Button name="CloseBtn" float="true" pos="120,10,220,40" text="Close"/>
        <CheckBox name="check" float="true" pos="10,50,110,70" text="check" textpadding="20,0,0,0"
                  normalimage="file='checkbox.png' source='0,0,13,13' dest='0,0,13,13'"
                  selectedimage="file='checkbox.png' source='26,0,39,13' dest='0,0,13,13'"/>
        <Mystery name="mystery"><Label name="insideMystery"/></Mystery>
        <Label name="fits" float="true" pos="10,80,20,100" text="请联系我们 kf@qv.example 或至帮助中心"/>
        <Label name="cut" float="true" pos="10,100,20,120" text="请联系我们 kf@qv.example 或至帮助中心"/>
      </HorizontalLayout>
      <HorizontalLayout name="page1">
        <GifAnim name="gif" float="true" pos="10,10,60,60" bkimage="repair.gif" autoplay="true" autosize="true"/>
      </HorizontalLayout>
    </TabLayout>
    <HorizontalLayout name="dup" height="20"><Label name="dup"/></HorizontalLayout>
  </VerticalLayout>
</Window>
)";

// Hit tests the window receives, counted by a hook on this thread's sent messages.
HWND g_hitTestWindow = nullptr;
// Reset by the test before it installs the hook, so the count covers only the second of rest that
// follows.
int g_hitTests = 0;
// Installed as a WH_CALLWNDPROC hook on this thread: it sees every message sent to a window of the
// thread, counts only WM_NCHITTEST sent to g_hitTestWindow, and always passes the call on so other
// hooks still run.
LRESULT CALLBACK CountHitTests(int code, WPARAM wParam, LPARAM lParam) {
  const auto* sent = reinterpret_cast<const CWPSTRUCT*>(lParam);
  if (code == HC_ACTION && sent->hwnd == g_hitTestWindow && sent->message == WM_NCHITTEST) ++g_hitTests;
  return ::CallNextHookEx(nullptr, code, wParam, lParam);
}

// The trailing backslash lets file names be appended directly, as in SkinDir() + L"test.xml".
std::wstring SkinDir() {
  wchar_t temp[MAX_PATH];
  ::GetTempPathW(MAX_PATH, temp);
  return std::wstring(temp) + L"qv_ui_wine_test\\";
}

// Registered as a global environment, so SetUp runs once before the first test: every UiWindow
// test then finds the instance, the shadow class and the skin folder ready.
class UiEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    // Set first because the shadow initialisation on the next line reads the instance back through
    // GetInstance.
    CSkinManager::SetInstance(::GetModuleHandleW(nullptr));
    CShadowUI::Initialize(CSkinManager::GetInstance());
    std::wstring dir = SkinDir();
    ::CreateDirectoryW(dir.c_str(), nullptr);
    // The last CopyFileW argument FALSE overwrites copies left by an earlier run; the skin and the
    // DPI test name these pictures, so each must sit beside test.xml.
    for (const wchar_t* art : {L"shadow.png", L"close.png", L"checkbox.png", L"repair.gif"}) {
      ::CopyFileW((std::wstring(QV_SKIN_RES) + L"\\" + art).c_str(), (dir + art).c_str(), FALSE);
    }
    // A 150 % variant of close.png: a stand-in whose size (52x13) tells which file was read.
    ::CopyFileW((std::wstring(QV_SKIN_RES) + L"\\checkbox.png").c_str(), (dir + L"close@150.png").c_str(), FALSE);
    // The narrow kSkin bytes go to disk as they are, which matches the UTF-8 encoding declared in
    // the markup; CREATE_ALWAYS replaces any earlier file.
    uitest::WriteFileText(dir + L"test.xml", kSkin);
    // With the root path set, the relative name L"test.xml" returned by TestWnd::SkinFile resolves
    // inside this folder.
    CSkinManager::SetSkinRootPath(dir);
  }
};
// Google Test takes ownership of the environment; the constant only forces the registration to
// happen during static initialisation, before main runs the tests.
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new UiEnvironment);

// Each test gets a fresh window built from test.xml, so notes, selections, tab pages and DPI
// changes never carry over between tests.
class UiWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    wnd_ = std::make_unique<TestWnd>(L"test.xml");
    // The 10x10 size is only a starting value: the tests expect the skin's size attribute to make
    // the client area 300x220. Create returning null fails the ASSERT and skips the test body.
    ASSERT_NE(wnd_->Create(nullptr, L"QvUiTest", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 100, 100, 10, 10), nullptr);
    ::UpdateWindow(*wnd_);
    // Pumping lets the first layout and paint run, which is when "windowinit" and the shadow
    // windows appear.
    uitest::Pump(50);
  }
  void TearDown() override {
    // DestroyWindow is called directly because TestWnd::OnClose swallows WM_CLOSE. The IsWindow
    // check skips a window a test has already destroyed.
    if (::IsWindow(*wnd_)) ::DestroyWindow(*wnd_);
    // Lets the destroy messages reach the owned shadow and menu windows, so the next test's
    // searches by class find none of them.
    uitest::Pump(20);
  }
  HWND hwnd() { return wnd_->GetHWND(); }

  std::unique_ptr<TestWnd> wnd_;
};

// Fonts are read back from the manager's table in markup order: index 0 is the size-12 font and
// index 1 the size-14 one, whatever their id attributes say.
TEST_F(UiWindow, SkinBuildsFontsDefaultsAndWindowValues) {
  CSkinManager& pm = wnd_->Manager();
  EXPECT_EQ(wnd_->skinReady, 1);
  // Fonts by position whatever their id; `defult` leaves the default, `default` sets it.
  ASSERT_EQ(pm.GetFontCount(), 3);
  EXPECT_EQ(pm.GetFontInfo(0).size, 12);
  EXPECT_EQ(pm.GetFontInfo(1).size, 14);
  // Index -1 asks for the default font. Only the size-16 font spells `default` correctly, so it is
  // the default and carries the underline.
  EXPECT_EQ(pm.GetFontInfo(-1).size, 16);
  EXPECT_TRUE(pm.GetFontInfo(-1).underline);
  // Index 7 is outside the three-font table, and the test expects the lookup to fall back to the
  // default font's handle.
  EXPECT_EQ(pm.GetFont(7), pm.GetFont(-1));
  // The first Default for a name wins and comes before the element's own attributes.
  EXPECT_EQ(wnd_->Find<CButtonUI>(L"CloseBtn")->GetTextColor(), 0xFF111111u);
  // okbtn's own textcolor overrides the Default's colour, because the Default is applied before
  // the element's attributes.
  EXPECT_EQ(wnd_->Find<CButtonUI>(L"okbtn")->GetTextColor(), 0xFF999999u);
  // The markup's Font="2" is ignored as an unknown attribute, so okbtn keeps -1, the default font.
  EXPECT_EQ(wnd_->Find<CButtonUI>(L"okbtn")->GetFont(), -1) << "Font with a capital F is unknown";
  // Window values; minsize is not among them.
  RECT client;
  ::GetClientRect(hwnd(), &client);
  // The client area is 300 wide even though Create asked for 10 px, so the skin's size wins over
  // the creation size.
  EXPECT_EQ(client.right, 300);
  EXPECT_EQ(client.bottom, 220);
  EXPECT_EQ(pm.GetCaptionRect().bottom, 40);
  // A cx of 0 shows minsize="900,900" was not applied; otherwise the window could never be as
  // small as 300x220.
  EXPECT_EQ(pm.GetMinInfo().cx, 0);
  EXPECT_EQ(pm.GetDefaultFontColor(), 0xFF000001u);
  // Unknown elements are skipped with their children.
  EXPECT_EQ(pm.FindControl(L"insideMystery"), nullptr);
  EXPECT_EQ(pm.FindControl(L"mystery"), nullptr);
}

// Two lookups are compared here: the manager's name map is case-sensitive, while the root's
// FindSubControl walk is not.
TEST_F(UiWindow, NameMapAndSubControlLookup) {
  CSkinManager& pm = wnd_->Manager();
  // Children are entered before their container: a repeated name ends on the container.
  ASSERT_NE(pm.FindControl(L"dup"), nullptr);
  // The inner Label named "dup" is entered first and the HorizontalLayout then replaces it, so the
  // map ends on the container.
  EXPECT_STREQ(pm.FindControl(L"dup")->GetClass(), L"HorizontalLayoutUI");
  EXPECT_EQ(pm.FindControl(L"OKBTN"), nullptr) << "the name map is case-sensitive";
  EXPECT_EQ(pm.GetRoot()->FindSubControl(L"OKBTN"), pm.FindControl(L"okbtn"));
  // The gif sits on page1, which is hidden at this point, yet the tree walk still reaches it.
  EXPECT_EQ(pm.GetRoot()->FindSubControl(L"gif"), pm.FindControl(L"gif")) << "hidden pages are searched";
  // "windowinit" arrives once, after the first layout.
  EXPECT_EQ(wnd_->Count(L"windowinit"), 1u);
  ::InvalidateRect(hwnd(), nullptr, FALSE);
  ::UpdateWindow(hwnd());
  // Invalidating and updating forces a synchronous repaint; the count staying at 1 shows a later
  // paint does not resend "windowinit".
  EXPECT_EQ(wnd_->Count(L"windowinit"), 1u);
}

// Float positions are relative to the parent: negative values count from the parent's right or
// bottom edge, so in a 300-wide title bar -40 gives 260 and -8 gives 292.
TEST_F(UiWindow, FloatingControlsAreAnchored) {
  // pos -40,8,-8,32: right edge 8 px left of the parent's right edge, 32 px wide.
  RECT close = wnd_->Find(L"closebtn")->GetPos();
  EXPECT_EQ(close.right, 292);
  EXPECT_EQ(close.left, 260);
  EXPECT_EQ(close.top, 8);
  RECT ok = wnd_->Find(L"okbtn")->GetPos();
  EXPECT_EQ(ok.left, 10);
  // The width follows from pos 10,10,110,40: 110 - 10 = 100.
  EXPECT_EQ(ok.right - ok.left, 100);
}

// Drag sends its four mouse messages with SendMessageW, so every notification has arrived by the
// time Count is read.
TEST_F(UiWindow, ButtonClicksOnlyWhenReleasedInside) {
  CControlUI* ok = wnd_->Find(L"okbtn");
  // The centre is in client coordinates; okbtn sits in page0 below the 40 px title bar.
  POINT inside = uitest::Centre(ok);
  struct Case {
    const char* name;
    POINT up;
    size_t clicks;
  } cases[] = {
      {"released inside", inside, 1},
      {"released outside", POINT{inside.x, inside.y + 100}, 0},
  };
  // notes is cleared for each case, so a click from the first case cannot satisfy the second
  // case's count.
  for (const Case& c : cases) {
    wnd_->notes.clear();
    uitest::Drag(hwnd(), inside, c.up);
    EXPECT_EQ(wnd_->Count(L"click"), c.clicks) << c.name;
  }
  // Disabled buttons take no clicks; space on the focused button activates it.
  ok->SetEnabled(false);
  wnd_->notes.clear();
  uitest::Click(hwnd(), ok);
  EXPECT_EQ(wnd_->Count(L"click"), 0u);
  ok->SetEnabled(true);
  // The focus is set in the manager rather than the system, because the space key is routed to the
  // control the manager holds as focused.
  wnd_->Manager().SetFocus(ok);
  ::SendMessageW(hwnd(), WM_KEYDOWN, VK_SPACE, 0);
  EXPECT_EQ(wnd_->Count(L"click"), 1u);
}

// Unlike Drag, this test moves the real pointer with SetCursorPos, so WM_MOUSEMOVE and the
// tracking reports come from the system and only reach the window through Pump.
TEST_F(UiWindow, PointerAtRestAnnouncesMouseEnterAndLeavingAnnouncesMouseLeave) {
  // The real pointer: the system sends the moves, the hover report and the leave report.
  auto* ok = wnd_->Find<CButtonUI>(L"okbtn");
  POINT over = uitest::Centre(ok);
  ::ClientToScreen(hwnd(), &over);
  wnd_->notes.clear();
  ::SetCursorPos(over.x, over.y);
  // Waits up to two seconds of pumping for the first mouseenter; the ASSERT stops the test if
  // hover never comes.
  ASSERT_TRUE(uitest::PumpUntil([&] { return wnd_->Count(L"mouseenter") > 0; }, 2000));
  EXPECT_EQ(wnd_->Manager().GetHover(), ok);
  EXPECT_EQ(wnd_->notes.back().sender, L"okbtn");
  EXPECT_EQ(wnd_->Count(L"mouseleave"), 0u);
  // A pointer at rest leaves the window alone. Wine watches a pending leave report with a hit
  // test at the hover time; left at the 5 ms of the hover request, that was a hundred a second.
  g_hitTestWindow = hwnd();
  g_hitTests = 0;
  // The hook sees only messages sent on this thread; hit tests the system makes for the pending
  // leave report are sent to this window, so they are counted.
  HHOOK hook = ::SetWindowsHookExW(WH_CALLWNDPROC, CountHitTests, nullptr, ::GetCurrentThreadId());
  ASSERT_NE(hook, nullptr);
  // One second with the pointer still; fewer than 10 hit tests allows the occasional check but
  // rules out a 5 ms polling period.
  uitest::Pump(1000);
  ::UnhookWindowsHookEx(hook);
  EXPECT_LT(g_hitTests, 10) << "hit tests in one second at rest";
  EXPECT_EQ(wnd_->Count(L"mouseleave"), 0u);
  RECT window;
  ::GetWindowRect(hwnd(), &window);
  ::SetCursorPos(window.right + 200, window.bottom + 200);
  ASSERT_TRUE(uitest::PumpUntil([&] { return wnd_->Count(L"mouseleave") > 0; }, 2000));
  EXPECT_EQ(wnd_->Manager().GetHover(), nullptr);
  // Leaving must not produce a second enter: the one enter from the start is all.
  EXPECT_EQ(wnd_->Count(L"mouseenter"), 1u);
}

// Each Seen captures an option's IsSelected at arrival, which makes the old state readable from
// the click and the new state readable from selectchanged.
TEST_F(UiWindow, CheckBoxClickSeesOldSelectionThenSelectChanged) {
  auto* check = wnd_->Find<CCheckBoxUI>(L"check");
  ASSERT_FALSE(check->IsSelected());
  wnd_->notes.clear();
  uitest::Click(hwnd(), check);
  // Focus and pointer notifications come along; the click and the change are what count.
  ASSERT_EQ(wnd_->Count(L"click"), 1u);
  ASSERT_EQ(wnd_->Count(L"selectchanged"), 1u);
  std::vector<std::wstring> types;
  for (const auto& seen : wnd_->notes) types.push_back(seen.type);
  // The indexes of the first "click" and the first "selectchanged" in arrival order; both exist
  // because of the two ASSERTs above.
  auto click = std::find(types.begin(), types.end(), L"click") - types.begin();
  auto changed = std::find(types.begin(), types.end(), L"selectchanged") - types.begin();
  ASSERT_LT(click, changed);
  // False at the click shows the click is sent before the selection flips.
  EXPECT_FALSE(wnd_->notes[click].selected);
  EXPECT_TRUE(wnd_->notes[changed].selected);
  EXPECT_TRUE(check->IsSelected());
  uitest::Click(hwnd(), check);
  // The second click runs the same path, and with no group the selection flips back to false.
  EXPECT_FALSE(check->IsSelected()) << "outside a group a check box toggles";
}

// Only the name matters: the lower-case "closebtn" posts a close request with wParam 1, while
// "CloseBtn" differs only in case and posts none. TestWnd::OnClose records the request and keeps
// the window alive for the next case.
TEST_F(UiWindow, CloseBtnWithBaseOnClickPostsCloseRequest) {
  struct Case {
    const wchar_t* control;
    std::vector<WPARAM> requests;
  } cases[] = {
      {L"closebtn", {1}},
      {L"CloseBtn", {}},
  };
  for (const Case& c : cases) {
    wnd_->closeRequests.clear();
    uitest::Click(hwnd(), wnd_->Find(c.control));
    // The close request is posted, not sent, so it only reaches OnClose once the queue is pumped.
    uitest::Pump(30);
    EXPECT_EQ(wnd_->closeRequests, c.requests) << c.control;
  }
}

// A tabselect notification comes only when the selection actually moves: reselecting page 0
// returns true but stays silent, and index 5 is out of range and returns false.
TEST_F(UiWindow, TabSelectOnlyForAnotherPage) {
  auto* tabs = wnd_->Find<CTabLayoutUI>(L"tabs");
  EXPECT_EQ(tabs->GetCurSel(), 0);
  EXPECT_FALSE(wnd_->Find(L"page1")->IsVisible());
  wnd_->notes.clear();
  EXPECT_TRUE(tabs->SelectItem(0));
  EXPECT_FALSE(tabs->SelectItem(5));
  EXPECT_EQ(wnd_->Count(L"tabselect"), 0u);
  EXPECT_TRUE(tabs->SelectItem(1));
  ASSERT_EQ(wnd_->Count(L"tabselect"), 1u);
  // wParam carries the newly selected index, 1; lParam is expected to be 0.
  EXPECT_EQ(wnd_->notes.back().wParam, 1u);
  EXPECT_EQ(wnd_->notes.back().lParam, 0);
  EXPECT_TRUE(wnd_->Find(L"page1")->IsVisible());
  EXPECT_FALSE(wnd_->Find(L"okbtn")->IsVisible()) << "hiding a page hides its children";
}

// Hit testing decides what drags the window inside the 40 px caption band: labels and check boxes
// give HTCAPTION, buttons give HTCLIENT, and everything below the band is client area.
TEST_F(UiWindow, CaptionBandDragsOverLabelsButNotButtons) {
  struct Case {
    const wchar_t* control;
    LRESULT hit;
  } cases[] = {
      {L"title", HTCAPTION},
      {L"closebtn", HTCLIENT},
      {L"captionCheck", HTCAPTION},  // the main program lets check boxes drag
      {L"okbtn", HTCLIENT},          // below the caption band
      {L"CloseBtn", HTCLIENT},
  };
  for (const Case& c : cases) {
    // uitest::HitTest converts the control's client centre to screen coordinates first, since
    // WM_NCHITTEST carries screen coordinates.
    EXPECT_EQ(uitest::HitTest(hwnd(), uitest::Centre(wnd_->Find(c.control))), c.hit) << c.control;
  }
}

// The GIF is decoded lazily and runs only while its page is visible: hiding the page stops the
// animation and rewinds to frame 0, and showing it again restarts from frame 0.
TEST_F(UiWindow, GifStopsAndRewindsWhenHiddenAndReplaysWhenShown) {
  auto* gif = wnd_->Find<CGifAnimUI>(L"gif");
  auto* tabs = wnd_->Find<CTabLayoutUI>(L"tabs");
  EXPECT_FALSE(gif->IsLoaded()) << "a GIF on a hidden page is decoded when it is first shown";
  EXPECT_FALSE(gif->IsPlaying()) << "its page is hidden";
  tabs->SelectItem(1);
  ASSERT_TRUE(gif->IsLoaded());
  // The frame count and width depend on the copied repair.gif: 12 frames, 16 px wide.
  EXPECT_EQ(gif->GetFrameCount(), 12u);
  EXPECT_EQ(gif->GetFixedWidth(), 16) << "autosize takes the GIF's size";
  EXPECT_TRUE(gif->IsPlaying());
  // Frames advance on a timer, so the pump has to run until frame 2 shows the animation is moving.
  EXPECT_TRUE(uitest::PumpUntil([&] { return gif->GetCurrentFrame() >= 2; }, 3000));
  tabs->SelectItem(0);
  EXPECT_FALSE(gif->IsPlaying());
  EXPECT_EQ(gif->GetCurrentFrame(), 0u);
  uitest::Pump(300);
  // 300 ms of pumping with the page hidden leaves the frame at 0, so no timer is left running.
  EXPECT_EQ(gif->GetCurrentFrame(), 0u) << "no timer runs while hidden";
  tabs->SelectItem(1);
  EXPECT_TRUE(gif->IsPlaying());
  EXPECT_EQ(gif->GetCurrentFrame(), 0u);
  EXPECT_TRUE(uitest::PumpUntil([&] { return gif->GetCurrentFrame() >= 1; }, 3000));
}

// The remover is an extra notifier on the window's manager, called for each notification alongside
// TestWnd.
TEST_F(UiWindow, RemovingAChildDuringItsOwnClickIsDeferred) {
  // A click handler that empties the page the clicked button lives on must not pull the
  // button out from under its own event handling.
  struct Remover : INotifyUI {
    CContainerUI* page;
    void OnNotification(NotifyRecord& msg) override {
      if (msg.type == L"click") page->RemoveAll();
    }
  } remover;
  // page0 holds okbtn, so the click handler removes the very button whose click it is handling.
  remover.page = wnd_->Find<CContainerUI>(L"page0");
  wnd_->Manager().AddNotifier(&remover);
  uitest::Click(hwnd(), wnd_->Find(L"okbtn"));
  // The remover lives on the stack and must be unregistered before it goes out of scope.
  wnd_->Manager().RemoveNotifier(&remover);
  // After Click returns, the deferred removal has taken place: the page is empty and the name map
  // no longer finds okbtn.
  EXPECT_EQ(remover.page->GetCount(), 0);
  EXPECT_EQ(wnd_->Manager().FindControl(L"okbtn"), nullptr);
}

// A wide-character skin passed to CMenuWnd::Show as text; its 112x31 size matches the SIZE the
// tests pass, and its single item is named MenuBoot.
const wchar_t kMenu[] = LR"(<?xml version="1.0" encoding="utf-8"?>
<Window size="112,31">
  <Font name="Arial" size="12" default="true"/>
  <Default name="Menu" value="itemtextpadding=&quot;10,0,0,0&quot; itemtextcolor=&quot;0xFF999999&quot; itemselectedbkcolor=&quot;0xFF666666&quot;"/>
  <Menu><MenuElement name="MenuBoot" text="设置开机启动项" font="0" hottextcolor="#FFFFFFFF"/></Menu>
</Window>)";

// Returns the first menu window of this process, or null once every menu has closed, which the
// tests use as their "closed" condition.
HWND OpenMenuWindow() { return uitest::FindOwnWindow(CMenuWnd::kClassName); }

TEST_F(UiWindow, MenuClosesOnFocusLossWithoutPicking) {
  // The test window's manager is passed as the owner, so its window becomes the menu's owner and
  // its notifiers receive the menu's notifications.
  ASSERT_NE(CMenuWnd::Show(kMenu, POINT{200, 200}, &wnd_->Manager(), SIZE{112, 31}), nullptr);
  uitest::Pump(50);
  HWND menu = OpenMenuWindow();
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(::GetWindow(menu, GW_OWNER), hwnd());
  ::SetForegroundWindow(hwnd());
  ::SetFocus(hwnd());
  // Giving the activation back to the owner should close the menu; a closed menu with picked still
  // empty shows nothing was chosen.
  EXPECT_TRUE(uitest::PumpUntil([] { return OpenMenuWindow() == nullptr; }, 2000));
  EXPECT_TRUE(wnd_->picked.empty());
}

TEST_F(UiWindow, MenuClosesOnEscape) {
  ASSERT_NE(CMenuWnd::Show(kMenu, POINT{200, 200}, &wnd_->Manager(), SIZE{112, 31}), nullptr);
  uitest::Pump(30);
  ::SendMessageW(OpenMenuWindow(), WM_KEYDOWN, VK_ESCAPE, 0);
  EXPECT_TRUE(uitest::PumpUntil([] { return OpenMenuWindow() == nullptr; }, 2000));
  EXPECT_TRUE(wnd_->picked.empty());
}

TEST_F(UiWindow, MenuItemClickPostsPickedNameAndCheckState) {
  ASSERT_NE(CMenuWnd::Show(kMenu, POINT{200, 200}, &wnd_->Manager(), SIZE{112, 31}), nullptr);
  uitest::Pump(50);
  HWND menu = OpenMenuWindow();
  ASSERT_NE(menu, nullptr);
  RECT rc;
  ::GetWindowRect(menu, &rc);
  EXPECT_EQ(rc.right - rc.left, 112);
  wnd_->notes.clear();
  // 20,15 lies inside the single item of the 112x31 menu; pressing and releasing there is a click
  // on MenuBoot.
  uitest::Drag(menu, POINT{20, 15}, POINT{20, 15});
  // The pick is posted to the owner as WM_MENU_PICKED, where TestWnd::OnAppMessage records the
  // name and frees the buffer, so both the pick and the menu's closing need pumping.
  EXPECT_TRUE(uitest::PumpUntil([&] { return !wnd_->picked.empty() && OpenMenuWindow() == nullptr; }, 2000));
  ASSERT_EQ(wnd_->picked.size(), 1u);
  EXPECT_EQ(wnd_->picked[0].first, L"MenuBoot");
  // The message's lParam is expected to be 1 for this item.
  EXPECT_EQ(wnd_->picked[0].second, 1);
  EXPECT_EQ(GetLastClickedMenuItem(), L"MenuBoot");
  EXPECT_EQ(wnd_->Count(L"click"), 1u) << "the menu's click reaches the owner's notifiers";
}

// The menu's top-left is shifted left or up just enough to keep the whole menu inside the primary
// monitor's work area. For example, with a work area ending at x = 1000, a point at 990 would
// overrun by 102, so the left edge becomes 1000 - 112 = 888.
TEST_F(UiWindow, MenuOpensInsideTheWorkAreaOfItsMonitor) {
  MONITORINFO info{};
  info.cbSize = sizeof(info);
  ASSERT_TRUE(::GetMonitorInfoW(::MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY), &info));
  const RECT work = info.rcWork;
  struct Case {
    const char* name;
    POINT at;
    POINT expected;
  };
  const Case cases[] = {
      {"inside: at the point", {200, 200}, {200, 200}},
      {"at the right edge", {work.right - 10, 200}, {work.right - 112, 200}},
      {"at the bottom edge", {200, work.bottom - 5}, {200, work.bottom - 31}},
      {"in the bottom right corner", {work.right - 1, work.bottom - 1}, {work.right - 112, work.bottom - 31}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case opens its own menu and closes it with Escape before the next, so OpenMenuWindow
    // finds only the menu of the current case.
    ASSERT_NE(CMenuWnd::Show(kMenu, c.at, &wnd_->Manager(), SIZE{112, 31}), nullptr);
    uitest::Pump(30);
    HWND menu = OpenMenuWindow();
    ASSERT_NE(menu, nullptr);
    RECT rc;
    ::GetWindowRect(menu, &rc);
    EXPECT_EQ(rc.left, c.expected.x);
    EXPECT_EQ(rc.top, c.expected.y);
    EXPECT_EQ(rc.right - rc.left, 112);
    EXPECT_EQ(rc.bottom - rc.top, 31);
    ::SendMessageW(menu, WM_KEYDOWN, VK_ESCAPE, 0);
    ASSERT_TRUE(uitest::PumpUntil([] { return OpenMenuWindow() == nullptr; }, 2000));
  }
}

// The shadow is a set of windows owned by the test window, one per edge; they are layered and
// transparent so the pointer passes through them.
TEST_F(UiWindow, ShadowFollowsTheWindow) {
  HWND shadow = uitest::FindOwnWindow(CShadowUI::kClassName);
  ASSERT_NE(shadow, nullptr);
  EXPECT_EQ(::GetWindow(shadow, GW_OWNER), hwnd());
  LONG ex = ::GetWindowLongW(shadow, GWL_EXSTYLE);
  EXPECT_TRUE((ex & WS_EX_LAYERED) && (ex & WS_EX_TRANSPARENT));
  EXPECT_TRUE(::IsWindowVisible(shadow));
  ::SetWindowPos(hwnd(), nullptr, 200, 150, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  uitest::Pump(30);
  RECT window;
  ::GetWindowRect(hwnd(), &window);
  int edges = 0;
  const RECT around = uitest::OwnWindowsBounds(CShadowUI::kClassName, &edges);
  EXPECT_EQ(edges, 4);
  // shadowcorner 10 makes the union of the four edge windows reach 10 px past every side of the
  // window.
  EXPECT_EQ(around.left, window.left - 10);
  EXPECT_EQ(around.top, window.top - 10);
  EXPECT_EQ(around.right, window.right + 10);
  EXPECT_EQ(around.bottom, window.bottom + 10);
  // Time to take a screenshot of the window with its shadow.
  if (const char* hold = std::getenv("QV_UI_HOLD_MS")) uitest::Pump(static_cast<DWORD>(std::atoi(hold)));
  ::ShowWindow(hwnd(), SW_MINIMIZE);
  uitest::Pump(30);
  // Minimising hides the shadow, and restoring shows it again.
  EXPECT_FALSE(::IsWindowVisible(shadow));
  ::ShowWindow(hwnd(), SW_RESTORE);
  uitest::Pump(30);
  EXPECT_TRUE(::IsWindowVisible(shadow));
  // Activated anyhow (Wine does so now and then when another program restores the window), the
  // shadow hands the activation to its window, where the keys must go.
  ::SetForegroundWindow(shadow);
  // After the shadow is activated, focus must come back to the owner within two seconds.
  EXPECT_TRUE(uitest::PumpUntil([&] { return ::GetForegroundWindow() == hwnd(); }, 2000)) << "the shadow kept the activation";
}

// The font's lfHeight as GDI stores it; negative values give the character height in pixels, so a
// size-12 font at 144 DPI reads -18.
int FontHeight(HFONT font) {
  LOGFONTW lf{};
  ::GetObjectW(font, sizeof(lf), &lf);
  return lf.lfHeight;
}

// The window's scale changes as Windows announces it: fonts, pictures and every length follow,
// the suggested rectangle is taken, and going back to 96 DPI gives the 96-DPI window again.
TEST_F(UiWindow, DpiChangeScalesLengthsFontsAndPictures) {
  CSkinManager& pm = wnd_->Manager();
  ASSERT_EQ(pm.GetDpi(), 96);
  RECT before;
  ::GetWindowRect(hwnd(), &before);
  const RECT close96 = wnd_->Find(L"closebtn")->GetPos();
  // 128 is the width of close.png at 96 DPI; the same check after the change tells which file was
  // loaded.
  EXPECT_EQ(pm.GetImage(L"close.png")->width(), 128);

  // 450x330 is the 300x220 window at 150 %; the test expects the client area to take exactly this
  // suggested size.
  RECT suggested{before.left, before.top, before.left + 450, before.top + 330};
  ::SendMessageW(hwnd(), 0x02E0 /* WM_DPICHANGED */, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&suggested));
  EXPECT_EQ(pm.GetDpi(), 144);
  RECT client;
  ::GetClientRect(hwnd(), &client);
  EXPECT_EQ(client.right, 450);
  EXPECT_EQ(client.bottom, 330);
  // pos -40,8,-8,32 at 150 %: 12 px from the right edge, 48 x 36.
  EXPECT_EQ(wnd_->Find(L"closebtn")->GetPos(), (RECT{390, 12, 438, 48}));
  // The title's pos 10,10,110,30 scales to 15,15,165,45, and the 40 px title bar and caption band
  // both become 60.
  EXPECT_EQ(wnd_->Find(L"title")->GetPos(), (RECT{15, 15, 165, 45}));
  EXPECT_EQ(wnd_->Find(L"titlebar")->GetPos().bottom, 60);
  EXPECT_EQ(pm.GetCaptionRect().bottom, 60);
  // Font sizes scale by 144/96: 12 → 18 and the default 16 → 24, while the font table itself keeps
  // 12.
  EXPECT_EQ(FontHeight(pm.GetFont(0)), -18);
  EXPECT_EQ(FontHeight(pm.GetFont(-1)), -24);
  EXPECT_EQ(pm.GetFontInfo(0).size, 12) << "the table keeps the markup's sizes";
  // The variant beside the picture is taken; a picture without one is resampled to 150 %.
  EXPECT_EQ(pm.GetImage(L"close.png")->width(), 52);
  // checkbox.png is 52x13 and has no variant, so it is resampled: 52 × 1.5 = 78 and 13 × 1.5 =
  // 19.5, which is expected to round to 20.
  EXPECT_EQ(pm.GetImage(L"checkbox.png")->width(), 78);
  EXPECT_EQ(pm.GetImage(L"checkbox.png")->height(), 20);
  // A GIF's autosize stays a 96-DPI length; its frames are drawn at the window's scale.
  auto* gif = wnd_->Find<CGifAnimUI>(L"gif");
  wnd_->Find<CTabLayoutUI>(L"tabs")->SelectItem(1);
  ::UpdateWindow(hwnd());
  ASSERT_TRUE(gif->IsLoaded());
  // The fixed width stays the GIF's 16 px, while the laid-out width becomes 16 × 1.5 = 24.
  EXPECT_EQ(gif->GetFixedWidth(), 16);
  EXPECT_EQ(gif->GetPos().right - gif->GetPos().left, 24);
  // The shadow is drawn with 150 % corners around the new rectangle.
  uitest::Pump(30);
  RECT window;
  ::GetWindowRect(hwnd(), &window);
  const RECT around = uitest::OwnWindowsBounds(CShadowUI::kClassName);
  // The 10 px shadow corners become 15 px at 150 %.
  EXPECT_EQ(around.left, window.left - 15);
  EXPECT_EQ(around.right, window.right + 15);

  ::SendMessageW(hwnd(), 0x02E0, MAKEWPARAM(96, 96), reinterpret_cast<LPARAM>(&before));
  EXPECT_EQ(wnd_->Find(L"closebtn")->GetPos(), close96);
  EXPECT_EQ(FontHeight(pm.GetFont(0)), -12);
  EXPECT_EQ(pm.GetImage(L"close.png")->width(), 128);
  EXPECT_EQ(gif->GetPos().right - gif->GetPos().left, 16);
}

// Measures the label's text in the font the manager would draw it with, on the window's DC; the
// previous font is selected back before the DC is released.
int TextWidth(CSkinManager& pm, CLabelUI* label) {
  HDC dc = ::GetDC(pm.GetPaintWindow());
  HGDIOBJ old = ::SelectObject(dc, pm.GetFont(label->GetFont()));
  SIZE size{};
  ::GetTextExtentPoint32W(dc, label->GetText().c_str(), static_cast<int>(label->GetText().size()), &size);
  ::SelectObject(dc, old);
  ::ReleaseDC(pm.GetPaintWindow(), dc);
  return size.cx;
}

// Glyph advances are rounded per size, so a text that fits its box at 96 DPI may be a few
// pixels wider than the box at 150 %: such a label is placed as wide as its text, while one
// cut at 96 DPI keeps its scaled box.
TEST_F(UiWindow, ATextThatFitsAt96DpiFitsAtEveryScale) {
  CSkinManager& pm = wnd_->Manager();
  auto* fits = wnd_->Find<CLabelUI>(L"fits");
  auto* cut = wnd_->Find<CLabelUI>(L"cut");
  const int width96 = TextWidth(pm, fits);
  // fits gets exactly its text width at 96 DPI and cut gets 5 px less, so only cut clips its text.
  fits->SetFixedWidth(width96);
  cut->SetFixedWidth(width96 - 5);
  ::UpdateWindow(hwnd());
  EXPECT_EQ(fits->GetPos().right - fits->GetPos().left, width96);
  EXPECT_EQ(cut->GetPos().right - cut->GetPos().left, width96 - 5);
  RECT before;
  ::GetWindowRect(hwnd(), &before);
  // Three scales are tried: 125 %, 150 % and 200 %.
  for (int dpi : {120, 144, 192}) {
    // The suggested rectangle is the 300x220 window scaled with the same ScaleLength the
    // assertions use.
    RECT suggested{before.left, before.top, before.left + ScaleLength(300, dpi), before.top + ScaleLength(220, dpi)};
    ::SendMessageW(hwnd(), 0x02E0, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
    ::UpdateWindow(hwnd());
    const int box = fits->GetPos().right - fits->GetPos().left;
    // fits may grow past its scaled box but never below it, and it must hold its text as measured
    // at the current scale.
    EXPECT_GE(box, TextWidth(pm, fits)) << dpi;
    EXPECT_GE(box, ScaleLength(width96, dpi)) << dpi;
    // cut's box follows the plain scaling exactly, because its text did not fit at 96 DPI either.
    EXPECT_EQ(cut->GetPos().right - cut->GetPos().left, ScaleLength(width96 - 5, dpi)) << dpi;
  }
  ::SendMessageW(hwnd(), 0x02E0, MAKEWPARAM(96, 96), reinterpret_cast<LPARAM>(&before));
  ::UpdateWindow(hwnd());
  // Back at 96 DPI, fits returns to its exact text width, with no widening left over.
  EXPECT_EQ(fits->GetPos().right - fits->GetPos().left, width96);
}

}  // namespace

namespace {

// Owns the handles of a launched child: on destruction a child that is still running (a
// zero-timeout wait returns WAIT_TIMEOUT) is terminated with code 99, so a failed ASSERT does not
// leave the fixture running.
struct Launched {
  PROCESS_INFORMATION pi{};
  ~Launched() {
    if (pi.hProcess) {
      if (::WaitForSingleObject(pi.hProcess, 0) == WAIT_TIMEOUT) ::TerminateProcess(pi.hProcess, 99);
      ::CloseHandle(pi.hProcess);
    }
    if (pi.hThread) ::CloseHandle(pi.hThread);
  }
};

// The program path is quoted so a path with spaces stays one argument; CreateProcessW may write
// into its command line, so it gets the non-const buffer of a local string.
bool LaunchProgram(const std::wstring& program, const std::wstring& args, Launched& out) {
  std::wstring line = L"\"" + program + L"\" " + args;
  STARTUPINFOW si{};
  si.cb = sizeof(si);
  return ::CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &out.pi) != FALSE;
}

// Launches the fixture program built beside the tests; args selects its failure mode.
bool Launch(const std::wstring& args, Launched& out) { return LaunchProgram(QV_FAILURE_FIXTURE, args, out); }

struct BoxSearch {
  DWORD pid;
  HWND box = nullptr;
};

// "#32770" is the dialog class that message boxes use. Returning FALSE on the first visible one
// stops EnumWindows and makes it return FALSE, which is why callers test !EnumWindows(...)
// together with search.box.
BOOL CALLBACK FindBox(HWND window, LPARAM data) {
  auto* search = reinterpret_cast<BoxSearch*>(data);
  DWORD pid = 0;
  ::GetWindowThreadProcessId(window, &pid);
  wchar_t cls[32] = {};
  ::GetClassNameW(window, cls, 32);
  if (pid == search->pid && std::wstring(cls) == L"#32770" && ::IsWindowVisible(window)) {
    search->box = window;
    return FALSE;
  }
  return TRUE;
}

// Collects each child's text followed by "|"; a text longer than 127 characters is cut at that
// length.
BOOL CALLBACK CollectTexts(HWND child, LPARAM data) {
  wchar_t text[128] = {};
  ::GetWindowTextW(child, text, 128);
  reinterpret_cast<std::wstring*>(data)->append(text).append(L"|");
  return TRUE;
}

// The "file" mode makes the fixture load a missing skin file; the box's caption is the file name,
// and confirming the box must end the process with exit code 1.
TEST(UiSkinFailure, MissingSkinFileShowsMessageBoxAndExitsWithOne) {
  Launched child;
  ASSERT_TRUE(Launch(L"file", child));
  BoxSearch search{child.pi.dwProcessId};
  // Up to ten seconds for the child's message box to appear, pumping this thread meanwhile.
  ASSERT_TRUE(uitest::PumpUntil([&] { return !::EnumWindows(FindBox, reinterpret_cast<LPARAM>(&search)) && search.box; },
                                10000));
  wchar_t caption[64] = {};
  ::GetWindowTextW(search.box, caption, 64);
  EXPECT_EQ(std::wstring(caption), L"missing.xml");
  std::wstring texts;
  ::EnumChildWindows(search.box, CollectTexts, reinterpret_cast<LPARAM>(&texts));
  // The failure message is searched for in the child texts; on failure the texts are printed, each
  // wide character narrowed.
  EXPECT_NE(texts.find(L"加载资源失败！"), std::wstring::npos) << std::string(texts.begin(), texts.end());
  ::PostMessageW(search.box, WM_COMMAND, IDOK, 0);
  ASSERT_EQ(::WaitForSingleObject(child.pi.hProcess, 10000), WAIT_OBJECT_0);
  DWORD code = 0;
  ::GetExitCodeProcess(child.pi.hProcess, &code);
  EXPECT_EQ(code, 1u);
}

// In "resource" mode with no package the fixture is expected to exit with 7 and show nothing.
TEST(UiSkinFailure, MissingSkinResourceReturnsQuietly) {
  Launched child;
  ASSERT_TRUE(Launch(L"resource", child));
  ASSERT_EQ(::WaitForSingleObject(child.pi.hProcess, 10000), WAIT_OBJECT_0);
  DWORD code = 0;
  ::GetExitCodeProcess(child.pi.hProcess, &code);
  EXPECT_EQ(code, 7u) << "no skin, no OnSkinReady, no message box";
}

// What a run of the fixture came to: its message box (caption and texts, empty when none came)
// and its exit code. The box is confirmed as a user would.
struct Outcome {
  std::wstring caption;
  std::wstring texts;
  DWORD code = 0;
};

// Waits up to 20 s for either the child's exit or its message box, and confirms the box if one
// came. Then it waits 10 s more for the exit and reports 99, the code Launched uses for
// termination, if the child is still running.
Outcome RunToEnd(Launched& child) {
  Outcome out;
  BoxSearch search{child.pi.dwProcessId};
  uitest::PumpUntil(
      [&] {
        // The exit is checked first, so a child that ends quietly is not left waiting for a box
        // that never comes.
        if (::WaitForSingleObject(child.pi.hProcess, 0) == WAIT_OBJECT_0) return true;
        return !::EnumWindows(FindBox, reinterpret_cast<LPARAM>(&search)) && search.box;
      },
      20000);
  if (search.box) {
    wchar_t caption[64] = {};
    ::GetWindowTextW(search.box, caption, 64);
    out.caption = caption;
    ::EnumChildWindows(search.box, CollectTexts, reinterpret_cast<LPARAM>(&out.texts));
    ::PostMessageW(search.box, WM_COMMAND, IDOK, 0);
  }
  // The PumpUntil result is ignored: the exit wait below decides the outcome either way.
  out.code = ::WaitForSingleObject(child.pi.hProcess, 10000) == WAIT_OBJECT_0 ? 0 : 99;
  if (out.code == 0) ::GetExitCodeProcess(child.pi.hProcess, &out.code);
  return out;
}

std::wstring TempPath(const std::wstring& name) {
  wchar_t temp[MAX_PATH];
  ::GetTempPathW(MAX_PATH, temp);
  return std::wstring(temp) + name;
}

// A copy of the fixture whose ZIPRES resource 130 holds `bytes`.
std::wstring FixtureWithPackage(const std::wstring& name, const std::string& bytes) {
  const std::wstring copy = TempPath(name + L".exe");
  if (!::CopyFileW(QV_FAILURE_FIXTURE, copy.c_str(), FALSE)) return L"";
  HANDLE update = ::BeginUpdateResourceW(copy.c_str(), FALSE);
  if (!update) return L"";
  // A local copy supplies the non-const pointer that UpdateResourceW takes.
  std::string data = bytes;
  bool ok = ::UpdateResourceW(update, L"ZIPRES", MAKEINTRESOURCEW(130), MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL),
                              data.data(), static_cast<DWORD>(data.size()));
  return ::EndUpdateResourceW(update, !ok) && ok ? copy : L"";
}

// Controls `levels` deep: containers one inside the other, a label in the innermost one.
std::string NestedSkin(int levels) {
  // levels - 1 nested VerticalLayouts around the label, so NestedSkin(3) yields Window >
  // VerticalLayout > VerticalLayout > Label, and NestedSkin(1) is the window with its label alone.
  std::string markup = "<Window size=\"200,150\">";
  for (int i = 1; i < levels; ++i) markup += "<VerticalLayout>";
  markup += "<Label text=\"deep\"/>";
  for (int i = 1; i < levels; ++i) markup += "</VerticalLayout>";
  return markup + "</Window>";
}

// A one-entry package holding the markup as MainWnd.xml, built in memory.
std::string Zip(const std::string& markup) { return ui_test::BuildZip({{"MainWnd.xml", markup, true}}); }

// Every broken skin, whether read from a folder or from the fixture's package resource, must end
// with the failure box captioned with the skin's name and exit code 1. The 256-level skin and the
// readable package build normally and exit with 8.
TEST(UiSkinFailure, DamagedOrHostileSkinsFailTheBuildWithTheMessage) {
  const std::wstring folder = TempPath(L"qv_hostile_skins\\");
  ::CreateDirectoryW(folder.c_str(), nullptr);
  // self.xml includes SELF.xml, which names the same file in different case, and the build is
  // expected to detect the loop.
  uitest::WriteFileText(folder + L"self.xml", "<Window><VerticalLayout><Include source=\"SELF.xml\"/></VerticalLayout></Window>");
  uitest::WriteFileText(folder + L"ping.xml", "<Window><VerticalLayout><Include source=\"pong.xml\"/></VerticalLayout></Window>");
  // ping and pong include each other, and count="2" on pong's side doubles each round of
  // inclusion.
  uitest::WriteFileText(folder + L"pong.xml", "<Window><Label/><Include source=\"ping.xml\" count=\"2\"/></Window>");
  // 100000 copies of a one-label skin; the test expects this count to be refused.
  uitest::WriteFileText(folder + L"many.xml", "<Window><VerticalLayout><Include source=\"ten.xml\" count=\"100000\"/></VerticalLayout></Window>");
  uitest::WriteFileText(folder + L"ten.xml", "<Window><Label/></Window>");
  uitest::WriteFileText(folder + L"deep2000.xml", NestedSkin(2000));
  // 256 levels build while 257 fail, which pins the depth limit between them.
  uitest::WriteFileText(folder + L"deep257.xml", NestedSkin(257));
  uitest::WriteFileText(folder + L"deep256.xml", NestedSkin(256));
  const std::string good = Zip(NestedSkin(1));
  // Without its last backslash, which would escape the closing quote of the argument.
  const std::wstring dir = folder.substr(0, folder.size() - 1);

  struct Case {
    const char* name;
    std::wstring program;  // empty: the fixture itself
    std::wstring args;
    const wchar_t* caption;  // of the message box; null: none may come
    DWORD code;
  };
  // The cut-short case keeps the first half of the readable package's bytes.
  const Case cases[] = {
      {"package resource that is no ZIP", FixtureWithPackage(L"qv_zipres_text", "this is not a ZIP package"),
       L"resource", L"MainWnd.xml", 1},
      {"package resource cut short", FixtureWithPackage(L"qv_zipres_cut", good.substr(0, good.size() / 2)),
       L"resource", L"MainWnd.xml", 1},
      {"package whose skin includes itself",
       FixtureWithPackage(L"qv_zipres_self", Zip("<Window><VerticalLayout><Include source=\"mainwnd.xml\"/></VerticalLayout></Window>")), L"resource",
       L"MainWnd.xml", 1},
      {"skin that includes itself", L"", L"folder \"" + dir + L"\" self.xml", L"self.xml", 1},
      {"two skins that include each other", L"", L"folder \"" + dir + L"\" ping.xml", L"ping.xml", 1},
      {"Include copies beyond any skin", L"", L"folder \"" + dir + L"\" many.xml", L"many.xml", 1},
      {"2000 levels of controls", L"", L"folder \"" + dir + L"\" deep2000.xml", L"deep2000.xml", 1},
      {"257 levels of controls", L"", L"folder \"" + dir + L"\" deep257.xml", L"deep257.xml", 1},
      // The quiet and the working cases beside them.
      {"256 levels of controls build, show and paint", L"", L"folder \"" + dir + L"\" deep256.xml", nullptr, 8},
      {"empty package resource", QV_FAILURE_FIXTURE_EMPTY, L"resource", nullptr, 7},
      {"readable package resource", FixtureWithPackage(L"qv_zipres_good", good), L"resource", nullptr, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Launched child;
    // A "resource" case needs its planted copy; an empty program here means FixtureWithPackage
    // failed.
    ASSERT_TRUE(c.args != L"resource" || !c.program.empty()) << "the resource could not be planted";
    ASSERT_TRUE(LaunchProgram(c.program.empty() ? std::wstring(QV_FAILURE_FIXTURE) : c.program, c.args, child));
    const Outcome out = RunToEnd(child);
    // A null caption in a case requires that no box came, which RunToEnd reports as an empty
    // caption.
    EXPECT_EQ(out.caption, c.caption ? c.caption : L"");
    if (c.caption) {
      EXPECT_NE(out.texts.find(L"加载资源失败！"), std::wstring::npos) << std::string(out.texts.begin(), out.texts.end());
    }
    EXPECT_EQ(out.code, c.code);
  }
}

}  // namespace
