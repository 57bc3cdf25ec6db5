#pragma once
// The Mine theme's rail bonus board: a cart stands before three rails; the player picks a rail
// within 15 seconds (or the countdown picks one), the pick is sent as a feature step, the reply
// fills the chosen rail with diamonds, and the board scrolls while the cart rides, collecting each
// diamond it touches into the board total; lane switches on the rails move the cart between
// lanes. Picks repeat until a reply leaves no bonus spins; then the chosen rail carries its end
// piece, and when the cart meets the end marker the bonus settles. The TigerLion board is the same
// with its own start and end.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/animator.h"
#include "engine/boxed.h"
#include "engine/connection.h"
#include "engine/decimal.h"
#include "engine/handle.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/physics2d.h"
#include "engine/routine.h"
#include "engine/scene_data.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "framework/ui/number_widgets.h"
#include "slot/engine/components/process_components.h"
#include "slot/themes/mine/feature_steps.h"

class MineBonusGameProcessLayout;

/// The amounts and kinds of the diamond slots of the three rails.
struct MineBounsGameData {
  /// Not read (kept with the board).
  std::vector<int32_t> ＷinBonusList;
  /// Per rail, the amount of each diamond slot.
  std::vector<std::vector<engine::Decimal>> BonusWin;
  /// Per rail, the kind of each diamond slot.
  std::vector<std::vector<int32_t>> BonusType;
};

/// A diamond on a rail ("SlotMineBounsDiamond" in templates); removes itself on "DestroyAllDiamond".
class SlotMineBounsDiamond : public engine::Component {
 public:
  /// The value the cart collects.
  engine::Decimal Money;
  /// The pictures, and the one shown.
  std::vector<std::string> sprites;
  int32_t spriteIndex = 0;
  engine::Handle<engine::ui::Text> TextMoney;

  /// Worth award / 50 x bet; the picture by kind (machine 113 kind 1: picture award / 10, clamped
  /// to the pictures there are).
  void init(engine::Decimal money, int32_t type);
  void ReadFields(engine::Fields& fields) override;

 protected:
  void Awake() override;

 private:
  void DestroyAll(const std::string& s, const engine::Boxed& o);
  std::vector<engine::ScopedConnection> bindings_;
};

/// The cart ("SlotMineBonusPlayer" in templates): its trigger collider meets diamonds and switches.
class SlotMineBonusPlayer : public engine::Component {
 public:
  /// The board the cart rides on (the layout above it).
  MineBonusGameProcessLayout* Game();
  /// Played on each diamond collected.
  engine::Handle<engine::GameObject> mineGetParticle;
  /// Diamonds collected.
  int32_t collected = 0;

  void OnTriggerEnter2D(engine::Collider2D& other) override;
  void ReadFields(engine::Fields& fields) override;

 private:
  MineBonusGameProcessLayout* game_ = nullptr;  // the cart lives inside its board
};

/// The rail bonus board ("MineBonusGameProcessLayout" in templates).
class MineBonusGameProcessLayout : public ProcessLayoutComponent {
 public:
  /// The pick prompt; the scrolling layers and their speeds (units per second).
  engine::Handle<engine::GameObject> GameInfo;
  engine::Handle<engine::GameObject> Scene;
  engine::Handle<engine::GameObject> Scene_Middle;
  float speed = 2;
  float speed_Scene_Middle = 0.5f;
  /// The cart and its animations.
  engine::Handle<engine::GameObject> rectRlayer;
  engine::Handle<engine::Animator> animatorPlayer;
  /// The countdown as a number and as a word.
  engine::Handle<engine::ui::Text> text_Timer;
  engine::Handle<engine::ui::Text> text_EngTimer;
  /// The three picks and their highlights.
  engine::Handle<engine::ui::Button> buttonSelectRail1, buttonSelectRail2, buttonSelectRail3;
  std::vector<engine::Handle<engine::Animator>> buttonAnimators;
  /// The board total and where collected amounts fly to.
  engine::Handle<TextScrollNumber> textBoard;
  engine::Handle<engine::GameObject> boardObj;
  engine::TemplateRef textMoney;
  engine::Handle<engine::GameObject> flyContent;
  engine::Vec3 centerOffset{};
  float flySpeed = 5;
  /// The cart's height on rails 1, 2 and 3.
  int32_t topY = 130, centertY = 10, bottomY = -120;
  /// Hidden at every pick.
  engine::Handle<engine::GameObject> RailAll;
  /// The pieces of each rail: 0 the running piece, 1 the end piece.
  std::vector<engine::Handle<engine::GameObject>> Rail1, Rail2, Rail3;
  engine::TemplateRef diamond;
  /// Steps played offline, in order.
  std::vector<mine::OfflineStep> offlineSteps;

