// Every view of both deliverables in real windows under Wine and Xvfb: the main window's views,
// the settings dialog's pages and the tool menu (the real CToolWnd and CDlgConfig, put into each
// view by the functions the runs and clicks call), and the pages of the real installer plug-in's
// two wizards. At the display's standard 96 DPI every view must be, pixel for pixel, the golden
// picture kept in tests/golden/views; the run writes what it sees under
// build/screenshots/views/<dpi>, and on a difference also the golden beside it.
//
// QV_GOLDEN_WRITE=1 in the environment writes the golden pictures instead of comparing them.
//
// At any display scale (tests/wine/views_scale_test.sh runs this program with the prefix's
// LogPixels at 96, 120, 144 and 192) every view is also checked against the golden picture's
// geometry: the window is the 96-DPI size times the scale, each label's text measured in its
// font at that scale fits its box, at 200 % the art's one-pixel lines stay one clean pixel per
// 96-DPI pixel and every picture shows the part of its art it shows at 96 DPI, and a
// WM_DPICHANGED lays the window out again at the new scale.
#include <gtest/gtest.h>

#include <objbase.h>

#include <algorithm>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/ConfigFile.h"
#include "engine/CheckContext.h"
#include "engine/MemoryServiceControl.h"
#include "tests/wine/plugin_host.h"
#include "tests/wine/reader_client.h"
#include "tests/wine/ui_driver.h"
#include "tests/wine/view_shots.h"
#include "ui/render/GdiScope.h"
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

// --- display scale ---------------------------------------------------------------------------

int DisplayDpi() {
  HDC screen = ::GetDC(nullptr);
  const int dpi = ::GetDeviceCaps(screen, LOGPIXELSX);
  ::ReleaseDC(nullptr, screen);
  return dpi;
}

int RoundHalfUp(double v) { return static_cast<int>(v + 0.5); }
int ScaledBy(int length, int dpi) { return (length * dpi + 48) / 96; }

// The framework keeps its window object in a window property; the wizards' windows belong to
// the plug-in's own copy of the framework, built from the same headers, so their skin tree
// reads the same way from here.
CSkinManager* ManagerOf(HWND window) {
  auto* object = static_cast<CWindowWnd*>(::GetPropW(window, L"DuiLibWindowObject"));
  if (object == nullptr) return nullptr;
  if (std::wstring(object->WindowClassName()) == CMenuWnd::kClassName) {
    return &static_cast<CMenuWnd*>(object)->GetManager();
  }
  return &static_cast<WindowImplBase*>(object)->GetManager();
}

bool IsTextControl(const std::wstring& cls) {
  return cls == L"LabelUI" || cls == L"ButtonUI" || cls == L"OptionUI" || cls == L"CheckBoxUI";
}

