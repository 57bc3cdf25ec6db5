/*
 * Serves assets, object templates and scenes by catalogue key, from built-in resources or from
 * packages downloaded into a local cache. The asynchronous calls queue a job in jobs_ and hand
 * back an operation; the job returns false to be run again and true once it has nothing more to
 * do. Jobs that need package data check the cache first, wait on a download job if a package is
 * absent, and only then read. Running transfers sit in fetches_ by package name and are moved
 * along by PrePump. Loads, instances and scenes share one count per key in loaded_, while
 * instances_ and scenes_ remember which object owes which reference. Jobs and callbacks watch
 * alive_ through a weak pointer, so that they stop before touching a destroyed system.
 */
#include "engine/packages/content_packages.h"

#include <algorithm>

#include "engine/log.h"
#include "engine/object.h"
#include "engine/packages/sha256.h"
#include "engine/resources.h"
#include "engine/scene_loader.h"
#include "engine/world.h"

namespace engine::packages {
namespace fs = std::filesystem;

// ---- assets ------------------------------------------------------------------------------

std::string Asset::Describe() const { return "key \"" + key + "\" (" + package + ":" + file + ")"; }

// Syntax errors are turned into a line and column by walking the text up to the failing byte;
// other standard exceptions give only their message. Both paths fall through to the empty result,
// so a caller can rely on `error` being set whenever nothing is returned.
std::optional<nlohmann::json> ParseAssetJson(const Asset& asset, std::string& error) {
  try {
    return nlohmann::json::parse(asset.text, nullptr, true, /*ignore_comments=*/true);
  } catch (const nlohmann::json::parse_error& e) {
    int line = 1, column = 1;
    const std::size_t at = e.byte == 0 ? 0 : e.byte - 1;
    for (std::size_t i = 0; i < at && i < asset.text.size(); ++i) {
      if (asset.text[i] == '\n') {
        ++line;
        column = 1;
      } else {
        ++column;
      }
    }
    std::string reason = e.what();
    // Cuts the library's own prefix, which ends at the first ": " and carries its error id and
    // position, since the message already gives the position worked out above.
    if (auto colon = reason.find(": "); colon != std::string::npos) reason.erase(0, colon + 2);
    error = asset.Describe() + ": malformed JSON at line " + std::to_string(line) + ", column " +
            std::to_string(column) + ": " + reason;
  } catch (const std::exception& e) {
    error = asset.Describe() + ": malformed JSON: " + e.what();
  }
  return std::nullopt;
}

// ---- scene operation ---------------------------------------------------------------------

std::shared_ptr<AsyncOperation> SceneOperation::ActivateAsync() {
  // A second call gets the first call's operation, so one loaded scene is not queued for building
  // twice. For a scene activated on load this is the finished operation that the load job stored.
  if (activation_) return activation_;
  activation_ = std::make_shared<AsyncOperation>();
  if (!IsDone() || !Succeeded() || !document_ || !activate_) {
    const std::string why = "scene key \"" + key_ + "\": " +
                            (!IsDone() ? std::string("cannot activate before the load is done")
                                       : std::string("cannot activate a scene whose load failed"));
    log::Error("[Packages] {}", why);
    // Kept in a local because the member may be cleared on the next line, while the caller still
    // needs the failed operation. After a failed load the member stays set, so later calls return
    // the same failure.
    auto failed = activation_;
    if (!IsDone()) activation_ = nullptr;  // a later call, once loaded, may still activate
    failed->Complete(false, why);
    return failed;
  }
  allowSceneActivation = true;
  // Only queues a job that calls BuildScene, so the operation returned here is normally still
  // pending.
  activate_(*this);
  return activation_;
}

// ---- the system --------------------------------------------------------------------------

struct ContentPackages::Fetch {
  PackageInfo package;
  std::unique_ptr<StoreFetch> transfer;
  // Bytes reported by the store so far; set to the catalogue size on success.
  std::uint64_t received = 0;
  bool done = false;
  bool ok = false;
  std::string error;
};

// What is held for one key while its count is above 0. Instances and scenes raise the count
// through AddRef without filling in `asset`, so an entry can have references and no data.
struct ContentPackages::Loaded {
  int refs = 0;
  std::shared_ptr<const Asset> asset;
  // Converted objects by the C++ type they were read as, so that one key loaded as two types keeps
  // both. Untyped loads are filed under Asset.
  std::map<std::type_index, std::shared_ptr<void>> objects;
};

fs::path PackagesConfig::DefaultCacheRoot() {
  // The error_code overload reports a failure instead of throwing, which allows the fallback path.
  std::error_code ec;
  fs::path temp = fs::temp_directory_path(ec);
  if (ec) temp = "/tmp";
  return temp / "varemo-packages";
}

ContentPackages::ContentPackages(Catalog catalog, std::unique_ptr<RemoteStore> store, fs::path cacheRoot)
    : catalog_(std::move(catalog)),
      store_(std::move(store)),
      cache_(std::move(cacheRoot)),
      alive_(std::make_shared<char>(0)) {
  jobs_.SetPrePump([this] { PrePump(); });
}

ContentPackages::~ContentPackages() {
  // Must come before the cancels: if a cancelled transfer reports through its `done` callback, the
  // callback finds alive_ expired and returns. Otherwise FinishFetch would erase from fetches_
  // while the loop below walks it.
  alive_.reset();
  for (auto& [name, f] : fetches_)
    if (f->transfer) f->transfer->Cancel();
  jobs_.Clear();
}

// Failures are collected as text and replaced by something usable: an empty catalogue, or no store
// at all. The catalogue has to come first because it may supply the store's location.
std::unique_ptr<ContentPackages> ContentPackages::Open(const PackagesConfig& config, std::string* error) {
  std::string why;
  std::optional<Catalog> catalog;
  if (config.catalog.empty()) {
    why = "no content catalogue is configured";
  } else {
    catalog = Catalog::Load(config.catalog, &why);
  }
  if (!catalog) {
    log::Error("[Packages] {}; every key is unknown", why);
    if (error) *error = why;
    catalog = Catalog::Parse("{}", "(empty catalogue)");
  }
  // A configured location wins over the one in the catalogue. If both are empty there is no store,
  // which is not reported here; a fetch that needs one fails in StartFetch.
  const std::string location = config.remoteStore.empty() ? catalog->RemoteLocation() : config.remoteStore;
  std::unique_ptr<RemoteStore> store;
  if (!location.empty()) {
    std::string storeError;
    store = RemoteStore::Open(location, config.chunkBytes, &storeError);
    if (!store) {
      log::Error("[Packages] {}; nothing can be downloaded", storeError);
      // Written only while `*error` is still empty, so a catalogue failure reported above is not
      // replaced by the store's.
      if (error && error->empty()) *error = storeError;
    }
  }
  return std::make_unique<ContentPackages>(
      std::move(*catalog), std::move(store),
      config.cacheRoot.empty() ? PackagesConfig::DefaultCacheRoot() : config.cacheRoot);
}

namespace {
// A static inside a function is built on first use, so the slot is ready even when called during
// start-up of other static objects.
std::unique_ptr<ContentPackages>& DefaultSlot() {
  static std::unique_ptr<ContentPackages> slot;
  return slot;
}
PackagesConfig& DefaultLocations() {
  static PackagesConfig locations;
  return locations;
}
}  // namespace

void ContentPackages::SetDefaultLocations(std::string remoteStore, std::filesystem::path cacheRoot) {
  DefaultLocations().remoteStore = std::move(remoteStore);
  DefaultLocations().cacheRoot = std::move(cacheRoot);
}

ContentPackages& ContentPackages::Default() {
  auto& slot = DefaultSlot();
  if (!slot) {
    // Works on a copy, so the catalogue path set below does not leak into the stored default
    // locations.
    PackagesConfig config = DefaultLocations();
    // Without the resource the path stays empty, and Open then gives a system with an empty
    // catalogue.
    if (auto file = Resources::Resolve("catalog.json")) config.catalog = *file;
    else log::Error("[Packages] the built-in resources have no content catalogue (catalog.json)");
    slot = Open(config);
  }
  return *slot;
}

// The system held before is destroyed by the assignment, so references obtained earlier from
// Default() must not be used afterwards.
void ContentPackages::SetDefault(std::unique_ptr<ContentPackages> packages) { DefaultSlot() = std::move(packages); }

// ---- references --------------------------------------------------------------------------

void ContentPackages::AddRef(const std::string& key) { ++loaded_[key].refs; }

// Erasing the entry at 0 also lets go of the raw asset and the converted objects: with a count of
// 2, the first call leaves 1 and the data, the second removes the entry. An unknown key is
// ignored.
void ContentPackages::DropRef(const std::string& key) {
  auto it = loaded_.find(key);
  if (it == loaded_.end()) return;
  if (--it->second.refs <= 0) loaded_.erase(it);
}

int ContentPackages::RefCount(std::string_view key) const {
  // Uses find rather than operator[], so that asking about a key does not create an entry for it.
  auto it = loaded_.find(key);
  return it == loaded_.end() ? 0 : it->second.refs;
}

// Searches the entries by address, against both the raw asset and the converted objects. Whichever
// of them is passed, the one count of the key goes down, so callers must release once per load and
// not once per pointer.
bool ContentPackages::Release(const void* object) {
  if (!object) return false;
  for (auto& [key, entry] : loaded_) {
    bool match = entry.asset.get() == object;
    for (auto& [type, obj] : entry.objects) match = match || obj.get() == object;
    if (match) {
      // DropRef may erase the map node that owns `key`, so it gets a copy. The loop must also end
      // here, as its iterator may be gone.
      std::string k = key;
      DropRef(k);
      return true;
    }
  }
  log::Warning("[Packages] release of an object that no key has loaded; nothing to release");
  return false;
}

bool ContentPackages::Acquire(const void* object) {
  if (!object) return false;
  for (auto& [key, entry] : loaded_) {
    bool match = entry.asset.get() == object;
    for (auto& [type, obj] : entry.objects) match = match || obj.get() == object;
    if (match) {
      ++entry.refs;
      return true;
    }
  }
  return false;
}

// Works only once the scene has been built, as the handle is empty before.
bool ContentPackages::Acquire(const SceneOperation& scene) {
  Scene* s = scene.scene_.Get();
  if (!s) return false;
  AddRef(scene.key_);
  // Adds a second record for the same scene instead of only raising the count. Sweep drops one
  // reference per record, so a scene acquired once gives back two when it unloads.
  scenes_.push_back(LoadedScene{Handle<Scene>(s), scene.key_});
  return true;
}

bool ContentPackages::ReleaseInstance(GameObject* instance) {
  if (!instance) return false;
  for (auto it = instances_.begin(); it != instances_.end(); ++it) {
    if (it->object.Get() == instance) {
      std::string key = it->key;
      // The record goes before the object is destroyed, so that Sweep cannot find it later and
      // drop the same reference again. The key was copied above because it lives in that record.
      instances_.erase(it);
      engine::Destroy(instance);
      DropRef(key);
      return true;
    }
  }
  log::Warning("[Packages] \"{}\" was not made from a key; it is not released", instance->Name());
  return false;
}

// Gives back references whose object has gone by some other route. Records are matched through
// handles, and erase supplies the next position so the walk can continue after a removal.
void ContentPackages::Sweep() {
  for (auto it = instances_.begin(); it != instances_.end();) {
    if (!it->object) {
      std::string key = it->key;
      it = instances_.erase(it);
      DropRef(key);
    } else {
      ++it;
    }
  }
  for (auto it = scenes_.begin(); it != scenes_.end();) {
    Scene* s = it->scene.Get();
    // A scene can still exist and no longer be loaded; either state ends its reference.
    if (!s || !s->IsLoaded()) {
      std::string key = it->key;
      it = scenes_.erase(it);
      DropRef(key);
    } else {
      ++it;
    }
  }
}

// ---- transfers ---------------------------------------------------------------------------

void ContentPackages::PrePump() {
  // Pumping may finish a transfer, and FinishFetch then erases it from fetches_, which would upset
  // a loop over the map itself. The copied pointers also keep a Fetch alive while its own transfer
  // is running code.
  std::vector<std::shared_ptr<Fetch>> running;
  running.reserve(fetches_.size());
  for (auto& [name, f] : fetches_) running.push_back(f);
  for (auto& f : running)
    if (!f->done && f->transfer) f->transfer->Pump();
  Sweep();
}

// Returns the running transfer for the package if there is one. The result may already be
// finished, as it is when there is no store, so callers look at `done` instead of waiting for an
// event.
std::shared_ptr<ContentPackages::Fetch> ContentPackages::StartFetch(const PackageInfo& package) {
  if (auto it = fetches_.find(package.name); it != fetches_.end()) return it->second;
  auto fetch = std::make_shared<Fetch>();
  fetch->package = package;
  // Registered before the transfer starts, so that a failure reported at once finds the entry and
  // removes it.
  fetches_[package.name] = fetch;
  if (!store_) {
    FinishFetch(fetch, false, {}, "no remote store is configured");
    return fetch;
  }
  // The Fetch owns the transfer that is given these callbacks, so a strong pointer captured in
  // them could keep the Fetch alive through itself.
  std::weak_ptr<Fetch> weak = fetch;
  std::weak_ptr<char> alive = alive_;
  FetchCallbacks callbacks;
  callbacks.progress = [weak](std::uint64_t received) {
    if (auto f = weak.lock()) f->received = received;
  };
  callbacks.done = [this, weak, alive](bool ok, std::string bytes, std::string error) {
    // Tested before `this` is used, because the callback may arrive after the system has been
    // destroyed.
    if (alive.expired()) return;
    if (auto f = weak.lock()) FinishFetch(f, ok, std::move(bytes), std::move(error));
  };
  fetch->transfer = store_->Fetch(package, std::move(callbacks));
  return fetch;
}

// Ends a transfer once; later reports are ignored. Size, digest and cache write are tried in that
// order and each needs the one before, so only bytes that match the catalogue are written. Callers
// pass their own shared pointer, which keeps the Fetch valid when the map entry is erased at the
// end.
void ContentPackages::FinishFetch(const std::shared_ptr<Fetch>& fetch, bool ok, std::string bytes, std::string error) {
  if (fetch->done) return;
  const PackageInfo& p = fetch->package;
  if (ok && bytes.size() != p.size) {
    ok = false;
    error = "got " + std::to_string(bytes.size()) + " bytes, the catalogue says " + std::to_string(p.size);
  }
  if (ok && Sha256::Hex(bytes) != p.sha256) {
    ok = false;
    error = "the bytes do not match the catalogue's SHA-256 digest";
  }
  // A failed write counts as a failed download even though the bytes were right, because loads
  // read from the cache and not from this buffer.
  if (ok && !cache_.Write(p, bytes, &error)) ok = false;
  fetch->done = true;
  fetch->ok = ok;
  if (ok) {
    fetch->received = p.size;
    log::Info("[Packages] downloaded package \"{}\" ({} bytes)", p.name, p.size);
  } else {
    fetch->error = "download of package \"" + p.name + "\" failed: " + error;
    log::Error("[Packages] {} (store {}); the cache keeps its previous copy", fetch->error,
               store_ ? store_->Describe() : std::string("none"));
  }
  // Removed after success and failure alike, so a later request after a failure starts a new
  // transfer. The comparison protects an entry that belongs to a different Fetch of the same name.
  if (auto it = fetches_.find(p.name); it != fetches_.end() && it->second == fetch) fetches_.erase(it);
}

// ---- size, download, clear -------------------------------------------------------------

std::shared_ptr<DownloadSizeOperation> ContentPackages::GetDownloadSizeAsync(std::vector<std::string> keys) {
  auto op = std::make_shared<DownloadSizeOperation>();
  std::weak_ptr<char> alive = alive_;
  jobs_.Add([this, alive, op, keys = std::move(keys)]() -> bool {
    if (alive.expired()) return true;
    std::vector<const PackageInfo*> packages;
    std::string error;
    if (!catalog_.PackagesFor(keys, packages, &error)) {
      log::Error("[Packages] download size: {}", error);
      op->Complete(false, error);
      return true;
    }
    std::int64_t total = 0;
    for (const PackageInfo* p : packages)
      if (!p->builtin && !cache_.Has(*p)) total += static_cast<std::int64_t>(p->size);
    // Stored before Complete, so whoever is woken by the completion reads the final number.
    op->size_ = total;
    op->SetProgress(1.f);
    op->Complete(true);
    return true;
  });
  return op;
}

// The first run of the job picks the packages and starts their fetches; later runs only add up
// progress until all have ended. One failure does not cut the others short.
std::shared_ptr<DownloadOperation> ContentPackages::DownloadDependenciesAsync(std::vector<std::string> keys) {
  auto op = std::make_shared<DownloadOperation>();
  struct State {
    std::vector<std::string> keys;
    bool started = false;
    std::vector<std::shared_ptr<Fetch>> fetches;
  };
  auto st = std::make_shared<State>();
  st->keys = std::move(keys);
  std::weak_ptr<char> alive = alive_;
  jobs_.Add([this, alive, op, st]() -> bool {
    if (alive.expired()) return true;
    if (!st->started) {
      st->started = true;
      std::vector<const PackageInfo*> packages;
      std::string error;
      if (!catalog_.PackagesFor(st->keys, packages, &error)) {
        log::Error("[Packages] download: {}", error);
        op->status_.isDone = true;
        op->Complete(false, error);
        return true;
      }
      for (const PackageInfo* p : packages) {
        // Built-in packages need no transfer, and cached ones are already usable.
        if (p->builtin || cache_.Has(*p)) continue;
        op->status_.totalBytes += p->size;
        st->fetches.push_back(StartFetch(*p));
      }
      if (st->fetches.empty()) {
        op->status_.isDone = true;
        op->SetProgress(1.f);
        op->Complete(true);
        return true;
      }
    }
    std::uint64_t received = 0;
    double completion = 0;
    bool all = true;
    for (const auto& f : st->fetches) {
      const std::uint64_t size = f->package.size;
      // Capped at the catalogue size, as a store may report more bytes than expected and the
      // fraction would pass 1.
      const std::uint64_t got = f->done && f->ok ? size : std::min(f->received, size);
      received += got;
      // Packages weigh the same here whatever their size. With one of 100 bytes finished and one
      // of 300 at 150, this sums to 1.5, so Progress() is 0.75, while the byte status says 250 of
      // 400, or 0.625. A failed package counts as ended.
      completion += f->done ? 1.0 : (size == 0 ? 0.0 : static_cast<double>(got) / size);
      all = all && f->done;
    }
    op->status_.downloadedBytes = received;
    if (!all) {
      // Never report the end before it is there.
      op->SetProgress(std::min(0.999f, static_cast<float>(completion / st->fetches.size())));
      return false;
    }
    op->status_.isDone = true;
    std::string errors;
    for (const auto& f : st->fetches)
      if (!f->ok) errors += (errors.empty() ? "" : "; ") + f->error;
    // FinishFetch gives a failed fetch a non-empty text, so an empty string here means that all of
    // them succeeded.
    if (!errors.empty()) {
      op->SetProgress(static_cast<float>(completion / st->fetches.size()));
      op->Complete(false, errors);
    } else {
      op->SetProgress(1.f);
      op->Complete(true);
    }
    return true;
  });
  return op;
}

std::shared_ptr<AsyncOperation> ContentPackages::ClearDependencyCacheAsync(std::vector<std::string> keys) {
  auto op = std::make_shared<AsyncOperation>();
  std::weak_ptr<char> alive = alive_;
  jobs_.Add([this, alive, op, keys = std::move(keys)]() -> bool {
    if (alive.expired()) return true;
    std::string error;
    std::vector<const PackageInfo*> packages;
    // Clear what the known keys need even when some key is unknown.
    for (const auto& key : keys) {
      std::string why;
      if (!catalog_.PackagesFor({key}, packages, &why)) error += (error.empty() ? "" : "; ") + why;
    }
    int removed = 0;
    for (const PackageInfo* p : packages)
      if (!p->builtin && cache_.Remove(p->name)) ++removed;
    if (removed > 0) log::Info("[Packages] cleared {} cached package(s)", removed);
    if (!error.empty()) log::Error("[Packages] clear cache: {}", error);
    op->SetProgress(1.f);
    // An unknown key makes the operation fail although the packages of the known keys have been
    // cleared.
    op->Complete(error.empty(), error);
    return true;
  });
  return op;
}

// ---- reading assets ----------------------------------------------------------------------

const AssetEntry* ContentPackages::CheckedEntry(const std::string& key, const std::string& type,
                                                std::string& error) const {
  // The entry belongs to the catalogue. Jobs look it up again on each run instead of storing the
  // pointer.
  const AssetEntry* entry = catalog_.FindAsset(key);
  if (!entry) {
    error = catalog_.Has(key) ? "\"" + key + "\" is a label, not the key of one asset" : "unknown key \"" + key + "\"";
    return nullptr;
  }
  // An empty `type` accepts whatever the catalogue says, which is how untyped loads pass.
  if (!type.empty() && entry->type != type) {
    error = "key \"" + key + "\" holds a " + entry->type + ", not a " + type;
    return nullptr;
  }
  return entry;
}

// Also false when the catalogue cannot resolve the packages. The load jobs pass no `error` and
// start a download in that case, which then reports the reason.
bool ContentPackages::ReadyLocally(const AssetEntry& entry, std::string* error) {
  std::vector<const PackageInfo*> packages;
  if (!catalog_.PackagesFor({entry.key}, packages, error)) return false;
  for (const PackageInfo* p : packages)
    if (!p->builtin && !cache_.Has(*p)) return false;
  return true;
}

// Built-in files come straight from the resources; others are taken out of the cached archive,
// which is read and parsed on each call. Returns null with `error` set on failure, and leaves
// loaded_ alone.
std::shared_ptr<const Asset> ContentPackages::ReadAsset(const AssetEntry& entry, std::string& error) {
  auto asset = std::make_shared<Asset>();
  asset->key = entry.key;
  asset->type = entry.type;
  asset->file = entry.file;
  asset->package = entry.package;
  const PackageInfo* p = catalog_.FindPackage(entry.package);
  if (!p) {
    error = "key \"" + entry.key + "\": unknown package \"" + entry.package + "\"";
    return nullptr;
  }
  if (p->builtin) {
    auto text = Resources::LoadText(entry.file);
    if (!text) {
      error = asset->Describe() + ": the file is missing from the built-in resources";
      return nullptr;
    }
    asset->text = std::move(*text);
    return asset;
  }
  std::string why;
  auto bytes = cache_.Read(*p, &why);
  if (!bytes) {
    error = "key \"" + entry.key + "\": " + why;
    return nullptr;
  }
  auto archive = PackageArchive::Parse(*bytes, p->name, &why);
  if (!archive) {
    error = "key \"" + entry.key + "\": " + why;
    return nullptr;
  }
  const std::string* text = archive->File(entry.file);
  if (!text) {
    error = asset->Describe() + ": the package has no such file";
    return nullptr;
  }
  // Copied, because `text` points into the archive, which ends with this function.
  asset->text = *text;
  return asset;
}

// Built-in documents go through SceneData::LoadDocument, downloaded ones are parsed from the asset
// text. An unknown package takes the second path, where ReadAsset names it in the error.
std::shared_ptr<const SceneDocument> ContentPackages::DocumentOf(const AssetEntry& entry, std::string& error) {
  const PackageInfo* p = catalog_.FindPackage(entry.package);
  if (p && p->builtin) {
    bool missing = false;
    auto doc = SceneData::LoadDocument(entry.file, &missing);
    if (!doc)
      error = "key \"" + entry.key + "\" (" + entry.package + ":" + entry.file +
              "): " + (missing ? "the file is missing from the built-in resources" : "the document is broken");
    return doc;
  }
  auto asset = ReadAsset(entry, error);
  if (!asset) return nullptr;
  ParseResult parsed = SceneData::Parse(asset->text, asset->Describe());
  if (!parsed.document) error = parsed.error;
  return parsed.document;
}

// Shared by typed and untyped loads. The job first waits for any download, then reads the asset,
// converts it if no object of that type is held, and only at the end touches the reference count.
void ContentPackages::StartLoad(std::shared_ptr<AssetOperation> op, std::string key, std::string type,
                                std::type_index typeId, Reader reader) {
  op->key_ = key;
  struct State {
    bool started = false;
    std::shared_ptr<DownloadOperation> download;
  };
  auto st = std::make_shared<State>();
  std::weak_ptr<char> alive = alive_;
  jobs_.Add([this, alive, op, st, key, type, typeId, reader]() -> bool {
    if (alive.expired()) return true;
    auto fail = [&](const std::string& why) {
      log::Error("[Packages] load failed: {}", why);
      op->Complete(false, why);
      return true;
    };
    std::string error;
    const AssetEntry* entry = CheckedEntry(key, type, error);
    if (!entry) return fail(error);
    if (!st->started) {
      st->started = true;
      if (!ReadyLocally(*entry, nullptr)) {
        st->download = DownloadDependenciesAsync({key});
        // The download has only just been queued, so this job gives way and looks at it on a later
        // run.
        return false;
      }
    }
    if (st->download) {
      // The download fills the first nine tenths, so a half-finished one shows 0.45; the rest is
      // left for reading and converting.
      op->SetProgress(st->download->Progress() * 0.9f);
      if (!st->download->IsDone()) return false;
      if (!st->download->Succeeded()) return fail("key \"" + key + "\": " + st->download->Error());
    }
    auto asset = ReadAsset(*entry, error);
    if (!asset) return fail(error);
    std::shared_ptr<void> object;
    // An object already held for this type is handed out again, so repeated loads share one
    // address. Looking it up by type also keeps the static cast in LoadOperation::Result() valid.
    if (auto it = loaded_.find(key); it != loaded_.end()) {
      if (auto o = it->second.objects.find(typeId); o != it->second.objects.end()) object = o->second;
    }
    if (!object) {
      // Without a reader the raw asset serves as the object. The cast drops const only because the
      // slot holds a pointer to plain void.
      object = reader ? reader(*asset, error) : std::const_pointer_cast<Asset>(asset);
      if (!object) return fail(error.empty() ? asset->Describe() + ": the asset cannot be read" : error);
    }
    // Reached only after the steps that can fail, so a failed load leaves neither an entry nor a
    // reference behind.
    Loaded& l = loaded_[key];
    ++l.refs;
    // The first raw asset is kept, so that pointers given out earlier still match in Release.
    if (!l.asset) l.asset = asset;
    l.objects.emplace(typeId, object);
    op->asset_ = l.asset;
    op->object_ = l.objects[typeId];
    op->SetProgress(1.f);
    op->Complete(true);
    return true;
  });
}

std::shared_ptr<AssetOperation> ContentPackages::LoadAssetAsync(std::string key, std::string type) {
  auto op = std::make_shared<AssetOperation>();
  StartLoad(op, std::move(key), std::move(type), std::type_index(typeid(Asset)), nullptr);
  return op;
}

// ---- instances and scenes ----------------------------------------------------------------

std::shared_ptr<InstantiateOperation> ContentPackages::InstantiateAsync(std::string key, Transform* parent,
                                                                        bool worldPositionStays) {
  auto op = std::make_shared<InstantiateOperation>();
  op->key_ = key;
  struct State {
    bool started = false;
    std::shared_ptr<DownloadOperation> download;
    Handle<GameObject> parent;
    // An empty handle alone could mean either no parent or a destroyed one. This flag tells them
    // apart, so an instance meant for a lost parent fails instead of becoming a root.
    bool hasParent = false;
  };
  auto st = std::make_shared<State>();
  if (parent) {
    st->parent = Handle<GameObject>(&parent->gameObject());
    st->hasParent = true;
  }
  std::weak_ptr<char> alive = alive_;
  jobs_.Add([this, alive, op, st, key, worldPositionStays]() -> bool {
    if (alive.expired()) return true;
    auto fail = [&](const std::string& why) {
      log::Error("[Packages] instantiation failed: {}", why);
      op->Complete(false, why);
      return true;
    };
    std::string error;
    const AssetEntry* entry = CheckedEntry(key, "Template", error);
    if (!entry) return fail(error);
    if (!st->started) {
      st->started = true;
      if (!ReadyLocally(*entry, nullptr)) {
        st->download = DownloadDependenciesAsync({key});
        return false;
      }
    }
    if (st->download) {
      op->SetProgress(st->download->Progress() * 0.9f);
      if (!st->download->IsDone()) return false;
      if (!st->download->Succeeded()) return fail("key \"" + key + "\": " + st->download->Error());
    }
    auto doc = DocumentOf(*entry, error);
    if (!doc) return fail(error);
    // Resolved only now, because a download may have taken many frames since the call.
    GameObject* parentObject = st->parent.Get();
    if (st->hasParent && !parentObject)
      return fail("key \"" + key + "\": the parent was destroyed before the instance was made");
    GameObject* made = engine::Instantiate(TemplateRef::FromDocument(doc),
                                           parentObject ? &parentObject->transform() : nullptr, worldPositionStays);
    if (!made) return fail("key \"" + key + "\": the template could not be instantiated");
    // The record and the AddRef below belong together: ReleaseInstance and Sweep drop exactly one
    // reference for each record they remove.
    instances_.push_back(Instance{Handle<GameObject>(made), key});
    AddRef(key);
    op->instance_ = Handle<GameObject>(made);
    op->SetProgress(1.f);
    op->Complete(true);
    return true;
  });
  return op;
}

// Used by the load job itself and by the job that ActivateAsync queues. The outcome goes to
// `activation_`; a failure adds neither a record nor a reference.
void ContentPackages::BuildScene(SceneOperation& op) {
  Scene* scene = SceneData::LoadScene(op.document_, op.key_, op.mode_);
  auto& done = op.activation_;
  if (!scene) {
    const std::string why = "scene key \"" + op.key_ + "\": the scene could not be built";
    log::Error("[Packages] {}", why);
    if (done) done->Complete(false, why);
    return;
  }
  // Set before the activation completes, so that code waiting for it finds the scene in Result().
  op.scene_ = Handle<Scene>(scene);
  scenes_.push_back(LoadedScene{Handle<Scene>(scene), op.key_});
  AddRef(op.key_);
  if (done) {
    done->SetProgress(1.f);
    done->Complete(true);
  }
}

std::shared_ptr<SceneOperation> ContentPackages::LoadSceneAsync(std::string key, LoadSceneMode mode,
                                                                bool activateOnLoad, int priority) {
  auto op = std::make_shared<SceneOperation>();
  op->key_ = key;
  op->mode_ = mode;
  op->priority = priority;
  op->allowSceneActivation = activateOnLoad;
  std::weak_ptr<char> alive = alive_;
  // The callback is stored inside the operation, so capturing it strongly would make the operation
  // own itself.
  std::weak_ptr<SceneOperation> weakOp = op;
  op->activate_ = [this, alive, weakOp](SceneOperation&) {
    if (alive.expired()) return;
    // Building goes through a job instead of happening inside the caller's ActivateAsync call.
    jobs_.Add([this, alive, weakOp]() -> bool {
      if (alive.expired()) return true;
      if (auto o = weakOp.lock()) BuildScene(*o);
      return true;
    });
  };
  struct State {
    bool started = false;
    std::shared_ptr<DownloadOperation> download;
  };
  auto st = std::make_shared<State>();
  jobs_.Add([this, alive, op, st, key, activateOnLoad]() -> bool {
    if (alive.expired()) return true;
    auto fail = [&](const std::string& why) {
      log::Error("[Packages] scene load failed: {}", why);
      op->Complete(false, why);
      return true;
    };
    std::string error;
    const AssetEntry* entry = CheckedEntry(key, "Scene", error);
    if (!entry) return fail(error);
    if (!st->started) {
      st->started = true;
      if (!ReadyLocally(*entry, nullptr)) {
        st->download = DownloadDependenciesAsync({key});
        return false;
      }
    }
    if (st->download) {
      op->SetProgress(st->download->Progress() * 0.9f);
      if (!st->download->IsDone()) return false;
      if (!st->download->Succeeded()) return fail("scene key \"" + key + "\": " + st->download->Error());
    }
    auto doc = DocumentOf(*entry, error);
    if (!doc) return fail(error);
    // Kept in the operation because ActivateAsync requires it, and a held-back scene is built from
    // it later.
    op->document_ = doc;
    // The argument of the call decides, not the public allowSceneActivation field, so changing
    // that field while loading does not affect this step.
    if (activateOnLoad) {
      // Gives BuildScene somewhere to report its result, and makes a later ActivateAsync return
      // this operation instead of building the scene again.
      op->activation_ = std::make_shared<AsyncOperation>();
      BuildScene(*op);
      if (!op->activation_->Succeeded()) return fail(op->activation_->Error());
    }
    op->SetProgress(1.f);
    op->Complete(true);
    return true;
  });
  return op;
}

std::shared_ptr<AsyncOperation> ContentPackages::UnloadSceneAsync(const SceneInstance& scene) {
  Scene* s = scene.scene.Get();
  // The handle may outlast the scene, so both its target and the loaded state are checked. The
  // failure comes back as an operation that is already complete, without a job.
  if (!s || !s->IsLoaded()) {
    const std::string why = "scene key \"" + scene.key + "\" is not loaded";
    log::Error("[Packages] cannot unload: {}", why);
    auto op = std::make_shared<AsyncOperation>();
    op->Complete(false, why);
    return op;
  }
  // The reference goes back when the scene is gone (the next frame's sweep).
  return SceneLoader::UnloadSceneAsync(s);
}

}  // namespace engine::packages
