// Whether a downloaded program may be run: its Authenticode signature must verify and its
// signer must be one this build accepts for that kind of download. Windows only.
//
// The check, in order:
//   1. WinVerifyTrust (generic Authenticode policy): the file's digest and signature, with
//      revocation as the platform's settings decide;
//   2. the signer's chain, built by the platform's chain engine for code signing at the time
//      the signature counts from (its time stamp, else now): a trusted root, nothing revoked,
//      valid for code signing;
//   3. the signer's organisation and the public key of the certificate that issued it, against
//      the build's accepted signers of that kind (the CMake cache values QV_SIGNERS_*).
// Steps 1 and 2 run on a thread of their own and are waited for at most 12 s (each may fetch for
// 5 s); when they have not answered by then they run again fetching nothing, so a revocation
// server that does not answer makes revocation unknown, which does not refuse (a revoked signer
// still does when its list is at hand).
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "core/ScopedHandle.h"

// The three kinds of program the tool downloads and runs, each with its own accepted signers.
enum class DownloadKind { FlashInstaller, CompanionInstaller, OfficialInstaller };

struct AcceptedSigner {
  std::string organisation;  // the signer certificate's subject O, UTF-8
  std::string issuerKeySha256;  // SHA-256 of the issuing CA's SubjectPublicKeyInfo (DER), lower-case hex
};

// The compiled-in accepted signers of a kind.
std::vector<AcceptedSigner> AcceptedSignersOf(DownloadKind kind);

enum class SignatureVerdict {
  Accepted,
  Unreadable,       // the file cannot be opened, or the check could not run
  BadSignature,     // WinVerifyTrust refused it: unsigned, changed after signing, damaged
  UntrustedChain,   // the signer's chain: unknown root, revoked, expired, not for code signing
  UnknownSigner,    // a sound signature, but not by a signer this build accepts
};

struct SignatureCheck {
  SignatureVerdict verdict = SignatureVerdict::Unreadable;
  LONG trustResult = 0;    // WinVerifyTrust's answer
  DWORD chainErrors = 0;   // CERT_TRUST_* error bits of the signer's chain (unknown revocation masked)
  std::string organisation;     // of the signer, when one was found
  std::string issuerKeySha256;  // of the signer's issuer, when the chain had one
};

// Judges the file at `path` against `accepted`. The file is read as it is now; callers that run
// it hold it open against writers meanwhile (CheckDownloadedProgram).
SignatureCheck JudgeProgramSignature(const std::wstring& path, const std::vector<AcceptedSigner>& accepted);

// A downloaded program that passed the check, held open for reading with writing, deleting and
// renaming refused, so the bytes that were judged are the bytes that run. Keep it until the
// program has been started (or has ended).
class CheckedProgram {
 public:
  explicit operator bool() const { return static_cast<bool>(file_); }
  const SignatureCheck& check() const { return check_; }

 private:
  friend CheckedProgram CheckDownloadedProgram(const std::wstring& path, DownloadKind kind);
  ScopedHandle file_;
  SignatureCheck check_;
};

// Opens the downloaded program at `path` against change and judges it with the accepted signers
// of `kind`. A program that is refused is deleted and the result is empty: it must not run.
CheckedProgram CheckDownloadedProgram(const std::wstring& path, DownloadKind kind);
