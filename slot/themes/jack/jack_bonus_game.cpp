/*
 * Plays a bonus round in which the player picks one path and a walker follows it through several
 * areas, collecting prizes. Start wires the path buttons, OnSelectPath requests the reply, and
 * AssembleRoute turns the pick and the reply into one list of points and a set of visible prize
 * objects. Update then moves the walker towards the current point, while its trigger contacts call
 * back into the board to pay a prize, turn to the next point, scroll to the next area or end the
 * round. The shared state is _playerPointIndex, _isMoveing and moveStart_, which together decide
 * where the walker heads and whether it moves. GameFinish reports the totals and destroys the
 * board.
 */
#include "slot/themes/jack/jack_bonus_game.h"

#include <algorithm>
#include <utility>

#include "engine/delegate.h"
#include "engine/format.h"
#include "engine/log.h"
#include "engine/time.h"
#include "engine/ui/text.h"
#include "framework/events/trigger_id_collection.h"
#include "framework/events/trigger_manager.h"
#include "slot/engine/slot_process_manager.h"
#include "slot/engine/slot_utility.h"
#include "slot/slot_events.h"
#include "slot/themes/common/theme_support.h"
#include "slot/themes/mine/mine_bonus_game.h"

// ---- records --------------------------------------------------------------------------------

void SlotJackBGPointData::ReadFields(engine::Fields& f) { f.Read("SwitchObj", SwitchObj); }
void SlotJackBGPathData::ReadFields(engine::Fields& f) { f.Read("Point", Point); }
void SlotJackBGBonusData::ReadFields(engine::Fields& f) {
  f.Read("BonusScoreList", BonusScoreList);
  f.Read("BonusObjList", BonusObjList);
}

void SlotJackBGPathConotroller::ReadFields(engine::Fields& fields) {
  fields.Read("PathData", PathData);
  fields.Read("BonusDataList", BonusDataList);
  fields.Read("PathEndIndex", PathEndIndex);
}

// The negative test comes before the cast to size_t, which would turn -1 into a huge index. An
// index without bonus data gives 0.
float SlotJackBGPathConotroller::GetPathTotalBonusScore(int32_t pathIndex) const {
  if (pathIndex < 0 || static_cast<size_t>(pathIndex) >= BonusDataList.size()) return 0;
  float sum = 0;
  for (float s : BonusDataList[static_cast<size_t>(pathIndex)].BonusScoreList) sum += s;
  return sum;
}

// ---- walker ---------------------------------------------------------------------------------

JackBonusGameProcessLayout* SlotJackBonusPlayer::Game() {
  // Only a successful lookup is kept; after a null result the next contact searches again.
  if (!game_) game_ = gameObject().GetComponentInParent<JackBonusGameProcessLayout>(true);
  return game_;
}

// The contacts drive the round: the object's tag decides which board method runs. A "BonusDiamond"
// without its component counts as a prize of 0, which OnBonusObj removes without paying.
void SlotJackBonusPlayer::OnTriggerEnter2D(engine::Collider2D& other) {
  JackBonusGameProcessLayout* game = Game();
  if (!game) return;
  engine::GameObject& object = other.gameObject();
  engine::log::Info("contact tag {}", object.Tag());
  if (object.CompareTag("BonusDiamond")) {
    SlotMineBounsDiamond* gem = object.GetComponent<SlotMineBounsDiamond>();
    game->OnBonusObj(gem ? gem->Money : engine::Decimal(), object);
    TriggerManager::Broadcast(TriggerIDCollection::SlotGameSoundID::Slot009_007, TriggerType::Trigger);
  } else if (object.CompareTag("PathSwitch")) {
    game->OnPathSwitch();
  } else if (object.CompareTag("PathEnd")) {
    game->OnPathEnd();
  }
}

// ---- board ----------------------------------------------------------------------------------