// The markup's markers ({u}, {/u}, ...) are not drawn.
std::wstring DrawnText(const std::wstring& text) {
  std::wstring out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == L'{') {
      const size_t end = text.find(L'}', i);
      if (end != std::wstring::npos && end - i <= 4) {
        i = end;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

// The size `text` needs in font `index` of the window made for `dpi`, laid out with `style`, in a
// box `width` wide. A single line needs the width its ink covers: its advance less the blank
// the first glyph's cell has before its ink and the last one's after it, on the sides the
// alignment lets run over (an 18-pixel CJK glyph has a few pixels of it; a label box that cuts
// only those cuts nothing).
SIZE TextNeeds(CSkinManager& pm, int index, UINT style, const std::wstring& text, int dpi, int width) {
  HFONT font = nullptr;
  bool own = false;
  if (index >= 0 && index < pm.GetFontCount()) {
    const FontEntry& f = pm.GetFontInfo(index);
    LOGFONTW lf{};
    lf.lfHeight = -ScaledBy(f.size, dpi);
    lf.lfWeight = f.bold ? FW_BOLD : FW_NORMAL;
    lf.lfUnderline = f.underline;
    lf.lfItalic = f.italic;
    lf.lfCharSet = DEFAULT_CHARSET;
    lf.lfQuality = CLEARTYPE_QUALITY;  // as the framework makes the skin's fonts
    f.face.copy(lf.lfFaceName, LF_FACESIZE - 1);
    font = ::CreateFontIndirectW(&lf);
    own = true;
  } else {
    // The system's GUI font, which Windows makes for the display's DPI.
    LOGFONTW lf{};
    ::GetObjectW(::GetStockObject(DEFAULT_GUI_FONT), sizeof(lf), &lf);
    lf.lfHeight = lf.lfHeight * dpi / DisplayDpi();
    font = ::CreateFontIndirectW(&lf);
    own = true;
  }
  HDC dc = ::CreateCompatibleDC(nullptr);
  HGDIOBJ old = ::SelectObject(dc, font);
  const bool wraps = (style & DT_WORDBREAK) != 0;
  RECT need{0, 0, wraps ? width : 0, 0};
  ::DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &need,
              DT_CALCRECT | DT_NOPREFIX | (wraps ? DT_WORDBREAK : DT_SINGLELINE));
  TEXTMETRICW tm{};
  ::GetTextMetricsW(dc, &tm);
  LONG inkWidth = need.right - need.left;
  if (!wraps && inkWidth > 0) {
    // Drawn white on black from x = 0, the columns that hold ink.
    const int w = inkWidth + 8, h = tm.tmHeight + 2;
    void* bits = nullptr;
    HBITMAP bitmap = MakeTopDownDib(w, h, &bits);
    HGDIOBJ oldBitmap = ::SelectObject(dc, bitmap);
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, RGB(255, 255, 255));
    RECT all{0, 0, w, h};
    ::DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &all, DT_NOPREFIX | DT_SINGLELINE);
    ::GdiFlush();
    int first = w, last = -1;
    const auto* px = static_cast<const uint32_t*>(bits);
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        if (px[y * w + x] & 0xFFFFFF) {
          first = std::min(first, x);
          last = std::max(last, x);
        }
      }
    }
    ::SelectObject(dc, oldBitmap);
    ::DeleteObject(bitmap);
    if (last >= 0) {
      const bool right = (style & DT_RIGHT) != 0, centre = (style & DT_CENTER) != 0;
      // Left-aligned text can only run over on the right, right-aligned on the left.
      const LONG before = right || centre ? first : 0, after = right ? 0 : inkWidth - (last + 1);
      inkWidth -= std::max(0L, before) + std::max(0L, after);
    }
  }
  ::SelectObject(dc, old);
  ::DeleteDC(dc);
  if (own) ::DeleteObject(font);
  // A single line needs its glyphs' height (ascent and descent), not the font's leading.
  return SIZE{inkWidth, wraps ? need.bottom - need.top : tm.tmAscent + tm.tmDescent - tm.tmInternalLeading};
}

