// Whether the server of an HTTPS transfer is trusted: the verdict of the Windows certificate
// chain engine on the chain the server sent. OpenSSL makes the connection; this decides, during
// the handshake, whether it may go on. Windows only.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

// The time limits of one transfer, which its certificate checks must keep: libcurl cannot end
// a handshake while the chain engine runs inside it. Owned by the transfer for its whole run
// and handed to AttachTrustStore as CURLOPT_SSL_CTX_DATA.
struct TransferBounds {
  void* curl = nullptr;       // the transfer's CURL handle
  DWORD totalMs = 0;          // the whole transfer's limit from `startTick`; 0 for none
  DWORD connectMs = 0;        // each connection's limit; 0 for none
  ULONGLONG startTick = 0;    // GetTickCount64 when the transfer began
  ULONGLONG connectionTick = 0;  // when the current connection began (set for each one)
};
// The transfer's bounds for a transfer starting now.
TransferBounds BoundsForTransfer(void* curl, DWORD totalMs, DWORD connectMs);

// libcurl CURLOPT_SSL_CTX_FUNCTION callback (libcurl passes the transfer's CURL handle first,
// the transfer's TransferBounds last): replaces OpenSSL's chain verification of each
// connection with JudgeServerChain for the host being connected, within the time the bounds
// leave, so a refused server ends the handshake before any request is sent (libcurl reports
// 60, CURLE_PEER_FAILED_VERIFICATION). Test builds also accept a chain OpenSSL verifies, with
// the host name, against the local vendor server's CA file; release builds know no other trust.
int AttachTrustStore(void* curl, void* sslContext, void* bounds);

struct ChainVerdict {
  bool trusted = false;
  DWORD chainErrors = 0;  // CERT_TRUST_* error bits of the chain, offline/unknown revocation masked
  DWORD policyError = 0;  // error of the SSL policy (0x800B010F other host, 0x800B0109 unknown root …)
};

// Builds the chain of `derChain[0]` (the server's certificate; the rest are the certificates
// the server sent with it, used as an additional store, so Windows may fetch what is missing)
// for server authentication, with revocation checked for every certificate but the root, then
// applies the SSL policy with `host`. Revocation that cannot be checked (no revocation server,
// server offline) does not count; a revoked certificate does.
//
// The verdict comes within `budgetMs`: the chain engine runs on a thread of its own, and when
// it has not answered in time (a revocation server that accepts and never answers holds it for
// minutes under Wine, whatever its URL time-out) the chain is judged again from what is at
// hand, without fetching anything and without revocation, which then counts as unknown.
ChainVerdict JudgeServerChain(const std::vector<std::string>& derChain, const std::string& host,
                              DWORD budgetMs = 5000);
