#include "net/SignedProgram.h"

#include <windows.h>
#include <softpub.h>
#include <wincrypt.h>
#include <wintrust.h>

#include <openssl/evp.h>
#include <openssl/x509.h>

#include <algorithm>
#include <memory>

#include "net/AcceptedSigners.h"
#include "net/Endpoints.h"

namespace {

// Time Windows may spend fetching revocation lists and missing certificates for one program.
constexpr DWORD kUrlRetrievalTimeoutMs = 5000;
// How long the check waits for WinVerifyTrust and the chain engine together: both may fetch
// for their retrieval time-out, and Wine lets a fetch from a server that never answers run for
// minutes. Afterwards the program is judged again from what is at hand, fetching nothing.
constexpr DWORD kSignatureWaitMs = 2 * kUrlRetrievalTimeoutMs + 2000;

// Unknown or unreachable revocation information is no reason to refuse (most networks block
// some revocation servers); a revoked certificate is.
constexpr DWORD kIgnoredChainErrors = CERT_TRUST_REVOCATION_STATUS_UNKNOWN | CERT_TRUST_IS_OFFLINE_REVOCATION;

struct StoreCloser {
  void operator()(void* store) const { CertCloseStore(store, 0); }
};
using ScopedStore = std::unique_ptr<void, StoreCloser>;
struct ChainFreer {
  void operator()(PCCERT_CHAIN_CONTEXT chain) const { CertFreeCertificateChain(chain); }
};
struct EngineFreer {
  void operator()(void* engine) const { CertFreeCertificateChainEngine(static_cast<HCERTCHAINENGINE>(engine)); }
};

std::string Utf8(const std::wstring& text) {
  if (text.empty()) return "";
  int size = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  if (size <= 0) return "";
  std::string out(static_cast<size_t>(size), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &out[0], size, nullptr, nullptr);
  return out;
}

// The subject's organisation (O) of a certificate, UTF-8; "" when it has none.
std::string OrganisationOf(PCCERT_CONTEXT cert) {
  wchar_t name[256] = {};
  DWORD got = CertGetNameStringW(cert, CERT_NAME_ATTR_TYPE, 0, const_cast<char*>(szOID_ORGANIZATION_NAME), name,
                                 static_cast<DWORD>(std::size(name)));
  return got > 1 ? Utf8(name) : "";
}

// SHA-256 of a certificate's SubjectPublicKeyInfo, lower-case hex: what
// `openssl x509 -pubkey -noout | openssl pkey -pubin -outform DER | sha256sum` prints.
std::string PublicKeySha256(PCCERT_CONTEXT cert) {
  const unsigned char* der = cert->pbCertEncoded;
  X509* x509 = d2i_X509(nullptr, &der, static_cast<long>(cert->cbCertEncoded));
  if (!x509) return "";
  // Into a buffer of our own: OPENSSL_free would put this file's path into the release.
  std::vector<unsigned char> key;
  X509_PUBKEY* publicKey = X509_get_X509_PUBKEY(x509);
  int keySize = i2d_X509_PUBKEY(publicKey, nullptr);
  if (keySize > 0) {
    key.resize(static_cast<size_t>(keySize));
    unsigned char* out = key.data();
    if (i2d_X509_PUBKEY(publicKey, &out) != keySize) key.clear();
  }
  X509_free(x509);
  if (key.empty()) return "";
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int digestSize = 0;
  if (EVP_Digest(key.data(), key.size(), digest, &digestSize, EVP_sha256(), nullptr) != 1) return "";
  static const char kHex[] = "0123456789abcdef";
  std::string hex;
  for (unsigned int i = 0; i < digestSize; ++i) {
    hex += kHex[digest[i] >> 4];
    hex += kHex[digest[i] & 15];
  }
  return hex;
}

#ifdef QV_TEST_CODESIGN_ROOT
// Test builds: a chain engine whose only root is the test vendor's code-signing root, so the
// Wine tests need not give the platform that root. Release builds know no other trust.
HCERTCHAINENGINE TestRootEngine() {
  static HCERTCHAINENGINE engine = [] {
    HCERTCHAINENGINE made = nullptr;
    HANDLE file = ::CreateFileW(QV_TEST_CODESIGN_ROOT, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return made;
    std::string pem(64 * 1024, '\0');
    DWORD read = 0;
    ::ReadFile(file, &pem[0], static_cast<DWORD>(pem.size()), &read, nullptr);
    ::CloseHandle(file);
    pem.resize(read);
    BYTE der[16 * 1024];
    DWORD derSize = sizeof der;
    if (!CryptStringToBinaryA(pem.c_str(), static_cast<DWORD>(pem.size()), CRYPT_STRING_BASE64HEADER, der, &derSize,
                              nullptr, nullptr))
      return made;
    HCERTSTORE roots = CertOpenStore(CERT_STORE_PROV_MEMORY, 0, 0, CERT_STORE_CREATE_NEW_FLAG, nullptr);
    if (!roots) return made;
    if (CertAddEncodedCertificateToStore(roots, X509_ASN_ENCODING, der, derSize, CERT_STORE_ADD_ALWAYS, nullptr)) {
      CERT_CHAIN_ENGINE_CONFIG config{};
      config.cbSize = sizeof config;
      config.hExclusiveRoot = roots;
      config.dwUrlRetrievalTimeout = kUrlRetrievalTimeoutMs;
      if (!CertCreateCertificateChainEngine(&config, &made)) made = nullptr;
    }
    CertCloseStore(roots, 0);  // the engine keeps its own reference
    return made;
  }();
  return engine;
}
#endif

// The chain of `signer` as `engine` builds it for code signing at `when`, with revocation checked
// for every certificate but the root (or, without `fetch`, from what is at hand only). Answers the
// chain's error bits with unknown revocation masked, and the issuer's public-key hash.
DWORD JudgeChain(HCERTCHAINENGINE engine, PCCERT_CONTEXT signer, HCERTSTORE sent, FILETIME* when, bool fetch,
                 std::string& issuerKeySha256) {
  LPSTR codeSigning = const_cast<LPSTR>(szOID_PKIX_KP_CODE_SIGNING);
  CERT_CHAIN_PARA para{};
  para.cbSize = sizeof para;
  para.RequestedUsage.dwType = USAGE_MATCH_TYPE_AND;
  para.RequestedUsage.Usage.cUsageIdentifier = 1;
  para.RequestedUsage.Usage.rgpszUsageIdentifier = &codeSigning;
  const DWORD flags = fetch ? CERT_CHAIN_REVOCATION_CHECK_CHAIN_EXCLUDE_ROOT | CERT_CHAIN_REVOCATION_ACCUMULATIVE_TIMEOUT
                            : CERT_CHAIN_REVOCATION_CHECK_CHAIN_EXCLUDE_ROOT | CERT_CHAIN_CACHE_ONLY_URL_RETRIEVAL;
  PCCERT_CHAIN_CONTEXT built = nullptr;
  if (!CertGetCertificateChain(engine, signer, when, sent, &para, flags, nullptr, &built) || !built)
    return CERT_TRUST_IS_PARTIAL_CHAIN;
  std::unique_ptr<const CERT_CHAIN_CONTEXT, ChainFreer> chain(built);
  DWORD errors = chain->TrustStatus.dwErrorStatus & ~kIgnoredChainErrors;
  if (chain->cChain < 1 || chain->rgpChain[0]->cElement < 2) return errors | CERT_TRUST_IS_PARTIAL_CHAIN;
  issuerKeySha256 = PublicKeySha256(chain->rgpChain[0]->rgpElement[1]->pCertContext);
  return errors;
}

// WinVerifyTrust, then the signer's chain; without `fetch` neither fetches anything.
SignatureCheck VerifyAndBuild(const std::wstring& path, bool fetch) {
  SignatureCheck check;
  WINTRUST_FILE_INFO file{};
  file.cbStruct = sizeof file;
  file.pcwszFilePath = path.c_str();
  WINTRUST_DATA data{};
  data.cbStruct = sizeof data;
  data.dwUIChoice = WTD_UI_NONE;
  data.fdwRevocationChecks = WTD_REVOKE_NONE;  // the platform's own setting decides
  data.dwUnionChoice = WTD_CHOICE_FILE;
  data.pFile = &file;
  data.dwStateAction = WTD_STATEACTION_VERIFY;
  data.dwProvFlags = fetch ? 0 : WTD_CACHE_ONLY_URL_RETRIEVAL;
  GUID action = WINTRUST_ACTION_GENERIC_VERIFY_V2;
  check.trustResult = WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &action, &data);
  if (check.trustResult != ERROR_SUCCESS) {
    check.verdict = SignatureVerdict::BadSignature;
  } else {
    CRYPT_PROVIDER_DATA* provider = WTHelperProvDataFromStateData(data.hWVTStateData);
    CRYPT_PROVIDER_SGNR* signer = provider ? WTHelperGetProvSignerFromChain(provider, 0, FALSE, 0) : nullptr;
    if (!signer || signer->csCertChain < 1 || !signer->pasCertChain || !signer->pasCertChain[0].pCert) {
      check.verdict = SignatureVerdict::BadSignature;
    } else {
      PCCERT_CONTEXT cert = signer->pasCertChain[0].pCert;
      check.organisation = OrganisationOf(cert);
      // The certificates the signature carries help the engine to the issuer.
      ScopedStore sent(CertOpenStore(CERT_STORE_PROV_COLLECTION, 0, 0, 0, nullptr));
      for (DWORD i = 0; sent && i < provider->chStores; ++i)
        CertAddStoreToCollection(sent.get(), provider->pahStores[i], 0, 0);
      HCERTSTORE extra = sent.get();
      check.chainErrors = JudgeChain(nullptr, cert, extra, &signer->sftVerifyAsOf, fetch, check.issuerKeySha256);
#ifdef QV_TEST_CODESIGN_ROOT
      // The test root only stands in for a root the platform lacks; it never overrides what the
      // platform found wrong with a chain it could build (Wine also remembers a revocation check
      // as passed, so a second engine asked after a revoked verdict would answer "good").
      HCERTCHAINENGINE testEngine = TestRootEngine();
      if (testEngine && (check.chainErrors & (CERT_TRUST_IS_PARTIAL_CHAIN | CERT_TRUST_IS_UNTRUSTED_ROOT))) {
        std::string testIssuer;
        check.chainErrors = JudgeChain(testEngine, cert, extra, &signer->sftVerifyAsOf, fetch, testIssuer);
        check.issuerKeySha256 = testIssuer;
      }
#endif
      check.verdict = check.chainErrors == 0 ? SignatureVerdict::UnknownSigner : SignatureVerdict::UntrustedChain;
    }
  }
  data.dwStateAction = WTD_STATEACTION_CLOSE;  // whatever the verdict, the kept state is released
  WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &action, &data);
  return check;
}

