#include "plugin/QuorvanePlugBaseWnd.h"

#include "plugin/PlugState.h"

namespace plug {

DuiLib::CControlUI* CQuorvanePlugBaseWnd::FindControl(const std::wstring& name) {
  return m_pm.FindControl(name);
}

void CQuorvanePlugBaseWnd::BindScript(const std::wstring& name, int address) { bindings_[name] = address; }

bool CQuorvanePlugBaseWnd::GetControlText(const std::wstring& name, std::wstring* text) {
  DuiLib::CControlUI* control = FindControl(name);
  if (control == nullptr) return false;
  *text = control->GetText();
  return true;
}

bool CQuorvanePlugBaseWnd::SetControlText(const std::wstring& name, const std::wstring& text) {
  DuiLib::CControlUI* control = FindControl(name);
  if (control == nullptr) return false;
  control->SetText(text);
  return true;
}

LRESULT CQuorvanePlugBaseWnd::RouteMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_NCLBUTTONDBLCLK) return 0;
  // Alt+F4, the taskbar, the system menu or another program: the same as the close button.
  // Only a wizard whose script bound that button owns its closing; otherwise the window closes.
  if (msg == WM_CLOSE && ready_ && bindings_.count(L"closebtn") != 0) {
    OnCloseRequest();
    return 0;
  }
  return WindowImplBase::RouteMessage(msg, wParam, lParam);
}

void CQuorvanePlugBaseWnd::OnWindowDestroyed(HWND window) {
  WindowImplBase::OnWindowDestroyed(window);
  ForgetWindow(this);
  delete this;
}

void CQuorvanePlugBaseWnd::OnSkinReady() {
  CenterWindow();
  if (!FindRequiredControls()) {
    // Not a usable wizard: close before any page is shown; the script sees no window.
    Close(1);
    return;
  }
  ready_ = true;
  tab_->SelectItem(0);
  // Enter with nothing focused presses the page's main action (a name the window lacks is
  // skipped): 立即安装; 开始卸载 and 卸载完成.
  m_pm.SetDefaultActions({L"install_btn", L"uninstall_btn", L"finish_btn"});
}

void CQuorvanePlugBaseWnd::OnNotification(DuiLib::NotifyRecord& msg) {
  if (msg.type != L"click" || msg.sender == nullptr) return;
  const std::wstring& name = msg.sender->GetName();
  if (ScriptRunning()) {
    // Input is handled while a script function works; it must not start another one inside
    // it. The close button asks to close, as a system close does; the minimise button works.
    if (name == L"closebtn" && bindings_.count(name) != 0) {
      OnCloseRequest();
    } else if (name == L"minbtn") {
      OnClick(msg);
    }
    return;
  }
  if (OnOwnClick(msg)) return;
  auto bound = bindings_.find(name);
  if (bound != bindings_.end()) {
    // The button stays disabled while its function runs, so it cannot be pressed twice. The
    // function may end the process or destroy this window: after it returns, this object is
    // touched only when it is still the live current window.
    DuiLib::CControlUI* sender = msg.sender;
    HWND hwnd = GetHWND();
    bool wasEnabled = sender->IsEnabled();
    sender->SetEnabled(false);
    RunWizardScript(bound->second);
    if (CurrentWindow() == this && ::IsWindow(hwnd) && wasEnabled && MayEnableAfterScript(sender)) {
      sender->SetEnabled(true);
    }
    return;
  }
  OnClick(msg);
}

void CQuorvanePlugBaseWnd::OnCloseRequest() {
  int closeAddress = bindings_[L"closebtn"];
  if (!ScriptRunning()) {
    RunWizardScript(closeAddress); // may destroy this object
    return;
  }
  // While files are written or removed, the installer cannot stop halfway: refused. A modal
  // dialog of the running function (the folder chooser) has disabled the wizard: it is closed
  // first, as in any program.
  if (tab_ != nullptr && tab_->GetCurSel() == 1) return;
  if (!::IsWindowEnabled(GetHWND())) return;
  // Otherwise the running function waits for a running program to close: the window goes now,
  // the wait sees it gone and returns, and then the close button's function ends the installer.
  CloseAfterRunningScript(closeAddress);
  ::DestroyWindow(GetHWND()); // deletes this object
}

void CQuorvanePlugBaseWnd::SetProgressValue(int value) {
  if (!ready_) return;
  ShowProgress(progress_.SetValue(value, progressBar_->GetValue()));
}

void CQuorvanePlugBaseWnd::ShowWorkingPage() {
  if (!ready_) return;
  tab_->SelectItem(1);
  ::SetTimer(GetHWND(), kProgressTimer, kWizardTimerMs, nullptr);
}

void CQuorvanePlugBaseWnd::OnProgressTick() {
  if (!ready_) return;
  WizardProgress::Step step = progress_.Tick();
  ShowProgress(step);
  if (step.stopTimer) ::KillTimer(GetHWND(), kProgressTimer);
}

void CQuorvanePlugBaseWnd::ShowProgress(const WizardProgress::Step& step) {
  if (step.showText) {
    wchar_t text[64];
    swprintf(text, sizeof(text) / sizeof(text[0]), ProgressFormat(), step.value);
    progressLabel_->SetText(text);
  }
  if (step.setBar) progressBar_->SetValue(step.value);
}

LRESULT CQuorvanePlugBaseWnd::OnAppMessage(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled) {
  (void)lParam;
  if (msg == WM_TIMER && wParam == kProgressTimer) {
    OnProgressTick(); // left unhandled so the skin's own control timers keep running
  } else if (msg == kMsgSetMinimize) {
    SendMessage(WM_SYSCOMMAND, SC_MINIMIZE, 0);
    handled = true;
  }
  return 0;
}

} // namespace plug
