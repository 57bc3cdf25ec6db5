#pragma once
// The content-package system: assets by key from packages that are shipped with the executable
// (built-in) or downloaded from a remote store into a local cache.
//
//   auto& packages = ContentPackages::Default();
//   auto size = packages.GetDownloadSizeAsync({"Lobby"});        // bytes not yet cached
//   auto dl = packages.DownloadDependenciesAsync({"Lobby"});     // Progress() rises to 1
//   auto cfg = packages.LoadAssetAsync<GlobalSettingProfile>("GlobalSettingProfile");
//   co_await cfg;  if (cfg->Succeeded()) use(cfg->Result());
//   packages.Release(cfg->Result().get());                       // reference counted
//
// Every operation is an AsyncOperation that completes on the main thread on a later frame (the
// input phase of the frame loop) and reports success or failure with a reason that names the
// key or package. Nothing throws and nothing blocks: folder stores are read a piece per frame,
// http:// stores are fetched on the engine's per-frame polled I/O context.
//
// Downloads: a package is fetched only when the cache has no copy matching its catalogue
// digest. Fetched bytes must have the catalogue's size and SHA-256; anything else is a failed
// download and the cache keeps its previous copy. Requests for a package already in flight
// share its transfer. Loads, instantiations and scene loads download what they need first.
//
// Reference counts: every successful load, instantiation and scene load adds one reference to
// its key; Release (by object), ReleaseInstance (by instance) and scene unloads remove one.
// A key whose count drops to 0 forgets its loaded data (holders of the objects keep theirs).
// Instances destroyed and scenes unloaded by other means give their reference back on the next
// frame.
#include <concepts>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/fields.h"
#include "engine/handle.h"
#include "engine/packages/archive.h"
#include "engine/packages/cache.h"
#include "engine/packages/catalog.h"
#include "engine/packages/frame_jobs.h"
#include "engine/packages/store.h"
#include "engine/routine.h"
#include "engine/scene_data.h"

namespace engine::packages {

/// One loaded asset: its catalogue entry and its text.
struct Asset {
  std::string key;
  std::string type;
  std::string file;
  std::string package;
  std::string text;
  /// Names the asset in error lines: `key "X" (package:file)`.
  std::string Describe() const;
};

/// Parses an asset's text as JSON (comments allowed); nothing, with the reason naming the key, when malformed.
std::optional<nlohmann::json> ParseAssetJson(const Asset& asset, std::string& error);

/// The catalogue type name of an asset class: T::kAssetType unless specialised.
template <class T>
struct AssetTypeName {
  static constexpr std::string_view value = T::kAssetType;
};

/// Turns an asset into a T: T::FromAsset(asset, error) when T has it, else a JSON object read
/// field by field through T::ReadFields. Returns null with the reason on failure.
template <class T>
struct AssetReader {
  static std::shared_ptr<T> Read(const Asset& asset, std::string& error) {
    if constexpr (requires(const Asset& a, std::string& e) {
                    { T::FromAsset(a, e) } -> std::convertible_to<std::shared_ptr<T>>;
                  }) {
      return T::FromAsset(asset, error);
    } else {
      auto json = ParseAssetJson(asset, error);
      if (!json) return nullptr;
      if (!json->is_object()) {
        error = asset.Describe() + ": expected a JSON object";
        return nullptr;
      }
      auto out = std::make_shared<T>();
      FieldContext context;
      context.file = asset.Describe();
      context.typeName = asset.type;
      Fields fields(*json, std::move(context));
      out->ReadFields(fields);
      return out;
    }
  }
};

/// Bytes still to download and downloaded so far.
struct DownloadStatus {
  std::uint64_t totalBytes = 0;
  std::uint64_t downloadedBytes = 0;
  /// The download has ended.
  bool isDone = false;
  /// Downloaded over total; with nothing to download, 0 until the download ends and 1 after.
  float Percent() const {
    if (totalBytes == 0) return isDone ? 1.f : 0.f;
    return static_cast<float>(static_cast<double>(downloadedBytes) / static_cast<double>(totalBytes));
  }
};

/// A download-size query: Result() is the byte count of the packages not yet cached.
class DownloadSizeOperation : public AsyncOperation {
 public:
  /// Bytes to download (0 on failure).
  std::int64_t Result() const { return size_; }

 private:
  friend class ContentPackages;
  std::int64_t size_ = 0;
};

/// A dependency download: Progress() is the completion fraction (each package an equal share,
/// the running one by its bytes); GetDownloadStatus() the byte fraction.
class DownloadOperation : public AsyncOperation {
 public:
  DownloadStatus GetDownloadStatus() const { return status_; }