// Every visible label or menu row whose text, drawn in its font made for `dpi`, does not fit
// its box. Under Wine the skins' face is replaced by a slightly wider one, so a text that already
// overflows at 96 DPI may overflow by as much, scaled, and no more.
void CollectClippedTexts(CSkinManager& pm, CControlUI* control, int dpi, std::vector<std::string>* clipped) {
  if (control == nullptr || !control->IsVisible()) return;
  const std::wstring cls = control->GetClass();
  // A label draws its text in its own font, style and padding; a menu row in its menu's.
  int font = -1;
  UINT style = 0;
  RECT pad{};
  bool drawsText = false;
  if (IsTextControl(cls)) {
    auto* label = static_cast<CLabelUI*>(control);
    font = label->GetFont();
    style = label->GetTextStyle();
    pad = label->GetTextPadding();
    drawsText = true;
  } else if (cls == L"MenuElementUI" && static_cast<CMenuElementUI*>(control)->GetOwner() != nullptr) {
    const ListItemStyle& item = static_cast<CMenuElementUI*>(control)->GetOwner()->GetItemStyle();
    font = item.font;
    style = item.textStyle;
    pad = item.textPadding;
    drawsText = true;
  }
  if (drawsText && !control->GetText().empty()) {
    const RECT& pos = control->GetPos();
    const int boxW = pos.right - pos.left - ScaledBy(pad.left, dpi) - ScaledBy(pad.right, dpi);
    const int boxH = pos.bottom - pos.top - ScaledBy(pad.top, dpi) - ScaledBy(pad.bottom, dpi);
    const std::wstring text = DrawnText(control->GetText());
    const SIZE need = TextNeeds(pm, font, style, text, dpi, boxW);
    const int boxW96 = RoundHalfUp(boxW * 96.0 / dpi), boxH96 = RoundHalfUp(boxH * 96.0 / dpi);
    const SIZE need96 = TextNeeds(pm, font, style, text, 96, boxW96);
    const double scale = dpi / 96.0;
    const int spareW = std::max(0L, need96.cx - boxW96), spareH = std::max(0L, need96.cy - boxH96);
    if (need.cx > boxW + RoundHalfUp(spareW * scale) + (spareW ? 1 : 0) ||
        need.cy > boxH + RoundHalfUp(spareH * scale) + (spareH ? 1 : 0)) {
      char line[160];
      snprintf(line, sizeof(line), " needs %ldx%ld, has %dx%d (at 96 DPI %ldx%ld in %dx%d)", need.cx, need.cy, boxW, boxH,
               need96.cx, need96.cy, boxW96, boxH96);
      clipped->push_back("\"" + uitest::Utf8(text) + "\" (" + uitest::Utf8(control->GetName()) + ")" + line);
    }
  }
  if (auto* box = static_cast<IContainerUI*>(control->GetInterface(kInterfaceContainer))) {
    for (int i = 0; i < box->GetCount(); ++i) CollectClippedTexts(pm, box->GetItemAt(i), dpi, clipped);
  }
}

// The colours of two pixels are the same up to what a PNG round trip and the renderer's
// rounding can change.
bool Near(uint32_t a, uint32_t b) {
  for (int shift : {0, 8, 16}) {
    if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > 6) return false;
  }
  return true;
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
  // Handles what the runs asked of the window until its headline reads `text`.
  void AwaitHeadline(const wchar_t* text) {
    ASSERT_TRUE(uitest::PumpUntil([&] { return C(L"checkResult") && C(L"checkResult")->GetText() == text; }, 5000))
        << uitest::Utf8(text);
  }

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
    CSkinManager* pm = ManagerOf(wizard_);
    ASSERT_NE(pm, nullptr);
    auto* tab = static_cast<CTabLayoutUI*>(pm->FindControl(L"wizardTab"));
    ASSERT_NE(tab, nullptr);
    ASSERT_TRUE(plughost::PumpUntil([&] { return tab->GetCurSel() == 2; }, 5000));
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
         s.AwaitHeadline(kCheckCancelledText);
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
         s.AwaitHeadline(kRepairCancelledText);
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
  const std::wstring goldenCopy = ShotFolder() + L"/" + name + L".golden.png";
  ::DeleteFileW(goldenCopy.c_str());  // left by an earlier run that differed
  ASSERT_TRUE(viewshots::SavePng(now, shot));
  const char* write = std::getenv("QV_GOLDEN_WRITE");
  if (write != nullptr && std::string(write) == "1") {
    ASSERT_TRUE(viewshots::SavePng(now, golden));
    return;
  }
  Picture expected;
  ASSERT_TRUE(viewshots::LoadPng(golden, &expected)) << "no golden picture " << uitest::Utf8(golden);
  if (expected == now) return;
  viewshots::SavePng(expected, goldenCopy);
  ASSERT_EQ(expected.width, now.width) << "height golden " << expected.height << ", now " << now.height;
  ASSERT_EQ(expected.height, now.height);
  FAIL() << viewshots::FirstDifference(expected, now) << "; the view now: " << uitest::Utf8(shot);
}

// The window's named controls and their places, for telling whether a layout changed.
std::vector<std::pair<std::wstring, RECT>> NamedPlaces(CSkinManager& pm) {
  std::vector<std::pair<std::wstring, RECT>> places;
  std::function<void(CControlUI*)> walk = [&](CControlUI* c) {
    if (c == nullptr || !c->IsVisible()) return;
    if (!c->GetName().empty()) places.emplace_back(c->GetName(), c->GetPos());
    if (auto* box = static_cast<IContainerUI*>(c->GetInterface(kInterfaceContainer))) {
      for (int i = 0; i < box->GetCount(); ++i) walk(box->GetItemAt(i));
    }
  };
  walk(pm.GetRoot());
  return places;
}

