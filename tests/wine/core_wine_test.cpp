// The Win32 side of the core helpers, against Wine's real files, processes and registry.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/ConfigFile.h"
#include "core/StrUtil.h"
#include "core/SysUtil.h"

namespace {

std::wstring WinPath(const char* unixStylePath) {
  std::wstring path = AnsiToWide(unixStylePath);
  for (auto& c : path)
    if (c == L'/') c = L'\\';
  return path;
}

// A fresh folder under the temporary folder, removed with everything in it afterwards.
class TempFolder {
 public:
  explicit TempFolder(const std::wstring& name) : path_(GetTempDir() + name + L"\\") {
    // Remove runs first so that files left by an earlier, interrupted run cannot leak into this
    // test. The result of CreateDirectoryW is not checked.
    Remove();
    ::CreateDirectoryW(path_.c_str(), nullptr);
  }
  ~TempFolder() { Remove(); }
  const std::wstring& Path() const { return path_; }

 private:
  void Remove() {
    // SHFileOperationW takes a list of names, each ended by a null, with the list ended by a
    // second null. The trailing backslash is dropped, so "…\qv_cfg\" is passed as "…\qv_cfg" and
    // then nulls.
    std::wstring from = path_.substr(0, path_.size() - 1);
    from.push_back(L'\0');
    from.push_back(L'\0');
    SHFILEOPSTRUCTW op = {};
    op.wFunc = FO_DELETE;
    op.pFrom = from.c_str();
    // These flags keep the delete free of prompts, error dialogs and progress display, so a
    // headless run never blocks. The result is ignored, including when the folder is already gone.
    op.fFlags = FOF_NOCONFIRMATION | FOF_NOERRORUI | FOF_SILENT;
    ::SHFileOperationW(&op);
  }
  std::wstring path_;
};

// Binary mode keeps "\r\n" byte for byte. A file that cannot be opened reads as an empty string,
// the same as an empty file.
std::string ReadBytes(const std::wstring& path) {
  std::ifstream in(WideToAnsi(path), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const std::wstring& path, const std::string& bytes) {
  // Truncation makes the file hold exactly these bytes, with nothing left over from its earlier,
  // longer content.
  std::ofstream out(WideToAnsi(path), std::ios::binary | std::ios::trunc);
  out << bytes;
}

// The names in a folder (given with its trailing backslash), sorted.
std::vector<std::wstring> FilesIn(const std::wstring& folder) {
  std::vector<std::wstring> names;
  WIN32_FIND_DATAW found;
  // "*" matches every entry. Folders, including "." and "..", are skipped by the attribute test,
  // and a folder that cannot be searched gives an empty list.
  HANDLE search = ::FindFirstFileW((folder + L"*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(found.cFileName);
  } while (::FindNextFileW(search, &found));
  ::FindClose(search);
  // Sorting makes the result comparable to a fixed expected vector whatever order the search
  // returned.
  std::sort(names.begin(), names.end());
  return names;
}

// The later tests that pass non-ASCII narrow text rely on this code page and on both conversions
// round-tripping.
TEST(Environment, AnsiCodePageIs936) {
  EXPECT_EQ(::GetACP(), 936u);
  EXPECT_EQ(AnsiToWide("\xBC\xEC\xB2\xE2"), L"\u68C0\u6D4B");  // 检测
  EXPECT_EQ(WideToAnsi(L"\u68C0\u6D4B"), "\xBC\xEC\xB2\xE2");
}

TEST(Folders, GettersEndInBackslashAndAreCached) {
  std::wstring modulePath = GetModulePath();
  EXPECT_NE(modulePath.find(L"core_wine_test.exe"), std::wstring::npos);
  // The module folder must be the module path cut just after its last backslash, so it keeps that
  // backslash.
  EXPECT_EQ(GetModuleDir(), modulePath.substr(0, modulePath.rfind(L'\\') + 1));
  for (const std::wstring& folder : {GetModuleDir(), GetSystemDir(), GetSysWow64Dir(), GetTempDir()}) {
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.back(), L'\\') << WideToAnsi(folder);
    // Each folder must exist on disk, not merely be well formed.
    EXPECT_NE(::GetFileAttributesW(folder.c_str()), INVALID_FILE_ATTRIBUTES) << WideToAnsi(folder);
  }
  EXPECT_NE(GetSysWow64Dir(), GetSystemDir());
  EXPECT_TRUE(IsOs64Bit());

  // Cached: once the temporary folder moves, the system call names the new one, the getter
  // still the first.
  const std::wstring first = GetTempDir();
  // 32768 characters is the largest value an environment variable can hold, so the old TMP and
  // TEMP are saved whole and can be put back.
  wchar_t tmp[32768] = {}, temp[32768] = {};
  const bool hadTmp = ::GetEnvironmentVariableW(L"TMP", tmp, 32768) > 0;
  const bool hadTemp = ::GetEnvironmentVariableW(L"TEMP", temp, 32768) > 0;
  TempFolder moved(L"qv_moved_temp");
  // GetTempPathW reads TMP before TEMP. Both are pointed at the new folder, without its trailing
  // backslash, so the system answer moves whichever variable it reads.
  const std::wstring other = moved.Path().substr(0, moved.Path().size() - 1);
  ::SetEnvironmentVariableW(L"TMP", other.c_str());
  ::SetEnvironmentVariableW(L"TEMP", other.c_str());
  wchar_t now[MAX_PATH + 1] = {};
  ::GetTempPathW(MAX_PATH + 1, now);
  // Read while the variables still point elsewhere. Restoring them below with nullptr deletes a
  // variable that did not exist before.
  const std::wstring cached = GetTempDir();
  ::SetEnvironmentVariableW(L"TMP", hadTmp ? tmp : nullptr);
  ::SetEnvironmentVariableW(L"TEMP", hadTemp ? temp : nullptr);
  // This is an ASSERT because the cached comparison would pass trivially if the system answer had
  // not moved.
  ASSERT_EQ(std::wstring(now), moved.Path()) << "the temporary folder did not move";
  EXPECT_EQ(cached, first);
}

// Where the two builds really differ. A 32-bit program on 64-bit Windows sees SysWOW64 under the
// name System32, and a registry key opened without a view lands in the 32-bit view; the program
// therefore names the 32-bit system folder and every registry view explicitly.
TEST(Architecture, SystemFolderAndDefaultRegistryView) {
  constexpr bool k32Bit = sizeof(void*) == 4;
  const std::wstring name = L"qv_view_probe.txt";
  // The file is made through the name GetSystemDir returns. In a 32-bit build redirection lands it
  // in SysWOW64; in a 64-bit build it stays out of SysWOW64. The delete uses the same name, so the
  // same redirection finds it.
  HANDLE file = ::CreateFileW((GetSystemDir() + name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  ::CloseHandle(file);
  EXPECT_EQ(::GetFileAttributesW((GetSysWow64Dir() + name).c_str()) != INVALID_FILE_ATTRIBUTES, k32Bit);
  ::DeleteFileW((GetSystemDir() + name).c_str());

  const wchar_t* key = L"Software\\QvViewProbe";
  HKEY created = nullptr;
  // The key is created with no KEY_WOW64 flag, so it lands in the caller's default registry view.
  ASSERT_EQ(::RegCreateKeyExW(HKEY_LOCAL_MACHINE, key, 0, nullptr, 0, KEY_WRITE, nullptr, &created, nullptr),
            ERROR_SUCCESS);
  ::RegCloseKey(created);
  auto found = [key](REGSAM view) {
    HKEY opened = nullptr;
    // Any open error, not only a missing key, counts as not found.
    if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, key, 0, KEY_READ | view, &opened) != ERROR_SUCCESS) return false;
    ::RegCloseKey(opened);
    return true;
  };
  // A 32-bit program's key is in the 32-bit view only. (A 64-bit program's key shows in both
  // views under Wine, which falls back to the 64-bit key where the 32-bit view has none.)
  const REGSAM own = k32Bit ? KEY_WOW64_32KEY : KEY_WOW64_64KEY;
  EXPECT_TRUE(found(own));
  if (k32Bit) EXPECT_FALSE(found(KEY_WOW64_64KEY));
  // Deleting in the caller's own view removes the key made above, so the next run starts without
  // it.
  EXPECT_EQ(::RegDeleteKeyExW(HKEY_LOCAL_MACHINE, key, own, 0), ERROR_SUCCESS);
}

TEST(Files, CreateParentDirsSeveralLevels) {
  TempFolder temp(L"qv_dirs");
  // The blank in "b c" checks that folder names with spaces are created.
  std::wstring deep = temp.Path() + L"a\\b c\\d\\file.txt";
  EXPECT_TRUE(CreateParentDirs(deep));
  EXPECT_NE(::GetFileAttributesW((temp.Path() + L"a\\b c\\d").c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_TRUE(CreateParentDirs(deep));  // already there
  // An empty path has no parent to create and must report failure.
  EXPECT_FALSE(CreateParentDirs(L""));
}

TEST(Files, VersionOfOurExecutable) {
  EXPECT_EQ(WideToAnsi(GetFileVersionString(WinPath(QV_APP_EXE))), QV_APP_VERSION);
  // The helper program and a missing file must both give an empty version string.
  EXPECT_EQ(GetFileVersionString(WinPath(QV_CHILD_EXE)), L"");
  EXPECT_EQ(GetFileVersionString(L"C:\\no\\such\\file.exe"), L"");
}

TEST(Processes, RunHiddenAndWait) {
  std::wstring child = WinPath(QV_CHILD_EXE);
  // "exit 3" still counts as success: true means the program started and ended within the timeout,
  // whatever its exit code. "sleep 3000" with a 200 ms limit does not end in time.
  EXPECT_TRUE(RunHiddenAndWait(child, L"exit 3", 30000));
  EXPECT_FALSE(RunHiddenAndWait(child, L"sleep 3000", 200));
  EXPECT_FALSE(RunHiddenAndWait(L"C:\\no\\such\\program.exe", L"", 1000));

  // A program path with blanks runs that program, not "C:\...\with".
  TempFolder temp(L"qv_run with blanks");
  // Both the copied program and its output file sit in a folder whose name has a blank, so both
  // the program path and the quoted argument must survive command-line splitting.
  std::wstring copy = temp.Path() + L"child copy.exe";
  ASSERT_TRUE(::CopyFileW(child.c_str(), copy.c_str(), FALSE));
  std::wstring out = temp.Path() + L"out.txt";
  EXPECT_TRUE(RunHiddenAndWait(copy, L"write \"" + out + L"\"", 30000));
  // Non-empty output shows that the copy itself ran the "write" command.
  EXPECT_NE(ReadBytes(out).size(), 0u);
}

TEST(SettingsFile, OnDisk) {
  TempFolder temp(L"qv_cfg");
  std::wstring path = temp.Path() + L"x\\y\\Quorvane.cfg";
  {
    // The inner scope forces the destructor to run before the file is read back.
    CConfigFile file(path);  // creates the folder chain and an empty file
    EXPECT_EQ(file.GetValue("checked"), "");
  }
  EXPECT_EQ(ReadBytes(path), "");

  // The input holds a value containing "=", a line with no "=", and a duplicate key. Reading
  // returns the first match, split at the first "=", so "a=b=c" gives key "a" and value "b=c".
  WriteBytes(path, "a=b=c\r\njunk line\r\nchecked=0\r\nchecked=1\r\n");
  {
    CConfigFile file(path);
    EXPECT_EQ(file.GetValue("a"), "b=c");
    EXPECT_EQ(file.GetValue("checked"), "0");
    file.SetValue("checked", "1");
    // As the expected bytes below show, the first "checked" is rewritten in place, the junk line
    // is dropped, the duplicate is kept, and the new key is appended at the end.
    file.SetValue("HelperRepaired", "3");
  }
  EXPECT_EQ(ReadBytes(path), "a=b=c\r\nchecked=1\r\nchecked=1\r\nHelperRepaired=3\r\n");

  // A read-only file keeps its content; the in-memory value still changes.
  ::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_READONLY);
  {
    CConfigFile file(path);
    file.SetValue("checked", "0");
    EXPECT_EQ(file.GetValue("checked"), "0");
  }
  EXPECT_EQ(ReadBytes(path), "a=b=c\r\nchecked=1\r\nchecked=1\r\nHelperRepaired=3\r\n");
  ::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
  // Only the settings file may remain in the folder, even after a save that could not replace it.
  EXPECT_EQ(FilesIn(temp.Path() + L"x\\y\\"), std::vector<std::wstring>{L"Quorvane.cfg"}) << "no temporary left";

  // The replacement keeps the file hidden.
  ASSERT_TRUE(::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_HIDDEN));
  // The temporary object saves its value and is destroyed within this one statement.
  CConfigFile(path).SetValue("checked", "0");
  EXPECT_EQ(ReadBytes(path), "a=b=c\r\nchecked=0\r\nchecked=1\r\nHelperRepaired=3\r\n");
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  EXPECT_NE(attributes, INVALID_FILE_ATTRIBUTES);
  // On failure, std::hex prints the attribute bits.
  EXPECT_TRUE(attributes & FILE_ATTRIBUTE_HIDDEN) << std::hex << attributes;
}

// --- a second process on the same settings file ---------------------------------------------

struct Child {
  // The structure starts zeroed, so the destructor can tell whether CreateProcessW filled it.
  PROCESS_INFORMATION pi{};
  ~Child() {
    if (pi.hProcess) {
      // A child still running at the end of a test is killed with code 99, so a failed assertion
      // leaves no process holding the settings file.
      if (::WaitForSingleObject(pi.hProcess, 0) == WAIT_TIMEOUT) ::TerminateProcess(pi.hProcess, 99);
      ::CloseHandle(pi.hProcess);
    }
    if (pi.hThread) ::CloseHandle(pi.hThread);
  }
  DWORD Wait(DWORD ms) {
    // 98 is returned when the process has not ended within ms.
    DWORD code = 98;
    if (::WaitForSingleObject(pi.hProcess, ms) == WAIT_OBJECT_0) ::GetExitCodeProcess(pi.hProcess, &code);
    return code;
  }
};

// Starts qv_settings_child `mode` on `file` for `ms` and waits until it has the file open.
bool StartSettingsChild(const wchar_t* mode, const std::wstring& file, DWORD ms, Child& child) {
  const wchar_t* event = L"QvSettingsChildReady";
  // This is a named, manual-reset event that starts unsignalled. It is created before the child
  // starts, so the child's signal cannot come before anyone waits for it.
  HANDLE ready = ::CreateEventW(nullptr, TRUE, FALSE, event);
  std::wstring line = L"\"" + WinPath(QV_SETTINGS_CHILD_EXE) + L"\" " + mode + L" \"" + file + L"\" " +
                      std::to_wstring(ms) + L" " + event;
  STARTUPINFOW si{};
  si.cb = sizeof(si);
  // CreateProcessW may modify its command-line argument, which is why it gets the writable
  // line.data().
  bool started = ::CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &child.pi);
  // Returns false if the process did not start or gave no signal within 10 s.
  bool open = started && ::WaitForSingleObject(ready, 10000) == WAIT_OBJECT_0;
  ::CloseHandle(ready);
  return open;
}

TEST(SettingsFile, NoSaveIsLostWhileAnotherInstanceReads) {
  TempFolder temp(L"qv_cfg_shared");
  const std::wstring path = temp.Path() + L"Quorvane.cfg";
  WriteBytes(path, "n=0\r\n");
  Child reader;
  ASSERT_TRUE(StartSettingsChild(L"read", path, 4000, reader));
  int lost = 0, saves = 0;
  // Saving stops after 100 saves or as soon as the reader process ends, whichever comes first.
  for (; saves < 100 && ::WaitForSingleObject(reader.pi.hProcess, 0) == WAIT_TIMEOUT; ++saves) {
    CConfigFile(path).SetValue("n", std::to_string(saves + 1));
    // Each save must leave exactly the new value; any other content counts as a lost save.
    if (ReadBytes(path) != "n=" + std::to_string(saves + 1) + "\r\n") ++lost;
  }
  // Fewer than 20 saves would mean the two processes barely overlapped.
  EXPECT_GE(saves, 20) << "the reader ended before the saves could meet it";
  EXPECT_EQ(lost, 0) << "of " << saves << " saves";
  EXPECT_EQ(reader.Wait(20000), 0u) << "every read of the other process found the key";
  EXPECT_EQ(FilesIn(temp.Path()), std::vector<std::wstring>{L"Quorvane.cfg"});
}

// Two processes saving keys of their own at the same time: every key of both is in the file.
TEST(SettingsFile, SavesOfTwoProcessesKeepEachOthersKeys) {
  constexpr int kSaves = 150;
  TempFolder temp(L"qv_cfg_two_writers");
  const std::wstring path = temp.Path() + L"Quorvane.cfg";
  WriteBytes(path, "");
  Child writer;
  // The child saves kSaves keys of its own, read back below under the prefix "c".
  ASSERT_TRUE(StartSettingsChild(L"write", path, kSaves, writer));
  int overlapping = 0;
  for (int i = 0; i < kSaves; ++i) {
    WriteSettingIn(path, "p" + std::to_string(i), std::to_string(i));
    // Counts the saves made while the child was still running, to show the writes really
    // overlapped.
    if (::WaitForSingleObject(writer.pi.hProcess, 0) == WAIT_TIMEOUT) ++overlapping;
  }
  EXPECT_EQ(writer.Wait(60000), 0u);
  EXPECT_GE(overlapping, kSaves / 4) << "the other process ended before the saves could meet";
  CConfigFile file(path);
  int lost = 0;
  for (const char* prefix : {"p", "c"})
    for (int i = 0; i < kSaves; ++i) lost += file.GetValue(prefix + std::to_string(i)) != std::to_string(i);
  EXPECT_EQ(lost, 0) << "of " << 2 * kSaves << " keys";
  // Exactly 300 entries means no duplicates and no stray keys.
  EXPECT_EQ(file.Entries().size(), 2u * kSaves);
  EXPECT_EQ(FilesIn(temp.Path()), std::vector<std::wstring>{L"Quorvane.cfg"});
}

TEST(SettingsFile, SaveWaitsBrieflyForAReaderWithoutDeleteSharing) {
  struct Case {
    const char* name;
    DWORD holdMs;
    bool saved;
  };
  // The two hold times bracket the save's wait: 300 ms is outlasted, 4 s is not.
  const Case cases[] = {
      {"held for 300 ms: the save waits and lands", 300, true},
      {"held for 4 s: the save gives up after about a second", 4000, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder temp(L"qv_cfg_held");
    const std::wstring path = temp.Path() + L"Quorvane.cfg";
    WriteBytes(path, "n=0\r\n");
    Child holder;
    ASSERT_TRUE(StartSettingsChild(L"hold", path, c.holdMs, holder));
    const DWORD start = ::GetTickCount();
    CConfigFile(path).SetValue("n", "1");
    // Unsigned subtraction gives the right elapsed time even if the tick count wraps in between.
    const DWORD took = ::GetTickCount() - start;
    EXPECT_EQ(holder.Wait(20000), 0u);
    EXPECT_EQ(ReadBytes(path), c.saved ? "n=1\r\n" : "n=0\r\n");
    if (!c.saved) {
      // The 3 s bound shows the save gave up well before the 4 s holder let go.
      EXPECT_LT(took, 3000u) << "the save does not wait for the reader to end";
    }
    EXPECT_EQ(FilesIn(temp.Path()), std::vector<std::wstring>{L"Quorvane.cfg"}) << "no temporary left";
  }
}

TEST(SettingsFile, ReadAndWriteSettingNextToTheExecutable) {
  std::wstring path = SettingsFilePath();
  EXPECT_EQ(path, GetModuleDir() + L"Quorvane.cfg");
  ::DeleteFileW(path.c_str());
  // Reading a key creates the file even when the key is absent.
  EXPECT_EQ(ReadSetting("HelperRepaired"), "");
  EXPECT_NE(::GetFileAttributesW(path.c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_TRUE(WriteSetting("checked", "1"));
  EXPECT_TRUE(WriteSetting("HelperRepaired", "2"));
  EXPECT_EQ(ReadSetting("checked"), "1");
  // Keys appear in the order they were first written, each line ended by "\r\n".
  EXPECT_EQ(ReadBytes(path), "checked=1\r\nHelperRepaired=2\r\n");
  ::DeleteFileW(path.c_str());
}

}  // namespace