 private:
  friend class ContentPackages;
  DownloadStatus status_;
};

/// An asset load; Asset() is the raw asset and Object() the converted one once done.
class AssetOperation : public AsyncOperation {
 public:
  const std::string& Key() const { return key_; }
  /// The raw asset (null until loaded or on failure).
  std::shared_ptr<const Asset> RawAsset() const { return asset_; }
  /// The converted object (null until loaded or on failure; the raw asset for untyped loads).
  std::shared_ptr<void> Object() const { return object_; }

 private:
  friend class ContentPackages;
  std::string key_;
  std::shared_ptr<const Asset> asset_;
  std::shared_ptr<void> object_;
};

/// A typed asset load: Result() is the T once done.
template <class T>
class LoadOperation : public AssetOperation {
 public:
  std::shared_ptr<T> Result() const { return std::static_pointer_cast<T>(Object()); }
};

/// An instantiation of an object template by key; Result() is the new root object.
class InstantiateOperation : public AsyncOperation {
 public:
  const std::string& Key() const { return key_; }
  GameObject* Result() const { return instance_.Get(); }

 private:
  friend class ContentPackages;
  std::string key_;
  Handle<GameObject> instance_;
};

/// A scene loaded from a package, possibly not activated yet.
struct SceneInstance {
  std::string key;
  /// The scene once activated (empty before, and once unloaded).
  Handle<Scene> scene;
};

/// A scene load by key. With activation on load it completes once the scene is active; with
/// activation held back it completes when the scene is ready, and ActivateAsync() activates it.
class SceneOperation : public AsyncOperation {
 public:
  const std::string& Key() const { return key_; }
  LoadSceneMode Mode() const { return mode_; }
  /// The loaded scene (its handle is set once activated).
  SceneInstance Result() const { return SceneInstance{key_, scene_}; }
  /// Activates a loaded scene on a later frame; the same operation for every call. Fails when
  /// the load failed.
  std::shared_ptr<AsyncOperation> ActivateAsync();

 private:
  friend class ContentPackages;
  std::string key_;
  LoadSceneMode mode_ = LoadSceneMode::Single;
  std::shared_ptr<const SceneDocument> document_;
  Handle<Scene> scene_;
  std::shared_ptr<AsyncOperation> activation_;
  std::function<void(SceneOperation&)> activate_;
};

/// Where the system finds its catalogue, its remote store and its cache.
struct PackagesConfig {
  /// The catalogue file.
  std::filesystem::path catalog;
  /// The remote store (folder or http(s):// base); empty: the catalogue's "remoteStore".
  std::string remoteStore;
  /// The cache folder; empty: DefaultCacheRoot().
  std::filesystem::path cacheRoot;
  /// Bytes a folder store reads per frame.
  std::size_t chunkBytes = 256 * 1024;

  /// "<temp>/varemo-packages", used when no cache folder is configured.
  static std::filesystem::path DefaultCacheRoot();
};

/// The content-package system (see the header comment).
class ContentPackages {
 public:
  /// A system over a parsed catalogue, a remote store (may be null: nothing downloads) and a cache folder.
  ContentPackages(Catalog catalog, std::unique_ptr<RemoteStore> store, std::filesystem::path cacheRoot);
  ~ContentPackages();
  ContentPackages(const ContentPackages&) = delete;
  ContentPackages& operator=(const ContentPackages&) = delete;

  /// Opens a system from a configuration. Always gives a system: a catalogue that cannot be read
  /// gives an empty one (every key unknown) and the reason in `*error` (also logged).
  static std::unique_ptr<ContentPackages> Open(const PackagesConfig& config, std::string* error = nullptr);
  /// The process-wide system; when none was installed, opened from "catalog.json" of the
  /// built-in resources with the default cache folder.
  static ContentPackages& Default();
  /// Installs the process-wide system (null: the next Default() opens one again).
  static void SetDefault(std::unique_ptr<ContentPackages> packages);
  /// Where the process-wide system opened by Default() downloads from and caches to: an empty
  /// `remoteStore` keeps the catalogue's "remoteStore", an empty `cacheRoot` the default cache
  /// folder. Takes effect at the next Default() that opens a system.
  static void SetDefaultLocations(std::string remoteStore, std::filesystem::path cacheRoot);

  const Catalog& GetCatalog() const { return catalog_; }
  PackageCache& Cache() { return cache_; }
  /// The remote store, or null when none is configured.
  RemoteStore* Store() const { return store_.get(); }

