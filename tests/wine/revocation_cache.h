// Wine 8 keeps every fetched revocation list in the user's CryptnetUrlCache, and a chain whose
// list is found there counts as "offline" instead of revoked (the vendor server also makes a new
// list at every start). Tests that need a revocation verdict start with an empty cache.
#pragma once

#include <windows.h>

#include <string>

inline void ForgetRevocationLists() {
  wchar_t profile[MAX_PATH] = {};
  if (!GetEnvironmentVariableW(L"USERPROFILE", profile, MAX_PATH)) return;
  std::wstring folder = std::wstring(profile) + L"\\AppData\\LocalLow\\Microsoft\\CryptnetUrlCache\\Content\\";
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW((folder + L"*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) DeleteFileW((folder + found.cFileName).c_str());
  } while (FindNextFileW(search, &found));
  FindClose(search);
}
