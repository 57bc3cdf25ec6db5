/*
 * Runs the lobby screen from waking to teardown. Waking attaches the listeners first and builds
 * the tiles last, so the start-game handler works from a tile list that stays empty until that
 * final step. Button presses build an open-data object and pass it to the stacked panel system.
 * The inbox is the exception: it first sends a request and opens its panel from the reply. Scroll
 * values are turned into a dot index, and teardown removes the listeners, drops the bus connection
 * and stops the coroutines.
 */
#include "lobby/hub/ui_lobby.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <nlohmann/json.hpp>

#include "engine/log.h"
#include "framework/events/delay_do.h"
#include "framework/events/trigger_id_collection.h"
#include "framework/events/trigger_manager.h"
#include "framework/flow/boot_states.h"
#include "framework/flow/scene_loading.h"
#include "framework/ui/hint_node.h"
#include "lobby/hub/game_select.h"
#include "lobby/profile/ui_lobby_main.h"
#include "message.pb.h"
#include "net/helpers/mailbox_socket_helper.h"
#include "net/socket_helper_collector.h"

namespace {

constexpr std::string_view kOnStartGame = TriggerIDCollection::LobbyUI::OnStartGame;
constexpr float kIconFirstWait = 3.f;
constexpr float kIconStepWait = 2.f;

// Opens a lobby panel of the hub: from the panel cache, with no loaded callback.
void OpenPanel(std::string_view scene, std::shared_ptr<StackableInfoBase> data, bool topLayer = false) {
  StackableUISystem::OpenStackableUI<StackableUIBase>(std::string(scene), std::move(data), {}, /*isPreload=*/true,
                                                      topLayer);
}

}  // namespace

// The quoted names are the keys the values are looked up by, so a member can be renamed freely as
// long as its string stays the same.
void GameSelectData::ReadFields(engine::Fields& fields) {
  fields.Read("ID", ID);
  fields.Read("ShowJP", ShowJP);
  fields.Read("Obj", Obj);
}

// ---- lifecycle ----------------------------------------------------------------------------

void UILobby::Awake() {
  InitButtons();
  AddListeners();
  PlayIconAnimation();
  InitState();
  InitGameSelectObj();
}

// The delayed action holds a handle instead of `this`, so it does nothing if the lobby is gone
// when the delay ends. The delay is read here once; changing _adDelaySeconds later has no effect
// on a wait already started.
void UILobby::Start() {
  StartCoroutine(DelayDoFunc::DelayDo(
      [self = engine::Handle<UILobby>(this)] {
        if (UILobby* lobby = self.Get()) lobby->ShowFirstRunActivity();
      },
      _adDelaySeconds));
}

// Undoes what Awake and Start set up. The callbacks and the bus connection refer to this object,
// so they must be gone before it is; stopping the coroutines ends both the icon loop and a popup
// delay still pending.
void UILobby::OnDestroy() {
  RemoveButtons();
  if (engine::ui::Slider* scroll = _gameSelectScroll.Get())
    scroll->onValueChanged.RemoveListener(
        engine::Callback<const nlohmann::json&>::Bind(this, &UILobby::OnScrollArgument));
  _startGame.Reset();
  StopAllCoroutines();
}

// ---- buttons ------------------------------------------------------------------------------

void UILobby::InitButtons() {
  // A button the scene does not supply is skipped, so a layout without one of the features still
  // wakes normally.
  auto wire = [this](engine::Handle<engine::ui::Button>& button, void (UILobby::*handler)()) {
    if (engine::ui::Button* b = button.Get()) b->onClick.AddListener(engine::Callback<>::Bind(this, handler));
  };
  wire(ButtonInbox, &UILobby::OnPressButtonInbox);
  wire(ButtonNews, &UILobby::OnPressButtonNews);
  wire(ButtonRank, &UILobby::OnPressButtonRank);
  wire(ButtonChat, &UILobby::OnPressButtonChat);
  wire(ButtonVIP, &UILobby::OnPressButtonVip);
  wire(ButtonMain, &UILobby::OnPressButtonMain);
  wire(ButtonTreasure, &UILobby::OnPressTreasure);
  wire(ButtonActivity, &UILobby::OnPressActivity);
}

