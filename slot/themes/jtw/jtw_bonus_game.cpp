/*
 * Runs the wheel bonus as a loop over a queue of icons. Execute fills _resultIcons from the
 * triggering panel, StartBonusGame takes one icon and scrolls the wheel to a card, and OnEndScroll
 * presents that card by its result type. OnResultShowed then starts the next spin, hands over to
 * the free game or finishes, judging by what is left in the queue. spinning_ and finished_ keep
 * these steps from overlapping. Init has to come first, since it gives the wheel its cards and
 * queues the preset targets.
 */
#include "slot/themes/jtw/jtw_bonus_game.h"

#include <algorithm>
#include <utility>

#include "engine/effects/particle_system.h"
#include "engine/fields.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine/ui/sprite.h"
#include "framework/events/trigger_id_collection.h"
#include "framework/events/trigger_manager.h"
#include "slot/engine/slot_process_manager.h"
#include "slot/engine/slot_utility.h"
#include "slot/themes/collect/prize_flight.h"
#include "slot/themes/common/theme_support.h"

void JTWBonusGameProcessLayout::ReadFields(engine::Fields& f) {
  f.Read("_optManager", _optManager);
  f.Read("_demoDatas", _demoDatas);
  f.Read("_resultTypes", _resultTypes);
  f.Read("_useInspectorTargetIndex", _useInspectorTargetIndex);
  f.Read("_demoTargets", _demoTargets);
  f.Read("_endPanel", _endPanel);
  f.Read("_scrollText", _scrollText);
  f.Read("_endTitle", _endTitle);
  f.Read("_endTitleSprite", _endTitleSprite);
  f.Read("_h2", _h2);
  f.Read("_h3", _h3);
  f.Read("_h4", _h4);
  f.Read("_h5", _h5);
  f.Read("_frameParticle", _frameParticle);
  f.Read("_explodeParticle", _explodeParticle);
  f.Read("_flyParticle", _flyParticle);
  f.Read("_frameParticleRoot", _frameParticleRoot);
  f.Read("_particleRoot", _particleRoot);
  f.Read("_particleEnd", _particleEnd);
  f.Read("_endBackgroundObject", _endBackgroundObject);
  f.Read("_endMaskObject", _endMaskObject);
  f.Read("_triggerVsIcons", _triggerVsIcons);
  f.Read("_bgCount", _bgCount);
}

void JTWBonusGameProcessLayout::Init() {
  if (_optManager) _optManager->Init(_demoDatas);
  TriggerManager::Broadcast(TriggerIDCollection::SlotGameUI::CollectMoveUIUpper, TriggerType::Trigger);
  _demoTargetIndex.assign(_demoTargets.begin(), _demoTargets.end());
}

void JTWBonusGameProcessLayout::Execute(std::shared_ptr<const BetResultData> result, std::function<void()> onFinish) {
  _onFinish = std::move(onFinish);
  _cacheResult = std::move(result);
  _resultIcons.clear();
  if (_cacheResult)
    for (size_t i = 0; i < _cacheResult->Panel.size(); ++i) {
      const int32_t icon = _cacheResult->Panel[i];
      // An icon earns a spin only if its cell also has a positive logo value; cells past the end
      // of Logos count as having none. With Panel {3, 7, 5}, Logos {1, 1, 0} and the default
      // trigger icons, only the 3 is queued.
      const bool logo = i < _cacheResult->Logos.size() && _cacheResult->Logos[i] > 0;
      if (logo && std::find(_triggerVsIcons.begin(), _triggerVsIcons.end(), icon) != _triggerVsIcons.end())
        _resultIcons.push_back(icon);
    }
  if (_bgCount) _bgCount->SetText(std::to_string(_resultIcons.size()));
  engine::log::Info("BG中獎{}次", _resultIcons.size());
  if (_resultIcons.empty()) {
    engine::log::Warning("無悟空/無VS圖標之H2~H5，不應該啟動BG，資料有誤");
    Finish(0);  // the round goes on without the bonus
    return;
  }
  ShowBanner(_resultIcons.front());
  themes::Later(*this, 1.5f, [this] { StartBonusGame(); });
}