// One verification on a thread of its own; the caller may stop waiting for it, and the job
// then belongs to the thread alone.
struct VerifyJob {
  std::wstring path;
  SignatureCheck check;
  ScopedHandle done;
};

DWORD WINAPI RunVerifyJob(LPVOID param) {
  std::unique_ptr<std::shared_ptr<VerifyJob>> owner(static_cast<std::shared_ptr<VerifyJob>*>(param));
  VerifyJob& job = **owner;
  job.check = VerifyAndBuild(job.path, true);
  ::SetEvent(job.done.Get());
  return 0;
}

SignatureCheck VerifyWithinBound(const std::wstring& path) {
  auto job = std::make_shared<VerifyJob>();
  job->path = path;
  job->done.Reset(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
  if (!job->done) return VerifyAndBuild(path, false);
  auto* param = new std::shared_ptr<VerifyJob>(job);
  HANDLE thread = ::CreateThread(nullptr, 0, RunVerifyJob, param, 0, nullptr);
  if (!thread) {
    delete param;
    return VerifyAndBuild(path, false);
  }
  ::CloseHandle(thread);
  if (::WaitForSingleObject(job->done.Get(), kSignatureWaitMs) == WAIT_OBJECT_0) return job->check;
  // Revocation could not be learned in time: judged again from what is at hand.
  return VerifyAndBuild(path, false);
}

}  // namespace