// The visible controls that draw pictures and no text, and that no text is drawn over, with
// their places.
std::vector<std::pair<std::wstring, RECT>> PictureControls(CSkinManager& pm) {
  std::vector<std::pair<std::wstring, RECT>> pictures;
  std::vector<RECT> texts;
  std::function<void(CControlUI*)> walk = [&](CControlUI* c) {
    if (c == nullptr || !c->IsVisible()) return;
    auto* box = static_cast<IContainerUI*>(c->GetInterface(kInterfaceContainer));
    const RECT& r = c->GetPos();
    if (!c->GetText().empty()) {
      texts.push_back(r);
    } else if (box == nullptr && r.right - r.left >= 8 && r.bottom - r.top >= 8) {
      pictures.emplace_back(c->GetName().empty() ? std::wstring(c->GetClass()) : c->GetName(), r);
    }
    for (int i = 0; box != nullptr && i < box->GetCount(); ++i) walk(box->GetItemAt(i));
  };
  walk(pm.GetRoot());
  std::vector<std::pair<std::wstring, RECT>> found;
  for (const auto& picture : pictures) {
    RECT common{};
    if (std::none_of(texts.begin(), texts.end(),
                     [&](const RECT& t) { return ::IntersectRect(&common, &t, &picture.second) != FALSE; })) {
      found.push_back(picture);
    }
  }
  return found;
}

// The share of the pixels of `area` in the 200 % picture, shrunk by two (each 2 x 2 block
// averaged), whose colour is far (over 48 in a channel) from the same pixel at 96 DPI.
double ShareFarAtHalf(const Picture& at200, const Picture& at96, const RECT& area) {
  int distant = 0, n = 0;
  for (int y = area.top / 2; y < area.bottom / 2 && 2 * y + 1 < at200.height && y < at96.height; ++y) {
    for (int x = area.left / 2; x < area.right / 2 && 2 * x + 1 < at200.width && x < at96.width; ++x) {
      bool differs = false;
      for (int shift : {0, 8, 16}) {
        int v = 0;
        for (int k = 0; k < 4; ++k) v += (at200.At(2 * x + k % 2, 2 * y + k / 2) >> shift) & 0xFF;
        differs = differs || std::abs(v / 4 - static_cast<int>((at96.At(x, y) >> shift) & 0xFF)) > 48;
      }
      distant += differs;
      ++n;
    }
  }
  return n ? static_cast<double>(distant) / n : 0;
}

class ViewAtDisplayScale : public ::testing::TestWithParam<size_t> {};

