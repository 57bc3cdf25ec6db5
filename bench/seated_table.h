#pragma once
// The whole client of this process seated at a shipped fish table, for the benchmarks that run or
// paint a full table (bench_fish_frame, bench_view).
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/composition.h"
#include "app/registration.h"
#include "engine/application.h"
#include "engine/clock.h"
#include "engine/log.h"
#include "engine/object.h"
#include "engine/prefs.h"
#include "engine/resources.h"
#include "engine/scene_data.h"
#include "engine/system_info.h"
#include "fish/fish_events.h"
#include "fish/fish_launch.h"
#include "fish/fish_types.h"
#include "fish/fishes/fish_manager.h"
#include "fish/fishes/simulation_control.h"
#include "fish/lobby/lobby_logic.h"
#include "fish/lobby/player_data.h"
#include "fish/net/fish_protocol.h"
#include "fish/table/game_logic.h"
#include "fish/table/player_seat.h"
#include "framework/events/trigger_manager.h"
#include "framework/flow/boot_states.h"
#include "framework/utility/dont_destroy.h"

namespace benchtable {

/// The whole client in this process booted offline to the casino lobby, into the fish game and
/// seated at a table of `hall`: the table's own scene, its four seats (the local player firing in
/// auto mode, robots filling free seats), their cannons, bullets and nets from the seats'
/// templates, and the scene's local simulation deciding every hit. Fish groups are sent as the
/// server's spawn message does until the table holds `fish` fish; the ones that die are replaced.
struct SeatedClient {
  explicit SeatedClient(int hall) {
    engine::log::SetEnabled(false);
    engine::SystemInfo::SetScreenSize(1280, 720);
    engine::Resources::SetRoot(VAREMO_ASSETS_DIR);
    engine::PlayerPrefs::DeleteAll();
    Zolv::Varemo::GameFlow::LogoState::fristLogin = true;
    const_cast<std::vector<std::string>&>(DontDestroyHelper::ContainInstance()).clear();
    varemo::RegisterAllTypes();
    varemo::ComposeClient();
    engine::log::SetConsoleLevel("off");
    engine::log::SetEnabled(false);
    TriggerManager::BindedTriggers().clear();
    app = std::make_unique<engine::Application>(&clock);
    ok = engine::SceneData::LoadScene("StartUp") != nullptr;
    ok = ok && RunUntil([] { return engine::Find("LobbyCanvas/BottomBar") != nullptr; }, 30);
    if (!ok) return;
    fish::EnterFishGame();
    ok = RunUntil([] { return engine::FindObjectOfType<LobbyLogic>() != nullptr; }, 10);
    if (!ok) return;
    PlayerData::Instance()->SeatId = 1;
    TriggerManager::Broadcast(fish_events::kSelectRoom, TriggerType::Trigger, std::to_string(hall));
    ok = RunUntil(
        [] {
          GameLogic* g = GameLogic::GetInstance();
          PlayerSeat* s = g ? g->getLocalPlayerSeat() : nullptr;
          return s != nullptr && s->IsLocal && !s->BetIDList.empty();
        },
        20);
    if (!ok) return;
    registry = engine::FindObjectOfType<FishManager>();
    sim = Simulation_Control::GetInstance();
    ok = registry != nullptr && sim != nullptr;
    if (!ok) return;
    PlayerData::Instance()->Credit = 1e12;
    if (PlayerSeat* local = GameLogic::getSeat(1)) local->SetCredit(1e12);
    TriggerManager::Broadcast(fish_events::kSetAutoFire, TriggerType::Trigger);
    // Let the robots sit down and every seat fill its bullets.
    for (int i = 0; i < 60 * 20; ++i) Frame();
  }
  ~SeatedClient() {
    app.reset();
    engine::PlayerPrefs::DeleteAll();
  }
  bool RunUntil(const std::function<bool()>& done, double seconds) {
    for (double t = 0; t < seconds; t += 1.0 / 60) {
      if (done()) return true;
      app->Tick(1.0 / 60);
    }
    return done();
  }
  /// Tops the table up to its fish (groups of five sent as the spawn message) and runs one frame.
  void Frame() {
    const int64_t now = GameLogic::Now();
    std::size_t pending = registry->fish_spawn_array.size() * 5;
    while (registry->fish_dic.size() + pending < fish) {
      auto d = std::make_shared<FishData>();
      d->GroupID = 1;
      d->PathID = 1 + groups % 6;
      d->PathStartTime = now - (groups % 10) * 5;
      d->PathEndTime = d->PathStartTime + 600;
      for (int i = 0; i < 5; ++i) d->Fishmodeldata.push_back({10001, {"2"}, false, std::to_string(++uid)});
      ++groups;
      TriggerManager::Broadcast(std::string(fish::cmd::kFishData), TriggerType::Trigger, {}, engine::Boxed(d));
      pending += 5;
    }
    for (int s = 1; s <= 4; ++s)
      if (PlayerSeat* seat = GameLogic::getSeat(s)) seat->SetCredit(1e12);
    app->Tick(1.0 / 60);
  }
  std::size_t Bullets() const {
    std::size_t n = 0;
    for (int s = 1; s <= 4; ++s)
      if (PlayerSeat* seat = GameLogic::getSeat(s)) n += seat->BulletMap.size();
    return n;
  }
  int Robots() const {
    int n = 0;
    for (int s = 1; s <= 4; ++s)
      if (PlayerSeat* seat = GameLogic::getSeat(s)) n += seat->IsBot ? 1 : 0;
    return n;
  }
  engine::ManualClock clock;
  std::unique_ptr<engine::Application> app;
  FishManager* registry = nullptr;
  Simulation_Control* sim = nullptr;
  std::size_t fish = 300;
  long groups = 0, uid = 900000;  // the fish ids it sends are numbers, clear of the table's own
  bool ok = false;
};

}  // namespace benchtable
