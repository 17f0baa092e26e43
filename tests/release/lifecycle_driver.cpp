// The Windows side of the release lifecycle test (tests/release/lifecycle_test.sh): the steps
// that need the Win32 view of another process's windows. Each command prints "ok: ..." or
// "FAIL: ..." lines and exits 0 only when every check of the step held.
//
//   lifecycle_driver trust-ca PEM                  the CA into the machine's ROOT store
//   lifecycle_driver install INSTALLER PARENT SHOTS run the installer, read the folder chooser's
//                                                  title, choose PARENT, install
//   lifecycle_driver uninstall UNINSTALLER SHOTS [leftovers]
//                                                  run the uninstaller through to its finish page, or
//                                                  (leftovers) to the page that says what is left
//   lifecycle_driver run COMMANDLINE               start a command line as it is written (an
//                                                  installer's "/D=" must not be quoted) and exit
//                                                  with its exit code
//   lifecycle_driver hold FILE MS                  keep FILE open with no sharing for MS ms; says
//                                                  "ok: holding ..." once it is open
//   lifecycle_driver code COMMANDLINE              start a command line as it is written, wait for
//                                                  it and print its whole Windows exit code (an
//                                                  exit status keeps only 8 bits of it)
//   lifecycle_driver wait-window CLASS PROGRAM X Y MS
//                                                  wait up to MS ms for a visible window of CLASS
//                                                  of a process running PROGRAM that has painted
//                                                  its client point X,Y
#include <windows.h>
#include <shlobj.h>
#include <wincrypt.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/wine/plugin_host.h"
#include "tests/wine/wizard_driver.h"

namespace {

namespace fs = std::filesystem;
using namespace wizdrive;

// The working pages' progress label (install_Pro_Info, uninstall_Pro_Info: font 0, 微软雅黑 12,
// #CCCCCC, left-aligned), in client coordinates.
constexpr RECT kProgressLabel = {60, 194, 526, 218};
constexpr COLORREF kProgressTextColor = RGB(0xCC, 0xCC, 0xCC);
constexpr int kProgressTextSize = 12;
constexpr wchar_t kChooserTitle[] = L"选择Quorvane的安装位置";
constexpr wchar_t kInstallingText[] = L"正在安装......";
constexpr wchar_t kLeftoversText[] = L"卸载未完成：部分文件正在使用，重启电脑后将自动删除";

int failures = 0;

std::string Utf8(const std::wstring& wide) {
  int n = ::WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), -1, nullptr, 0, nullptr, nullptr);
  std::string s(n > 0 ? n - 1 : 0, '\0');
  if (n > 1) ::WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), -1, s.data(), n, nullptr, nullptr);
  return s;
}

void Check(bool ok, const std::wstring& what) {
  std::printf("%s: %s\n", ok ? "ok" : "FAIL", Utf8(what).c_str());
  std::fflush(stdout);
  if (!ok) ++failures;
}

void Shot(HWND hwnd, const std::wstring& shots, const wchar_t* name) {
  ::UpdateWindow(hwnd);
  Check(plughost::SaveWindowPng(hwnd, shots + L"\\" + name + L".png"), std::wstring(L"screenshot ") + name);
}

BOOL CALLBACK CollectText(HWND child, LPARAM p) {
  wchar_t text[512] = {};
  ::GetWindowTextW(child, text, 512);
  if (text[0] != 0) reinterpret_cast<std::vector<std::wstring>*>(p)->push_back(text);
  return TRUE;
}

// The screen's pixels of a client area of `hwnd`, as bytes to compare.
std::string AreaPixels(HWND hwnd, const RECT& area) {
  POINT origin = {area.left, area.top};
  ::ClientToScreen(hwnd, &origin);
  const int cx = area.right - area.left, cy = area.bottom - area.top;
  HDC screen = ::GetDC(nullptr);
  HDC memory = ::CreateCompatibleDC(screen);
  HBITMAP bitmap = ::CreateCompatibleBitmap(screen, cx, cy);
  HGDIOBJ old = ::SelectObject(memory, bitmap);
  ::BitBlt(memory, 0, 0, cx, cy, screen, origin.x, origin.y, SRCCOPY);
  ::SelectObject(memory, old);
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = cx;
  info.bmiHeader.biHeight = -cy;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  std::string pixels(static_cast<size_t>(cx) * cy * 4, '\0');
  if (::GetDIBits(memory, bitmap, 0, cy, pixels.data(), &info, DIB_RGB_COLORS) != cy) pixels.clear();
  ::DeleteObject(bitmap);
  ::DeleteDC(memory);
  ::ReleaseDC(nullptr, screen);
  return pixels;
}

