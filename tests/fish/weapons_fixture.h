#pragma once
// The shipped fish table with its weapons, for the bullet, cannon and flight tests: the client
// sits at a table of "Fish_Table" (offline, or against the local fish server), the table has a
// fish layer (the shipped one; a table scene that already nests one keeps it) with the local
// result simulation, and fish are placed by the test on the canvas, frozen where they are put.
// While the table does not serve the fish game's port itself, the fixture's port answers for it
// from the real seats.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/physics2d.h"
#include "engine/resources.h"
#include "fish/bullets/bullets.h"
#include "fish/fishes/fish.h"
#include "fish/fishes/fish_manager.h"
#include "fish/fishes/fish_table_port.h"
#include "fish/fishes/simulation_control.h"
#include "fish/fishes/simulation_fish.h"
#include "fish/net/network.h"
#include "table_fixture.h"

namespace fishtest {

/// A real seat as the fish game sees it.
class SeatOverPlayerSeat : public FishSeatPort {
 public:
  explicit SeatOverPlayerSeat(int32_t id) : id_(id) {}
  PlayerSeat* S() const { return GameLogic::getSeat(id_); }
  int32_t SeatID() const override { return id_; }
  bool IsLocal() const override { return S() && S()->IsLocal; }
  bool IsBot() const override { return S() && S()->IsBot; }
  bool IsAutoCannons() const override { return S() && S()->IsAutoCannons; }
  int32_t FireType() const override { return S() ? static_cast<int32_t>(S()->FireType) : 0; }
  double Credit() const override { return S() ? S()->Credit() : 0; }
  void SetCredit(double c) override {
    if (S()) S()->SetCredit(c);
  }
  int32_t BetIndex() const override { return S() ? S()->BetIndex : 0; }
  int32_t BetID() const override { return S() ? S()->BetID : 0; }
  void updateCreditByKill(const fish::HitDataResponse& k) override {
    if (S()) S()->updateCreditByKill(k.Credit, k.Win);
  }
  void updateOfflineCredit(double win) override {
    if (S()) S()->updateOfflineCredit(win);
  }
  void UpdateOneShoot(const fish::HitDataResponse& k) override {
    if (S()) S()->UpdateOneShoot(k.JpPercent, k.JackpotType, engine::Boxed(std::make_shared<fish::HitDataResponse>(k)));
  }
  engine::Vec3 GoldIconPosition() const override { return S() ? S()->transform().Position() : engine::Vec3{}; }
  std::string SeatName() const override { return S() ? S()->gameObject().Name() : std::string(); }

 private:
  int32_t id_;
};

/// The fish game's port over the real table.
class PortOverTable : public FishTablePort {
 public:
  PortOverTable() {
    auto text = engine::Resources::LoadText("FishGame/Theme/FishTheme");
    if (text) theme = *FishMachineModel::Parse(*text);
    for (int32_t id = 1; id <= 4; ++id) seats[id] = std::make_unique<SeatOverPlayerSeat>(id);
  }
  int64_t Timestamp() const override { return GameLogic::Now(); }
  int64_t CurrentTimeMillis() const override { return GameLogic::Now() * 1000; }
  bool Online() const override { return Network::Online(); }
  int64_t TimeOffset() const override { return 0; }
  bool IsReverse() const override { return false; }
  int32_t PavilionId() const override { return GameLogic::GetInstance() ? GameLogic::GetInstance()->pavilion_id : 1; }
  int32_t PavilionMode() const override { return 0; }
  bool IsBonusGameOpen() const override {
    return GameLogic::GetInstance() && GameLogic::GetInstance()->IsBonusGameOpen;
  }
  FishSeatPort* GetSeat(int32_t id) override { return seats.count(id) ? seats[id].get() : nullptr; }
  FishSeatPort* GetLocalSeat() override {
    GameLogic* g = GameLogic::GetInstance();
    PlayerSeat* s = g ? g->getLocalPlayerSeat() : nullptr;
    return s ? GetSeat(s->SeatID) : nullptr;
  }
  fishes::ThemeRecords& Theme() override { return theme; }
  std::optional<double> GetBetNum(int32_t id) override { return GameSetting::GetBetNum(id); }
  float GetSenceValue(int32_t) override { return 1; }
  const engine::Path* GetPath(int32_t id) override { return fishes::DefaultPath(id); }
  std::string FishTemplate(int32_t id) override { return fishes::DefaultFishTemplate(id); }
  std::string GroupTemplate(int32_t id) override { return fishes::DefaultGroupTemplate(id); }
  engine::Vec3 WorldToCanvasPoint(engine::Vec3 w) const override { return w; }
  engine::Vec2 CanvasHalfSize() const override { return {640, 360}; }
  float CanvasScaleX() const override { return 1; }

