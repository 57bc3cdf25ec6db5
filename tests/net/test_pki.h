#pragma once
// A throw-away certificate authority made at test time: its certificate is written to a
// temporary file (for the client's CA setting), and it issues server certificates for chosen
// names that the local test server presents over wss.
#include <memory>
#include <string>
#include <vector>

namespace boost::asio::ssl {
class context;
}

namespace nettest {

/// A certificate and its private key, both PEM.
struct CertAndKey {
  std::string cert;
  std::string key;
};

/// The test CA.
class TestCa {
 public:
  /// Makes a CA key and certificate and writes the certificate to CaFile().
  TestCa();
  ~TestCa();
  TestCa(const TestCa&) = delete;
  TestCa& operator=(const TestCa&) = delete;

  /// The CA certificate file (PEM), removed with this object.
  const std::string& CaFile() const { return caFile_; }
  /// A server certificate signed by this CA for `altNames` ("IP:127.0.0.1", "DNS:localhost").
  CertAndKey Issue(const std::vector<std::string>& altNames) const;
  /// A self-signed server certificate for `altNames`, from no CA at all.
  static CertAndKey SelfSigned(const std::vector<std::string>& altNames);
  /// A TLS server context presenting `pair`.
  static std::shared_ptr<boost::asio::ssl::context> ServerContext(const CertAndKey& pair);

  struct Keys;

 private:
  std::unique_ptr<Keys> keys_;
  std::string dir_;
  std::string caFile_;
};

}  // namespace nettest
