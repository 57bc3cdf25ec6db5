#pragma once
// SHA-256 digests of package bytes (OpenSSL EVP), as lower-case hexadecimal text.
#include <string>
#include <string_view>

struct evp_md_ctx_st;

namespace engine::packages {

/// An incremental SHA-256 digest: feed pieces with Update, read the digest with FinishHex.
class Sha256 {
 public:
  Sha256();
  ~Sha256();
  Sha256(const Sha256&) = delete;
  Sha256& operator=(const Sha256&) = delete;

  /// Adds bytes to the digest.
  void Update(std::string_view data);
  /// The digest of everything added, as 64 lower-case hex digits; the object starts afresh.
  std::string FinishHex();

  /// The digest of `data` in one call.
  static std::string Hex(std::string_view data);
  /// True when `text` is 64 hex digits (either case).
  static bool IsHexDigest(std::string_view text);

 private:
  evp_md_ctx_st* ctx_;
};

}  // namespace engine::packages