void JTWBonusGameProcessLayout::ShowBanner(int32_t icon) {
  // The table is in icon order, so entry k belongs to icon k + 2: icon 4 shows _h4 and hides the
  // other three. An icon outside 2 to 5 hides all four.
  const engine::Handle<engine::GameObject>* banners[] = {&_h2, &_h3, &_h4, &_h5};
  for (int32_t k = 0; k < 4; ++k)
    if (engine::GameObject* banner = banners[k]->Get()) banner->SetActive(k + 2 == icon);
}

void JTWBonusGameProcessLayout::StartBonusGame() {
  if (spinning_ || _resultIcons.empty() || !_optManager) return;
  // Shown before the pop, so the number includes the spin about to start: two queued icons show 2,
  // then 1.
  if (_bgCount) _bgCount->SetText(std::to_string(_resultIcons.size()));
  const int32_t icon = _resultIcons.front();
  _resultIcons.pop_front();
  ShowBanner(icon);
  const int32_t cards = static_cast<int32_t>(_demoDatas.size());
  // Preset targets are used up from front to back; once the queue is empty, later spins pick at
  // random.
  if (_useInspectorTargetIndex && !_demoTargetIndex.empty()) {
    _targetIndex = _demoTargetIndex.front();
    _demoTargetIndex.pop_front();
  } else {
    _targetIndex = engine::Random::Range(0, std::max(cards - 1, 1));
  }
  // While spinning_ is set, StartBonusGame and OnResultShowed return at once; OnEndScroll clears
  // it.
  spinning_ = _optManager->ScrollToIndex(_targetIndex, [this] { OnEndScroll(); });
}

void JTWBonusGameProcessLayout::OnEndScroll() {
  spinning_ = false;
  // The frame effect is created at the first stop and only replayed at later ones.
  if (!_frameObject && _frameParticle)
    _frameObject = engine::Instantiate(_frameParticle, _frameParticleRoot ? &_frameParticleRoot->transform() : nullptr);
  if (_frameObject)
    if (auto* ps = _frameObject->GetComponent<engine::effects::ParticleSystem>()) ps->Play();
  // A copy, because the delayed callbacks below use the card after this method has returned. An
  // index outside the list gives a default card, and a missing result type counts as CustomMoney.
  const OptionLayoutData card = _targetIndex >= 0 && static_cast<size_t>(_targetIndex) < _demoDatas.size()
                                    ? _demoDatas[static_cast<size_t>(_targetIndex)]
                                    : OptionLayoutData{};
  const bool titlePicture = !card.TitleSprite.empty();
  if (_endTitleSprite) {
    _endTitleSprite->gameObject().SetActive(titlePicture);
    if (titlePicture) _endTitleSprite->SetSprite(engine::ui::SpriteAtlasLibrary::FindSprite(card.TitleSprite));
  }
  if (_endTitle) {
    _endTitle->gameObject().SetActive(!titlePicture);
    _endTitle->SetText(card.Title);
  }
  if (_scrollText) _scrollText->SetText(0);
  const JTWBonusGameResultType type = _targetIndex >= 0 && static_cast<size_t>(_targetIndex) < _resultTypes.size()
                                          ? _resultTypes[static_cast<size_t>(_targetIndex)]
                                          : JTWBonusGameResultType::CustomMoney;
  const engine::Decimal money(card.Money);
  auto roll = [this, money] {
    if (_scrollText) _scrollText->ScrollNumber(money, engine::Decimal(2), true, true, true);
  };
  // The order of panel and flight depends on the type. JPMoney opens the panel, rolls the number
  // and sends the flight 2.2 s later; CustomMoney sends the flight first and opens the panel after
  // 2.2 s. JPMoneyAndFG runs like JPMoney but also broadcasts the amount to the total win at once.
  switch (type) {
    case JTWBonusGameResultType::JPMoney:
      OpenEndPanel(true, true);
      roll();
      themes::Later(*this, 2.2f, [this, card] { CollectGoldMoney(static_cast<float>(card.Money)); });
      break;
    case JTWBonusGameResultType::CustomMoney:
      CollectGoldMoney(static_cast<float>(card.Money));
      themes::Later(*this, 2.2f, [this] { OpenEndPanel(true, false); });
      break;
    case JTWBonusGameResultType::JPMoneyAndFG:
      TriggerManager::Broadcast(TriggerIDCollection::SlotGameManager::UpdateTotalWin, TriggerType::Trigger,
                                std::to_string(card.Money));
      OpenEndPanel(true, true);
      engine::log::Info("JPFG打開EndPanel");
      roll();
      themes::Later(*this, 2.2f, [this, card] { CollectGoldMoney(static_cast<float>(card.Money)); });
      break;
    case JTWBonusGameResultType::FG: themes::Later(*this, 1, [this] { GoToFG(); }); break;
  }
  // Kept for OnResultShowed, which is called later and chooses the next step by it.
  _currentResultType = type;
}

