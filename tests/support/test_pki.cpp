/*
 * Makes P-256 keys and X.509 certificates in memory with OpenSSL and hands them out as PEM text.
 * The constructor builds a self-signed CA, keeps its key in Impl and writes just the certificate
 * to a new temporary directory. Issue signs with that kept key, while SelfSigned signs with the
 * new certificate's own key; both run through MakeCert and then Pem. ServerContext loads such a
 * pair into a TLS context.
 */
#include "support/test_pki.h"

#include <utility>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <boost/asio/buffer.hpp>
#include <boost/asio/ssl/context.hpp>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace nettest {
namespace {

struct KeyFree {
  void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
struct CertFree {
  void operator()(X509* x) const { X509_free(x); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyFree>;
using Cert = std::unique_ptr<X509, CertFree>;

void Check(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(std::string("test PKI: ") + what);
}

Key NewKey() {
  Key k(EVP_EC_gen("P-256"));
  Check(k != nullptr, "key generation");
  return k;
}

// Builds the extension from OpenSSL's configuration syntax. The context lends the values "hash"
// and "keyid" the certificates whose keys they refer to, so the public key must be set before this
// is called.
void AddExt(X509* cert, X509* issuer, int nid, const std::string& value) {
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
  X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value.c_str());
  Check(ext != nullptr, "extension");
  X509_add_ext(cert, ext, -1);
  // X509_add_ext stored a copy, so this one is still ours to free.
  X509_EXTENSION_free(ext);
}

// A certificate for `key`, signed by `issuerKey` as `issuer` (null: self-signed).
Cert MakeCert(EVP_PKEY* key, const std::string& cn, X509* issuer, EVP_PKEY* issuerKey, bool ca,
              const std::vector<std::string>& names) {
  Cert x(X509_new());
  Check(x != nullptr, "certificate");
  // Versions count from zero: 2 means X.509 v3, which extensions require.
  X509_set_version(x.get(), 2);
  // A random positive serial: certificates of different test CAs never share one.
  unsigned char serial[8];
  Check(RAND_bytes(serial, sizeof serial) == 1, "serial");
  // The first byte is the most significant, so 0xff becomes 0x7f and the number stays below 2^63.
  serial[0] &= 0x7f;
  BIGNUM* bn = BN_bin2bn(serial, sizeof serial, nullptr);
  Check(bn != nullptr, "serial");
  BN_to_ASN1_INTEGER(bn, X509_get_serialNumber(x.get()));
  BN_free(bn);
  // Valid from one hour before now until 30 days (2,592,000 seconds) after it.
  X509_gmtime_adj(X509_getm_notBefore(x.get()), -3600);
  X509_gmtime_adj(X509_getm_notAfter(x.get()), 60L * 60 * 24 * 30);
  X509_set_pubkey(x.get(), key);
  X509_NAME* name = X509_get_subject_name(x.get());
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(cn.c_str()), -1, -1, 0);
  // A self-signed certificate copies its own subject, so the CN must already be in place.
  X509_set_issuer_name(x.get(), issuer ? X509_get_subject_name(issuer) : name);
  X509* signer = issuer ? issuer : x.get();
  if (ca) {
    AddExt(x.get(), signer, NID_basic_constraints, "critical,CA:TRUE");
    AddExt(x.get(), signer, NID_key_usage, "critical,keyCertSign,cRLSign");
  } else {
    AddExt(x.get(), signer, NID_basic_constraints, "CA:FALSE");
    AddExt(x.get(), signer, NID_key_usage, "critical,digitalSignature");
    AddExt(x.get(), signer, NID_ext_key_usage, "serverAuth");
  }
  AddExt(x.get(), signer, NID_subject_key_identifier, "hash");
  // "keyid:always" fails unless the issuer carries a subject key identifier; the CA got one from
  // the line above when it was made.
  if (issuer) AddExt(x.get(), signer, NID_authority_key_identifier, "keyid:always");
  if (!names.empty()) {
    std::string san;
    for (const auto& n : names) san += (san.empty() ? "" : ",") + n;
    AddExt(x.get(), signer, NID_subject_alt_name, san);
  }
  // Signing comes last because the signature covers every field and extension set above. X509_sign
  // returns the signature's length, or 0 on failure.
  Check(X509_sign(x.get(), issuerKey ? issuerKey : key, EVP_sha256()) > 0, "signature");
  return x;
}

std::string Pem(X509* x) {
  BIO* bio = BIO_new(BIO_s_mem());
  PEM_write_bio_X509(bio, x);
  char* data = nullptr;
  const long n = BIO_get_mem_data(bio, &data);
  // `data` points into the BIO's own buffer, so the text is copied before the BIO is freed.
  std::string out(data, static_cast<size_t>(n));
  BIO_free(bio);
  return out;
}

std::string Pem(EVP_PKEY* k) {
  BIO* bio = BIO_new(BIO_s_mem());
  // With no cipher and no passphrase the key is written unencrypted, so loading it needs no
  // password callback.
  PEM_write_bio_PrivateKey(bio, k, nullptr, nullptr, 0, nullptr, nullptr);
  char* data = nullptr;
  const long n = BIO_get_mem_data(bio, &data);
  std::string out(data, static_cast<size_t>(n));
  BIO_free(bio);
  return out;
}

// Takes the first name without its type: "DNS:localhost" gives "localhost". Cutting at the first
// colon keeps an IPv6 address whole: "IP:::1" gives "::1".
std::string CommonName(const std::vector<std::string>& names) {
  if (names.empty()) return "server";
  const std::string& n = names.front();
  const size_t colon = n.find(':');
  return colon == std::string::npos ? n : n.substr(colon + 1);
}

}  // namespace

struct TestPki::Impl {
  Key key;
  Cert cert;
};

TestPki::TestPki() : impl_(std::make_unique<Impl>()) {
  impl_->key = NewKey();
  impl_->cert = MakeCert(impl_->key.get(), "Varemo Test CA", nullptr, nullptr, true, {});
  std::string templ = (std::filesystem::temp_directory_path() / "varemo-net-XXXXXX").string();
  // mkdtemp replaces the X's in place, so `templ` holds the real path afterwards.
  Check(mkdtemp(templ.data()) != nullptr, "temporary directory");
  dir_ = templ;
  ca_file_ = dir_ + "/ca.pem";
  std::ofstream(ca_file_) << Pem(impl_->cert.get());
}

TestPki::~TestPki() {
  std::error_code ec;
  // The error_code overload reports a failed removal without throwing out of the destructor.
  std::filesystem::remove_all(dir_, ec);
}

PemPair TestPki::Issue(const std::vector<std::string>& names) const {
  Key key = NewKey();
  Cert cert = MakeCert(key.get(), CommonName(names), impl_->cert.get(), impl_->key.get(), false, names);
  return {Pem(cert.get()), Pem(key.get())};
}

PemPair TestPki::SelfSigned(const std::vector<std::string>& names) {
  Key key = NewKey();
  Cert cert = MakeCert(key.get(), CommonName(names), nullptr, nullptr, false, names);
  return {Pem(cert.get()), Pem(key.get())};
}

std::shared_ptr<boost::asio::ssl::context> TestPki::ServerContext(const PemPair& pair) {
  namespace ssl = boost::asio::ssl;
  auto ctx = std::make_shared<ssl::context>(ssl::context::tls_server);
  ctx->use_certificate_chain(boost::asio::buffer(pair.cert));
  // Loaded after the certificate, the key is checked against it, and a mismatched pair throws
  // here.
  ctx->use_private_key(boost::asio::buffer(pair.key), ssl::context::pem);
  return ctx;
}

}  // namespace nettest