// Reading a label off the screen: the wizard's labels are drawn by its skin, not child windows
// with a text to ask for. The area's ink (the pixels nearer the text colour than the area's
// commonest colour) is compared with the ink of the text drawn here in the skin's font, size and
// colour on that colour: the same GDI of the same prefix draws the same glyphs.
struct Ink {
  int cx = 0, cy = 0;
  std::vector<unsigned char> on;
  int count = 0;
};

int Distance(const unsigned char* bgra, COLORREF c) {
  return std::abs(bgra[2] - GetRValue(c)) + std::abs(bgra[1] - GetGValue(c)) + std::abs(bgra[0] - GetBValue(c));
}

COLORREF CommonestColour(const std::string& bgra) {
  std::vector<std::pair<COLORREF, int>> counts;
  for (size_t i = 0; i + 3 < bgra.size(); i += 4) {
    COLORREF c = RGB(static_cast<unsigned char>(bgra[i + 2]), static_cast<unsigned char>(bgra[i + 1]),
                     static_cast<unsigned char>(bgra[i]));
    auto it = std::find_if(counts.begin(), counts.end(), [c](const auto& e) { return e.first == c; });
    if (it == counts.end()) counts.push_back({c, 1});
    else ++it->second;
  }
  auto best = std::max_element(counts.begin(), counts.end(),
                               [](const auto& a, const auto& b) { return a.second < b.second; });
  return best == counts.end() ? RGB(0, 0, 0) : best->first;
}

Ink InkOf(const std::string& bgra, int cx, int cy, COLORREF text, COLORREF back) {
  Ink ink;
  ink.cx = cx;
  ink.cy = cy;
  ink.on.resize(static_cast<size_t>(cx) * cy);
  for (size_t i = 0; i < ink.on.size(); ++i) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(bgra.data()) + i * 4;
    ink.on[i] = Distance(p, text) < Distance(p, back);
    ink.count += ink.on[i];
  }
  return ink;
}

// `text` as a left-aligned, vertically centred single line of the skin's font on `back`.
std::string DrawnText(const std::wstring& text, int cx, int cy, COLORREF color, COLORREF back, int size) {
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = cx;
  info.bmiHeader.biHeight = -cy;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HDC dc = ::CreateCompatibleDC(nullptr);
  HBITMAP bitmap = ::CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  std::string pixels;
  if (bitmap != nullptr) {
    HGDIOBJ oldBitmap = ::SelectObject(dc, bitmap);
    RECT all = {0, 0, cx, cy};
    HBRUSH brush = ::CreateSolidBrush(back);
    ::FillRect(dc, &all, brush);
    ::DeleteObject(brush);
    HFONT font = ::CreateFontW(-size, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, 0, 0,
                               CLEARTYPE_QUALITY, 0, L"微软雅黑");
    HGDIOBJ oldFont = ::SelectObject(dc, font);
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, color);
    ::DrawTextW(dc, text.c_str(), -1, &all, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    ::GdiFlush();
    pixels.assign(static_cast<const char*>(bits), static_cast<size_t>(cx) * cy * 4);
    ::SelectObject(dc, oldFont);
    ::DeleteObject(font);
    ::SelectObject(dc, oldBitmap);
    ::DeleteObject(bitmap);
  }
  ::DeleteDC(dc);
  return pixels;
}

