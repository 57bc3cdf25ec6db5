/*
 * Builds P-256 keys and short-lived X.509 certificates with OpenSSL and hands them out as PEM
 * text. The constructor makes the CA pair first, because Issue signs with it; SelfSigned needs no
 * CA and lets the new key sign its own certificate. Both go through NewKey and NewCert, then
 * CertPem and KeyPem, and ServerContext loads the resulting pair into a TLS context. The CA
 * certificate also lies in a directory of its own under the system's temporary path until the
 * object is destroyed.
 */
#include "test_pki.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <utility>

#include <boost/asio/ssl/context.hpp>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace nettest {
namespace {

// The deleters let unique_ptr free the OpenSSL objects even when Require throws halfway through a
// build.
struct KeyFree {
  void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
struct CertFree {
  void operator()(X509* c) const { X509_free(c); }
};
using KeyPtr = std::unique_ptr<EVP_PKEY, KeyFree>;
using CertPtr = std::unique_ptr<X509, CertFree>;

void Require(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(std::string("test PKI: ") + what);
}

KeyPtr NewKey() {
  KeyPtr key(EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256"));
  Require(key != nullptr, "key generation");
  return key;
}

// The context names both certificates because values such as "hash" are computed from the subject
// certificate. X509_add_ext stores a copy, so the local extension is freed here.
void AddExtension(X509* cert, X509* issuer, int nid, const std::string& value) {
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
  X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value.c_str());
  Require(ext != nullptr, "certificate extension");
  X509_add_ext(cert, ext, -1);
  X509_EXTENSION_free(ext);
}

// A certificate for `key` named `cn`, signed by `issuerKey` as `issuer` (itself when null).
CertPtr NewCert(EVP_PKEY* key, const std::string& cn, X509* issuer, EVP_PKEY* issuerKey, bool ca,
                const std::vector<std::string>& altNames) {
  CertPtr cert(X509_new());
  Require(cert != nullptr, "certificate");
  // X.509 versions count from zero, so 2 means version 3, the one that allows extensions.
  X509_set_version(cert.get(), 2);
  unsigned char serial[8];
  RAND_bytes(serial, sizeof serial);
  // Clearing the top bit keeps the DER integer at eight bytes or fewer: a first byte of 0xff
  // becomes 0x7f and needs no zero byte in front.
  serial[0] &= 0x7f;
  BIGNUM* bn = BN_bin2bn(serial, sizeof serial, nullptr);
  BN_to_ASN1_INTEGER(bn, X509_get_serialNumber(cert.get()));
  BN_free(bn);
  // Starting an hour back tolerates a small clock difference; the certificate expires 24 hours
  // after it is made.
  X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
  X509_gmtime_adj(X509_getm_notAfter(cert.get()), 24 * 3600);
  X509_set_pubkey(cert.get(), key);
  X509_NAME* name = X509_get_subject_name(cert.get());
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(cn.c_str()), -1, -1, 0);
  // When self-signed, the certificate is its own issuer, so its subject name must be filled in
  // before it is copied as the issuer name.
  X509* signer = issuer ? issuer : cert.get();
  X509_set_issuer_name(cert.get(), X509_get_subject_name(signer));
  if (ca) {
    AddExtension(cert.get(), signer, NID_basic_constraints, "critical,CA:TRUE");
    AddExtension(cert.get(), signer, NID_key_usage, "critical,keyCertSign,cRLSign");
  } else {
    AddExtension(cert.get(), signer, NID_basic_constraints, "critical,CA:FALSE");
    AddExtension(cert.get(), signer, NID_ext_key_usage, "serverAuth");
    std::string sans;
    for (const std::string& n : altNames) sans += (sans.empty() ? "" : ",") + n;
    if (!sans.empty()) AddExtension(cert.get(), signer, NID_subject_alt_name, sans);
  }
  // The hash is taken over the public key, so this has to follow X509_set_pubkey.
  AddExtension(cert.get(), signer, NID_subject_key_identifier, "hash");
  // Signing comes last because the signature covers every field and extension above. X509_sign
  // returns the signature size, or 0 on failure.
  Require(X509_sign(cert.get(), issuerKey ? issuerKey : key, EVP_sha256()) > 0, "signing");
  return cert;
}

std::string CertPem(X509* cert) {
  BIO* bio = BIO_new(BIO_s_mem());
  PEM_write_bio_X509(bio, cert);
  char* data = nullptr;
  const long n = BIO_get_mem_data(bio, &data);
  // The data pointer refers to the BIO's own buffer, so the text is copied before BIO_free.
  std::string out(data, static_cast<std::size_t>(n));
  BIO_free(bio);
  return out;
}

std::string KeyPem(EVP_PKEY* key) {
  BIO* bio = BIO_new(BIO_s_mem());
  // With no cipher given, the key is written unencrypted and loads later without a password.
  PEM_write_bio_PrivateKey(bio, key, nullptr, nullptr, 0, nullptr, nullptr);
  char* data = nullptr;
  const long n = BIO_get_mem_data(bio, &data);
  std::string out(data, static_cast<std::size_t>(n));
  BIO_free(bio);
  return out;
}

}  // namespace

struct TestCa::Keys {
  KeyPtr key;
  CertPtr cert;
};

TestCa::TestCa() : keys_(std::make_unique<Keys>()) {
  keys_->key = NewKey();
  keys_->cert = NewCert(keys_->key.get(), "varemo test CA", nullptr, nullptr, true, {});
  unsigned char tag[6];
  RAND_bytes(tag, sizeof tag);
  std::string suffix;
  // The low four bits of each random byte pick one hex digit, so the directory name ends in six
  // digits.
  for (unsigned char c : tag) suffix += "0123456789abcdef"[c & 0x0f];
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("varemo-net-ca-" + suffix);
  std::filesystem::create_directories(dir);
  dir_ = dir.string();
  caFile_ = (dir / "ca.pem").string();
  // The stream is a temporary, so the file is flushed and closed before the constructor returns.
  std::ofstream(caFile_, std::ios::binary) << CertPem(keys_->cert.get());
}

// Defined here, where Keys is complete, because unique_ptr must be able to delete it. The error
// code overload keeps a failed removal from throwing out of the destructor.
TestCa::~TestCa() {
  std::error_code ec;
  std::filesystem::remove_all(dir_, ec);
}

CertAndKey TestCa::Issue(const std::vector<std::string>& altNames) const {
  KeyPtr key = NewKey();
  CertPtr cert = NewCert(key.get(), "varemo test server", keys_->cert.get(), keys_->key.get(), false, altNames);
  return {CertPem(cert.get()), KeyPem(key.get())};
}

CertAndKey TestCa::SelfSigned(const std::vector<std::string>& altNames) {
  KeyPtr key = NewKey();
  CertPtr cert = NewCert(key.get(), "varemo self-signed", nullptr, nullptr, false, altNames);
  return {CertPem(cert.get()), KeyPem(key.get())};
}

std::shared_ptr<boost::asio::ssl::context> TestCa::ServerContext(const CertAndKey& pair) {
  auto ctx = std::make_shared<boost::asio::ssl::context>(boost::asio::ssl::context::tls_server);
  // Only the server's own certificate is in the chain, so a client needs the CA file to verify an
  // issued one. Either load throws on PEM it cannot use.
  ctx->use_certificate_chain(boost::asio::buffer(pair.cert));
  ctx->use_private_key(boost::asio::buffer(pair.key), boost::asio::ssl::context::pem);
  return ctx;
}

}  // namespace nettest
