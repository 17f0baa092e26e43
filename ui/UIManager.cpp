// CSkinManager: skin root, window values, fonts, images, default lists, the control tree,
// notifications and timers. Message handling is in UIManagerMessages.cpp.
#include "ui/UIManager.h"

#include <algorithm>
#include <cmath>

#include "ui/UIAccessible.h"
#include "ui/UIShadow.h"
#include "ui/controls/AttributeTable.h"
#include "ui/controls/UIControl.h"
#include "ui/core/ValueSyntax.h"
#include "ui/render/RenderImage.h"
#include "ui/render/SkinModule.h"
#include "ui/render/WindowDpi.h"
#include "ui/core/DpiScale.h"

namespace DuiLib {

namespace {

// Converts the library's own Rect to a Win32 RECT field by field, so markup values can be stored
// in the manager's RECT members.
RECT ToWin(const Rect& r) { return RECT{r.left, r.top, r.right, r.bottom}; }
SIZE ToWin(const Size& s) { return SIZE{s.cx, s.cy}; }

// `size` is the character height in the window's pixels.
HFONT MakeFont(const std::wstring& face, int size, bool bold, bool underline, bool italic) {
  LOGFONTW lf{};
  // A negative lfHeight asks GDI to match the character height rather than the cell height, so a
  // size of 12 becomes lfHeight -12.
  lf.lfHeight = -size;
  lf.lfWeight = bold ? FW_BOLD : FW_NORMAL;
  lf.lfUnderline = underline ? TRUE : FALSE;
  lf.lfItalic = italic ? TRUE : FALSE;
  lf.lfCharSet = DEFAULT_CHARSET;
  lf.lfQuality = CLEARTYPE_QUALITY;
  // Face names hold at most 31 characters.
  face.copy(lf.lfFaceName, LF_FACESIZE - 1);
  // Returns nullptr when GDI cannot make the font; each caller checks for that.
  return ::CreateFontIndirectW(&lf);
}

// Describes the stock default GUI font by its LOGFONT, so the default entry has a face and size
// that MakeFonts and GetFontInfo can use. If GetObjectW fails, the entry keeps the handle but its
// default face and size.
FontEntry SystemDefaultFont() {
  FontEntry entry;
  entry.font = static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
  LOGFONTW lf{};
  if (::GetObjectW(entry.font, sizeof(lf), &lf) != 0) {
    entry.face = lf.lfFaceName;
    // The stored size is the absolute height: both -11 and 11 give 11.
    entry.size = lf.lfHeight < 0 ? -lf.lfHeight : lf.lfHeight;
    entry.bold = lf.lfWeight >= FW_BOLD;
    entry.underline = lf.lfUnderline != 0;
    entry.italic = lf.lfItalic != 0;
  }
  return entry;
}

// The stock default GUI font is made for the system DPI; a window at another DPI gets the same
// font at its own height.
HFONT SystemDefaultFontAt(int dpi) {
  HFONT stock = static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
  const int systemDpi = SystemDpi();
  // At the system DPI the stock font already fits, so nullptr tells MakeFonts to use the stock
  // handle and not own a copy.
  if (dpi == systemDpi) return nullptr;
  LOGFONTW lf{};
  if (::GetObjectW(stock, sizeof(lf), &lf) == 0) return nullptr;
  // The height is scaled by the ratio of the two DPIs. For example, lfHeight -11 at a system DPI
  // of 96 and a window DPI of 144 gives lround(-16.5) = -17, because lround rounds halves away
  // from zero.
  lf.lfHeight = static_cast<LONG>(std::lround(static_cast<double>(lf.lfHeight) * dpi / systemDpi));
  return ::CreateFontIndirectW(&lf);
}

// A FindControl callback that reaps each control it is handed and never reports one as found.
CControlUI* ReapOne(CControlUI* control, void* data) {
  static_cast<CSkinManager*>(data)->ReapControl(control);
  return nullptr;
}

}  // namespace

// --- Process-wide skin root ---------------------------------------------------------------------

void CSkinManager::SetInstance(HINSTANCE instance) { SetSkinInstance(instance); }
// These statics forward to the skin root functions, which hold one state for the process; every
// manager sees the same instance, path and package.
HINSTANCE CSkinManager::GetInstance() { return GetSkinInstance(); }
void CSkinManager::SetResourceInstance(HINSTANCE instance) { SetSkinResourceModule(instance); }
HINSTANCE CSkinManager::GetResourceInstance() { return GetSkinResourceModule(); }
std::wstring CSkinManager::GetInstancePath() { return GetSkinInstancePath(); }
void CSkinManager::SetSkinRootPath(const std::wstring& path) { DuiLib::SetSkinRootPath(path); }
std::wstring CSkinManager::GetSkinRootPath() { return DuiLib::GetSkinRootPath(); }
bool CSkinManager::OpenSkinPackage(const std::wstring& fileName) { return OpenSkinPackageFile(fileName); }

bool CSkinManager::OpenSkinPackageFromMemory(const void* data, size_t size) {
  return OpenSkinPackageMemory(static_cast<const uint8_t*>(data), size);
}

// GetMessageW returns 0 on WM_QUIT and -1 on error, so the loop ends on either.
void CSkinManager::MessageLoop() {
  MSG msg;
  while (::GetMessageW(&msg, nullptr, 0, 0) > 0) {
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
  }
}

// --- Life ---------------------------------------------------------------------------------------

CSkinManager::CSkinManager() : defaultFont_(SystemDefaultFont()) {}

CSkinManager::~CSkinManager() {
  // The accessible object goes first, so readers are disconnected before any control they could
  // reach is deleted.
  accessible_.reset();
  shadow_.reset();
  // The root is deleted directly, without a reap, because the manager's own lookups die with it.
  delete root_;
  root_ = nullptr;
  // Controls queued by DelayedDestroy while messages were running are deleted now.
  FlushDelayedDestroy();
  for (const TimerEntry& timer : timers_) {
    // Once OnWindowGone has run, timers_ is empty and window_ is null, so nothing is killed twice.
    if (window_ != nullptr) ::KillTimer(window_, timer.nativeId);
  }
  ReleaseFonts();
}

void CSkinManager::Init(HWND window) {
  window_ = window;
  // The accessible object must exist before the observer is installed, since the observer reaches
  // it through accessible_.
  accessible_ = std::make_unique<CAccessibleWindow>(*this);
  // A reader hears where the focus went (EVENT_OBJECT_FOCUS); losing it to nothing says nothing.
  SetFocusObserver([this](CControlUI* focus) {
    if (accessible_ != nullptr && focus != nullptr) accessible_->NotifyFocus(focus);
  });
  dpi_ = WindowDpi(window);
  // dpi_ must be read before MakeFonts, because every font is made at Scale(size).
  if (!defaultFromMarkup_) MakeFonts();  // the system default font at the window's DPI
}

// --- Display scale --------------------------------------------------------------------------------

int CSkinManager::Scale(int length) const { return ScaleLength(length, dpi_); }

RECT CSkinManager::Scale(const RECT& rect) const {
  return RECT{Scale(static_cast<int>(rect.left)), Scale(static_cast<int>(rect.top)), Scale(static_cast<int>(rect.right)),
              Scale(static_cast<int>(rect.bottom))};
}

SIZE CSkinManager::Scale(SIZE size) const {
  return SIZE{Scale(static_cast<int>(size.cx)), Scale(static_cast<int>(size.cy))};
}

void CSkinManager::SetDpi(int dpi) {
  // A non-positive or unchanged DPI is ignored, which keeps fonts and cached images as they are.
  if (dpi <= 0 || dpi == dpi_) return;
  dpi_ = dpi;
  MakeFonts();
  // Pictures are made for one scale; the next paint loads them for the new one.
  images_.clear();
  if (root_ != nullptr) {
    // Every control in the tree, hidden ones included, is told of the new scale.
    root_->FindControl(
        [](CControlUI* control, void*) -> CControlUI* {
          control->OnScaleChanged();
          return nullptr;
        },
        nullptr, CControlUI::FIND_ALL);
  }
  // Flags the layout as stale, so the new sizes take effect on the next update.
  updateNeeded_ = true;
  if (shadow_ != nullptr) shadow_->OnScaleChanged();
  if (window_ != nullptr) ::InvalidateRect(window_, nullptr, FALSE);
}

void CSkinManager::ReleaseFonts() {
  // Table entries keep their face and size with a null handle, so MakeFonts can remake them at
  // another DPI.
  for (FontEntry& font : fonts_) {
    if (font.font != nullptr) ::DeleteObject(font.font);
    font.font = nullptr;
  }
  // Only a default font this manager created is deleted; the stock font is never owned.
  if (ownsDefaultFont_) ::DeleteObject(defaultFont_.font);
  ownsDefaultFont_ = false;
  defaultFont_.font = nullptr;
}

// Every font of the table (and the default font) at the window's DPI. A font that cannot be
// made keeps no handle: text drawn with it falls back to the system's default GUI font.
void CSkinManager::MakeFonts() {
  ReleaseFonts();
  for (FontEntry& font : fonts_) font.font = MakeFont(font.face, Scale(font.size), font.bold, font.underline, font.italic);
  if (defaultFromMarkup_) {
    // A default font from markup is remade from its stored, unscaled size. If that fails, the
    // handle is null and ownsDefaultFont_ is false, so GetFont falls back to the stock font.
    defaultFont_.font = MakeFont(defaultFont_.face, Scale(defaultFont_.size), defaultFont_.bold,
                                 defaultFont_.underline, defaultFont_.italic);
    ownsDefaultFont_ = defaultFont_.font != nullptr;
    return;
  }
  HFONT scaled = SystemDefaultFontAt(dpi_);
  defaultFont_.font = scaled != nullptr ? scaled : static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
  // The scaled copy is owned and deleted by ReleaseFonts; the stock handle is not.
  ownsDefaultFont_ = scaled != nullptr;
}

void CSkinManager::OnWindowGone() {
  accessible_.reset();  // readers still holding the window's object are told it is gone
  // The pointers are dropped without kill-focus events, since no window remains to receive them.
  focus_ = hover_ = click_ = nullptr;
  // Entries are dropped without KillTimer because the window, and its timers with it, are gone.
  // With window_ null, later SetTimer calls return false and Invalidate does nothing.
  timers_.clear();
  if (root_ != nullptr && !root_->GetName().empty()) names_.erase(root_->GetName());
  window_ = nullptr;
}

// Follows parent_ to the manager that has no parent; the default colours below are read from
// there, so child windows share their top window's colours.
const CSkinManager* CSkinManager::Topmost() const {
  const CSkinManager* top = this;
  while (top->parent_ != nullptr) top = top->parent_;
  return top;
}

// --- Window element values --------------------------------------------------------------------

void CSkinManager::ApplyWindowAttribute(const std::wstring& name, const std::wstring& value) {
  using M = CSkinManager;
  // Static, so the table is built once; its lambdas capture nothing and write through the manager
  // they are given.
  static const AttributeHandler<M> kTable[] = {
      {L"size", [](M& m, const std::wstring& v) { Size s = ParseSize(v.c_str()); m.SetInitSize(s.cx, s.cy); }},
      {L"caption", [](M& m, const std::wstring& v) { m.caption_ = ToWin(ParseRect(v.c_str())); }},
      {L"showshadow", [](M& m, const std::wstring& v) { m.showShadow_ = ParseBool(v.c_str()); }},
      {L"shadowimage", [](M& m, const std::wstring& v) { m.shadowImage_ = v; }},
      {L"shadowcorner", [](M& m, const std::wstring& v) { m.shadowCorner_ = ToWin(ParseRect(v.c_str())); }},
      {L"bktrans", [](M& m, const std::wstring& v) { m.bkTrans_ = ParseBool(v.c_str()); }},
      {L"sizebox", [](M& m, const std::wstring& v) { m.sizeBox_ = ToWin(ParseRect(v.c_str())); }},
      {L"roundcorner", [](M& m, const std::wstring& v) { m.roundCorner_ = ToWin(ParseSize(v.c_str())); }},
      {L"mininfo", [](M& m, const std::wstring& v) { m.minInfo_ = ToWin(ParseSize(v.c_str())); }},
      {L"maxinfo", [](M& m, const std::wstring& v) { m.maxInfo_ = ToWin(ParseSize(v.c_str())); }},
      {L"alpha",
       [](M& m, const std::wstring& v) {
         // Clamped to a byte: "300" gives 255 and "-5" gives 0.
         m.alpha_ = static_cast<BYTE>(std::clamp(ParseInt(v.c_str()), 0, 255));
         // The window becomes layered only below full opacity and only once it exists; a value set
         // earlier is just stored.
         if (m.window_ != nullptr && m.alpha_ < 255) {
           ::SetWindowLongW(m.window_, GWL_EXSTYLE, ::GetWindowLongW(m.window_, GWL_EXSTYLE) | WS_EX_LAYERED);
           ::SetLayeredWindowAttributes(m.window_, 0, m.alpha_, LWA_ALPHA);
         }
       }},
      {L"disabledfontcolor", [](M& m, const std::wstring& v) { m.defaultDisabledColor_ = ParseColor(v.c_str()); }},
      {L"defaultfontcolor", [](M& m, const std::wstring& v) { m.defaultFontColor_ = ParseColor(v.c_str()); }},
      {L"linkfontcolor", [](M& m, const std::wstring& v) { m.linkFontColor_ = ParseColor(v.c_str()); }},
      {L"linkhoverfontcolor", [](M& m, const std::wstring& v) { m.linkHoverFontColor_ = ParseColor(v.c_str()); }},
      {L"selectedcolor", [](M& m, const std::wstring& v) { m.selectedBkColor_ = ParseColor(v.c_str()); }},
  };
  // shadowsize, shadowsharpness, shadowdarkness, shadowposition, shadowcolor (the drawn
  // shadow) and gdiplustext are recognised by the skins' authors but change nothing here.
  ApplyFromTable(kTable, *this, name, value);
}

void CSkinManager::SetInitSize(int cx, int cy) {
  // Stored unscaled. The window itself is resized, at the current DPI, only while no tree is
  // attached.
  initSize_ = SIZE{cx, cy};
  if (window_ != nullptr && root_ == nullptr) {
    ::SetWindowPos(window_, nullptr, 0, 0, Scale(cx), Scale(cy), SWP_NOZORDER | SWP_NOMOVE | SWP_NOACTIVATE);
  }
}

// Each colour getter reads the topmost manager, not this one.
DWORD CSkinManager::GetDefaultFontColor() const { return Topmost()->defaultFontColor_; }
DWORD CSkinManager::GetDefaultDisabledColor() const { return Topmost()->defaultDisabledColor_; }
DWORD CSkinManager::GetDefaultLinkFontColor() const { return Topmost()->linkFontColor_; }
DWORD CSkinManager::GetDefaultLinkHoverFontColor() const { return Topmost()->linkHoverFontColor_; }
DWORD CSkinManager::GetDefaultSelectedBkColor() const { return Topmost()->selectedBkColor_; }

// --- Fonts ----------------------------------------------------------------------------------------

int CSkinManager::AddFont(const std::wstring& face, int size, bool bold, bool underline, bool italic) {
  // Returns the new index (0 for the first font), or -1 with nothing added if GDI fails. The size
  // is kept unscaled so MakeFonts can rescale it.
  HFONT font = MakeFont(face, Scale(size), bold, underline, italic);
  if (font == nullptr) return -1;
  // The face is cut to 31 characters, the same cut MakeFont makes.
  fonts_.push_back(FontEntry{face.substr(0, LF_FACESIZE - 1), size, bold, underline, italic, font});
  return static_cast<int>(fonts_.size()) - 1;
}

void CSkinManager::SetDefaultFont(const std::wstring& face, int size, bool bold, bool underline, bool italic) {
  // On failure the previous default stays and the markup flag is not set.
  HFONT font = MakeFont(face, Scale(size), bold, underline, italic);
  if (font == nullptr) return;
  if (ownsDefaultFont_) ::DeleteObject(defaultFont_.font);
  defaultFont_ = FontEntry{face.substr(0, LF_FACESIZE - 1), size, bold, underline, italic, font};
  ownsDefaultFont_ = true;
  // Marks the default as coming from markup, so Init and MakeFonts remake it and do not replace it
  // with the system font.
  defaultFromMarkup_ = true;
}

HFONT CSkinManager::GetFont(int index) const {
  // An index outside the table gives the default font, and a null handle gives the stock font, so
  // the result is never null.
  HFONT font = GetFontInfo(index).font;
  return font != nullptr ? font : static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
}

const FontEntry& CSkinManager::GetFontInfo(int index) const {
  // The reference points into fonts_ and does not outlive an AddFont that grows the vector.
  if (index < 0 || index >= static_cast<int>(fonts_.size())) return defaultFont_;
  return fonts_[index];
}

// --- Images ---------------------------------------------------------------------------------------

const ImageEntry* CSkinManager::GetImage(const std::wstring& name) {
  // A cache hit returns at once; otherwise the image is loaded with AddImage's default resource
  // type and mask.
  auto it = images_.find(name);
  if (it != images_.end()) return it->second.get();
  return AddImage(name);
}

// The cache is keyed by name alone, so asking for a name already loaded returns the first entry
// whatever the resource type or mask.
const ImageEntry* CSkinManager::AddImage(const std::wstring& name, const std::wstring& resType, DWORD mask) {
  if (name.empty()) return nullptr;
  auto it = images_.find(name);
  if (it != images_.end()) return it->second.get();
  // Loaded for the current DPI; SetDpi empties the cache, and that frees every pointer handed out
  // before.
  std::unique_ptr<ImageEntry> image = LoadSkinImage(name, resType.empty() ? nullptr : resType.c_str(), mask, dpi_);
  if (image == nullptr) return nullptr;  // failures are tried again on the next use
  const ImageEntry* kept = image.get();
  images_.emplace(name, std::move(image));
  return kept;
}

bool CSkinManager::DrawImageString(HDC dc, const RECT& dest, const RECT& paint, const std::wstring& image,
                                   const std::wstring& modify) {
  // Images named inside the draw string are loaded through AddImage, so they share this manager's
  // cache and DPI.
  ImageResolver resolve = [this](const ImageDrawSpec& drawing) -> const ImageEntry* {
    return AddImage(drawing.name, drawing.from_resource ? drawing.res_type : std::wstring(), drawing.mask);
  };
  return ::DuiLib::DrawImageString(dc, FromRECT(dest), FromRECT(paint), image.c_str(),
                                   modify.empty() ? nullptr : modify.c_str(), resolve, bkTrans_, dpi_);
}

// --- Default attribute lists ---------------------------------------------------------------------

void CSkinManager::AddDefaultAttributeList(const std::wstring& elementName, const std::wstring& list) {
  defaultLists_.emplace(elementName, list);  // keeps the first list stored for a name
}

const std::wstring* CSkinManager::GetDefaultAttributeList(const std::wstring& elementName) const {
  // This manager is searched first, then each parent in turn, so the nearest list for a name wins.
  for (const CSkinManager* manager = this; manager != nullptr; manager = manager->parent_) {
    auto it = manager->defaultLists_.find(elementName);
    if (it != manager->defaultLists_.end()) return &it->second;
  }
  return nullptr;
}

// --- Control tree ------------------------------------------------------------------------------------

bool CSkinManager::AttachRoot(CControlUI* root) {
  // A null root is refused and nothing changes.
  if (root == nullptr) return false;
  // The old pointers are cleared before the old tree is destroyed. Re-attaching the same root
  // keeps it alive but rebuilds its names.
  focus_ = hover_ = click_ = nullptr;
  if (root_ != nullptr && root_ != root) DelayedDestroy(root_);
  root_ = root;
  names_.clear();
  // Children join before their container, so a repeated name maps to the control visited last.
  root_->SetManager(this, nullptr, true);
  // The shadow is made once, only if markup asked for it and the window exists; if it cannot be
  // created, it is dropped.
  if (showShadow_ && window_ != nullptr && shadow_ == nullptr) {
    shadow_ = std::make_unique<CShadowUI>();
    if (!shadow_->Create(this)) shadow_.reset();
  }
  // These flags are reset so the new tree is handled as freshly attached: laid out and announced
  // again, then repainted.
  firstLayout_ = true;
  windowInitSent_ = false;
  updateNeeded_ = true;
  if (window_ != nullptr) ::InvalidateRect(window_, nullptr, FALSE);
  return true;
}

void CSkinManager::InitControl(CControlUI* control) {
  control->DoInit();
  // A later control with the same name replaces the earlier entry.
  if (!control->GetName().empty()) names_[control->GetName()] = control;
}

// Clears every reference the manager holds to a control about to be deleted. If it had the focus,
// the observer hears nullptr.
void CSkinManager::ReapControl(CControlUI* control) {
  if (focus_ == control) {
    focus_ = nullptr;
    NotifyFocusObserver();
  }
  if (hover_ == control) hover_ = nullptr;
  if (click_ == control) click_ = nullptr;
  KillTimers(control);
  if (accessible_ != nullptr) accessible_->Forget(control);
  // The loop erases every name that maps to this control, not just the first.
  for (auto it = names_.begin(); it != names_.end();) {
    it = it->second == control ? names_.erase(it) : std::next(it);
  }
}

void CSkinManager::DelayedDestroy(CControlUI* control) {
  if (control == nullptr) return;
  // The whole subtree is reaped at once, since deleting the container deletes its children too.
  control->FindControl(ReapOne, this, CControlUI::FIND_ALL);
  // Inside a message, the caller's stack may still use the control, so it is queued until the
  // outermost MessageScope ends. At depth 2 it waits; when the depth returns to 0 it is deleted.
  if (messageDepth_ == 0) {
    delete control;
  } else {
    delayedDestroy_.push_back(control);
  }
}

void CSkinManager::FlushDelayedDestroy() {
  // The loop repeats because deleting a batch may queue more controls.
  while (!delayedDestroy_.empty()) {
    std::vector<CControlUI*> batch;
    batch.swap(delayedDestroy_);
    for (CControlUI* control : batch) delete control;
  }
}

// Counts nested message handling, so DelayedDestroy knows whether deleting now is allowed.
CSkinManager::MessageScope::MessageScope(CSkinManager& manager) : manager_(manager) { ++manager_.messageDepth_; }

CSkinManager::MessageScope::~MessageScope() {
  // Only the outermost scope flushes.
  if (--manager_.messageDepth_ == 0) manager_.FlushDelayedDestroy();
}

CControlUI* CSkinManager::FindControl(const std::wstring& name) const {
  auto it = names_.find(name);
  return it == names_.end() ? nullptr : it->second;
}

CControlUI* CSkinManager::FindControl(POINT pt) const {
  if (root_ == nullptr) return nullptr;
  // pt travels as the search data; the first control the hit-test walk offers is returned.
  return root_->FindControl([](CControlUI* control, void*) { return control; }, &pt,
                            CControlUI::FIND_VISIBLE | CControlUI::FIND_HITTEST);
}

void CSkinManager::Invalidate(const RECT& rc) {
  if (window_ != nullptr) ::InvalidateRect(window_, &rc, FALSE);
}

// --- Notifications -------------------------------------------------------------------------------------

bool CSkinManager::AddNotifier(INotifyUI* notifier) {
  // Null and duplicate notifiers are refused with false, so each is called at most once per
  // notification.
  if (notifier == nullptr || std::find(notifiers_.begin(), notifiers_.end(), notifier) != notifiers_.end()) {
    return false;
  }
  notifiers_.push_back(notifier);
  return true;
}

bool CSkinManager::RemoveNotifier(INotifyUI* notifier) {
  auto it = std::find(notifiers_.begin(), notifiers_.end(), notifier);
  if (it == notifiers_.end()) return false;
  notifiers_.erase(it);
  return true;
}

bool CSkinManager::AddPreMessageFilter(IMessageFilterUI* filter) {
  if (filter == nullptr || std::find(preFilters_.begin(), preFilters_.end(), filter) != preFilters_.end()) {
    return false;
  }
  preFilters_.push_back(filter);
  return true;
}

bool CSkinManager::RemovePreMessageFilter(IMessageFilterUI* filter) {
  auto it = std::find(preFilters_.begin(), preFilters_.end(), filter);
  if (it == preFilters_.end()) return false;
  preFilters_.erase(it);
  return true;
}

void CSkinManager::SendNotify(CControlUI* sender, const std::wstring& type, WPARAM wParam, LPARAM lParam,
                              bool async) {
  NotifyRecord msg;
  msg.type = type;
  msg.sender = sender;
  msg.wParam = wParam;
  msg.lParam = lParam;
  SendNotify(msg, async);
}

void CSkinManager::SendNotify(NotifyRecord& msg, bool async) {
  // The time and the mouse position are those at sending, even for a record that is queued.
  msg.timestamp = ::GetTickCount();
  msg.mouse = mousePos_;
  if (async) {
    asyncNotify_.push_back(msg);
    return;
  }
  // A notifier may remove itself (or others) while it runs.
  std::vector<INotifyUI*> notifiers = notifiers_;
  for (INotifyUI* notifier : notifiers) {
    // Each notifier in the copy is called only if it is still registered when its turn comes.
    if (std::find(notifiers_.begin(), notifiers_.end(), notifier) != notifiers_.end()) notifier->OnNotification(msg);
  }
}

void CSkinManager::FlushAsyncNotify() {
  // Handlers may queue further records, so the loop runs until the queue stays empty.
  while (!asyncNotify_.empty()) {
    std::vector<NotifyRecord> queued;
    queued.swap(asyncNotify_);
    for (NotifyRecord& msg : queued) {
      std::vector<INotifyUI*> notifiers = notifiers_;
      for (INotifyUI* notifier : notifiers) notifier->OnNotification(msg);
    }
  }
}

// --- Focus and timers ---------------------------------------------------------------------------------

void CSkinManager::SetFocus(CControlUI* control) {
  // Setting the current focus again sends no events.
  if (control == focus_) return;
  if (focus_ != nullptr) {
    CControlUI* losing = focus_;
    // The focus is cleared before the events go out, so handlers of killfocus see no focus.
    focus_ = nullptr;
    // The cue is drawn over the control's rectangle, which the control may not repaint.
    if (focusCueShown_) Invalidate(losing->GetPos());
    SendEvent(losing, UIEVENT_KILLFOCUS);
    SendNotify(losing, L"killfocus");
  }
  // A null, foreign, hidden or disabled target leaves no focus, and the observer hears nullptr.
  if (control == nullptr || control->GetManager() != this || !control->IsVisible() || !control->IsEnabled()) {
    NotifyFocusObserver();
    return;
  }
  focus_ = control;
  // Both the old and the new rectangle are repainted while the cue is shown, so it moves with the
  // focus.
  if (focusCueShown_) Invalidate(control->GetPos());
  SendEvent(control, UIEVENT_SETFOCUS);
  SendNotify(control, L"setfocus");
  NotifyFocusObserver();
}

void CSkinManager::NotifyAccessible(CControlUI* control, DWORD event) {
  if (accessible_ != nullptr) accessible_->Notify(control, event);
}

void CSkinManager::SetAccessibleName(const std::wstring& name) {
  if (accessible_ != nullptr) accessible_->SetName(name);
}

bool CSkinManager::SetTimer(CControlUI* control, UINT localId, UINT elapseMs) {
  if (window_ == nullptr || control == nullptr) return false;
  for (const TimerEntry& timer : timers_) {
    // A pair already known keeps its native id and is re-armed with the new interval.
    if (timer.control == control && timer.localId == localId) {
      return ::SetTimer(window_, timer.nativeId, elapseMs, nullptr) != 0;
    }
  }
  // Native ids come from a per-manager counter, so controls can reuse local ids without clashing.
  // If SetTimer fails, no entry is kept.
  UINT_PTR nativeId = ++nextTimerId_;
  if (::SetTimer(window_, nativeId, elapseMs, nullptr) == 0) return false;
  timers_.push_back(TimerEntry{control, localId, nativeId});
  return true;
}

// Removes one (control, localId) pair and returns false when there is none.
bool CSkinManager::KillTimer(CControlUI* control, UINT localId) {
  for (auto it = timers_.begin(); it != timers_.end(); ++it) {
    if (it->control == control && it->localId == localId) {
      if (window_ != nullptr) ::KillTimer(window_, it->nativeId);
      timers_.erase(it);
      return true;
    }
  }
  return false;
}

void CSkinManager::KillTimers(CControlUI* control) {
  for (auto it = timers_.begin(); it != timers_.end();) {
    if (it->control == control) {
      if (window_ != nullptr) ::KillTimer(window_, it->nativeId);
      // erase returns the next entry, so no entry is skipped.
      it = timers_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace DuiLib