// The share of the drawn ink that the seen ink misses or adds, at the best of shifts of up to
// two pixels (the centring may round differently).
double Mismatch(const Ink& seen, const Ink& drawn) {
  int best = INT_MAX;
  for (int dy = -2; dy <= 2; ++dy) {
    for (int dx = -2; dx <= 2; ++dx) {
      int differ = 0;
      for (int y = 0; y < seen.cy && differ < best; ++y) {
        for (int x = 0; x < seen.cx; ++x) {
          int sx = x - dx, sy = y - dy;
          bool d = sx >= 0 && sy >= 0 && sx < drawn.cx && sy < drawn.cy && drawn.on[sy * drawn.cx + sx];
          differ += seen.on[y * seen.cx + x] != d;
        }
      }
      best = std::min(best, differ);
    }
  }
  return drawn.count == 0 ? 1.0 : static_cast<double>(best) / drawn.count;
}

constexpr double kReadsAs = 0.1;

// Whether the progress label of `hwnd` shows `text`.
bool LabelReads(HWND hwnd, const std::wstring& text) {
  const RECT& a = kProgressLabel;
  const int cx = a.right - a.left, cy = a.bottom - a.top;
  std::string seen = AreaPixels(hwnd, a);
  if (seen.empty()) return false;
  COLORREF back = CommonestColour(seen);
  Ink drawn = InkOf(DrawnText(text, cx, cy, kProgressTextColor, back, kProgressTextSize), cx, cy,
                    kProgressTextColor, back);
  return Mismatch(InkOf(seen, cx, cy, kProgressTextColor, back), drawn) <= kReadsAs;
}

// The percentage the installing page's label shows ("正在安装......N%"), or -1 when it shows
// something else. `pixels` is the label's area.
int InstallingPercent(const std::string& pixels) {
  const RECT& a = kProgressLabel;
  const int cx = a.right - a.left, cy = a.bottom - a.top;
  COLORREF back = CommonestColour(pixels);
  Ink seen = InkOf(pixels, cx, cy, kProgressTextColor, back);
  // The 101 texts are drawn once for each backdrop colour met.
  static std::vector<std::pair<COLORREF, std::vector<Ink>>> drawnFor;
  auto cached = std::find_if(drawnFor.begin(), drawnFor.end(), [back](const auto& e) { return e.first == back; });
  if (cached == drawnFor.end()) {
    std::vector<Ink> inks;
    for (int n = 0; n <= 100; ++n) {
      std::wstring text = kInstallingText + std::to_wstring(n) + L"%";
      inks.push_back(InkOf(DrawnText(text, cx, cy, kProgressTextColor, back, kProgressTextSize), cx, cy,
                           kProgressTextColor, back));
    }
    drawnFor.push_back({back, std::move(inks)});
    cached = drawnFor.end() - 1;
  }
  int found = -1;
  double best = kReadsAs;
  for (int n = 0; n <= 100; ++n) {
    double m = Mismatch(seen, cached->second[n]);
    if (m <= best) {
      best = m;
      found = n;
    }
  }
  return found;
}

std::vector<std::wstring> ChildTexts(HWND dialog) {
  std::vector<std::wstring> texts;
  ::EnumChildWindows(dialog, CollectText, reinterpret_cast<LPARAM>(&texts));
  return texts;
}

// Waits for `process` to end (ending it after `ms`) and returns its exit code.
DWORD WaitExit(HANDLE process, DWORD ms) {
  if (::WaitForSingleObject(process, ms) != WAIT_OBJECT_0) {
    Check(false, L"the process ended in time");
    ::TerminateProcess(process, 12345);
    ::WaitForSingleObject(process, 5000);
  }
  DWORD code = 12345;
  ::GetExitCodeProcess(process, &code);
  return code;
}

HANDLE Start(const std::wstring& program, DWORD* pid) {
  STARTUPINFOW si = {};
  si.cb = sizeof(si);
  PROCESS_INFORMATION pi = {};
  std::wstring command = L"\"" + program + L"\"";
  if (!::CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
    return nullptr;
  }
  ::CloseHandle(pi.hThread);
  *pid = pi.dwProcessId;
  return pi.hProcess;
}