TEST_P(ViewAtDisplayScale, IsLaidOutDrawnAndMeasuredForIt) {
  const int dpi = DisplayDpi();
  const double scale = dpi / 96.0;
  const View& view = Views()[GetParam()];
  const std::wstring name = Wide(view.name);
  Picture golden;
  ASSERT_TRUE(viewshots::LoadPng(std::wstring(QV_GOLDEN_DIR) + L"/" + name + L".png", &golden));
  Stage stage;
  view.open(stage);
  if (HasFatalFailure()) return;
  const HWND window = stage.Shown();
  const Picture now = stage.Take();
  ASSERT_TRUE(viewshots::SavePng(now, ShotFolder() + L"/" + name + L".png"));

  // The window is the 96-DPI window times the scale.
  EXPECT_NEAR(now.width, RoundHalfUp(golden.width * scale), 1) << "window width at " << dpi << " DPI";
  EXPECT_NEAR(now.height, RoundHalfUp(golden.height * scale), 1) << "window height at " << dpi << " DPI";

  // Every label's text fits its box.
  CSkinManager* pm = ManagerOf(window);
  ASSERT_NE(pm, nullptr);
  std::vector<std::string> clipped;
  CollectClippedTexts(*pm, pm->GetRoot(), dpi, &clipped);
  for (const std::string& c : clipped) ADD_FAILURE() << "clipped at " << dpi << " DPI: " << c;

  // At 200 % the art's one-pixel frame is two pixels of its colour, then the inside's colour:
  // no blend of the two, as a stretched 100 % picture would give.
  const bool doubled = now.width == golden.width * 2 && now.height == golden.height * 2;
  if (dpi == 192 && !doubled) ADD_FAILURE() << "at 200 % the window is not exactly twice its 96-DPI size";
  if (dpi == 192 && doubled) {
    const int y96 = golden.height / 2, y = y96 * 2;
    const uint32_t frame = golden.At(0, y96), inside = golden.At(1, y96);
    EXPECT_TRUE(Near(now.At(0, y), frame) && Near(now.At(1, y), frame) && Near(now.At(2, y), inside))
        << std::hex << "left edge: " << now.At(0, y) << " " << now.At(1, y) << " " << now.At(2, y) << ", art "
        << frame << " then " << inside;
    const int r96 = golden.width - 1, r = now.width - 1;
    EXPECT_TRUE(Near(now.At(r, y), golden.At(r96, y96)) && Near(now.At(r - 1, y), golden.At(r96, y96)) &&
                Near(now.At(r - 2, y), golden.At(r96 - 1, y96)))
        << std::hex << "right edge: " << now.At(r - 2, y) << " " << now.At(r - 1, y) << " " << now.At(r, y);
    // Every picture shows the same part of its art as at 96 DPI, only finer: shrunk by two,
    // it is the 96-DPI picture but for a few pixels of antialiasing. A sprite frame or a
    // stretched part taken from the wrong place differs in many.
    POINT origin{0, 0};
    ::ClientToScreen(window, &origin);
    RECT outer{};
    ::GetWindowRect(window, &outer);
    for (const auto& [control, pos] : PictureControls(*pm)) {
      RECT inPicture = pos;
      ::OffsetRect(&inPicture, origin.x - outer.left, origin.y - outer.top);
      EXPECT_LT(ShareFarAtHalf(now, golden, inPicture), 0.02)
          << uitest::Utf8(control) << " at " << pos.left << "," << pos.top << " does not show its 96-DPI picture";
    }
    // The one-pixel separator under the first result row, a picture stretched along the row.
    if (std::string(view.name) == "main_results") {
      const uint32_t line = golden.At(300, 127), back = golden.At(300, 126);
      int run = 0, at = -1;
      for (int yy = 246; yy < 264; ++yy) {
        if (Near(now.At(600, yy), line)) {
          if (run++ == 0) at = yy;
        } else if (!Near(now.At(600, yy), back)) {
          ADD_FAILURE() << std::hex << "a blend between separator and row at y " << std::dec << yy << ": "
                        << std::hex << now.At(600, yy);
        }
      }
      EXPECT_EQ(run, 2) << "separator rows from y " << at;
    }
  }

  // A DPI change lays the window out again: it takes the suggested rectangle, and its
  // controls move to their places at the new scale.
  const int next = dpi == 192 ? 96 : 192;
  const auto before = NamedPlaces(*pm);
  RECT rc{};
  ::GetWindowRect(window, &rc);
  RECT suggested{rc.left, rc.top, rc.left + RoundHalfUp(golden.width * next / 96.0),
                 rc.top + RoundHalfUp(golden.height * next / 96.0)};
  ::SendMessageW(window, WM_DPICHANGED, MAKEWPARAM(next, next), reinterpret_cast<LPARAM>(&suggested));
  uitest::PumpUntil([&] { return !::GetUpdateRect(window, nullptr, FALSE); }, 5000);
  RECT after{};
  ::GetWindowRect(window, &after);
  EXPECT_EQ(after.right - after.left, suggested.right - suggested.left) << "width after WM_DPICHANGED to " << next;
  EXPECT_EQ(after.bottom - after.top, suggested.bottom - suggested.top) << "height after WM_DPICHANGED to " << next;
  const auto moved = NamedPlaces(*pm);
  ASSERT_EQ(before.size(), moved.size());
  // Sizes, not places: a control's place adds up the rounding of everything before it. A label
  // as wide as its text grows with its glyphs, which round per font size: 2 % more slack.
  const double ratio = static_cast<double>(next) / dpi;
  std::string stayed;
  for (size_t i = 0; i < before.size(); ++i) {
    const RECT& a = before[i].second;
    const RECT& b = moved[i].second;
    const int wantW = RoundHalfUp((a.right - a.left) * ratio), wantH = RoundHalfUp((a.bottom - a.top) * ratio);
    if (std::abs((b.right - b.left) - wantW) > 2 + wantW / 50 || std::abs((b.bottom - b.top) - wantH) > 2 + wantH / 50) {
      char line[64];
      snprintf(line, sizeof(line), " %ldx%ld (was %ldx%ld)", b.right - b.left, b.bottom - b.top, a.right - a.left,
               a.bottom - a.top);
      stayed += " " + uitest::Utf8(before[i].first) + line;
    }
  }
  EXPECT_EQ(stayed, "") << "controls not laid out for " << next << " DPI after WM_DPICHANGED";
}