  /// Bytes of the packages (with dependencies) of `keys` that are not cached yet.
  std::shared_ptr<DownloadSizeOperation> GetDownloadSizeAsync(std::vector<std::string> keys);
  /// Downloads the packages (with dependencies) of `keys` that are not cached yet.
  std::shared_ptr<DownloadOperation> DownloadDependenciesAsync(std::vector<std::string> keys);
  /// Removes the cached copies of the packages (with dependencies) of `keys`.
  std::shared_ptr<AsyncOperation> ClearDependencyCacheAsync(std::vector<std::string> keys);

  /// Loads the asset of `key` untyped (`type` empty) or checked against the catalogue's type.
  std::shared_ptr<AssetOperation> LoadAssetAsync(std::string key, std::string type = {});
  /// Loads the asset of `key` as a T (its catalogue type must be AssetTypeName<T>).
  template <class T>
  std::shared_ptr<LoadOperation<T>> LoadAssetAsync(std::string key) {
    auto op = std::make_shared<LoadOperation<T>>();
    StartLoad(op, std::move(key), std::string(AssetTypeName<T>::value), std::type_index(typeid(T)),
              [](const Asset& asset, std::string& error) -> std::shared_ptr<void> {
                return AssetReader<T>::Read(asset, error);
              });
    return op;
  }
  /// Instantiates the object template of `key` under `parent` (null: a root of the active scene).
  std::shared_ptr<InstantiateOperation> InstantiateAsync(std::string key, Transform* parent = nullptr,
                                                         bool worldPositionStays = false);
  /// Loads the scene of `key` (named after the key), single or additive; with `activateOnLoad`
  /// false the operation completes before activation (see SceneOperation).
  std::shared_ptr<SceneOperation> LoadSceneAsync(std::string key, LoadSceneMode mode = LoadSceneMode::Single,
                                                 bool activateOnLoad = true, int priority = 100);
  /// Unloads a scene loaded by key (fails when it is not loaded) and gives its reference back.
  std::shared_ptr<AsyncOperation> UnloadSceneAsync(const SceneInstance& scene);

  /// Gives back one reference of a loaded asset by its object; false when the object is unknown.
  bool Release(const void* object);
  /// Adds one reference to the key of a loaded asset object (a holder that keeps it longer).
  bool Acquire(const void* object);
  /// Adds one reference to a loaded scene's key (kept until that scene unloads).
  bool Acquire(const SceneOperation& scene);
  /// Destroys an instance made by InstantiateAsync and gives its reference back; false (nothing
  /// destroyed) when the object was not made that way.
  bool ReleaseInstance(GameObject* instance);
  /// The reference count of a key (0 when nothing of it is loaded).
  int RefCount(std::string_view key) const;
  /// Unfinished operations.
  std::size_t PendingCount() const { return jobs_.Count(); }

 private:
  struct Fetch;
  struct Loaded;
  using Reader = std::function<std::shared_ptr<void>(const Asset&, std::string&)>;

  void StartLoad(std::shared_ptr<AssetOperation> op, std::string key, std::string type, std::type_index typeId,
                 Reader reader);
  std::shared_ptr<Fetch> StartFetch(const PackageInfo& package);
  void FinishFetch(const std::shared_ptr<Fetch>& fetch, bool ok, std::string bytes, std::string error);
  void PrePump();
  void Sweep();
  bool ReadyLocally(const AssetEntry& entry, std::string* error);
  std::shared_ptr<const Asset> ReadAsset(const AssetEntry& entry, std::string& error);
  std::shared_ptr<const SceneDocument> DocumentOf(const AssetEntry& entry, std::string& error);
  void BuildScene(SceneOperation& op);
  const AssetEntry* CheckedEntry(const std::string& key, const std::string& type, std::string& error) const;
  void AddRef(const std::string& key);
  void DropRef(const std::string& key);

  Catalog catalog_;
  std::unique_ptr<RemoteStore> store_;
  PackageCache cache_;
  FrameJobs jobs_;
  std::map<std::string, std::shared_ptr<Fetch>, std::less<>> fetches_;
  std::map<std::string, Loaded, std::less<>> loaded_;
  struct Instance {
    Handle<GameObject> object;
    std::string key;
  };
  std::vector<Instance> instances_;
  struct LoadedScene {
    Handle<Scene> scene;
    std::string key;
  };
  std::vector<LoadedScene> scenes_;
  std::shared_ptr<char> alive_;
};

}  // namespace engine::packages