int TrustCa(const std::wstring& pemPath) {
  std::stringstream pem;
  pem << std::ifstream(fs::path(pemPath), std::ios::binary).rdbuf();
  std::string text = pem.str();
  DWORD size = 0;
  std::vector<BYTE> der;
  bool decoded = ::CryptStringToBinaryA(text.c_str(), 0, CRYPT_STRING_BASE64HEADER, nullptr, &size, nullptr,
                                        nullptr) &&
                 (der.resize(size), ::CryptStringToBinaryA(text.c_str(), 0, CRYPT_STRING_BASE64HEADER, der.data(),
                                                            &size, nullptr, nullptr));
  Check(decoded, L"the CA certificate decodes");
  if (!decoded) return 1;
  HCERTSTORE root = ::CertOpenStore(CERT_STORE_PROV_SYSTEM_W, 0, 0, CERT_SYSTEM_STORE_LOCAL_MACHINE, L"ROOT");
  Check(root != nullptr, L"the machine's ROOT store opens");
  if (root == nullptr) return 1;
  Check(::CertAddEncodedCertificateToStore(root, X509_ASN_ENCODING, der.data(), size, CERT_STORE_ADD_REPLACE_EXISTING,
                                           nullptr),
        L"the CA is in the machine's ROOT store");
  ::CertCloseStore(root, 0);
  return failures == 0 ? 0 : 1;
}

int Install(const std::wstring& installer, const std::wstring& parent, const std::wstring& shots) {
  DWORD pid = 0;
  HANDLE process = Start(installer, &pid);
  Check(process != nullptr, L"the installer starts");
  if (process == nullptr) return 1;
  HWND wizard = FindVisibleWindow(L"QuorvanePlugInstallWnd", pid, 30000);
  Check(wizard != nullptr && WaitPainted(wizard, kInstallBtn), L"the install wizard shows its start page");
  if (wizard == nullptr) {
    ::TerminateProcess(process, 1);
    return 1;
  }
  wchar_t title[128] = {};
  ::GetWindowTextW(wizard, title, 128);
  Check(std::wstring(title) == L"Quorvane修复工具", std::wstring(L"wizard title \"") + title + L"\"");
  Shot(wizard, shots, L"install-1-start");

  plughost::Click(wizard, kChangeFolderBtn.x, kChangeFolderBtn.y);
  HWND chooser = FindVisibleWindow(L"#32770", pid, 10000);
  Check(chooser != nullptr, L"更改目录 opens the folder chooser");
  if (chooser != nullptr) {
    // The chooser is visible before its controls have their texts: wait for the title.
    bool titled = false;
    std::vector<std::wstring> texts;
    for (DWORD end = ::GetTickCount() + 10000; !titled && static_cast<int>(::GetTickCount() - end) < 0;) {
      texts = ChildTexts(chooser);
      titled = std::find(texts.begin(), texts.end(), kChooserTitle) != texts.end();
      if (!titled) ::Sleep(50);
    }
    for (const std::wstring& text : texts) std::printf("chooser text: %s\n", Utf8(text).c_str());
    Check(titled, std::wstring(L"the chooser's title reads \"") + kChooserTitle + L"\"");
    RECT rc;
    ::GetWindowRect(chooser, &rc);
    Check(screenpng::SaveScreenArea(rc, shots + L"\\install-2-chooser.png"), L"screenshot install-2-chooser");
    Check(ChooseFolder(chooser, pid, parent), L"the chosen folder is confirmed");
  }
  Shot(wizard, shots, L"install-3-folder");

  const ULONGLONG installed = Now();
  plughost::Click(wizard, kInstallBtn.x, kInstallBtn.y);
  // Every view of the installing page reads "正在安装......N%", and N never goes back: the page is
  // repainted with what the script and the page's timer set, in order. A screenshot of each view.
  std::vector<int> seen;
  std::string last;
  bool wellRead = true;
  while (::WaitForSingleObject(process, 0) == WAIT_TIMEOUT && ::IsWindowVisible(wizard)) {
    std::string area = AreaPixels(wizard, kProgressLabel);
    if (area.empty() || area == last) {
      ::Sleep(10);
      continue;
    }
    last = area;
    // Only what the wizard itself shows: the program it starts at its end may open over it.
    POINT centre = {(kProgressLabel.left + kProgressLabel.right) / 2, (kProgressLabel.top + kProgressLabel.bottom) / 2};
    ::ClientToScreen(wizard, &centre);
    if (::GetAncestor(::WindowFromPoint(centre), GA_ROOT) != wizard) continue;
    // The screenshot first: reading the view takes a while, and the page moves on meanwhile.
    const std::wstring shot = shots + L"\\install-4-view.png";
    plughost::SaveWindowPng(wizard, shot);
    int percent = InstallingPercent(area);
    // Until the page switches, the area shows the start page.
    if (percent < 0 && seen.empty()) continue;
    // The window may have been hidden meanwhile: what it showed last no longer counts.
    if (percent < 0 && !::IsWindowVisible(wizard)) break;
    wellRead = wellRead && percent >= 0 && (seen.empty() || percent >= seen.back());
    seen.push_back(percent);
    wchar_t name[48];
    std::swprintf(name, 48, L"\\install-4-progress-%02d-%d.png", static_cast<int>(seen.size()), percent);
    ::MoveFileExW(shot.c_str(), (shots + name).c_str(), MOVEFILE_REPLACE_EXISTING);
  }
  ::DeleteFileW((shots + L"\\install-4-view.png").c_str());
  std::wstring views;
  for (int percent : seen) views += L" " + std::to_wstring(percent);
  Check(!seen.empty() && wellRead,
        L"the installing page reads 正在安装......N% with N never going back (views:" + views + L")");
  DWORD code = WaitExit(process, 120000);
  Check(code == 0, L"the installer ends with exit code " + std::to_wstring(code));
  ::CloseHandle(process);
  // The finish starts the installed program.
  HWND program = FindVisibleWindow(L"ToolWnd", 0, 30000, L"", installed);
  Check(program != nullptr && WaitPainted(program, {293, 186}), L"the installed program opens after the finish");
  if (program != nullptr) Shot(program, shots, L"install-5-program");
  return failures == 0 ? 0 : 1;
}