void JTWBonusGameProcessLayout::OnResultShowed() {
  if (finished_ || spinning_) return;
  switch (_currentResultType) {
    case JTWBonusGameResultType::JPMoney:
    case JTWBonusGameResultType::CustomMoney:
      if (!_resultIcons.empty()) {
        OpenEndPanel(false, false);
        StartBonusGame();
      } else {
        Finish(0);
      }
      break;
    case JTWBonusGameResultType::JPMoneyAndFG:
      if (!_resultIcons.empty()) {
        // Spins are left, so the object is hidden rather than finished; the callback that GoToFG
        // hands over shows it again.
        themes::Later(*this, 2, [this] { gameObject().SetActive(false); });
        GoToFG();
      } else {
        GoToFG();
        Finish(2);
      }
      break;
    case JTWBonusGameResultType::FG: break;
  }
}

void JTWBonusGameProcessLayout::GoToFG() {
  engine::log::Info("開啟FG");
  const SlotGameConfig* config = SlotUtility::CurrentSlotConfig();
  SlotProcessManager* chain = SlotProcessManager::Instance();
  if (!config || !chain) return;
  // The loops have no break, so the last matching entry wins if the type is configured more than
  // once.
  int index = -1;
  for (size_t i = 0; i < config->ProcessSetting.size(); ++i)
    if (config->ProcessSetting[i].Type == SlotProcessType::ScatterGame) index = static_cast<int>(i);
  if (index < 0)  // a machine without a scatter feature hands over to its free game
    for (size_t i = 0; i < config->ProcessSetting.size(); ++i)
      if (config->ProcessSetting[i].Type == SlotProcessType::FreeGame) index = static_cast<int>(i);
  engine::log::Info("FG index {}", index);
  SlotResultProcessHandlerBase* handler = index >= 0 ? chain->GetProcess(index) : nullptr;
  if (!handler) return;
  if (!_resultIcons.empty()) {
    // The callback may run after this layout is gone, so it tests the watch before touching a
    // member.
    const std::weak_ptr<const void> alive = engine::Component::Watch();
    handler->GenerateLayoutData([this, alive] {
      if (alive.expired()) return;
      gameObject().SetActive(true);
      OpenEndPanel(false, true);
    });
  } else {
    handler->GenerateLayoutData({});
  }
}

void JTWBonusGameProcessLayout::OpenEndPanel(bool isActive, bool backgroundActive) {
  if (_endPanel) _endPanel->SetActive(isActive);
  if (_endMaskObject) _endMaskObject->SetActive(backgroundActive);
  if (_endBackgroundObject) _endBackgroundObject->SetActive(backgroundActive);
}

// Nothing here waits for the flight to end; OnEndScroll spaces flight and panel by fixed delays
// instead.
void JTWBonusGameProcessLayout::CollectGoldMoney(float winMoney) {
  themes::PrizeFlight flight;
  flight.glow = _flyParticle;
  flight.launch = nullptr;
  flight.flyParent = _frameParticleRoot.Get();
  flight.keepWorld = false;
  flight.target = _particleEnd.Get();
  flight.burst = _explodeParticle;
  flight.burstParent = _particleRoot.Get();
  flight.burstSeconds = 0.8f;
  flight.amount = engine::Decimal::FromFloat(winMoney).ToString();
  StartCoroutine(themes::FlyPrize(std::move(flight), {}));
}

void JTWBonusGameProcessLayout::Finish(float delay) {
  if (finished_) return;
  // Set before the delay, so a second call during the wait cannot schedule the continuation again.
  finished_ = true;
  themes::Later(*this, delay, [this] {
    // Moved to a local, so the callback no longer depends on this object while it runs; the object
    // is destroyed after it returns.
    std::function<void()> finish = std::move(_onFinish);
    if (finish) finish();
    engine::Destroy(&gameObject());
  });
}