void JackBonusGameProcessLayout::ReadFields(engine::Fields& fields) {
  fields.Read("_mainGame", _mainGame);
  fields.Read("_panel", _panel);
  fields.Read("_player", _player);
  fields.Read("_buttons", _buttons);
  fields.Read("_moveLayouts", _moveLayouts);
  fields.Read("_pathController", _pathController);
  fields.Read("lastIndexs_1", lastIndexs_1);
  fields.Read("lastIndexs_2", lastIndexs_2);
  fields.Read("lastIndexs_3", lastIndexs_3);
  fields.Read("lastIndexs_4", lastIndexs_4);
  fields.Read("_flyMoney", _flyMoney);
  fields.Read("_uiLayout", _uiLayout);
  fields.Read("_boardObj", _boardObj);
  fields.Read("_centerOffset", _centerOffset);
  fields.Read("_scoreText", _scoreText);
  fields.Read("_speed_Player", _speed_Player);
  fields.Read("_speed_Scenes", _speed_Scenes);
  fields.Read("_speed_FlyObj", _speed_FlyObj);
  fields.Read("_moveLayoutDistance", _moveLayoutDistance);
  fields.Read("offlineSteps", offlineSteps);
}

// Lists the path to take in each area, beginning with the picked one. Entry i of the table names
// the path for area i, so entry 0 is not read, and -1 or the table's end closes the route. Pick 2
// with table {9, 0, 3} and 3 areas gives {2, 0, 3}; with {9, -1, 3} it gives {2}.
std::vector<int32_t> JackBonusGameProcessLayout::RoutePaths(int32_t pathID, const std::vector<int32_t>& lastIndexs,
                                                            size_t areas) {
  std::vector<int32_t> paths;
  int32_t c = pathID;
  for (size_t i = 0; i < areas && c != -1; ++i) {
    paths.push_back(c);
    c = i + 1 < areas && i + 1 < lastIndexs.size() ? lastIndexs[i + 1] : -1;
  }
  return paths;
}

// Tells how many of n objects to hide for a prizes, leaving at least one visible. n = 10 gives 6
// for a = 4, 0 for a = 12 and 9 for a = 0. The early return is needed because std::clamp requires
// its lower bound not to exceed the upper one, and n - 1 would be negative.
int32_t JackBonusGameProcessLayout::HiddenCount(int32_t n, int32_t a) {
  if (n <= 0) return 0;
  return std::clamp(n - a, 0, n - 1);
}

void JackBonusGameProcessLayout::Init() {
  themes::FeatureLog("BG Object Init");
  TriggerManager::Broadcast(slot_events::kShowJackLogo, TriggerType::Trigger);
}

void JackBonusGameProcessLayout::Execute(std::shared_ptr<const BetResultData> result, std::function<void()> onFinish) {
  // The sum won before this round is kept twice: _totalScore grows with each prize, while initNum
  // stays put so that GameFinish can work out this round's share.
  _totalScore = initNum = result ? mine::SumPrepareFields(result->PrepareFields) : engine::Decimal();
  themes::FeatureLog("BG Object Execute");
  _onFinish = std::move(onFinish);  // kept: the bonus ends through "BonusGameFinish"
  betResult = result;
}

// Hides the board for the first 1.5 s of the scene-change panel and takes down after 3 s the logo
// that Init raised. The back button stays hidden until GameFinish brings it back.
void JackBonusGameProcessLayout::Start() {
  themes::SetBackButtonShown(false);
  ShwoChangeScenePanel();
  if (engine::GameObject* board = _mainGame.Get()) board->SetActive(false);
  themes::Later(*this, 1.5f, [this] {
    if (engine::GameObject* board = _mainGame.Get()) board->SetActive(true);
  });
  themes::Later(*this, 3, [] { TriggerManager::Broadcast(slot_events::kShowJackLogo, TriggerType::UnTrigger); });
  for (size_t i = 0; i < _buttons.size(); ++i)
    if (engine::ui::Button* button = _buttons[i].Get()) {
      // Each listener captures its own copy of the index, because the loop variable is gone by the
      // time a button is pressed.
      const int32_t path = static_cast<int32_t>(i);
      button->onClick.AddListener(
          engine::Callback<>::Bound(static_cast<engine::Component*>(this), [this, path] { OnSelectPath(path); }));
    }
}

void JackBonusGameProcessLayout::ShwoChangeScenePanel() {
  engine::Animator* panel = _panel.Get();
  if (!panel) return;
  panel->gameObject().SetActive(true);
  panel->SetTrigger("Fast");
}

// Counts the positive awards of the current betResult: {5, 0, 8} gives 2. Without a result the
// count is 0.
int32_t JackBonusGameProcessLayout::GetAllPathDiam() const {
  int32_t a = 0;
  std::string shown;
  if (betResult)
    for (int32_t award : betResult->award)
      if (award > 0) {
        ++a;
        shown += ">>" + std::to_string(award);
      }
  engine::log::Info("awardStr:  {}", shown);
  return a;
}