int Run(const std::wstring& commandLine) {
  STARTUPINFOW si = {};
  si.cb = sizeof(si);
  PROCESS_INFORMATION pi = {};
  std::wstring command = commandLine;
  if (!::CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
    std::printf("FAIL: cannot start %s\n", Utf8(commandLine).c_str());
    return 255;
  }
  ::CloseHandle(pi.hThread);
  ::WaitForSingleObject(pi.hProcess, INFINITE);
  DWORD code = 255;
  ::GetExitCodeProcess(pi.hProcess, &code);
  ::CloseHandle(pi.hProcess);
  return static_cast<int>(code);
}

int PrintExitCode(const std::wstring& commandLine) {
  int code = Run(commandLine);
  std::printf("%lu\n", static_cast<unsigned long>(static_cast<DWORD>(code)));
  return 0;
}

int WaitWindow(const std::wstring& windowClass, const std::wstring& program, POINT at, DWORD ms) {
  HWND window = FindVisibleWindow(windowClass.c_str(), 0, ms, program.c_str(), 0);
  Check(window != nullptr && WaitPainted(window, at),
        L"a " + windowClass + L" window of " + program + L" has painted at " + std::to_wstring(at.x) + L"," +
            std::to_wstring(at.y));
  return failures == 0 ? 0 : 1;
}