// --- what a screen reader finds in each view -----------------------------------------------------

// The role a reader must hear for a visible control, by its class; labels are text when they
// carry text and a graphic when they only draw a picture; the buttons drawn underlined are links.
long ExpectedRole(CControlUI* c) {
  static const std::pair<const wchar_t*, long> kRoles[] = {
      {L"ButtonUI", ROLE_SYSTEM_PUSHBUTTON},     {L"CheckBoxUI", ROLE_SYSTEM_CHECKBUTTON},
      {L"ProgressUI", ROLE_SYSTEM_PROGRESSBAR},  {L"EditUI", ROLE_SYSTEM_TEXT},
      {L"ListUI", ROLE_SYSTEM_LIST},             {L"ListContainerElementUI", ROLE_SYSTEM_LISTITEM},
      {L"MenuUI", ROLE_SYSTEM_MENUPOPUP},        {L"MenuElementUI", ROLE_SYSTEM_MENUITEM},
      {L"GifAnimUI", ROLE_SYSTEM_GRAPHIC},
  };
  const std::wstring cls = c->GetClass();
  for (const wchar_t* link : {L"helperbtn", L"license_btn", L"GoOfficialNet", L"ServSet"}) {
    if (c->GetName() == link) return ROLE_SYSTEM_LINK;
  }
  if (cls == L"LabelUI") {
    if (!c->GetText().empty()) return ROLE_SYSTEM_STATICTEXT;
    return c->GetBkImage().empty() ? 0 : ROLE_SYSTEM_GRAPHIC;
  }
  for (const auto& entry : kRoles) {
    if (cls == entry.first) return entry.second;
  }
  return 0;
}

std::string WithoutTags(std::string text) {
  for (const char* tag : {"{u}", "{/u}"}) {
    for (size_t at; (at = text.find(tag)) != std::string::npos;) text.erase(at, std::strlen(tag));
  }
  return text;
}

class ViewForReader : public ::testing::TestWithParam<size_t> {};