void JackBonusGameProcessLayout::OnSelectPath(int32_t pathID) {
  // One pick per bonus: further taps while the reply is pending, or after it, do nothing.
  if (pending || _pathID >= 0) return;
  pending = true;
  for (auto& button : _buttons)
    if (engine::ui::Button* b = button.Get()) b->SetInteractable(false);
  // The reply can arrive after the layout has gone, so both callbacks test the handle before they
  // touch a member.
  mine::RequestStep(
      offlineSteps, offlineNext_,
      [this, alive = engine::Handle<engine::Component>(static_cast<engine::Component*>(this)),
       pathID](std::shared_ptr<const BetResultData> reply) {
        if (!alive || !reply) return;
        pending = false;
        if (SlotProcessManager* chain = SlotProcessManager::Instance()) chain->SetInitCurResult(reply);
        // Has to be set before AssembleRoute, which counts the prizes through betResult; until
        // here that still held the result given to Execute.
        betResult = reply;
        _pathID = pathID;
        for (size_t i = 0; i < _buttons.size(); ++i)
          if (engine::ui::Button* b = _buttons[i].Get()) b->gameObject().SetActive(static_cast<int32_t>(i) == pathID);
        AssembleRoute(*reply);
        // The picked button stays visible for 2 s, then the walker takes its place and sets off
        // after 3 more, about 5 s after the reply.
        themes::Later(*this, 2, [this] {
          engine::ui::Button* button =
              static_cast<size_t>(_pathID) < _buttons.size() ? _buttons[static_cast<size_t>(_pathID)].Get() : nullptr;
          if (engine::GameObject* walker = _player.Get()) {
            if (button) {
              walker->transform().SetPosition(button->transform().Position());
              button->gameObject().SetActive(false);
            }
            walker->SetActive(true);
          }
          PlayerMoving(3);
        });
      },
      [this, alive = engine::Handle<engine::Component>(static_cast<engine::Component*>(this))] {
        // No reply: the paths can be picked again.
        if (!alive) return;
        pending = false;
        for (auto& button : _buttons)
          if (engine::ui::Button* b = button.Get()) b->SetInteractable(true);
      });
}

// Builds the walk from the picked path's table. Points of successive areas are appended to one
// list, so _playerPointIndex runs across the whole route and does not restart per area. The prize
// objects of the route are then thinned out until their number matches the awards, as far as
// HiddenCount allows.
void JackBonusGameProcessLayout::AssembleRoute(const BetResultData& reply) {
  static const std::vector<int32_t> kNone;
  const std::vector<int32_t>& table = _pathID == 0   ? lastIndexs_1
                                      : _pathID == 1 ? lastIndexs_2
                                      : _pathID == 2 ? lastIndexs_3
                                      : _pathID == 3 ? lastIndexs_4
                                                     : kNone;
  const std::vector<int32_t> paths = RoutePaths(_pathID, table, _pathController.size());
  std::vector<engine::Handle<SlotMineBounsDiamond>> objects;
  for (size_t i = 0; i < paths.size(); ++i) {
    SlotJackBGPathConotroller* area = _pathController[i].Get();
    const size_t c = static_cast<size_t>(paths[i]);
    if (!area) continue;
    if (c < area->PathData.size())
      for (const SlotJackBGPointData& p : area->PathData[c].Point) _pointCollection.push_back(p);
    // Only objects that exist and are active are gathered, which is why the loop further down uses
    // their handles without a null test.
    if (c < area->BonusDataList.size())
      for (const auto& obj : area->BonusDataList[c].BonusObjList)
        if (obj && obj->gameObject().ActiveSelf()) objects.push_back(obj);
  }
  engine::log::Info("_bounsCollection 后 ：  {0} ", objects.size());
  for (const auto& obj : objects) _bounsObjCollection.push_back(obj);
  const int32_t a = GetAllPathDiam();
  const int32_t n = static_cast<int32_t>(objects.size());
  engine::log::Info("上限  ：  {0} ", n);
  engine::log::Info("vialNum  ：  {0} ", a);
  engine::log::Info("随机个数  randomNum：  {0} ", n - a);
  // More prizes than objects, or none: the draw is kept within what the route can show.
  const int32_t hide = HiddenCount(n, a);
  if (hide != n - a)
    engine::log::Warning("JackBonusGameProcessLayout: {} prizes for {} route objects; {} hidden", a, n, hide);
  std::vector<int32_t> hidden;
  // The numbers drawn are positions in objects, and the loop below compares them with i.
  if (hide > 0) {
    const int32_t range[] = {0, n};
    hidden = SlotUtility::RangRandomNum(range, hide);
  }
  std::string hiddenLog;
  for (int32_t h : hidden) hiddenLog += std::to_string(h) + " >>> ";
  engine::log::Info("这几个不显示  :  {}", hiddenLog);
  // k advances on visible objects only, so hidden ones use up no award. With four objects,
  // position 1 hidden and awards {5, 8, 3}, objects 0, 2 and 3 receive 5, 8 and 3. Where Panel has
  // no entry for an award, 1 is passed instead.
  size_t k = 0;
  for (int32_t i = 0; i < n; ++i) {
    SlotMineBounsDiamond* obj = objects[static_cast<size_t>(i)].Get();
    const bool hide_this = std::find(hidden.begin(), hidden.end(), i) != hidden.end();
    obj->gameObject().SetActive(!hide_this);
    if (hide_this) continue;
    if (k < reply.award.size() && reply.award[k] > 0)
      obj->init(engine::Decimal(reply.award[k]), k < reply.Panel.size() ? reply.Panel[k] : 1);
    ++k;
  }
}

