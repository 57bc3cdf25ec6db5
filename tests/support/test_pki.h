#pragma once
// A throw-away certificate authority for the TLS tests, made at test time with the OpenSSL C
// API: a CA certificate written to a temporary directory (for WebSocket::SetCaFile,
// HttpOptions::caFile and the client's CA setting) and server certificates for chosen names that
// a test server (the engine's or the local lobby server) presents.
#include <memory>
#include <string>
#include <vector>

namespace boost::asio::ssl {
class context;
}

namespace nettest {

/// A certificate and its private key, both PEM.
struct PemPair {
  std::string cert;
  std::string key;
};

/// The test CA: makes server certificates signed by itself.
class TestPki {
 public:
  /// Makes a new CA key and certificate and writes the certificate to `CaFile()`.
  TestPki();
  ~TestPki();
  TestPki(const TestPki&) = delete;
  TestPki& operator=(const TestPki&) = delete;

  /// The CA certificate's file (PEM), inside a temporary directory removed with this object.
  const std::string& CaFile() const { return ca_file_; }
  /// A server certificate signed by this CA for `names`: "DNS:localhost", "IP:127.0.0.1", ...
  PemPair Issue(const std::vector<std::string>& names) const;
  /// A self-signed server certificate for `names`, from no CA at all.
  static PemPair SelfSigned(const std::vector<std::string>& names);
  /// A TLS server context presenting `pair`.
  static std::shared_ptr<boost::asio::ssl::context> ServerContext(const PemPair& pair);

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
  std::string dir_;
  std::string ca_file_;
};

}  // namespace nettest