// From another process, through MSAA alone: every visible control is a child with its text as
// its name (a picture-only button a name of its own), its role and its place on the screen;
// nothing hidden is listed; enumeration, accNavigate and accHitTest agree.
TEST_P(ViewForReader, ListsEveryVisibleControlWithItsNameRoleAndPlace) {
  const View& view = Views()[GetParam()];
  Stage stage;
  view.open(stage);
  if (HasFatalFailure()) return;
  HWND window = stage.Shown();
  CSkinManager* pm = ManagerOf(window);
  ASSERT_NE(pm, nullptr);
  bool ok = false;
  const reader::View seen = reader::Read(window, &ok);
  ASSERT_TRUE(ok) << "the reader could not reach the window";

  EXPECT_EQ(seen.role, ROLE_SYSTEM_CLIENT);
  EXPECT_FALSE(seen.name.empty());
  EXPECT_NE(seen.name, "DlgConfig") << "the settings dialog is named after what it shows";
  EXPECT_TRUE(seen.parent);
  EXPECT_EQ(seen.count, seen.children.size());
  std::string ids;
  for (const reader::Child& c : seen.children) ids += (ids.empty() ? "" : ",") + std::to_string(c.id);
  EXPECT_EQ(seen.navigation, ids) << "accNavigate walks the children in their order";

  std::vector<bool> matched(seen.children.size(), false);
  std::function<void(CControlUI*)> walk = [&](CControlUI* c) {
    if (c == nullptr || !c->IsVisible()) return;
    if (auto* box = dynamic_cast<CContainerUI*>(c)) {
      for (int i = 0; i < box->GetCount(); ++i) walk(box->GetItemAt(i));
    }
    const long role = ExpectedRole(c);
    if (role == 0) return;
    RECT place = c->GetPos();
    ::MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&place), 2);
    const std::string what = uitest::Utf8(c->GetClass()) + " '" + uitest::Utf8(c->GetName()) + "' " +
                             uitest::Utf8(c->GetText());
    size_t found = seen.children.size();
    for (size_t i = 0; i < seen.children.size() && found == seen.children.size(); ++i) {
      if (seen.children[i].role == role && ::EqualRect(&seen.children[i].place, &place)) found = i;
    }
    ASSERT_LT(found, seen.children.size()) << "no child for " << what;
    matched[found] = true;
    const reader::Child& child = seen.children[found];
    const std::string text = WithoutTags(uitest::Utf8(c->GetText()));
    if (role == ROLE_SYSTEM_PROGRESSBAR) {
      auto* bar = static_cast<CProgressUI*>(c);
      EXPECT_EQ(child.value, std::to_string(bar->GetValue() * 100 / (bar->GetMaxValue() - bar->GetMinValue())) + "%");
    } else if (role == ROLE_SYSTEM_TEXT) {
      EXPECT_EQ(child.value, text) << what;
    } else if (!text.empty()) {
      EXPECT_EQ(child.name, text) << what;
    } else if (role == ROLE_SYSTEM_PUSHBUTTON) {
      EXPECT_FALSE(child.name.empty()) << "a picture-only button needs a name: " << what;
    }
    if (auto* box = dynamic_cast<COptionUI*>(c)) {
      EXPECT_EQ((child.state & STATE_SYSTEM_CHECKED) != 0, box->IsSelected()) << what;
    }
    if (role == ROLE_SYSTEM_PUSHBUTTON || role == ROLE_SYSTEM_LINK || role == ROLE_SYSTEM_CHECKBUTTON) {
      EXPECT_NE(child.state & STATE_SYSTEM_FOCUSABLE, 0) << what;
      EXPECT_FALSE(child.action.empty()) << what;
    }
  };
  walk(pm->GetRoot());
  for (size_t i = 0; i < seen.children.size(); ++i) {
    const reader::Child& c = seen.children[i];
    EXPECT_TRUE(matched[i]) << "listed, but no visible control: " << c.name << " role " << c.role;
    EXPECT_EQ(c.state & STATE_SYSTEM_INVISIBLE, 0) << c.name;
    // The child at a child's centre is itself or one drawn over it, inside which the centre lies.
    POINT centre{(c.place.left + c.place.right) / 2, (c.place.top + c.place.bottom) / 2};
    bool hitInside = false;
    for (const reader::Child& other : seen.children) hitInside |= other.id == c.hit && ::PtInRect(&other.place, centre);
    EXPECT_TRUE(hitInside || c.place.right == c.place.left) << "hit test at the centre of " << c.name;
  }
}

INSTANTIATE_TEST_SUITE_P(EveryView, ViewForReader, ::testing::Range<size_t>(0, Views().size()),
                         [](const ::testing::TestParamInfo<size_t>& info) { return std::string(Views()[info.param].name); });

INSTANTIATE_TEST_SUITE_P(EveryView, ViewAtDisplayScale, ::testing::Range<size_t>(0, Views().size()),
                         [](const ::testing::TestParamInfo<size_t>& info) { return std::string(Views()[info.param].name); });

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