  fishes::ThemeRecords theme;
  std::map<int32_t, std::unique_ptr<SeatOverPlayerSeat>> seats;
};

class WeaponsTest : public TableTest {
 protected:
  // The fish the seats see are the test's; the weapons' strikes go on to the scene's simulation.
  WeaponsTest() { fake.forward = true; }
  ~WeaponsTest() override {
    if (ownPort_) SetFishTablePort(nullptr);
  }

  /// Sits at a table of hall 1 with a fish layer; `online` plays against the local fish server.
  void SitWithFish(bool online = false) {
    if (online) GoOnlineWithFish();
    SitAtTable(1);
    // Robots sit only where a test seats one, so no stray shot meets the test's fish.
    Table().MaxRobot = 0;
    Table().robotarray = {};
    if (FishManager::instance == nullptr)
      engine::Instantiate(engine::TemplateRef("FishGame/FishTable/FishLayer"), &Table().transform());
    // The fish of these tests are placed by the test; the local spawner stays idle.
    for (Simulation_Fish* spawner : engine::FindObjectsOfType<Simulation_Fish>()) spawner->SetEnabled(false);
    if (Simulation_Control* sim = Simulation_Control::GetInstance()) sim->seed = 5;
    if (GetFishTablePort() == nullptr) {
      SetFishTablePort(&port_);
      ownPort_ = true;
    }
    RunFor(0.05);
  }

  /// The bullet root's transform.
  engine::Transform& Root() { return Table().BulletRoot->transform(); }

  /// A live fish of `type` with first odds `odds`, its proxy at canvas point (x, y), frozen.
  Fish* AddFish(const std::string& uid, int32_t type, int32_t odds, float x, float y) {
    FishManager* registry = FishManager::instance;
    engine::GameObject* body = engine::GameObject::Create("Fish_" + uid, &registry->gameObject().transform());
    Fish* fish = body->AddComponent<Fish>();
    fish->deadSeconds = 0;
    engine::GameObject* proxy = engine::Instantiate(engine::TemplateRef("FishGame/FishProxy/Fish2D"), &Root());
    proxy->transform().localPosition = {x, y, 0};
    fish->SetFish2D(proxy);
    proxy->GetComponent<Fish2DCollider>()->init(fish);
    fish->init(uid, type, {odds, odds}, nullptr, 0);
    fish->NotInScreen = false;
    registry->fish_dic[uid] = engine::Handle<Fish>(fish);
    return fish;
  }

  /// The live bullets under the bullet root.
  std::vector<BulletSystem::Bullet*> Bullets() {
    std::vector<BulletSystem::Bullet*> out;
    for (int i = 0; i < Root().ChildCount(); ++i) {
      engine::GameObject& o = Root().GetChild(i)->gameObject();
      if (auto* b = o.GetComponent<BulletSystem::Bullet>(); b && o.ActiveSelf() && !o.IsPendingDestroy())
        out.push_back(b);
    }
    return out;
  }

  /// The table accepts a shot of `seat`, as the fish server or the simulation answers it.
  void Accept(int32_t seat, const std::string& bulletId) {
    fish::RevBetData a;
    a.SeatID = seat;
    a.BulletID = bulletId;
    a.Credit = GameLogic::getSeat(seat)->Credit();
    TriggerManager::Broadcast("3Bet", TriggerType::Trigger, fish::ToJson(a));
  }

  /// Seats a robot at `seat` at once.
  PlayerSeat& SeatRobot(int32_t seat) {
    PlayerSeat* s = GameLogic::getSeat(seat);
    s->sitInSeat(false, 1000, "");
    s->setSeatbot();
    s->FireType = SeatShotType::NormalShot;  // the robot fires only what the test accepts
    return *s;
  }

  /// A skill or bonus message for a seat.
  static std::shared_ptr<ExtraBonusMsg> SkillMsg(int32_t seat, int32_t freeType, int32_t cannon, int32_t bonus = 0) {
    auto m = std::make_shared<ExtraBonusMsg>();
    m->FreeGameType = freeType;
    m->BonusType = bonus;
    m->ConnonIndex = cannon;
    m->SeatId = seat;
    m->FreeGameFishId = "F1";
    return m;
  }

  PortOverTable port_;
  bool ownPort_ = false;
};

}  // namespace fishtest