// Each removal builds a new callback from the same object and method that InitButtons used. The
// two lists must therefore stay in step: a pair added to one and not the other leaves a listener
// behind on its button.
void UILobby::RemoveButtons() {
  auto unwire = [this](engine::Handle<engine::ui::Button>& button, void (UILobby::*handler)()) {
    if (engine::ui::Button* b = button.Get()) b->onClick.RemoveListener(engine::Callback<>::Bind(this, handler));
  };
  unwire(ButtonInbox, &UILobby::OnPressButtonInbox);
  unwire(ButtonNews, &UILobby::OnPressButtonNews);
  unwire(ButtonRank, &UILobby::OnPressButtonRank);
  unwire(ButtonChat, &UILobby::OnPressButtonChat);
  unwire(ButtonVIP, &UILobby::OnPressButtonVip);
  unwire(ButtonMain, &UILobby::OnPressButtonMain);
  unwire(ButtonTreasure, &UILobby::OnPressTreasure);
  unwire(ButtonActivity, &UILobby::OnPressActivity);
}

void UILobby::OnPressButtonInbox() {
  engine::log::Info("按下Inbox按鈕");
  net::SocketHelperCollector* helpers = net::SocketHelperCollector::Instance.Get();
  net::MailboxSocketHelper* mailbox = helpers ? helpers->MailboxHelper.Get() : nullptr;
  if (mailbox == nullptr) {
    engine::log::Warning("[UILobby] no mailbox helper: the inbox cannot ask for its collect list");
    return;
  }
  // The click ends here; the panel opens only when OnCollectList receives the reply, so a press
  // with no answer shows nothing.
  mailbox->Send_GetCollectList(net::MailboxSocketHelper::GetMessageCallback::Bind(this, &UILobby::OnCollectList));
}

// The badges and the panel are both filled from this one reply, so the numbers on the badges agree
// with the list the player is about to see.
void UILobby::OnCollectList(const lbyproto::GetMessageRsp& reply) {
  const InboxCounts counts = CountInbox(reply);
  HintNodeSystem::SetSelfValue(HintNodeKey::KeyInboxCollect, counts.gifts);
  HintNodeSystem::SetSelfValue(HintNodeKey::KeyInboxRequest, counts.requests);
  OpenPanel(SceneName::LobbyInbox, LobbyInboxUIData::ConvertToData(reply, LobbyInboxUIData::TabType::Collect));
}

void UILobby::OnPressButtonNews() {
  engine::log::Info("按下News按鈕");
  // The activity button passes this same shared object, not a copy, so a change made to it through
  // one panel is visible to the other.
  OpenPanel(SceneName::LobbyNews, TestNewsData);
}

void UILobby::OnPressButtonRank() {
  engine::log::Info("按下Rank按鈕");
  auto data = std::make_shared<LobbyRankUIData>(LobbyRankUIData::TabType::Today);
  OpenPanel(SceneName::LobbyRank, data);
}

void UILobby::OnPressButtonChat() {
  engine::log::Info("按下Chat按鈕");
  auto data = std::make_shared<LobbyChatUIData>();
  data->ChatType = LobbyChatUIData::Type::Preset;
  OpenPanel(SceneName::LobbyChat, data);
}

void UILobby::OnPressButtonVip() {
  engine::log::Info("按下Vip按鈕");
  OpenPanel(SceneName::LobbyVip, std::make_shared<LobbyVipUIData>());
}

void UILobby::OnPressButtonMain() {
  engine::log::Info("按下Main按鈕");
  auto data = std::make_shared<UILobbyMainData>();
  data->CanEditName = true;
  OpenPanel(SceneName::LobbyMain, data);
}

void UILobby::OnPressTreasure() {
  if (engine::GameObject* treasure = _treasureObj.Get()) treasure->SetActive(true);
}

void UILobby::OnPressActivity() {
  engine::log::Info("按下Activity按鈕");
  OpenPanel(SceneName::LobbyActivity, TestNewsData);
}

void UILobby::OnPressButtonShop(int32_t page) {
  engine::log::Info("按下Shop按鈕");
  auto data = std::make_shared<LobbyShopUIData>();
  data->Page = ShopPageOf(page);
  // Outside the lobby another screen may be in front, so the shop asks for the top layer there;
  // inside the lobby it stacks like the other panels.
  OpenPanel(SceneName::LobbyShop, data,
            /*topLayer=*/!Zolv::Varemo::GameFlow::LobbyState::IsInLobby);
}