// Starts the walker after a delay unless something newer has happened. Each call takes a fresh
// number from moveStart_, and the delayed step acts only while its number is still the latest;
// raising the counter elsewhere therefore cancels a waiting start.
void JackBonusGameProcessLayout::PlayerMoving(float delayTime) {
  const uint64_t run = ++moveStart_;
  themes::Later(*this, delayTime, [this, run] {
    if (moveStart_ == run) _isMoveing = true;
  });
}

// Moves the walker one step towards the current point and stops on reaching it. The exact
// comparison works because MoveTowards returns the target itself once it is within one step.
// Arrival does not choose the next point; that is left to OnPathSwitch.
void JackBonusGameProcessLayout::Update() {
  if (!_isMoveing) return;
  engine::GameObject* walker = _player.Get();
  if (!walker || static_cast<size_t>(_playerPointIndex) >= _pointCollection.size()) return;
  engine::GameObject* point = _pointCollection[static_cast<size_t>(_playerPointIndex)].SwitchObj.Get();
  if (!point) return;
  const engine::Vec3 target = point->transform().Position();
  const engine::Vec3 next =
      engine::Vec3::MoveTowards(walker->transform().Position(), target, _speed_Player * engine::Time::timeScale);
  walker->transform().SetPosition(next);
  if (next == target) _isMoveing = false;
}

// The prize joins _totalScore at the moment of contact, while the shown score follows when the
// flying text lands, so the total does not depend on the animation. The object is destroyed even
// for a score of 0, after its position has been copied to the text.
void JackBonusGameProcessLayout::OnBonusObj(engine::Decimal score, engine::GameObject& obj) {
  engine::log::Info("score:  {0}", score.ToString());
  if (score > engine::Decimal()) {
    _totalScore += score;
    if (_flyMoney) {
      engine::GameObject* text = engine::Instantiate(_flyMoney, _uiLayout ? &_uiLayout->transform() : nullptr, false);
      if (text) {
        text->transform().SetPosition(obj.transform().Position());
        if (auto* label = text->GetComponentInChildren<engine::ui::Text>(true))
          label->SetText(engine::Format(score, "N2"));
        StartCoroutine(flyObject(engine::Handle<engine::GameObject>(text)));
      }
    }
  }
  engine::Destroy(&obj);
}

// Turns the walker to the next point after a pause of 0.1 s. At the last point the index and
// _isMoveing stay as they are, so a walker still under way finishes its move.
void JackBonusGameProcessLayout::OnPathSwitch() {
  ++moveStart_;  // the pending move start stops
  if (_playerPointIndex + 1 >= static_cast<int32_t>(_pointCollection.size())) {
    engine::log::Info(">>> 沒有下一個路徑指示器");
    return;
  }
  ++_playerPointIndex;
  _isMoveing = false;
  PlayerMoving(0.1f);
}

