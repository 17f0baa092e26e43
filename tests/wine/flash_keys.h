// Flash Player's registry keys on the test machine, written as its installers leave them.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

namespace flashkeys {

inline void DeleteFlashKeys() {
  for (const wchar_t* key : {L"FlashPlayerActiveX", L"FlashPlayerPlugin", L"FlashPlayerPepper"}) {
    const std::wstring path = std::wstring(L"Software\\Macromedia\\") + key;
    ::RegDeleteKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), KEY_WOW64_64KEY, 0);
    ::RegDeleteKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), KEY_WOW64_32KEY, 0);
  }
}

inline void WritePepperValue(REGSAM view, const wchar_t* name, const std::wstring& value) {
  HKEY key = nullptr;
  ASSERT_EQ(::RegCreateKeyExW(HKEY_LOCAL_MACHINE, L"Software\\Macromedia\\FlashPlayerPepper", 0, nullptr, 0,
                              KEY_WRITE | view, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  ::RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                   static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
  ::RegCloseKey(key);
}

// Flash Player Pepper as its installer leaves it.
inline void InstallPepper(const wchar_t* version) {
  WritePepperValue(KEY_WOW64_64KEY, L"UninstallerPath", L"C:\\Windows\\SysWOW64\\Macromed\\Flash\\FlashUtil_ActiveX.exe");
  WritePepperValue(KEY_WOW64_32KEY, L"Version", version);
}

// A current Pepper: a check then finds only what the companion service shows.
inline void InstallCurrentPepper() { InstallPepper(L"32.0.0.171"); }

}  // namespace flashkeys
