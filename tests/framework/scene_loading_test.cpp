// Scene loading: single and additive loads by name through the packages, the record that
// refuses a loaded name and forgets a scene unloaded by any road, unloads, the queued
// downloads before a load, built-in scene loads, and the start-up bar that only rises.
#include <gtest/gtest.h>

#include "content_fixture.h"
#include "fake_links.h"

#include "framework/events/message_manager.h"

namespace contenttest {
namespace {

// Gives each test a live loader host, which the static LoadSceneHelper calls need: without one a
// load returns and never calls back. Loads finish over later frames, so the tests tick until a
// condition holds and then check the outcome.
class SceneLoadingTest : public ContentTest {
 protected:
  // Made in the constructor, not in SetUp, so that the host already exists when the derived
  // ProgressBarTest loads its scene in its own SetUp.
  SceneLoadingTest() { host_ = MakeLoaderHost(); }
  // Points at a component that lives on an engine object. It dangles once that object is
  // destroyed, as in WithoutAHostLoadsReturnSilently.
  LoadSceneHelper* host_;
};

// The first request must load the scene, record its name and call back once. The second finds the
// name in the record, so it logs a message, loads nothing and drops its callback.
TEST_F(SceneLoadingTest, AdditiveLoadCallsBackOnceActiveAndRefusesARecordedName) {
  bool sceneAtCallback = false;
  int calls = 0;
  std::vector<float> progress;
  LoadSceneHelper::LoadAdditiveScene(
      "Logo", [&](float p) { progress.push_back(p); },
      [&] {
        // The scene's state is sampled inside the callback. Checked after TickUntil returns, it
        // could not show which came first, the callback or the activation.
        ++calls;
        sceneAtCallback = SceneLoaded("Logo");
      });
  ASSERT_TRUE(TickUntil([&] { return calls > 0; }));
  EXPECT_TRUE(sceneAtCallback) << "an additive load calls back after activation";
  EXPECT_FALSE(progress.empty());
  EXPECT_EQ(LoadSceneHelper::RecordedSceneNames(), std::vector<std::string>{"Logo"});
  EXPECT_EQ(LoadSceneHelper::LastestScene(), "Logo");
  EXPECT_NE(engine::Find("ProgressBarCanvas"), nullptr) << "the logo scene carries the progress bar";

  // Capturing starts after the first load, so the message below can come from the second request
  // alone.
  engine::log::Capture log;
  LoadSceneHelper::LoadAdditiveScene("Logo", {}, [&] { ++calls; });
  // Half a second of frames gives a wrongly accepted load time to finish. Checked at once, calls
  // would still be 1 even if a second load had started.
  TickSeconds(0.5);
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(log.Contains("已讀取的Scene:Logo"));
  EXPECT_EQ(engine::World::Current().LoadedScenes().size(), 2u) << "the test scene and one logo";
}

// Single mode differs from additive mode in two ways checked here: the callback comes before
// activation, and the scenes already loaded are removed.
TEST_F(SceneLoadingTest, SingleLoadDownloadsCallsBackBeforeActivationAndReplacesTheScenes) {
  LoadSceneHelper::LoadAdditiveScene("Logo");
  ASSERT_TRUE(TickUntil([&] { return SceneLoaded("Logo"); }));
  bool called = false;
  // Starts as true so that the EXPECT_FALSE below can pass only if the callback ran and wrote
  // false.
  bool sceneAtCallback = true;
  std::vector<float> progress;
  LoadSceneHelper::LoadMainScene(
      "FishLobby", [&](float p) { progress.push_back(p); },
      [&] {
        called = true;
        sceneAtCallback = SceneLoaded("FishLobby");
      });
  // Waits for the scene, not for the callback. The callback comes first, so stopping there would
  // leave the replacement of Logo unchecked.
  ASSERT_TRUE(TickUntil([&] { return SceneLoaded("FishLobby"); }));
  EXPECT_TRUE(called);
  EXPECT_FALSE(sceneAtCallback) << "a single-mode load calls back before its scene is active";
  EXPECT_FALSE(SceneLoaded("Logo"));
  // is_sorted accepts equal neighbours and also an empty list, which is why the number of reports
  // is checked as well.
  EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
  EXPECT_GT(progress.size(), 3u) << "the package download shows in the progress";
  EXPECT_TRUE(fs::exists(cache_ / "fishscenes.pkg"));
  EXPECT_NE(LoadSceneHelper::Host(), nullptr) << "the persistent host survives";
  EXPECT_EQ(LoadSceneHelper::LastestScene(), "FishLobby");
}

TEST_F(SceneLoadingTest, WithoutAHostLoadsReturnSilently) {
  engine::Destroy(&host_->gameObject());
  // Destroy takes effect at the end of the frame, so one tick has to pass before the loads really
  // run without a host.
  app.Tick();
  int calls = 0;
  LoadSceneHelper::LoadAdditiveScene("Logo", {}, [&] { ++calls; });
  LoadSceneHelper::LoadMainScene("Logo", {}, [&] { ++calls; });
  TickSeconds(0.5);
  EXPECT_EQ(calls, 0);
  EXPECT_FALSE(SceneLoaded("Logo"));
  EXPECT_TRUE(LoadSceneHelper::RecordedSceneNames().empty());
}

TEST_F(SceneLoadingTest, UnloadsDropTheRecordAndFailuresReachTheCaller) {
  int loads = 0;
  LoadSceneHelper::LoadAdditiveScene("Logo", {}, [&] { ++loads; });
  ASSERT_TRUE(TickUntil([&] { return loads == 1; }));

  engine::log::Capture log;
  // A scene that is not loaded gives false and an error in the log, so the caller learns of the
  // failure from the return value.
  EXPECT_FALSE(LoadSceneHelper::UnloadSceneAsync("Nope"));
  EXPECT_TRUE(log.Contains("【Error - 卸載場景失敗】--->場景名:Nope"));
  EXPECT_TRUE(LoadSceneHelper::UnloadSceneAsync("Logo"));
  // The record is cleared within the call, while the scene itself may take some frames to go;
  // hence the wait that follows.
  EXPECT_TRUE(LoadSceneHelper::RecordedSceneNames().empty());
  ASSERT_TRUE(TickUntil([&] { return !SceneLoaded("Logo"); }));

  // A name left in the record would make this load be refused, and loads would stay at 1.
  LoadSceneHelper::LoadAdditiveScene("Logo", {}, [&] { ++loads; });
  ASSERT_TRUE(TickUntil([&] { return loads == 2; })) << "loads again after an unload";

  bool unloaded = false;
  // This form takes a callback. The name leaves the record during the call, but the callback waits
  // for the end of the frame, so unloaded is still false until the tick.
  LoadSceneHelper::UnloadSceneAsync("Logo", [&] { unloaded = true; });
  EXPECT_TRUE(LoadSceneHelper::RecordedSceneNames().empty()) << "the name leaves the record at once";
  EXPECT_TRUE(log.Contains("SceneName:Logo"));
  EXPECT_FALSE(unloaded);
  app.Tick();
  EXPECT_TRUE(unloaded) << "called back at the end of the frame";
  app.Tick();
  EXPECT_FALSE(SceneLoaded("Logo"));
}

// Each row unloads Logo in a different way and then loads it again. If a road left the name in the
// record, the second load would be refused and the wait for loads == 2 would fail.
TEST_F(SceneLoadingTest, ASceneUnloadedByAnyRoadCanBeLoadedAgain) {
  struct Road {
    const char* name;
    std::function<void()> unload;
  };
  const std::vector<Road> roads = {
      {"engine unload", [] { engine::SceneData::UnloadScene("Logo"); }},
      {"single-mode load of another scene",
       [this] {
         LoadSceneHelper::LoadMainScene("FishLobby");
         TickUntil([&] { return SceneLoaded("FishLobby"); });
       }},
      {"record dropped by a panel",
       [] {
         // Here the record is dropped by hand first, so the engine's unload meets a name that is
         // no longer recorded.
         LoadSceneHelper::CheckAndRemoveSceneRecord("Logo");
         engine::SceneData::UnloadScene("Logo");
       }},
  };
  for (const auto& road : roads) {
    SCOPED_TRACE(road.name);
    int loads = 0;
    LoadSceneHelper::LoadAdditiveScene("Logo", {}, [&] { ++loads; });
    ASSERT_TRUE(TickUntil([&] { return loads == 1; }));
    road.unload();
    // Guards the test itself: a road that left the scene loaded would prove nothing about loading
    // it again.
    ASSERT_FALSE(SceneLoaded("Logo"));
    LoadSceneHelper::LoadAdditiveScene("Logo", {}, [&] { ++loads; });
    ASSERT_TRUE(TickUntil([&] { return loads == 2; }));
    EXPECT_TRUE(SceneLoaded("Logo"));
    // Clears Logo for the next row, whose first load would otherwise find the name still recorded.
    engine::SceneData::UnloadScene("Logo");
    app.Tick();
  }
}

TEST_F(SceneLoadingTest, AFailedLoadCallsNothingBackAndDoesNotBlockTheName) {
  engine::log::Capture log;
  int calls = 0;
  LoadSceneHelper::LoadAdditiveScene("NoSuchScene", {}, [&] { ++calls; });
  TickSeconds(0.5);
  EXPECT_EQ(calls, 0);
  EXPECT_TRUE(log.Contains(">>> AdditiveScene加載失敗:NoSuchScene"));
  // Asking for the same name again, now in single mode, also shows that the earlier failure does
  // not stop a later request.
  LoadSceneHelper::LoadMainScene("NoSuchScene", {}, [&] { ++calls; });
  TickSeconds(0.5);
  EXPECT_EQ(calls, 0);
  EXPECT_TRUE(log.Contains(">>> 場景加載失敗"));
  EXPECT_FALSE(log.Contains("已讀取的Scene:NoSuchScene")) << "a failed load leaves no record behind";
}

// A load first works through DownloadList. The key queued here must be fetched, leave the queue
// and appear in DownloadDoneList before Logo starts to load.
TEST_F(SceneLoadingTest, QueuedPackagesDownloadBeforeTheSceneLoads) {
  AssetsManager::AddDownloadList("SlotGame_Fafafa_Config");
  BusRecorder bus({"LoadingScreenProgessUpdate"});
  engine::log::Capture log;
  int calls = 0;
  LoadSceneHelper::LoadAdditiveScene("Logo", {}, [&] { ++calls; });
  EXPECT_EQ(calls, 0) << "the scene waits for the queued key";
  ASSERT_TRUE(TickUntil([&] { return calls == 1; }));
  EXPECT_TRUE(AssetsManager::DownloadList.empty()) << "the check emptied the queue";
  EXPECT_EQ(AssetsManager::DownloadDoneList, std::vector<std::string>{"SlotGame_Fafafa_Config"});
  EXPECT_TRUE(fs::exists(cache_ / "fafafa.pkg"));
  EXPECT_TRUE(log.Contains(">>> Start Download 【SlotGame_Fafafa_Config】 Size："));
  EXPECT_TRUE(log.Contains(">>> Start LoadAAdditiveScene(Logo)"));
  std::vector<float> fractions;
  // The event carries its number boxed, so ToFloat unpacks it before the order is checked.
  for (const auto& e : bus.Of("LoadingScreenProgessUpdate")) fractions.push_back(engine::ToFloat(e.object));
  EXPECT_GT(fractions.size(), 3u);
  EXPECT_TRUE(std::is_sorted(fractions.begin(), fractions.end()));
}

TEST_F(SceneLoadingTest, BuiltInSceneLoadReportsProgressAndOneAtTheEnd) {
  BusRecorder bus({"LoadingScreenProgessUpdate"});
  // LoadAsyncSceneLocal returns a coroutine and does nothing for the test until the host runs it.
  host_->StartCoroutine(LoadSceneHelper::LoadAsyncSceneLocal("Logo"));
  ASSERT_TRUE(TickUntil([&] { return SceneLoaded("Logo"); }));
  const auto events = bus.Of("LoadingScreenProgessUpdate");
  ASSERT_FALSE(events.empty());
  // The last event holds an int32 and the first a float, so at least two events were sent, and a
  // listener has to accept both types.
  EXPECT_TRUE(events.back().object.Is<int32_t>());
  EXPECT_EQ(engine::ToInt32(events.back().object), 1);
  EXPECT_TRUE(events.front().object.Is<float>());
}

// Loads the scene that holds the progress bar and finds the bar in it. A failed ASSERT in SetUp
// makes gtest skip the test body, so the tests can use bar_ without checking it.
class ProgressBarTest : public SceneLoadingTest {
 protected:
  void SetUp() override {
    int loads = 0;
    LoadSceneHelper::LoadAdditiveScene("ProgressBar", {}, [&] { ++loads; });
    ASSERT_TRUE(TickUntil([&] { return loads == 1; }));
    bar_ = engine::FindObjectOfType<SceneProgressComponentHelper>();
    ASSERT_NE(bar_, nullptr);
    app.Tick();  // its first frame subscribes it
  }
  // The value on screen, which trails the target in the static _currentPercent while the bar is
  // moving.
  float Value() { return bar_->_slider->value(); }
  std::string Label() { return bar_->_text->text(); }
  SceneProgressComponentHelper* bar_ = nullptr;
};

// 0.6 is announced; 0.5 is lower and the second 0.6 merely equal, so neither is sent. After the
// reset to 0 even 0.2 counts as a rise, which gives the list 0.6, 0.2.
TEST_F(ProgressBarTest, AnnouncesOnlyRisingValuesUntilReset) {
  std::vector<float> heard;
  // Kept in a variable because RemoveListener needs the same callback. It refers to the local
  // heard, so it must be removed before the test ends.
  auto listener = engine::Callback<float, std::string>::From([&](float p, std::string) { heard.push_back(p); });
  KvetCore::MessageManager::AddListener("PercentageUpd", listener);
  engine::log::Capture log;
  SceneProgressComponentHelper::UpdateLogoPercentage(0.6f, "a");
  SceneProgressComponentHelper::UpdateLogoPercentage(0.5f, "b");
  SceneProgressComponentHelper::UpdateLogoPercentage(0.6f, "c");
  EXPECT_EQ(heard, std::vector<float>{0.6f});
  EXPECT_TRUE(log.Contains("PERCENT:0.5"));
  SceneProgressComponentHelper::_currentPercent = 0.f;
  SceneProgressComponentHelper::UpdateLogoPercentage(0.2f, "d");
  EXPECT_EQ(heard, (std::vector<float>{0.6f, 0.2f}));
  KvetCore::MessageManager::RemoveListener("PercentageUpd", listener);
}

TEST_F(ProgressBarTest, ShowsWholePercentsRisingToTheTargetAndMovesDownAfterAFrame) {
  SceneProgressComponentHelper::UpdateLogoPercentage(0.655f, "Bundle Processing...");
  EXPECT_EQ(bar_->_textDetail->text(), "Bundle Processing...");
  std::vector<float> values;
  for (int i = 0; i < 90; ++i) {
    app.Tick();
    // Sampled on every frame, so the order check covers the whole movement and not just its end.
    values.push_back(Value());
  }
  EXPECT_TRUE(std::is_sorted(values.begin(), values.end()));
  // 0.655 is cut to 65 percent, so the slider stops at 0.65 and the label shows the same number.
  EXPECT_FLOAT_EQ(Value(), 0.65f) << "whole percentages only";
  EXPECT_EQ(Label(), "Loading 65%");
  EXPECT_FALSE(bar_->_sliderC.Running());

  // Without this reset 0.2 would be below the current 0.655 and would not be announced.
  SceneProgressComponentHelper::_currentPercent = 0.f;
  SceneProgressComponentHelper::UpdateLogoPercentage(0.2f, "again");
  EXPECT_FLOAT_EQ(Value(), 0.65f) << "a bar that moves down waits one frame before it moves";
  EXPECT_TRUE(bar_->_sliderC.Running());
  TickSeconds(1.5);
  EXPECT_FLOAT_EQ(Value(), 0.2f);
  EXPECT_EQ(Label(), "Loading 20%");
}

TEST_F(ProgressBarTest, ANewValueStopsTheRunningAnimationEvenDuringItsFirstWait) {
  SceneProgressComponentHelper::UpdateLogoPercentage(0.8f, "");
  TickSeconds(1.5);
  ASSERT_FLOAT_EQ(Value(), 0.8f);
  // Down to 0.1 (waits a frame), then at once up to 0.9: only the last animation may run.
  SceneProgressComponentHelper::_currentPercent = 0.f;
  SceneProgressComponentHelper::UpdateLogoPercentage(0.1f, "");
  // Both calls count as rises, from 0 to 0.1 and from 0.1 to 0.9. The second arrives while the
  // first animation still waits for its frame; left alive, that one would wake up and pull the bar
  // towards 0.1.
  SceneProgressComponentHelper::UpdateLogoPercentage(0.9f, "");
  TickSeconds(1.5);
  EXPECT_FLOAT_EQ(Value(), 0.9f);
  EXPECT_EQ(SceneProgressComponentHelper::WholePercent(0.655f), 65);
  // The float 0.29f lies slightly below 0.29. Multiplied by 100 in double precision and then cut,
  // it would give 28, so this value guards the way the product is formed.
  EXPECT_EQ(SceneProgressComponentHelper::WholePercent(0.29f), 29);
  EXPECT_EQ(SceneProgressComponentHelper::WholePercent(1.f), 100);
}

TEST_F(ProgressBarTest, SceneHelpersLoadTheirSceneAndFireTheirEvent) {
  auto* obj = engine::GameObject::Create("Helpers");
  auto* progress = obj->AddComponent<SceneProgressComponentHelper>();
  auto* plain = obj->AddComponent<SceneComponentHelper>();
  int fired = 0;
  progress->_afterLoadScene.AddListener([&] { ++fired; });
  // Adds 10 where the other listener adds 1, so the total tells which event fired: 11 means one of
  // each.
  plain->_afterLoadScene.AddListener([&] { fired += 10; });

  // The slot scene waits for the game server's scene data.
  progress->_sceneName = "SlotGame_Fafafa";
  progress->LoadScene();
  TickSeconds(0.5);
  EXPECT_FALSE(SceneLoaded("SlotGame_Fafafa"));
  FakeSlotSceneGate gate;
  // Installs the gate for the rest of the test. The gate is declared first and is therefore
  // destroyed after this guard.
  seam::Scoped<SlotSceneGate> gateSet(&gate);
  progress->LoadScene();
  TickSeconds(0.5);
  EXPECT_FALSE(SceneLoaded("SlotGame_Fafafa")) << "the gate says not yet";
  gate.allowed = true;
  progress->LoadScene();
  ASSERT_TRUE(TickUntil([&] { return fired == 1; }));
  EXPECT_TRUE(SceneLoaded("SlotGame_Fafafa"));
  EXPECT_EQ(SceneProgressComponentHelper::_currentPercent, 1.f) << "\"Going To Scene\" at 100 %";

  plain->_sceneName = "Logo";
  plain->LoadSceneOp(nullptr);
  ASSERT_TRUE(TickUntil([&] { return fired == 11; }));
  engine::log::Capture log;
  plain->UnloadSceneOp("Logo");
  EXPECT_TRUE(log.Contains("卸載Logo"));
  app.Tick();
  plain->UnloadScene("Logo");  // no longer loaded: the failure stops the rest
  // Counted, because the message of the successful unload is still in the capture and a plain
  // search would find it again.
  EXPECT_EQ(log.Count("卸載Logo"), 1);
}

}  // namespace
}  // namespace contenttest