int Hold(const std::wstring& file, DWORD ms) {
  HANDLE h = ::CreateFileW(file.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  Check(h != INVALID_HANDLE_VALUE, L"holding " + file);
  if (h == INVALID_HANDLE_VALUE) return 1;
  ::Sleep(ms);
  ::CloseHandle(h);
  return 0;
}

int Uninstall(const std::wstring& uninstaller, const std::wstring& shots, bool leftovers) {
  // The uninstaller runs a copy of itself from the temporary folder and ends at once.
  const ULONGLONG since = Now();
  DWORD pid = 0;
  HANDLE first = Start(uninstaller, &pid);
  Check(first != nullptr, L"the uninstaller starts");
  if (first == nullptr) return 1;
  ::CloseHandle(first);
  HWND wizard = FindVisibleWindow(L"QuorvanePlugUninstallWnd", 0, 30000, L"", since);
  Check(wizard != nullptr && WaitPainted(wizard, kUninstallBtn), L"the uninstall wizard shows its first page");
  if (wizard == nullptr) return 1;
  DWORD copyPid = 0;
  ::GetWindowThreadProcessId(wizard, &copyPid);
  HANDLE copy = ::OpenProcess(SYNCHRONIZE | PROCESS_QUERY_INFORMATION | PROCESS_TERMINATE, FALSE, copyPid);
  Shot(wizard, shots, L"uninstall-1-confirm");
  // The finish page's button is the only control ever painted at kFinishBtn: the confirm and
  // uninstalling pages show the window's backdrop there, which is sampled before the click.
  const COLORREF backdrop = plughost::ClientPixel(wizard, kFinishBtn.x, kFinishBtn.y);
  auto finishShown = [&] { return plughost::ClientPixel(wizard, kFinishBtn.x, kFinishBtn.y) != backdrop; };
  plughost::Click(wizard, kUninstallBtn.x, kUninstallBtn.y);
  // The uninstaller retries a program file in use for up to a minute before it gives up on it.
  const DWORD end = ::GetTickCount() + 150000;
  auto waiting = [end] { return static_cast<int>(::GetTickCount() - end) < 0; };
  if (leftovers) {
    // Files in use: the uninstalling page says what is left instead of moving on to the finish
    // page, and the close button ends.
    bool reads = false;
    while (!(reads = LabelReads(wizard, kLeftoversText)) && !finishShown() && waiting()) ::Sleep(50);
    Check(reads, std::wstring(L"the uninstalling page reads \"") + kLeftoversText + L"\"");
    // The finish page would follow the script's message within one 50 ms timer period: over two
    // seconds it does not come, and the text stays.
    bool stays = reads;
    for (DWORD until = ::GetTickCount() + 2000; stays && static_cast<int>(::GetTickCount() - until) < 0;) {
      ::Sleep(50);
      stays = !finishShown() && LabelReads(wizard, kLeftoversText);
    }
    Check(stays, L"the finish page does not appear while files are left");
    Shot(wizard, shots, L"uninstall-2-leftovers");
    plughost::Click(wizard, kCloseBtn.x, kCloseBtn.y);
  } else {
    bool finished = false;
    while (!(finished = finishShown()) && waiting()) ::Sleep(50);
    Check(finished, L"the finish page appears");
    Check(WaitPainted(wizard, kFinishBtn), L"the finish page has painted");
    Shot(wizard, shots, L"uninstall-2-finish");
    plughost::Click(wizard, kFinishBtn.x, kFinishBtn.y);
  }
  // Closed on the page that reports leftovers, the uninstaller says a restart is needed.
  const DWORD expected = leftovers ? 3010 : 0;
  DWORD code = copy != nullptr ? WaitExit(copy, 60000) : 12345;
  Check(code == expected, L"the uninstaller ends with exit code " + std::to_wstring(code));
  if (copy != nullptr) ::CloseHandle(copy);
  return failures == 0 ? 0 : 1;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  std::wstring command = argc > 1 ? argv[1] : L"";
  if (command == L"trust-ca" && argc == 3) return TrustCa(argv[2]);
  if (command == L"install" && argc == 5) return Install(argv[2], argv[3], argv[4]);
  if (command == L"uninstall" && (argc == 4 || argc == 5)) {
    return Uninstall(argv[2], argv[3], argc == 5 && std::wstring(argv[4]) == L"leftovers");
  }
  if (command == L"run" && argc == 3) return Run(argv[2]);
  if (command == L"code" && argc == 3) return PrintExitCode(argv[2]);
  if (command == L"hold" && argc == 4) return Hold(argv[2], static_cast<DWORD>(_wtoi(argv[3])));
  if (command == L"wait-window" && argc == 7) {
    return WaitWindow(argv[2], argv[3], POINT{_wtoi(argv[4]), _wtoi(argv[5])}, static_cast<DWORD>(_wtoi(argv[6])));
  }
  std::fprintf(stderr, "usage: lifecycle_driver trust-ca PEM | install INSTALLER PARENT SHOTS | uninstall UNINST SHOTS\n");
  return 2;
}
