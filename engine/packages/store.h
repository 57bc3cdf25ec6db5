#pragma once
// The remote package store: where packages are downloaded from. A store is a folder (package
// "<name>" is the file "<name>.pkg" in it, read a piece per frame so that progress shows) or an
// http:// (or https://) base address (package "<name>" is "<base>/<name>.pkg", fetched on the
// engine's per-frame polled I/O context). Only catalogue package names reach a store, and
// those are plain file-name stems, so no request can leave the store's folder or base path.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/packages/catalog.h"

namespace engine::packages {

/// What a transfer reports: bytes received so far, and once at the end the outcome.
struct FetchCallbacks {
  /// Bytes of the package received so far.
  std::function<void(std::uint64_t received)> progress;
  /// The end of the transfer: the bytes on success, else the reason.
  std::function<void(bool ok, std::string bytes, std::string error)> done;
};

/// One package transfer in progress.
class StoreFetch {
 public:
  virtual ~StoreFetch() = default;
  /// Advances the transfer by one step; called once per frame (folder stores read a piece).
  virtual void Pump() {}
  /// Stops the transfer; no callback runs afterwards.
  virtual void Cancel() = 0;
};

/// A source of package files.
class RemoteStore {
 public:
  virtual ~RemoteStore() = default;
  /// Starts fetching `package`; callbacks run on the main thread on later frames.
  virtual std::unique_ptr<StoreFetch> Fetch(const PackageInfo& package, FetchCallbacks callbacks) = 0;
  /// The store for log lines (a folder, or the address's host and port).
  virtual std::string Describe() const = 0;

  /// Opens a store: an http:// or https:// base address, else a folder. `chunkBytes` is how much
  /// a folder store reads per frame. Nothing, with the reason, when the location is unusable.
  static std::unique_ptr<RemoteStore> Open(std::string_view location, std::size_t chunkBytes = 256 * 1024,
                                           std::string* error = nullptr);
};

/// A store in a local folder.
class DirectoryStore final : public RemoteStore {
 public:
  /// A store reading `chunkBytes` per frame from `root`.
  DirectoryStore(std::filesystem::path root, std::size_t chunkBytes);
  std::unique_ptr<StoreFetch> Fetch(const PackageInfo& package, FetchCallbacks callbacks) override;
  std::string Describe() const override { return root_.string(); }

 private:
  std::filesystem::path root_;
  std::size_t chunk_;
};

/// A store behind an http:// or https:// base address.
class HttpStore final : public RemoteStore {
 public:
  /// A store at `base` (its path ends before the package file names); `hostPort` is for logs.
  HttpStore(std::string base, std::string hostPort);
  std::unique_ptr<StoreFetch> Fetch(const PackageInfo& package, FetchCallbacks callbacks) override;
  std::string Describe() const override { return host_port_; }

 private:
  std::string base_;
  std::string host_port_;
};

}  // namespace engine::packages