// ---- bus, scroll and dots -------------------------------------------------------------------

void UILobby::AddListeners() {
  if (engine::ui::Slider* scroll = _gameSelectScroll.Get())
    scroll->onValueChanged.AddListener(engine::Callback<const nlohmann::json&>::Bind(this, &UILobby::OnScrollArgument));
  _startGame = TriggerManager::Connect(kOnStartGame, TriggerCallBack::Bind(this, &UILobby::OnStartGame), {});
}

// The slider reports its value as JSON. Anything that is not a number is dropped here, because
// converting it to float would throw.
void UILobby::OnScrollArgument(const nlohmann::json& value) {
  if (value.is_number()) OnGameScrollValueChange(value.get<float>());
}

// IDs are compared as text, so "12" finds game 12 while "012" or " 12" finds nothing. If two tiles
// carry the same ID, the first one built answers. The tile's current state decides between
// download and start, which lets the sender stay unaware of whether the game is installed.
void UILobby::OnStartGame(const std::string& s, const engine::Boxed&) {
  auto it = std::find_if(GameSelectButtonList.begin(), GameSelectButtonList.end(),
                         [&](const GameSelectButton& b) { return std::to_string(b.ID) == s; });
  if (it == GameSelectButtonList.end()) return;
  GameSelect* tile = it->Btn.Get();
  if (tile == nullptr) return;
  switch (tile->State()) {
    case GameSelect::GameState::NeedDownload: tile->OnPressDownloadButton(); break;
    case GameSelect::GameState::AlreadyDownload: tile->OnPressStartButton(); break;
    case GameSelect::GameState::Downloading: break;
  }
}

int32_t UILobby::DotIndex(float scrollValue, int32_t total) {
  // Without dots there is no page to highlight (and no page width to divide by).
  if (total <= 0) return -1;
  if (!(scrollValue < 1.f)) return total - 1;  // 1 or more, and NaN, is the last page
  const float v = std::max(scrollValue, 0.f);
  // Each dot covers an equal share of the range: with 4 dots a share is 0.25, so 0.5 gives index 2
  // and 0.74 also gives 2. A negative value was raised to 0 and gives the first dot. The clamp
  // below catches rounding that would push a value just under 1 to `total`.
  const auto index = static_cast<int32_t>(v / (1.f / static_cast<float>(total)));
  return std::clamp(index, 0, total - 1);
}

void UILobby::OnGameScrollValueChange(float scrollValue) {
  UIIndexState* dots = _state.Get();
  if (dots == nullptr) return;
  dots->SpawnIndexItems(_totalState);
  const int32_t index = DotIndex(scrollValue, _totalState);
  if (index >= 0) dots->ShowHighLight(index);
}

void UILobby::InitState() {
  if (UIIndexState* dots = _state.Get()) {
    dots->SpawnIndexItems(_totalState);
    if (_totalState > 0) dots->ShowHighLight(0);
  }
}

// ---- tiles ----------------------------------------------------------------------------------

void UILobby::InitGameSelectObj() {
  // Tiles are created in the order of GameSelectSort, not of the catalogue. An ID with no
  // catalogue entry or no template is passed over, so the list can be shorter than the sort order
  // and its positions must not be used as indexes into it.
  engine::GameObject* parent = _gameConnect.Get();
  for (int32_t id : GameSelectSort) {
    auto entry = std::find_if(GameSelectList.begin(), GameSelectList.end(),
                              [id](const GameSelectData& d) { return d.ID == id; });
    if (entry == GameSelectList.end() || entry->Obj.Empty()) continue;
    engine::GameObject* obj = engine::Instantiate(entry->Obj, parent ? &parent->transform() : nullptr);
    if (obj == nullptr) continue;  // the template's own error line names it
    engine::Transform& t = obj->transform();
    // The local placement is reset after parenting, so offsets, scale or rotation saved in the
    // template do not carry over into the tile list.
    t.localPosition = {0, 0, 0};
    t.localScale = {1, 1, 1};
    t.localRotation = engine::Quat::Identity();
    GameSelect* tile = obj->GetComponent<GameSelect>();
    // A template without the component leaves its object in the scene but out of
    // GameSelectButtonList, so start requests cannot reach it.
    if (tile == nullptr) {
      engine::log::Error("[UILobby] the tile template of game {} has no GameSelect", id);
      continue;
    }
    tile->SetGameID(id);
    tile->SetObjJP(entry->ShowJP);
    GameSelectButtonList.push_back(GameSelectButton{id, engine::Handle<GameSelect>(tile)});
  }
}

