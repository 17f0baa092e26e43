// Downloaded programs run only when the vendor signed them. Each case's copy of the stand-in
// installers (signed, or not, as the build left them in tests/fixtures/signing/<case>/) is
// served by the local vendor server and fetched by each of the three downloads that run what
// they fetch: the repair's Flash Player installer, the companion service's reinstall and the
// GoOfficialNet action. The stand-ins leave "<self>.ran" beside themselves when they run, so a
// refusal that still ran something shows.
#include <gtest/gtest.h>
#include <windows.h>
#include <wincrypt.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/StrUtil.h"
#include "core/SysUtil.h"
#include "engine/CompanionService.h"
#include "engine/FlashInstall.h"
#include "engine/FlashProbe.h"
#include "engine/MemoryServiceControl.h"
#include "engine/RecordingRunView.h"
#include "engine/Runs.h"
#include "engine_wine_util.h"
#include "revocation_cache.h"
#include "net/SignedProgram.h"
#include "VendorServerClient.h"

using namespace enginetest;

namespace {

struct SigningCase {
  const char* name;
  const wchar_t* folder;  // under tests/fixtures/signing
  SignatureVerdict verdict;
  DWORD chainError;  // a CERT_TRUST_* bit the signer's chain must show (0: none expected)
};
const SigningCase kCases[] = {
    {"signed by the vendor", L"vendor", SignatureVerdict::Accepted, 0},
    {"unsigned", L"unsigned", SignatureVerdict::BadSignature, 0},
    {"another organisation under the trusted root", L"other", SignatureVerdict::UnknownSigner, 0},
    {"the vendor's name under a root nobody trusts", L"rogue", SignatureVerdict::UntrustedChain,
     CERT_TRUST_IS_PARTIAL_CHAIN},
    {"the vendor's name from another CA under the trusted root", L"impostor", SignatureVerdict::UnknownSigner, 0},
    {"one byte changed after signing", L"flipped", SignatureVerdict::BadSignature, 0},
    {"the vendor's revoked certificate", L"revoked", SignatureVerdict::UntrustedChain, CERT_TRUST_IS_REVOKED},
};

std::wstring CaseFile(const SigningCase& c, const wchar_t* program) {
  return std::wstring(QV_SIGNING_CASES) + L"\\" + c.folder + L"\\" + program;
}

bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

bool Serve(const std::wstring& from, const std::wstring& relative) {
  std::wstring www = vendor::WwwDir();
  std::wstring path = www + L"\\" + relative;
  return CreateParentDirs(path) && CopyFileW(from.c_str(), path.c_str(), FALSE) != FALSE;
}

class SignedDownload : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(vendor::Ping()) << "the local vendor server is not running";
    ASSERT_TRUE(vendor::Reset("normal"));
    ClearFlash();
    ForgetRevocationLists();
  }
  void TearDown() override { ClearFlash(); }
};

// The verdict names the step that refused, so a check that lost one of its steps shows here
// even where another step would still refuse the file.
TEST_F(SignedDownload, EachCaseGetsItsVerdict) {
  for (const SigningCase& c : kCases) {
    ForgetRevocationLists();
    SignatureCheck check =
        JudgeProgramSignature(CaseFile(c, L"qv_flash_installer_fixture.exe"), AcceptedSignersOf(DownloadKind::FlashInstaller));
    std::printf("%-58s verdict %d, WinVerifyTrust 0x%08lx, chain errors 0x%lx, signer \"%s\"\n", c.name,
                static_cast<int>(check.verdict), static_cast<unsigned long>(check.trustResult),
                static_cast<unsigned long>(check.chainErrors), check.organisation.c_str());
    EXPECT_EQ(static_cast<int>(check.verdict), static_cast<int>(c.verdict))
        << c.name << ": WinVerifyTrust 0x" << std::hex << check.trustResult << ", chain errors 0x" << check.chainErrors
        << ", signer \"" << check.organisation << "\", issuer key " << check.issuerKeySha256;
    if (c.chainError) {
      EXPECT_TRUE(check.chainErrors & c.chainError) << c.name;
    }
  }
  if (std::getenv("QV_SIGNATURE_REPEAT")) {  // by hand: the revoked case again, Wine's cache as it is
    SignatureCheck again = JudgeProgramSignature(CaseFile(kCases[6], L"qv_flash_installer_fixture.exe"),
                                                 AcceptedSignersOf(DownloadKind::FlashInstaller));
    std::printf("revoked again, without emptying the cache: verdict %d, chain errors 0x%lx\n",
                static_cast<int>(again.verdict), static_cast<unsigned long>(again.chainErrors));
  }
  // Every kind accepts the vendor, and only through its own list: no list, no signer.
  for (DownloadKind kind : {DownloadKind::FlashInstaller, DownloadKind::CompanionInstaller, DownloadKind::OfficialInstaller})
    EXPECT_EQ(AcceptedSignersOf(kind).size(), 1u);
  EXPECT_EQ(JudgeProgramSignature(CaseFile(kCases[0], L"qv_flash_installer_fixture.exe"), {}).verdict,
            SignatureVerdict::UnknownSigner);
}

