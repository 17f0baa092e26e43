// The current user's proxy setting, written as the Windows network settings store it (the
// value WinHTTP's IE proxy configuration is read from, which the program honours), and put
// back as it was when the object ends. Header-only.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "core/ScopedHandle.h"

class ScopedSystemProxy {
 public:
  // proxy: the proxy list ("host:port", "https=host:port;..."); "" for a direct connection.
  explicit ScopedSystemProxy(const std::string& proxy, const std::string& bypass = "") {
    ScopedRegKey key;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kKey, 0, KEY_READ, key.Receive()) == ERROR_SUCCESS) {
      DWORD size = 0;
      if (RegQueryValueExW(key.Get(), kValue, nullptr, nullptr, nullptr, &size) == ERROR_SUCCESS) {
        saved_.resize(size);
        hadValue_ = RegQueryValueExW(key.Get(), kValue, nullptr, nullptr, saved_.data(), &size) == ERROR_SUCCESS;
      }
    }
    written_ = Write(Setting(proxy, bypass));
  }
  ~ScopedSystemProxy() { Restore(); }
  ScopedSystemProxy(const ScopedSystemProxy&) = delete;
  ScopedSystemProxy& operator=(const ScopedSystemProxy&) = delete;

  bool written() const { return written_; }

  void Restore() {
    if (restored_) return;
    restored_ = true;
    ScopedRegKey key;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, key.Receive(), nullptr) !=
        ERROR_SUCCESS)
      return;
    if (hadValue_)
      RegSetValueExW(key.Get(), kValue, 0, REG_BINARY, saved_.data(), static_cast<DWORD>(saved_.size()));
    else
      RegDeleteValueW(key.Get(), kValue);
  }

 private:
  static constexpr wchar_t kKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings\\Connections";
  static constexpr wchar_t kValue[] = L"DefaultConnectionSettings";

  // Layout: version 0x46, a change counter, flags (1 direct, 2 fixed proxy), then the proxy
  // list, the bypass list and the configuration-script address, each a length and its bytes.
  static std::vector<BYTE> Setting(const std::string& proxy, const std::string& bypass) {
    std::vector<BYTE> blob;
    auto put32 = [&](DWORD v) { blob.insert(blob.end(), reinterpret_cast<BYTE*>(&v), reinterpret_cast<BYTE*>(&v) + 4); };
    auto putText = [&](const std::string& text) {
      put32(static_cast<DWORD>(text.size()));
      blob.insert(blob.end(), text.begin(), text.end());
    };
    put32(0x46);
    put32(1);
    put32(proxy.empty() ? 1 : 3);
    putText(proxy);
    putText(bypass);
    putText("");
    blob.resize(blob.size() + 32, 0);
    return blob;
  }

  static bool Write(const std::vector<BYTE>& blob) {
    ScopedRegKey key;
    return RegCreateKeyExW(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, key.Receive(), nullptr) ==
               ERROR_SUCCESS &&
           RegSetValueExW(key.Get(), kValue, 0, REG_BINARY, blob.data(), static_cast<DWORD>(blob.size())) ==
               ERROR_SUCCESS;
  }

  bool hadValue_ = false;
  bool written_ = false;
  bool restored_ = false;
  std::vector<BYTE> saved_;
};