// ---- icons and the first-run popup ------------------------------------------------------------

void UILobby::PlayIconAnimation() {
  // Stopping the old routine first keeps a single loop alive; two would fire the triggers at
  // overlapping times.
  if (_iconRoutine.Running()) StopCoroutine(_iconRoutine);
  _iconRoutine = StartCoroutine(IconLoop());
}

// With three icons the triggers fire at 3, 5 and 7 seconds, and the next pass starts with the
// first icon at 12: 2 seconds after the last icon plus the 3 second lead. That lead is waited even
// when IconList is empty, so the endless loop always yields. Missing icons still use up their 2
// second step, which keeps the rhythm of the others.
engine::Routine UILobby::IconLoop() {
  for (;;) {
    co_await engine::WaitForSeconds{kIconFirstWait};
    for (size_t i = 0; i < IconList.size(); ++i) {
      if (engine::Animator* icon = IconList[i].Get()) icon->SetTrigger("Unlock");
      co_await engine::WaitForSeconds{kIconStepWait};
    }
  }
}

void UILobby::ShowFirstRunActivity() {
  // The flag is static, so it outlives this object and a lobby loaded again later does not repeat
  // the popup.
  if (!_isFristLoginIn) return;
  _isFristLoginIn = false;
  OnPressActivity();
  engine::log::Info(">>> Show Activity");
}

// State matters for gifts only. A list with one unclaimed reward, one collected friend gift and
// two friend requests gives gifts 1 and requests 2; a collected gift falls through both tests, and
// a request counts whatever its state.
InboxCounts UILobby::CountInbox(const lbyproto::GetMessageRsp& reply) {
  InboxCounts counts;
  for (const lbyproto::Message& m : reply.list()) {
    if ((m.kind() == lbyproto::Reward || m.kind() == lbyproto::FriendGift) && m.state() != lbyproto::Collected)
      ++counts.gifts;
    else if (m.kind() == lbyproto::FriendAddRequest) ++counts.requests;
  }
  return counts;
}

void UILobby::ReadFields(engine::Fields& fields) {
  fields.Read("ButtonInbox", ButtonInbox);
  fields.Read("ButtonNews", ButtonNews);
  fields.Read("ButtonRank", ButtonRank);
  fields.Read("ButtonChat", ButtonChat);
  fields.Read("ButtonVIP", ButtonVIP);
  fields.Read("ButtonMain", ButtonMain);
  fields.Read("ButtonTreasure", ButtonTreasure);
  fields.Read("ButtonActivity", ButtonActivity);
  fields.Read("IconList", IconList);
  fields.Read("_treasureObj", _treasureObj);
  fields.Read("_gameSelectScroll", _gameSelectScroll);
  fields.Read("_gameConnect", _gameConnect);
  fields.Read("_state", _state);
  fields.Read("_totalState", _totalState);
  fields.Read("GameSelectSort", GameSelectSort);
  fields.Read("GameSelectList", GameSelectList);
  // The pages are read into the existing object, so pointers already shared with a panel stay
  // valid.
  if (TestNewsData) fields.Read("TestNewsData", *TestNewsData);
  fields.Read("_adDelaySeconds", _adDelaySeconds);
}

// Matching is exact and case-sensitive. Unlike ShopPageOf, an unknown name yields no value rather
// than the coin page, so the reader of the data can tell that it was wrong.
std::optional<ShopOpenPage> engine::EnumNames<ShopOpenPage>::Parse(std::string_view name) {
  if (name == "Coin") return ShopOpenPage::Coin;
  if (name == "Emerald") return ShopOpenPage::Emerald;
  if (name == "Boostme") return ShopOpenPage::Boostme;
  return std::nullopt;
}

// The number is compared with known pages instead of being cast, so 7 or -1 becomes Coin and never
// an enum value without a name.
ShopOpenPage ShopPageOf(int32_t page) {
  if (page == static_cast<int32_t>(ShopOpenPage::Emerald)) return ShopOpenPage::Emerald;
  if (page == static_cast<int32_t>(ShopOpenPage::Boostme)) return ShopOpenPage::Boostme;
  return ShopOpenPage::Coin;
}
