/*
 * Loads the certificates of a PEM file into a memory store, then judges a server's chain against
 * them. The constructor fills the store once, and trusts() only reads it. Each check takes the
 * server's leaf, builds a new chain from it, requires the chain's last certificate to be in the
 * store, and finally asks the SSL policy about the host name. A failure at any step gives false.
 */
#include "web/bundle_trust_windows.h"

#include <wininet.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace larkbox {

namespace {

constexpr DWORD kEncoding = X509_ASN_ENCODING | PKCS_7_ASN_ENCODING;
constexpr char kBegin[] = "-----BEGIN CERTIFICATE-----";
constexpr char kEnd[] = "-----END CERTIFICATE-----";

// Findings of the chain that the bundle makes harmless: the root is not one the
// system knows, and nobody was asked about revocation.
constexpr DWORD kWaivedFindings = CERT_TRUST_IS_UNTRUSTED_ROOT |
                                  CERT_TRUST_REVOCATION_STATUS_UNKNOWN |
                                  CERT_TRUST_IS_OFFLINE_REVOCATION;

struct StoreCloser {
  void operator()(void* store) const { CertCloseStore(static_cast<HCERTSTORE>(store), 0); }
};
using Store = std::unique_ptr<void, StoreCloser>;

struct ChainFreer {
  void operator()(const CERT_CHAIN_CONTEXT* chain) const { CertFreeCertificateChain(chain); }
};
using Chain = std::unique_ptr<const CERT_CHAIN_CONTEXT, ChainFreer>;

// Decodes in two passes: the first, with no buffer, only yields the size to allocate. An empty
// result means the block could not be decoded, and the constructor skips it.
std::vector<BYTE> decodeBlock(const std::string& block) {
  DWORD size = 0;
  if (!CryptStringToBinaryA(block.data(), static_cast<DWORD>(block.size()),
                            CRYPT_STRING_BASE64HEADER, nullptr, &size, nullptr, nullptr)) {
    return {};
  }
  std::vector<BYTE> der(size);
  if (!CryptStringToBinaryA(block.data(), static_cast<DWORD>(block.size()),
                            CRYPT_STRING_BASE64HEADER, der.data(), &size, nullptr, nullptr)) {
    return {};
  }
  der.resize(size);
  return der;
}

}  // namespace

BundleTrust::BundleTrust(const std::string& pemPath) {
  store_ = CertOpenStore(CERT_STORE_PROV_MEMORY, 0, 0, CERT_STORE_CREATE_NEW_FLAG, nullptr);
  if (store_ == nullptr) return;
  std::ifstream file(pemPath, std::ios::binary);
  const std::string pem((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  for (std::size_t at = pem.find(kBegin); at != std::string::npos; at = pem.find(kBegin, at + 1)) {
    // Searching from the begin marker keeps the pair together. A begin marker without an end stops
    // the loop, but certificates added earlier stay.
    const std::size_t end = pem.find(kEnd, at);
    if (end == std::string::npos) break;
    // sizeof kEnd counts the terminating zero, hence the - 1: 26 - 1 = 25 characters, so the block
    // ends with the last dash.
    const std::vector<BYTE> der = decodeBlock(pem.substr(at, end + sizeof kEnd - 1 - at));
    if (!der.empty() && CertAddEncodedCertificateToStore(
                            store_, kEncoding, der.data(), static_cast<DWORD>(der.size()),
                            CERT_STORE_ADD_REPLACE_EXISTING, nullptr)) {
      // A certificate listed twice replaces itself in the store yet counts twice; empty() only
      // needs zero or not zero.
      ++certificates_;
    }
  }
}

BundleTrust::~BundleTrust() {
  if (store_ != nullptr) CertCloseStore(store_, 0);
}

bool BundleTrust::trusts(PCCERT_CHAIN_CONTEXT serverChain, const std::wstring& host) const {
  if (empty() || serverChain == nullptr || serverChain->cChain == 0 ||
      serverChain->rgpChain[0]->cElement == 0) {
    return false;
  }
  PCCERT_CONTEXT leaf = serverChain->rgpChain[0]->rgpElement[0]->pCertContext;

  // The bundle and the certificates the server sent (its intermediates) are the
  // material for the new chain.
  const Store material(CertOpenStore(CERT_STORE_PROV_COLLECTION, 0, 0, 0, nullptr));
  if (!material) return false;
  CertAddStoreToCollection(material.get(), store_, 0, 0);
  // The leaf's own store is where the intermediates the server sent are found; without it a chain
  // through them might not reach the root.
  if (leaf->hCertStore != nullptr) CertAddStoreToCollection(material.get(), leaf->hCertStore, 0, 0);

  CERT_CHAIN_PARA chainPara{};
  chainPara.cbSize = sizeof chainPara;
  char serverAuth[] = szOID_PKIX_KP_SERVER_AUTH;
  char* usages[] = {serverAuth};
  chainPara.RequestedUsage.dwType = USAGE_MATCH_TYPE_AND;
  chainPara.RequestedUsage.Usage.cUsageIdentifier = 1;
  chainPara.RequestedUsage.Usage.rgpszUsageIdentifier = usages;
  PCCERT_CHAIN_CONTEXT built = nullptr;
  if (!CertGetCertificateChain(nullptr, leaf, nullptr, material.get(), &chainPara, 0, nullptr,
                               &built)) {
    return false;
  }
  const Chain chain(built);
  // Masking out the waived bits leaves the other errors, such as a bad signature or a partial
  // chain, and one of them is enough to refuse.
  if ((chain->TrustStatus.dwErrorStatus & ~kWaivedFindings) != 0 || chain->cChain == 0) {
    return false;
  }
  const CERT_SIMPLE_CHAIN* simple = chain->rgpChain[0];
  if (simple->cElement == 0) return false;
  PCCERT_CONTEXT root = simple->rgpElement[simple->cElement - 1]->pCertContext;
  // Since an untrusted root was waived above, this exact match is what ties the chain to the
  // bundle. Only presence matters, so the found context is freed at once.
  PCCERT_CONTEXT inBundle =
      CertFindCertificateInStore(store_, kEncoding, 0, CERT_FIND_EXISTING, root, nullptr);
  if (inBundle == nullptr) return false;
  CertFreeCertificateContext(inBundle);

  // Name, dates and usage by the system's SSL policy; the root is the bundle's.
  SSL_EXTRA_CERT_CHAIN_POLICY_PARA sslPara{};
  sslPara.cbSize = sizeof sslPara;
  sslPara.dwAuthType = AUTHTYPE_SERVER;
  sslPara.fdwChecks = SECURITY_FLAG_IGNORE_UNKNOWN_CA;
  std::wstring serverName = host;
  sslPara.pwszServerName = serverName.data();
  CERT_CHAIN_POLICY_PARA policyPara{};
  policyPara.cbSize = sizeof policyPara;
  policyPara.pvExtraPolicyPara = &sslPara;
  CERT_CHAIN_POLICY_STATUS status{};
  status.cbSize = sizeof status;
  // The return value only says that the policy could be checked; the verdict is in status.dwError,
  // so both are needed.
  return CertVerifyCertificateChainPolicy(CERT_CHAIN_POLICY_SSL, chain.get(), &policyPara,
                                          &status) &&
         status.dwError == 0;
}

}  // namespace larkbox