std::vector<AcceptedSigner> AcceptedSignersOf(DownloadKind kind) {
  std::vector<AcceptedSigner> list;
  auto add = [&list](const auto& table) {
    for (const auto& entry : table)
      if (entry[0]) list.push_back({entry[0], entry[1]});
  };
  switch (kind) {
    case DownloadKind::FlashInstaller: add(kFlashInstallerSigners); break;
    case DownloadKind::CompanionInstaller: add(kCompanionInstallerSigners); break;
    case DownloadKind::OfficialInstaller: add(kOfficialInstallerSigners); break;
  }
  return list;
}

SignatureCheck JudgeProgramSignature(const std::wstring& path, const std::vector<AcceptedSigner>& accepted) {
  SignatureCheck check = VerifyWithinBound(path);
  if (check.verdict != SignatureVerdict::UnknownSigner) return check;
  for (const AcceptedSigner& signer : accepted) {
    if (!signer.organisation.empty() && signer.organisation == check.organisation &&
        !check.issuerKeySha256.empty() && signer.issuerKeySha256 == check.issuerKeySha256) {
      check.verdict = SignatureVerdict::Accepted;
      break;
    }
  }
  return check;
}

CheckedProgram CheckDownloadedProgram(const std::wstring& path, DownloadKind kind) {
  CheckedProgram program;
  // Readers only, while it is judged and until it has run: nobody may change, replace, rename
  // or delete the file in between.
  ScopedHandle file(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
  if (file) program.check_ = JudgeProgramSignature(path, AcceptedSignersOf(kind));
  if (file && program.check_.verdict == SignatureVerdict::Accepted) {
    program.file_ = std::move(file);
    return program;
  }
  file.Close();
  ::DeleteFileW(path.c_str());
  return program;
}