  /// The scroll distance of one ride.
  float backgroundSize = 18.25f;
  bool startRun = false;
  bool playerMove = false;
  engine::Vec3 v3_playerTarget{};
  int32_t timerNumber = 15;
  std::vector<std::vector<engine::Handle<engine::GameObject>>> RailsList;
  MineBounsGameData mineBounsGameData;
  std::shared_ptr<const BetResultData> betResult;
  engine::Decimal totalMoney;
  engine::Decimal initNum;
  engine::Decimal updateTotalUIWin;
  /// The rail last picked (1 to 3) and whether a pick waits for its reply.
  int32_t selectedRail = 0;
  bool pending = false;

  /// The countdown's word for 1 … 15; empty otherwise.
  static std::string GetNumberEnglisth(int32_t number);
  /// The default board (built afresh for every pick).
  static MineBounsGameData GetMineBounsGameData();
  /// The default board with rail `railIndex` taken from the reply (amounts: awards; kinds: panel).
  static MineBounsGameData GetMineBounsGameData(const BetResultData& result, int32_t railIndex);

  void Init() override;
  void Execute(std::shared_ptr<const BetResultData> result, std::function<void()> onFinish) override;
  void OnProcessDestroy() override;
  /// The pick prompt and the countdown ("StartBounsGame").
  virtual void StartBounsGame(const std::string& s, const engine::Boxed& o);
  /// Picks rail `railIndex`, the cart going to height `tartgetY`: one feature step.
  void SelectRail(int32_t railIndex, int32_t tartgetY);
  void SelectTimer();
  /// Rebuilds the three rails for the reply; the chosen rail `selectIndex` gets its diamonds.
  void ResetRail(const BetResultData& result, int32_t selectIndex);
  /// A switch named "Top", "Center", "Bottom:" sets the cart's lane; "End" ends the ride.
  void SetPlayerMoveData(const std::string& targetString);
  /// A diamond worth `money` is collected.
  void SetMoneyData(engine::Decimal money, engine::GameObject& moneyObj);
  void StartMovePlayer();
  void TriggerPlayerAnimation(const std::string& name);
  void EnableAllSelectButton();
  void DisableAllSelectButton();

  void ReadFields(engine::Fields& fields) override;

 protected:
  void Start() override;
  void Update() override;
  /// The first-frame set-up.
  virtual void FirstFrame();
  /// The settlement.
  virtual engine::Routine GameFinish();
  void StartCountdown(float first);
  void ShowStrip(bool shown);

  std::function<void()> _onFinish;
  std::vector<engine::ScopedConnection> bindings_;

 private:
  void CreateDiamond(int32_t diamondCount, engine::GameObject& content, const std::vector<engine::Decimal>& money,
                     const std::vector<int32_t>& type, bool chosen);
  engine::Routine flyObject(engine::Handle<engine::GameObject> text);
  uint64_t countdown_ = 0;
  size_t offlineNext_ = 0;
  float rideStartX_ = 0;
  bool finishing_ = false;
};

/// The TigerLion rail bonus board ("TigerLionBonusGameProcessLayout" in templates).
class TigerLionBonusGameProcessLayout : public MineBonusGameProcessLayout {
 public:
  void StartBounsGame(const std::string& s, const engine::Boxed& o) override;

 protected:
  void FirstFrame() override;
  engine::Routine GameFinish() override;
};