// The repair: a refused installer is deleted and never run, and the repair goes on as after a
// failed download: no installing view, the progress limit where the download left it, the
// Flash Player problem failed.
TEST_F(SignedDownload, RepairRunsOnlyTheVendorsFlashInstaller) {
  MemoryServiceControl sc;
  sc.Add(kCompanionServiceName, MemoryService{});
  const RepairEntry download{Pepper, std::string(kVendorWebOrigin) + kPepperInstallerPath,
                             "flashplayerpp_install_cn.exe", StateInstall};
  const std::wstring path = InstallerLocalPath(download);
  for (const SigningCase& c : kCases) {
    SCOPED_TRACE(c.name);
    const bool runs = c.verdict == SignatureVerdict::Accepted;
    ASSERT_TRUE(Serve(CaseFile(c, L"qv_flash_installer_fixture.exe"), L"cdm\\latest\\flashplayerpp_install_cn.exe"));
    ForgetRevocationLists();
    ClearFlash();
    InstallFlash(L"FlashPlayerPepper", L"25.0.0.1");
    SetEnvironmentVariableW(L"QV_FLASH_INSTALL_VERSION", L"32.0.0.171");
    DeleteFileW((path + L".ran").c_str());
    CheckContext ctx;
    ctx.services = &sc;
    ctx.remoteConfig.flashVersion = "32.0.0.171";
    ctx.problems = {{FlashBelowMinimum, kFlashProblemText, "", StateFound}};
    ctx.downloads = {download};
    RecordingRunView view;
    RunRepair(ctx, view);

    const std::vector<std::string> lines = view.Lines();
    EXPECT_TRUE(vendor::Requested(kPepperInstallerPath));
    EXPECT_EQ(Exists(path + L".ran"), runs);
    EXPECT_EQ(Exists(path), runs) << "a refused installer is deleted";
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "rows installing"), runs ? 1 : 0);
    EXPECT_EQ(ctx.progressLimit, runs ? 96 : 48);
    EXPECT_EQ(EvaluateRepairOutcome(ctx), runs);
    EXPECT_EQ(ctx.problems[0].state, runs ? StateFlashDealtWith : StateRepairFailed);
    EXPECT_EQ(lines.back(), "post 1326");
  }
}

// The companion reinstall: a refused installer is deleted and never run, so a missing service
// stays missing and the repair of its problem fails.
TEST_F(SignedDownload, ReinstallRunsOnlyTheVendorsCompanionInstaller) {
  const std::wstring path = CompanionServiceFolder() + L"BrenwickService.exe";
  for (const SigningCase& c : kCases) {
    SCOPED_TRACE(c.name);
    const bool runs = c.verdict == SignatureVerdict::Accepted;
    // No configuration fetched in this process: the address has an empty version segment.
    ASSERT_TRUE(Serve(CaseFile(c, L"qv_brenwick_fixture.exe"), L"brenwick\\BrenwickService.exe"));
    ForgetRevocationLists();
    RemoveCompanion();
    DeleteFileW((path + L".ran").c_str());
    CheckContext ctx;
    ctx.problems = {{ServiceMissing, kServiceProblemText, "", StateFound}};

    EnsureCompanionService(SystemServiceControl(), 60000);

    EXPECT_TRUE(vendor::Requested("/brenwick//BrenwickService.exe"));
    EXPECT_EQ(Exists(path + L".ran"), runs);
    EXPECT_EQ(Exists(path), runs) << "a refused installer is deleted";
    if (runs) {
      EXPECT_TRUE(WaitForCompanionState(SERVICE_RUNNING));
    }
    EXPECT_EQ(QueryCompanion().exists, runs);
    EXPECT_EQ(EvaluateRepairOutcome(ctx), runs);
    EXPECT_EQ(ctx.problems[0].state, runs ? StateServiceRepaired : StateRepairFailed);
  }
  RemoveCompanion();
}

// GoOfficialNet: a refused installer is deleted and never run; the action still reports and
// ends with 0, as after a failed download.
TEST_F(SignedDownload, OfficialDownloadRunsOnlyTheVendorsInstaller) {
  const std::wstring url = AnsiToWide(std::string(kVendorWebOrigin) + kPepperInstallerPath);
  const std::wstring path = GetTempDir() + L"flashplayerpp_install_cn.exe";
  for (const SigningCase& c : kCases) {
    SCOPED_TRACE(c.name);
    const bool runs = c.verdict == SignatureVerdict::Accepted;
    ASSERT_TRUE(Serve(CaseFile(c, L"qv_flash_installer_fixture.exe"), L"cdm\\latest\\flashplayerpp_install_cn.exe"));
    ASSERT_TRUE(vendor::Reset("normal"));
    ForgetRevocationLists();
    ClearFlash();
    InstallFlash(L"FlashPlayerPepper", L"25.0.0.1");
    SetEnvironmentVariableW(L"QV_FLASH_INSTALL_VERSION", L"32.0.0.171");
    DeleteFileW((path + L".ran").c_str());

    EXPECT_EQ(RunProgram(QV_RUNNER, L"official " + url + L" flashplayerpp_install_cn.exe", 120000), 0u);

    EXPECT_TRUE(vendor::Requested(kPepperInstallerPath));
    EXPECT_EQ(Exists(path + L".ran"), runs);
    EXPECT_EQ(Exists(path), runs) << "a refused installer is deleted";
    EXPECT_EQ(ReadFlashVersion("FlashPlayerPepper"), runs ? "32.0.0.171" : "25.0.0.1");
    auto reports = vendor::Reports();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(vendor::PayloadField(reports[0], "action"), "repairresult");
  }
}

}  // namespace
