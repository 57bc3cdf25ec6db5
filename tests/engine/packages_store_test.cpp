// Content packages against a store in a local folder: sizes, downloads with progress, digest
// checks, the cache, loads by key with reference counts, and names that must stay confined.
#include <gtest/gtest.h>

#include "tests/engine/packages_fixture.h"

#include "engine/object.h"
#include "engine/packages/cache.h"
#include "engine/packages/catalog.h"

namespace pkgtest {
namespace {

using engine::packages::Catalog;
using engine::packages::PackageInfo;

// A settings record loaded by key (read field by field).
struct Settings {
  // Compared with the key's "type" in the catalogue when a load asks for Settings. A key of
  // another type fails with both names in the error.
  static constexpr std::string_view kAssetType = "Settings";
  std::string title;
  int level = 0;
  // A document may leave out "level": the Boot record below has only a title and still loads.
  void ReadFields(engine::Fields& f) {
    f.Read("title", title);
    f.Read("level", level);
  }
};

// Filler that makes a package long enough to take many frames at 64 bytes each.
std::string Text(size_t n, char c) { return std::string(n, c); }

class PackageStoreTest : public PackagesTest {
 protected:
  // Lobby depends on common, so work on the lobby key has to cover both packages. The lobby bytes
  // are kept for comparing with the cache and for building faulty store files.
  void SetUp() override {
    AddPackage("common", {{"Data/common.json", "{\"title\": \"common\", \"level\": 1}"}});
    lobbyBytes_ = AddPackage(
        "lobby", {{"Data/lobby.json", "{\"title\": \"lobby\", \"level\": 7}"}, {"Data/filler.txt", Text(900, 'x')}},
        {"common"});
    AddKey("Common", "Settings", "Data/common.json", "common");
    AddKey("LobbySettings", "Settings", "Data/lobby.json", "lobby");
  }
  // Reads the catalogue as it stands now, so a test that edits an entry gets the edited size. The
  // package must already be listed; for an unknown name the lookup adds a null entry and get()
  // throws.
  std::uint64_t SizeOf(const std::string& package) {
    return catalog_["packages"][package]["size"].get<std::uint64_t>();
  }
  std::string lobbyBytes_;
};

TEST_F(PackageStoreTest, SizeCountsUncachedPackagesWithDependenciesUntilDownloaded) {
  auto& packages = Open();
  // Only the lobby key is asked for, so the sum below proves that the dependency was followed.
  auto size = packages.GetDownloadSizeAsync({"LobbySettings"});
  EXPECT_FALSE(size->IsDone()) << "operations complete on a later frame";
  ASSERT_TRUE(Finish(size));
  ASSERT_TRUE(size->Succeeded()) << size->Error();
  EXPECT_EQ(size->Result(), static_cast<std::int64_t>(SizeOf("lobby") + SizeOf("common")));

  auto dl = packages.DownloadDependenciesAsync({"LobbySettings"});
  std::vector<float> seen;
  // Ticks by hand instead of calling Finish(), to record the progress of each frame.
  for (int i = 0; i < 1000 && !dl->IsDone(); ++i) {
    app.Tick();
    seen.push_back(dl->Progress());
  }
  ASSERT_TRUE(dl->IsDone());
  ASSERT_TRUE(dl->Succeeded()) << dl->Error();
  // Read 64 bytes a frame: many distinct fractions, never falling, ending at exactly 1.
  EXPECT_GT(std::set<float>(seen.begin(), seen.end()).size(), 5u);
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
  // Leaves out the last sample, which must be 1. Writing i + 1 < size() also avoids the
  // wrap-around that size() - 1 would give on an empty list.
  for (size_t i = 0; i + 1 < seen.size(); ++i) EXPECT_LT(seen[i], 1.f) << "1 only once the download is done";
  EXPECT_EQ(seen.back(), 1.f);
  EXPECT_EQ(dl->GetDownloadStatus().downloadedBytes, SizeOf("lobby") + SizeOf("common"));
  EXPECT_EQ(dl->GetDownloadStatus().Percent(), 1.f);
  EXPECT_EQ(ReadFile(cache_ / "lobby.pkg"), lobbyBytes_);

  // Both packages are now cached with the right digest, so neither adds to the size.
  auto again = packages.GetDownloadSizeAsync({"LobbySettings", "Common"});
  ASSERT_TRUE(Finish(again));
  EXPECT_EQ(again->Result(), 0);
  // A download with nothing to fetch still has to end as a success with full progress, or a
  // loading screen would wait on it.
  auto noop = packages.DownloadDependenciesAsync({"LobbySettings"});
  ASSERT_TRUE(Finish(noop));
  EXPECT_TRUE(noop->Succeeded());
  EXPECT_EQ(noop->Progress(), 1.f);
}

TEST_F(PackageStoreTest, CompletionCallbacksRunOnALaterFrameNeverInsideTheCall) {
  auto& packages = Open();
  bool called = false;
  auto size = packages.GetDownloadSizeAsync({"Common"});
  // Attaching the callback after the call loses nothing, because the operation cannot finish
  // before the next frame.
  size->OnCompleted([&](engine::AsyncOperation&) { called = true; });
  EXPECT_FALSE(called);
  app.Tick();
  EXPECT_TRUE(called);
}

TEST_F(PackageStoreTest, DigestMismatchFailsAndKeepsTheCachedCopy) {
  // This reference is good only until the next Open(), which replaces the system that packages_
  // owns.
  auto& first = Open();
  auto dl = first.DownloadDependenciesAsync({"LobbySettings"});
  ASSERT_TRUE(Finish(dl));
  ASSERT_TRUE(dl->Succeeded()) << dl->Error();
  const std::string good = ReadFile(cache_ / "lobby.pkg");

  // A new version in the catalogue, but the store serves bytes that do not match it.
  std::string next = PackageArchive::Build("lobby", {{"Data/lobby.json", "{\"title\": \"v2\"}"}});
  // Size and digest describe the new build, while the store will hold a changed copy of it.
  catalog_["packages"]["lobby"]["size"] = next.size();
  catalog_["packages"]["lobby"]["sha256"] = Sha256::Hex(next);
  std::string tampered = next;
  // Flips one bit in the middle, so the length still fits and only the content differs from the
  // catalogue.
  tampered[tampered.size() / 2] ^= 0x20;
  WriteFile(store_ / "lobby.pkg", tampered);
  // Writes the edited catalogue and starts a new system on the same cache, as a later run of a
  // program would.
  auto& packages = Open();

  engine::log::Capture log;
  auto size = packages.GetDownloadSizeAsync({"LobbySettings"});
  ASSERT_TRUE(Finish(size));
  // Only the new lobby package counts: common is still cached and its entry did not change.
  EXPECT_EQ(size->Result(), static_cast<std::int64_t>(next.size())) << "the old copy is not the catalogue's version";
  auto bad = packages.DownloadDependenciesAsync({"LobbySettings"});
  ASSERT_TRUE(Finish(bad));
  EXPECT_FALSE(bad->Succeeded());
  EXPECT_NE(bad->Error().find("\"lobby\""), std::string::npos) << bad->Error();
  EXPECT_NE(bad->Error().find("SHA-256"), std::string::npos) << bad->Error();
  // The old copy no longer fits the catalogue, but it stays until a checked replacement exists.
  EXPECT_EQ(ReadFile(cache_ / "lobby.pkg"), good) << "the cache keeps its last good copy";
  EXPECT_TRUE(log.Contains("download of package \"lobby\" failed"));

  // A load of the key fails the same way instead of using anything unchecked.
  auto load = packages.LoadAssetAsync<Settings>("LobbySettings");
  ASSERT_TRUE(Finish(load));
  EXPECT_FALSE(load->Succeeded());
  // A failed load hands out a null result, so callers have to look at Succeeded() before using it.
  EXPECT_EQ(load->Result(), nullptr);
}

TEST_F(PackageStoreTest, StoreFaultsFailCleanlyWithTheReason) {
  struct Case {
    const char* name;
    std::function<void()> breakStore;
    const char* reason;
  };
  // Each action breaks a good store file in one way, and the reason must appear in the error. The
  // short case keeps 10 bytes, which is the count its message reports.
  const std::vector<Case> cases = {
      {"missing file", [this] { fs::remove(store_ / "lobby.pkg"); }, "not found in the store"},
      {"longer than listed", [this] { WriteFile(store_ / "lobby.pkg", lobbyBytes_ + "  "); },
       "larger than the catalogue says"},
      {"shorter than listed", [this] { WriteFile(store_ / "lobby.pkg", lobbyBytes_.substr(0, 10)); }, "got 10 bytes"},
      {"a folder, not a file",
       [this] {
         // The file has to go first, since a folder cannot be created over a file of the same
         // name.
         fs::remove(store_ / "lobby.pkg");
         fs::create_directories(store_ / "lobby.pkg");
       },
       "not a plain file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from an empty cache, so common is downloaded again and the check on it
    // below is not met by an earlier case.
    fs::remove_all(cache_);
    // remove_all also clears the folder that a case may have left in place of the file.
    fs::remove_all(store_ / "lobby.pkg");
    WriteFile(store_ / "lobby.pkg", lobbyBytes_);
    c.breakStore();
    // The system is opened after the store is broken, and it replaces the one from the case
    // before.
    auto& packages = Open();
    auto dl = packages.DownloadDependenciesAsync({"LobbySettings"});
    ASSERT_TRUE(Finish(dl));
    EXPECT_FALSE(dl->Succeeded());
    EXPECT_NE(dl->Error().find(c.reason), std::string::npos) << dl->Error();
    // Bytes that arrived before the fault must not show up under the package's final name.
    EXPECT_FALSE(fs::exists(cache_ / "lobby.pkg"));
    EXPECT_TRUE(fs::exists(cache_ / "common.pkg")) << "the dependency that did arrive is kept";
  }
}

TEST_F(PackageStoreTest, ASecondDownloadWhileTheFirstRunsSharesTheTransfer) {
  auto& packages = Open();
  auto first = packages.DownloadDependenciesAsync({"LobbySettings"});
  app.Tick();
  app.Tick();
  // Makes sure that the first transfer is still running; otherwise the second download would just
  // find a full cache and prove nothing about sharing.
  ASSERT_FALSE(first->IsDone());
  // Asks for the same packages through other keys and in another order, so sharing has to go by
  // package and not by matching requests.
  auto second = packages.DownloadDependenciesAsync({"Common", "LobbySettings"});
  auto size = packages.GetDownloadSizeAsync({"LobbySettings"});
  ASSERT_TRUE(Finish(first));
  ASSERT_TRUE(Finish(second));
  EXPECT_TRUE(first->Succeeded()) << first->Error();
  EXPECT_TRUE(second->Succeeded()) << second->Error();
  // The size operation needed no ticks of its own, as it finished during the frames spent on the
  // downloads. It is above zero because a package still in transfer is not yet cached.
  EXPECT_GT(size->Result(), 0) << "sized while the transfer was still running";
  EXPECT_EQ(ReadFile(cache_ / "lobby.pkg"), lobbyBytes_);
}

TEST_F(PackageStoreTest, ClearingTheCacheMakesKeysDownloadAgain) {
  auto& packages = Open();
  // Fills the cache first, so that the clearing below has files to remove.
  ASSERT_TRUE(Finish(packages.DownloadDependenciesAsync({"LobbySettings"})));
  auto clear = packages.ClearDependencyCacheAsync({"LobbySettings"});
  ASSERT_TRUE(Finish(clear));
  EXPECT_TRUE(clear->Succeeded());
  EXPECT_FALSE(fs::exists(cache_ / "lobby.pkg"));
  EXPECT_FALSE(fs::exists(cache_ / "common.pkg")) << "dependencies are cleared too";
  auto size = packages.GetDownloadSizeAsync({"LobbySettings"});
  ASSERT_TRUE(Finish(size));
  // The full sum is back, so the system does not rely on what it knew of the cache before the
  // clearing.
  EXPECT_EQ(size->Result(), static_cast<std::int64_t>(SizeOf("lobby") + SizeOf("common")));
}

TEST_F(PackageStoreTest, LoadsByKeyDownloadFirstAndAreReferenceCounted) {
  auto& packages = Open();
  auto a = packages.LoadAssetAsync<Settings>("LobbySettings");
  ASSERT_TRUE(Finish(a));
  ASSERT_TRUE(a->Succeeded()) << a->Error();
  // The values come from the lobby package's own file; common holds another title and level 1.
  EXPECT_EQ(a->Result()->title, "lobby");
  EXPECT_EQ(a->Result()->level, 7);
  EXPECT_TRUE(fs::exists(cache_ / "lobby.pkg")) << "the load downloaded its package";

  auto b = packages.LoadAssetAsync<Settings>("LobbySettings");
  ASSERT_TRUE(Finish(b));
  // Compares the pointers, not the contents: the second load shares the first one's object and
  // adds a reference.
  EXPECT_EQ(a->Result(), b->Result()) << "a loaded key hands out the same object";
  EXPECT_EQ(packages.RefCount("LobbySettings"), 2);

  // Release() finds the key by the object's address. Both results hold the same address, so each
  // call takes back one of the two references.
  EXPECT_TRUE(packages.Release(a->Result().get()));
  EXPECT_EQ(packages.RefCount("LobbySettings"), 1);
  EXPECT_TRUE(packages.Release(b->Result().get()));
  EXPECT_EQ(packages.RefCount("LobbySettings"), 0);
  Settings stranger;
  // This object was never handed out by the system, so it is refused.
  EXPECT_FALSE(packages.Release(&stranger));

  auto c = packages.LoadAssetAsync<Settings>("LobbySettings");
  ASSERT_TRUE(Finish(c));
  // The first operation still holds the old object, so its address cannot have been reused and the
  // comparison is meaningful.
  EXPECT_NE(c->Result(), a->Result()) << "released to 0, the next load reads it afresh";

  // A load without a type takes a key of any type and gives the file's text along with the name of
  // its package.
  auto raw = packages.LoadAssetAsync("Common");
  ASSERT_TRUE(Finish(raw));
  ASSERT_TRUE(raw->Succeeded());
  EXPECT_EQ(raw->RawAsset()->package, "common");
  EXPECT_NE(raw->RawAsset()->text.find("common"), std::string::npos);
}

TEST_F(PackageStoreTest, BadKeysAndAssetsGiveAnErrorNamingTheKey) {
  // One package holds both bad files: the first is cut off in mid-value, the second is valid JSON
  // but not an object.
  AddPackage("broken", {{"Data/bad.json", "{\"title\": "}, {"Data/list.json", "[1, 2]"}});
  AddKey("Bad", "Settings", "Data/bad.json", "broken");
  AddKey("List", "Settings", "Data/list.json", "broken");
  AddKey("Gone", "Settings", "Data/none.json", "broken");
  AddKey("Scene", "Scene", "Data/list.json", "broken");
  // In the outer list each entry is a pair that begins with a string, so it becomes a JSON object;
  // the inner lists hold plain strings and become arrays.
  catalog_["labels"] = {{"Everything", {"Bad", "List"}}, {"Pair", {"Common", "LobbySettings"}}};
  auto& packages = Open();
  struct Case {
    std::string key;
    std::string expect;
  };
  // The cases stop at different points: the key lookup, the parser, the shape of the document, the
  // file's place in the package, the type, and a label used where a single key is needed.
  const std::vector<Case> cases = {
      {"Nope", "unknown key \"Nope\""},
      {"Bad", "key \"Bad\" (broken:Data/bad.json): malformed JSON at line 1"},
      {"List", "key \"List\" (broken:Data/list.json): expected a JSON object"},
      {"Gone", "key \"Gone\" (broken:Data/none.json): the package has no such file"},
      {"Scene", "key \"Scene\" holds a Scene, not a Settings"},
      {"Everything", "\"Everything\" is a label"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    // A new capture for each case keeps a line logged by an earlier one from passing the check.
    engine::log::Capture log;
    auto op = packages.LoadAssetAsync<Settings>(c.key);
    ASSERT_TRUE(Finish(op));
    EXPECT_FALSE(op->Succeeded());
    EXPECT_NE(op->Error().find(c.expect), std::string::npos) << op->Error();
    EXPECT_TRUE(log.Contains(c.expect)) << "one clear line in the log";
    // A failed load must not leave a reference behind, because the caller got no object to
    // release.
    EXPECT_EQ(packages.RefCount(c.key), 0);
  }
  // One unknown key fails the whole request, although the other key is good.
  auto size = packages.GetDownloadSizeAsync({"Common", "Nope"});
  ASSERT_TRUE(Finish(size));
  EXPECT_FALSE(size->Succeeded());
  EXPECT_NE(size->Error().find("\"Nope\""), std::string::npos);
  // The label covers common directly and again as a dependency of lobby, yet the sum below counts
  // it once.
  auto labelSize = packages.GetDownloadSizeAsync({"Pair"});
  ASSERT_TRUE(Finish(labelSize));
  EXPECT_EQ(labelSize->Result(), static_cast<std::int64_t>(SizeOf("lobby") + SizeOf("common")))
      << "a label sizes its keys";
}

TEST_F(PackageStoreTest, InstancesAreTrackedAndGiveTheirReferenceBack) {
  AddPackage("props", {{"Templates/Crate.json", R"({"name": "Crate", "children": [{"name": "Lid"}]})"}});
  AddKey("Crate", "Template", "Templates/Crate.json", "props");
  auto& packages = Open();
  auto holder = engine::GameObject::Create("Holder");
  // The transform passed here makes the new object a child of the holder. The call further down
  // passes none, and each instance holds its own reference to the key.
  auto made = packages.InstantiateAsync("Crate", &holder->transform());
  ASSERT_TRUE(Finish(made));
  ASSERT_TRUE(made->Succeeded()) << made->Error();
  engine::GameObject* crate = made->Result();
  ASSERT_NE(crate, nullptr);
  EXPECT_EQ(crate->Name(), "Crate");
  EXPECT_EQ(crate->Parent(), holder);
  EXPECT_EQ(crate->ChildCount(), 1);

  auto other = packages.InstantiateAsync("Crate");
  ASSERT_TRUE(Finish(other));
  EXPECT_EQ(packages.RefCount("Crate"), 2);
  // The reference returns at once, but the object itself is destroyed on a frame, so the holder's
  // children are counted after the next tick.
  EXPECT_TRUE(packages.ReleaseInstance(crate));
  EXPECT_EQ(packages.RefCount("Crate"), 1);
  EXPECT_FALSE(packages.ReleaseInstance(holder)) << "not made from a key";
  app.Tick();
  EXPECT_EQ(holder->ChildCount(), 0) << "released instances are destroyed";

  // Destroyed by other means: the reference comes back on the next frame.
  engine::Destroy(other->Result());
  // Two frames: the destroyed object has to go first, and then the system has to notice that its
  // instance is missing.
  app.Tick();
  app.Tick();
  EXPECT_EQ(packages.RefCount("Crate"), 0);

  // The key exists but holds a record, so the type check must refuse it before anything is
  // created.
  auto wrong = packages.InstantiateAsync("Common");
  ASSERT_TRUE(Finish(wrong));
  EXPECT_FALSE(wrong->Succeeded());
  EXPECT_NE(wrong->Error().find("holds a Settings, not a Template"), std::string::npos);
}

TEST(PackageCatalog, MalformedOrBadEntriesAreReportedByName) {
  std::string error;
  // A text that does not parse gives no catalogue at all, and the error names the source passed in
  // and the line.
  EXPECT_FALSE(Catalog::Parse("{\"keys\": {", "catalog.json", &error));
  EXPECT_NE(error.find("catalog.json: malformed catalogue at line 1"), std::string::npos) << error;
  // Valid JSON is not enough: the top level has to be an object.
  EXPECT_FALSE(Catalog::Parse("[1]", "catalog.json", &error));

  // A SHA-256 digest is 64 characters in hex. Parsing has no package bytes to compare it with, so
  // a made-up one will do.
  const std::string digest(64, 'a');
  nlohmann::json doc = {{"packages",
                         {{"ok", {{"size", 10}, {"sha256", digest}}},
                          {"../escape", {{"size", 10}, {"sha256", digest}}},
                          {"nodigest", {{"size", 10}}},
                          {"loopA", {{"size", 1}, {"sha256", digest}, {"dependencies", {"loopB"}}}},
                          {"loopB", {{"size", 1}, {"sha256", digest}, {"dependencies", {"loopA"}}}},
                          {"orphan", {{"size", 1}, {"sha256", digest}, {"dependencies", {"missing"}}}}}},
                        {"keys",
                         {{"Good", {{"type", "Settings"}, {"file", "a.json"}, {"package", "ok"}}},
                          {"NoType", {{"file", "a.json"}, {"package", "ok"}}},
                          {"Lost", {{"type", "Settings"}, {"file", "a.json"}, {"package", "../escape"}}},
                          {"Looped", {{"type", "Settings"}, {"file", "a.json"}, {"package", "loopA"}}}}}};
  engine::log::Capture log;
  // Bad entries are dropped one by one and logged, so a single mistake does not cost the good
  // entries.
  auto cat = Catalog::Parse(doc.dump(), "catalog.json", &error);
  ASSERT_TRUE(cat);
  EXPECT_NE(cat->FindAsset("Good"), nullptr);
  // NoType is bad in itself. Lost and Looped are well formed, but go because the packages they
  // name were dropped.
  for (const char* gone : {"NoType", "Lost", "Looped"}) EXPECT_EQ(cat->FindAsset(gone), nullptr) << gone;
  // Both members of the loop go, since neither could ever have its dependencies complete, and
  // orphan goes for needing a package that is not listed.
  for (const char* gone : {"../escape", "nodigest", "loopA", "loopB", "orphan"})
    EXPECT_EQ(cat->FindPackage(gone), nullptr) << gone;
  for (const char* line : {"package \"../escape\": not a usable package name", "package \"nodigest\": \"sha256\"",
                           "package \"loopA\": its dependencies lead back to it", "unknown dependency \"missing\"",
                           "key \"NoType\": \"type\" must be a non-empty string", "key \"Lost\": unknown package"})
    EXPECT_TRUE(log.Contains(line)) << line;
}

TEST(PackageCatalog, NamesNeverReachOutsideTheirFolder) {
  // Refuses more than path separators: empty names, a leading dot, spaces and the percent sign, so
  // an encoded slash as in "a%2fb" gets no further.
  for (const char* bad : {"", "..", "../x", "a/b", "a\\b", ".hidden", "/abs", "a b", "a%2fb"})
    EXPECT_FALSE(Catalog::IsSafeName(bad)) << bad;
  for (const char* good : {"lobby", "Lobby_Language-en.v2", "a"}) EXPECT_TRUE(Catalog::IsSafeName(good)) << good;
  engine::packages::PackageCache cache("/tmp/varemo-cache-names");
  // A refused name gives no path at all, so a caller cannot end up with one outside the cache
  // folder.
  EXPECT_FALSE(cache.PathOf("../../etc/passwd"));
  EXPECT_EQ(*cache.PathOf("lobby"), fs::path("/tmp/varemo-cache-names/lobby.pkg"));
}

TEST_F(PackageStoreTest, BuiltinFilesAndStoreLinksStayConfined) {
  // A built-in key whose file climbs out of the resources root is refused by the resources.
  WriteFile(root_ / "secret.json", "{\"title\": \"secret\"}");
  // The key added from this package must load, which shows that a refusal of the other built-in
  // key comes from its path and not from the package.
  AddBuiltin("boot", {{"Settings/Boot.json", "{\"title\": \"boot\"}"}});
  AddKey("Boot", "Settings", "Settings/Boot.json", "boot");
  // The file exists one level above the built-in folder, so this load would succeed if the path
  // were simply followed.
  AddKey("Escape", "Settings", "../secret.json", "boot");
  // A store entry that is a link to a file elsewhere is not served.
  std::string outside = PackageArchive::Build("linked", {{"a.json", "{}"}});
  WriteFile(root_ / "elsewhere.pkg", outside);
  fs::create_symlink(root_ / "elsewhere.pkg", store_ / "linked.pkg");
  // Size and digest are those of the link's target, so the link itself is the only thing left to
  // refuse.
  catalog_["packages"]["linked"] = {{"size", outside.size()}, {"sha256", Sha256::Hex(outside)}};
  AddKey("Linked", "Settings", "a.json", "linked");
  auto& packages = Open();

  auto boot = packages.LoadAssetAsync<Settings>("Boot");
  ASSERT_TRUE(Finish(boot));
  ASSERT_TRUE(boot->Succeeded()) << boot->Error();
  EXPECT_EQ(boot->Result()->title, "boot");
  auto size = packages.GetDownloadSizeAsync({"Boot"});
  ASSERT_TRUE(Finish(size));
  // A built-in entry has neither size nor digest, and its files are read from the resources
  // folder.
  EXPECT_EQ(size->Result(), 0) << "built-in packages never download";

  auto escape = packages.LoadAssetAsync<Settings>("Escape");
  ASSERT_TRUE(Finish(escape));
  EXPECT_FALSE(escape->Succeeded());
  auto linked = packages.DownloadDependenciesAsync({"Linked"});
  ASSERT_TRUE(Finish(linked));
  EXPECT_FALSE(linked->Succeeded());
  // The same reason as for a folder in the package's place: the store serves regular files only.
  EXPECT_NE(linked->Error().find("not a plain file"), std::string::npos) << linked->Error();
}

TEST(PackageSystem, AnUnreadableCatalogueGivesAnEmptySystem) {
  // There is no fixture here, so the test brings its own clock and application to run the frames.
  engine::ManualClock clock;
  engine::Application app(&clock);
  engine::log::Capture log;
  engine::packages::PackagesConfig config;
  config.catalog = "/nonexistent/catalog.json";
  std::string error;
  auto packages = ContentPackages::Open(config, &error);
  // Opening still returns a usable object, so callers need no null check; the reason goes to the
  // error string.
  ASSERT_NE(packages, nullptr);
  EXPECT_NE(error.find("cannot be read"), std::string::npos);
  auto load = packages->LoadAssetAsync("Anything");
  // Three frames are ample, as no key can be found and there is nothing to download.
  for (int i = 0; i < 3; ++i) app.Tick();
  ASSERT_TRUE(load->IsDone());
  EXPECT_FALSE(load->Succeeded());
  // With no entries, any key counts as unknown and fails through the usual path for a missing key.
  EXPECT_NE(load->Error().find("unknown key \"Anything\""), std::string::npos);
}

}  // namespace
}  // namespace pkgtest