// Tells the end of an area from the end of the route by the points left. With 6 points, index 3
// still has some ahead and the board scrolls on, while index 5 is the last and the round finishes.
void JackBonusGameProcessLayout::OnPathEnd() {
  if (_playerPointIndex + 1 < static_cast<int32_t>(_pointCollection.size())) {
    _isMoveing = false;
    ++moveStart_;
    if (_playerStep + 1 < static_cast<int32_t>(_pathController.size())) StartCoroutine(IMoveAllLayout());
    else engine::log::Info(">>> 沒有下一個區域");
    return;
  }
  // A further contact with the end must not start GameFinish twice, as that would report the win
  // again.
  if (finishing_) return;
  finishing_ = true;
  engine::log::Info(">>> 遊戲結束");
  _isMoveing = false;
  StartCoroutine(GameFinish());
}

// Scrolls the layers to a target worked out once from the first layer's starting place. That layer
// alone decides when the scroll is over; only then does the area step advance and the walker set
// off, 1 s later. If the first layer disappears, the routine ends without restarting the walker.
engine::Routine JackBonusGameProcessLayout::IMoveAllLayout() {
  if (_moveLayouts.empty() || !_moveLayouts.front()) co_return;
  engine::Vec3 target = _moveLayouts.front()->transform().localPosition;
  target.y += _moveLayoutDistance;
  while (true) {
    co_await engine::EndOfFrame{};
    engine::GameObject* first = _moveLayouts.front().Get();
    if (!first) co_return;
    const engine::Vec3 d = first->transform().localPosition - target;
    // Compares squared lengths and so spares a square root: 1e-10 corresponds to a distance of
    // 1e-5.
    if (d.x * d.x + d.y * d.y + d.z * d.z < 1e-10f) break;
    for (auto& layer : _moveLayouts)
      if (layer)
        layer->transform().localPosition =
            engine::Vec3::MoveTowards(layer->transform().localPosition, target, _speed_Scenes);
  }
  ++_playerStep;
  PlayerMoving(1);
}

// Carries the prize text along an arc to the score board. The arc's centre is the midpoint moved
// by _centerOffset: from (0, 0) to (10, 0) with offset (0, 1) it is (5, -1), and turning from (-5,
// 1) to (5, 1) around it bends the path upwards. _speed_FlyObj acts as the flight time in seconds.
engine::Routine JackBonusGameProcessLayout::flyObject(engine::Handle<engine::GameObject> text) {
  const double start = engine::Time::time;
  const engine::Vec3 from = text ? text->transform().Position() : engine::Vec3{};
  const engine::Vec3 board = _boardObj ? _boardObj->transform().Position() : from;
  const engine::Vec3 centre = (from + board) * 0.5f - _centerOffset;  // the arc's centre
  // Both handles are tested on every pass, since either object may be destroyed while the routine
  // waits for the next frame.
  while (text && _boardObj &&
         engine::Vec3::Distance(text->transform().Position(), _boardObj->transform().Position()) > 1) {
    const float t = _speed_FlyObj > 0 ? static_cast<float>(engine::Time::time - start) / _speed_FlyObj : 1;
    text->transform().SetPosition(centre + mine::Slerp(from - centre, _boardObj->transform().Position() - centre, t));
    co_await engine::EndOfFrame{};
  }
  // Reads the total on landing, so prizes collected during the flight are already included.
  if (TextScrollNumber* score = _scoreText.Get())
    score->ScrollNumber(_totalScore, engine::Decimal(3), true, true, false);
  if (text) engine::Destroy(text.Get());
}

// Closes the round after 2.5 s, sending the amounts before BonusGameFinish. With 20 brought in and
// 45 won here, the first broadcast carries 65 and the second 45. The board outlives the
// announcement by 1.5 s while the scene-change panel plays.
engine::Routine JackBonusGameProcessLayout::GameFinish() {
  co_await engine::WaitForSeconds{2.5f};
  ShwoChangeScenePanel();
  TriggerManager::Broadcast(TriggerIDCollection::SlotGameManager::UpdateTotalWinForBG, TriggerType::Trigger,
                            _totalScore.ToString());
  TriggerManager::Broadcast(TriggerIDCollection::SlotGameUI::UpdateTotalWinUI, TriggerType::Trigger,
                            (_totalScore - initNum).ToString());
  TriggerManager::Broadcast(TriggerIDCollection::SlotGameManager::BonusGameFinish, TriggerType::Trigger);
  TriggerManager::Broadcast(slot_events::kDCG001_001, TriggerType::Trigger);
  co_await engine::WaitForSeconds{1.5f};
  themes::SetBackButtonShown(true);
  engine::Destroy(&gameObject());
}
