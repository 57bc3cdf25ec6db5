/*
 * Fetches package files from a folder or an HTTP address. RemoteStore::Open picks the store by the
 * prefix of the location, and the store's Fetch hands back a transfer object that the caller owns.
 * A folder transfer moves on only when it is pumped and gathers the file in memory, while an HTTP
 * transfer is driven by its request and keeps the empty Pump of its base. Both report through the
 * same callbacks, where done carries either the bytes or a reason.
 */
#include "engine/packages/store.h"

#include <algorithm>
#include <cctype>
#include <fstream>

#include "engine/http.h"
#include "engine/log.h"

namespace engine::packages {
namespace fs = std::filesystem;

namespace {

// Only `s` is folded to lower case, so `prefix` must already be lower case. The size test comes
// first because std::equal reads prefix.size() characters from `s`.
bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), s.begin(), [](char a, char b) {
           return a == std::tolower(static_cast<unsigned char>(b));
         });
}

// Reads one package file a piece per frame.
class DirectoryFetch final : public StoreFetch {
 public:
  DirectoryFetch(fs::path root, PackageInfo package, std::size_t chunk, FetchCallbacks cb)
      : root_(std::move(root)),
        package_(std::move(package)),
        chunk_(std::max<std::size_t>(chunk, 1)),
        cb_(std::move(cb)) {}

  void Pump() override {
    if (finished_) return;
    if (!opened_) {
      opened_ = true;
      if (!Open()) return;
    }
    const std::uint64_t limit = package_.size + 1;  // one byte more shows a file that is too long
    std::size_t want = chunk_;
    // The last read is cut to the limit. With a size of 10 and a chunk of 4 the reads ask for 4, 4
    // and 3 bytes: a file of 10 bytes gives 2 and ends, one of 11 gives 3 and is refused. The
    // total never passes the size without ending the transfer, so at least one byte is asked for
    // each time.
    if (bytes_.size() + want > limit) want = static_cast<std::size_t>(limit - bytes_.size());
    std::string piece(want, '\0');
    in_.read(piece.data(), static_cast<std::streamsize>(want));
    piece.resize(static_cast<std::size_t>(in_.gcount()));
    bytes_ += piece;
    if (bytes_.size() > package_.size) {
      Finish(false, "the store's file is larger than the catalogue says (" + std::to_string(package_.size) + " bytes)");
      return;
    }
    if (cb_.progress && !piece.empty()) cb_.progress(bytes_.size());
    // A file whose end falls exactly on a chunk does not show it yet; the next pump then reads
    // nothing and finishes.
    if (in_.eof() || piece.empty()) {
      if (in_.bad()) Finish(false, "reading the store's file failed");
      else Finish(true, {});
    }
  }

  void Cancel() override {
    finished_ = true;
    cb_ = {};
  }

 private:
  bool Open() {
    const fs::path file = root_ / (package_.name + ".pkg");
    std::error_code ec;
    // The status is that of the entry itself, not of a link's target, so a symbolic link fails the
    // regular-file test below.
    auto st = fs::symlink_status(file, ec);
    if (ec || !fs::exists(st)) {
      Finish(false, "not found in the store");
      return false;
    }
    if (!fs::is_regular_file(st)) {
      Finish(false, "the store's entry is not a plain file");
      return false;
    }
    in_.open(file, std::ios::binary);
    if (!in_) {
      Finish(false, "the store's file cannot be opened");
      return false;
    }
    return true;
  }

  // Ends the transfer and reports it once. The callback is moved to a local first, so it stays
  // alive if it destroys this object; for the same reason callers return right after Finish
  // without touching a member.
  void Finish(bool ok, std::string error) {
    finished_ = true;
    in_.close();
    auto done = std::move(cb_.done);
    cb_ = {};
    if (done) done(ok, ok ? std::move(bytes_) : std::string(), std::move(error));
  }

  fs::path root_;
  PackageInfo package_;
  std::size_t chunk_;
  FetchCallbacks cb_;
  std::ifstream in_;
  std::string bytes_;
  bool opened_ = false;
  bool finished_ = false;
};

// One HTTP GET of a package file.
class HttpFetch final : public StoreFetch {
 public:
  explicit HttpFetch(HttpRequest request) : request_(std::move(request)) {}
  // Dropping the transfer object cancels the request, so the caller must keep it until the outcome
  // arrives.
  ~HttpFetch() override { request_.Cancel(); }
  void Cancel() override { request_.Cancel(); }

 private:
  HttpRequest request_;
};

}  // namespace

std::unique_ptr<RemoteStore> RemoteStore::Open(std::string_view location, std::size_t chunkBytes, std::string* error) {
  if (location.empty()) {
    if (error) *error = "no remote store is configured";
    return nullptr;
  }
  if (StartsWithNoCase(location, "http://") || StartsWithNoCase(location, "https://")) {
    std::string why;
    auto url = NetUrl::Parse(location, &why);
    if (!url) {
      if (error) *error = "the remote store address cannot be read: " + why;
      return nullptr;
    }
    // Package names are appended to the end of the address, so after a query or fragment they
    // would no longer be part of the path.
    if (url->target.find('?') != std::string::npos || url->target.find('#') != std::string::npos) {
      if (error) *error = "the remote store address must not carry a query or fragment";
      return nullptr;
    }
    std::string base(location);
    while (!base.empty() && base.back() == '/') base.pop_back();
    return std::make_unique<HttpStore>(std::move(base), url->HostPort());
  }
  std::error_code ec;
  fs::path root(location);
  // With the error code passed in, a failed lookup does not throw and counts as a missing folder.
  if (!fs::is_directory(root, ec)) {
    if (error) *error = "the remote store folder " + root.string() + " does not exist";
    return nullptr;
  }
  return std::make_unique<DirectoryStore>(root, chunkBytes);
}

DirectoryStore::DirectoryStore(fs::path root, std::size_t chunkBytes) : root_(std::move(root)), chunk_(chunkBytes) {}

std::unique_ptr<StoreFetch> DirectoryStore::Fetch(const PackageInfo& package, FetchCallbacks callbacks) {
  return std::make_unique<DirectoryFetch>(root_, package, chunk_, std::move(callbacks));
}

HttpStore::HttpStore(std::string base, std::string hostPort)
    : base_(std::move(base)), host_port_(std::move(hostPort)) {}

std::unique_ptr<StoreFetch> HttpStore::Fetch(const PackageInfo& package, FetchCallbacks callbacks) {
  HttpOptions options;
  // The catalogue knows the size: anything longer is refused before it is read.
  options.maxBodyBytes = static_cast<std::size_t>(package.size);
  // The store's progress callback takes only the received count, so a wrapper drops the optional
  // second value.
  auto progress = callbacks.progress;
  options.progress = [progress](std::uint64_t received, std::optional<std::uint64_t>) {
    if (progress) progress(received);
  };
  auto done = callbacks.done;
  HttpRequest request = HttpClient::Get(
      base_ + "/" + package.name + ".pkg",
      [done](HttpResponse response) {
        if (!done) return;
        // A request that failed has no usable status, so its error is tested before the response
        // code.
        if (!response.error.empty()) {
          done(false, {}, response.error);
        } else if (!response.Ok()) {
          done(false, {},
               "the store answered " + std::to_string(response.status) +
                   (response.reason.empty() ? std::string() : " " + response.reason));
        } else {
          done(true, std::move(response.body), {});
        }
      },
      std::move(options));
  return std::make_unique<HttpFetch>(std::move(request));
}

}  // namespace engine::packages
