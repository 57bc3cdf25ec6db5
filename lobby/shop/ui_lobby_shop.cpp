/*
 * Runs the shop panel: package rows, purchases, the free-coin bonus and the sideways paging.
 * OnEnable requests the shop list, and OnShopList passes it to the bonus corner and to Parse,
 * which rebuilds the rows and points their OnBuy at Buy. A purchase runs from Buy through OnOrder
 * to the SDK bridge; _orderPending admits one at a time, and EndPurchase is where its mask is
 * lifted. A bonus claim runs from GetFreeCoin through OnBonus to a coin flight and a fresh list.
 * _navigation and MoveTo slide the content, and checkItemMark derives the highlighted mark from
 * its position.
 */
#include "lobby/shop/ui_lobby_shop.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/format.h"
#include "engine/log.h"
#include "engine/smooth_damp.h"
#include "engine/ui/sprite.h"
#include "framework/account/player_account_data.h"
#include "framework/events/framework_events.h"
#include "framework/events/trigger_id_collection.h"
#include "framework/events/trigger_manager.h"
#include "framework/flow/scene_loading.h"
#include "framework/localisation/language.h"
#include "framework/native/native_bridge.h"
#include "framework/ui/dialogs.h"
#include "lobby/hub/ui_lobby.h"
#include "lobby/lobby_events.h"
#include "lobby/rewards/countdown_text.h"
#include "lobby/rewards/floating_coin.h"
#include "net/helpers/lobby_socket_helper.h"
#include "net/helpers/shop_socket_helper.h"
#include "net/socket_helper_collector.h"

using Zolv::Varemo::DataStructure::PlayerAccountData;

namespace {

// Null when the collector or its shop helper is missing; callers check before sending.
net::ShopSocketHelper* ShopHelper() {
  net::SocketHelperCollector* helpers = net::SocketHelperCollector::Instance.Get();
  return helpers ? helpers->ShopHelper.Get() : nullptr;
}

void Toast(const std::string& key) {
  Language* language = Language::Instance();
  // Without a Language the hint shows the key itself.
  KvetCore::HintSystem::Hint(KvetCore::HintType::Float, language ? language->GetText(key) : key);
}

void SetText(engine::Handle<engine::ui::Text>& h, const std::string& text) {
  if (engine::ui::Text* t = h.Get()) t->SetText(text);
}

}  // namespace

// ---- bonus data and price ------------------------------------------------------------------

std::vector<ShopItemBonusData> ShopItemBonusData::Parse(const std::string& json) {
  std::vector<ShopItemBonusData> out;
  // No text simply means no bonus, so no warning is logged.
  if (json.empty()) return out;
  // With exceptions off, malformed text gives a discarded value, so a broken list costs a row its
  // bonus and not the whole shop.
  nlohmann::json data = nlohmann::json::parse(json, nullptr, /*allow_exceptions=*/false);
  if (data.is_discarded() || !data.is_array()) {
    engine::log::Warning("[UIShopItem] a package's bonus list is not a JSON array; no bonus shown");
    return out;
  }
  for (const nlohmann::json& entry : data) {
    // One bad entry is passed over and the others still count.
    if (!entry.is_object()) continue;
    ShopItemBonusData bonus;
    if (auto t = entry.find("type"); t != entry.end() && t->is_string()) bonus.type = t->get<std::string>();
    if (auto a = entry.find("amount"); a != entry.end()) {
      // The amount may be text or a whole number, and both end as text: 5000 and "5000" give the
      // same. Any other kind, such as 1.5, leaves the amount as it was constructed.
      if (a->is_string()) bonus.amount = a->get<std::string>();
      else if (a->is_number_integer()) bonus.amount = std::to_string(a->get<int64_t>());
    }
    out.push_back(std::move(bonus));
  }
  return out;
}

std::string ShopPriceText(const std::string& price) {
  float value = 0;
  try {
    // stof reads the leading number and throws when there is none or it is out of range; the value
    // then stays 0. "5.00" becomes "$5", since the format drops trailing zeros.
    value = std::stof(price);
  } catch (const std::exception&) {
    engine::log::Warning("[UIShopItem] the price \"{}\" is not a number", price);
  }
  return "$" + engine::Format(value, "0.###");
}

// ---- a row ---------------------------------------------------------------------------------

void UIShopItem::ReadFields(engine::Fields& fields) {
  fields.Read("_bonusGold", _bonusGold);
  fields.Read("_bonusSilver", _bonusSilver);
  fields.Read("_sell", _sell);
  fields.Read("_icon", _icon);
  fields.Read("_buy", _buy);
  fields.Read("_isHotIcon", _isHotIcon);
}

void UIShopItem::Init(const lbyproto::ShopItem& data) {
  // Kept because BuyFunction hands this data to OnBuy when the button is pressed.
  _data = data;
  SetBonus(ShopItemBonusData::Parse(data.value()));
  SetText(_sell, ShopPriceText(data.price()));
  if (engine::GameObject* hot = _isHotIcon.Get()) hot->SetActive(data.ishot());
  // Init may run again on the same row; a second listener would make one press buy twice.
  if (!_wired) {
    if (engine::ui::Button* b = _buy.Get())
      b->onClick.AddListener(engine::Callback<>::Bind(this, &UIShopItem::BuyFunction));
    _wired = true;
  }
}

void UIShopItem::OnDestroy() {
  if (engine::ui::Button* b = _buy.Get())
    b->onClick.RemoveListener(engine::Callback<>::Bind(this, &UIShopItem::BuyFunction));
}

// A label whose type is not in the list keeps its text, and when a type occurs twice the later
// entry wins.
void UIShopItem::SetBonus(const std::vector<ShopItemBonusData>& data) {
  for (const ShopItemBonusData& bonus : data) {
    if (bonus.type.empty()) continue;
    engine::Handle<engine::ui::Text>* target = bonus.type == "GCN"   ? &_bonusGold
                                               : bonus.type == "SCN" ? &_bonusSilver
                                                                     : nullptr;
    // Only the two types with a label on the row are shown.
    if (target == nullptr) continue;
    long long amount = 0;
    try {
      // Text without a leading number and a value too large for long long both throw; only that
      // entry is skipped.
      amount = std::stoll(bonus.amount);
    } catch (const std::exception&) {
      engine::log::Warning("[UIShopItem] the bonus amount \"{}\" is not a whole number", bonus.amount);
      continue;
    }
    // Whole number with group separators: 12000 gives "12,000".
    SetText(*target, engine::Format(static_cast<double>(amount), "N0"));
  }
}

void UIShopItem::BuyFunction() {
  engine::log::Info(">>> 發送購買需求 DATA ID： " + _data.buyid());
  // The row does not buy anything itself; the panel that created it decides through OnBuy.
  if (OnBuy) OnBuy(_data);
}

// ---- the bonus corner ----------------------------------------------------------------------

void UIShopCollectBonus::ReadFields(engine::Fields& fields) {
  fields.Read("_collectStartPosRect", _collectStartPosRect);
  fields.Read("_countDown", _countDown);
  fields.Read("_collectButton", _collectButton);
  fields.Read("_collectObj", _collectObj);
}

// Sets the corner to collectable first, and a positive `duration` (seconds) then turns it over to
// the countdown. A call during a countdown therefore restarts the corner from the server's latest
// numbers.
void UIShopCollectBonus::Init(float duration, double shopFreeCoin) {
  _duration = duration;
  _shopFreeCoin = shopFreeCoin;
  _allowCollect = true;
  if (engine::GameObject* o = _collectObj.Get()) o->SetActive(true);
  if (engine::ui::Button* b = _collectButton.Get()) {
    b->SetInteractable(shopFreeCoin > 0);
    b->gameObject().SetActive(true);
  }
  if (engine::ui::Text* t = _countDown.Get()) t->gameObject().SetActive(false);
  if (duration > 0) {
    // Stored as a point in time, so the countdown stays right across frames in which Update does
    // not run. The product is taken in double because a day, 86,400,000 ms, is beyond the
    // 16,777,216 up to which a float holds every whole number.
    _allowCollectTime = LocalNowMillis() + static_cast<int64_t>(std::llround(static_cast<double>(duration) * 1000.0));
    OnCollectFinish();
  }
}

// Switches to the countdown look. _allowCollectTime must be set before the call, because clearing
// _allowCollect makes the next Update compare against it.
void UIShopCollectBonus::OnCollectFinish() {
  _allowCollect = false;
  if (engine::GameObject* o = _collectObj.Get()) o->SetActive(false);
  if (engine::ui::Button* b = _collectButton.Get()) {
    b->gameObject().SetActive(true);
    b->SetInteractable(false);  // nothing to collect while the countdown runs
  }
  if (engine::ui::Text* t = _countDown.Get()) t->gameObject().SetActive(true);
}

void UIShopCollectBonus::Update() {
  // While collecting is allowed there is nothing to count down.
  if (_allowCollect) return;
  const int64_t left = _allowCollectTime - LocalNowMillis();
  if (left > 0) {
    SetText(_countDown, CountdownText(left));
    return;
  }
  // With no coins to give, the corner keeps its countdown look and the button below stays
  // unpressable.
  if (_shopFreeCoin > 0) {
    if (engine::ui::Text* t = _countDown.Get()) t->gameObject().SetActive(false);
    if (engine::ui::Button* b = _collectButton.Get()) b->gameObject().SetActive(true);
    if (engine::GameObject* o = _collectObj.Get()) o->SetActive(true);
  }
  if (engine::ui::Button* b = _collectButton.Get()) b->SetInteractable(_shopFreeCoin > 0);
  // Ends the work in Update until OnCollectFinish clears the flag again.
  _allowCollect = true;
}

// Shows the claim only; the player record must already hold the new coins, as OnBonus arranges,
// because the broadcast at the end refreshes the player display from local data.
void UIShopCollectBonus::Collect(std::function<void()> onCompleted) {
  // Without a start object the flight begins at the origin.
  engine::Vec3 from{};
  if (engine::GameObject* o = _collectStartPosRect.Get()) from = o->transform().Position();
  FloatingCoinSystem::RetrieveMoneyOrSkip(false, 200, {from.x, from.y}, 0.7f, std::move(onCompleted), false);
  // Hidden so that it cannot be pressed again during the flight; Init or OnCollectFinish brings it
  // back.
  if (engine::ui::Button* b = _collectButton.Get()) b->gameObject().SetActive(false);
  TriggerManager::Broadcast(TriggerIDCollection::LobbyUI::UpdateUIPlayerInfoByLocalData, TriggerType::Trigger);
}

void UIShopCollectBonus::Collect() {
  // The wait starts now and not when the coins land, so the flight's time counts towards it.
  // _duration is what the last Init received.
  _allowCollectTime = LocalNowMillis() + static_cast<int64_t>(std::llround(static_cast<double>(_duration) * 1000.0));
  // The corner may be destroyed during the flight; the handle then gives null, where a captured
  // `this` would dangle.
  engine::Handle<UIShopCollectBonus> self(this);
  Collect([self] {
    if (UIShopCollectBonus* bonus = self.Get()) bonus->OnCollectFinish();
  });
}

// ---- the panel -----------------------------------------------------------------------------

void UILobbyShop::ReadFields(engine::Fields& fields) {
  StackableUIBase::ReadFields(fields);
  fields.Read("content", content);
  fields.Read("playerMoney", playerMoney);
  fields.Read("collectMoney", collectMoney);
  fields.Read("itemMark", itemMark);
  fields.Read("separateObjects", separateObjects);
  fields.Read("oriSprite", oriSprite);
  fields.Read("selectSprite", selectSprite);
  fields.Read("collectHandler", collectHandler);
  fields.Read("shopItem", shopItem);
  fields.Read("shopItemIconList", shopItemIconList);
  fields.Read("stampList", stampList);
  fields.Read("white", white);
  fields.Read("pink", pink);
  fields.Read("purple", purple);
  fields.Read("green", green);
  fields.Read("_orderReplySeconds", _orderReplySeconds);
}

void UILobbyShop::Awake() {
  // Held from Awake to OnDestroy, so the money label is also kept current while the panel is
  // hidden. The navigation connection lasts only while the panel is enabled.
  _playerInfo = TriggerManager::Connect(TriggerIDCollection::LobbyUI::UpdateUIPlayerInfo,
                                        TriggerCallBack::Bind(this, &UILobbyShop::UpdateUIPlayerInfo), {});
  pageCount = static_cast<int32_t>(itemMark.size());
}

void UILobbyShop::OnEnable() {
  engine::log::Info(">>>> UILobbyShop");
  // The old rows go at once, so outdated packages are not on offer while the new list is on its
  // way.
  ClearAll();
  GetServerData();
  _navigationBus = TriggerManager::Connect(framework_events::kNavigation,
                                           TriggerCallBack::Bind(this, &UILobbyShop::_navigation), {});
}

void UILobbyShop::OnDisable() {
  _navigationBus.Reset();
  // Hiding the panel ends its routines (the order deadline among them): a purchase still
  // waiting then leaves no mask behind.
  if (_orderPending) EndPurchase({});
  // A claim whose reply never came must not block the button after the panel is opened again.
  _bonusPending = false;
}

void UILobbyShop::OnDestroy() {
  _playerInfo.Reset();
  _navigationBus.Reset();
  // Covers a purchase still pending at this point, whose mask would otherwise outlive the panel.
  if (_orderPending) EndPurchase({});
  StackableUIBase::OnDestroy();
}

void UILobbyShop::UpdateUI() {
  // Open data that is absent or of another type gives null and so the first page.
  auto* data = dynamic_cast<LobbyShopUIData*>(RawData.get());
  const int32_t page = data ? static_cast<int32_t>(data->Page) : 0;
  // Page values: 0 the coin page, 1 the second page, 2 the third.
  if (page == 1) {
    // The page data counts from 0 but _navigation counts from 1, so page 1 is sent as "2". The
    // first page starts no move.
    pageIndex = 2;
    _navigation("2", {});
  } else if (page == 2) {
    pageIndex = 3;
    _navigation("3", {});
  } else {
    pageIndex = 1;
  }
}

// The event is only a signal: its arguments are ignored and the amount is read from the account
// data. Without a player record the label keeps its text.
void UILobbyShop::UpdateUIPlayerInfo(const std::string&, const engine::Boxed&) {
  if (std::shared_ptr<lbyproto::PlayerMeRes> info = PlayerAccountData::PlayerInfo())
    SetText(playerMoney, engine::Format(info->goldcoin(), "N2"));
}

void UILobbyShop::SetPlayerMoney(const std::string& money) { SetText(playerMoney, money); }

void UILobbyShop::SetStapm(int32_t count) {
  stampCount = count;
  // A count of 3 lights stamps 0 to 2 and turns the rest off. A count above the list's size lights
  // them all, and zero or less lights none.
  for (int32_t i = 0; i < static_cast<int32_t>(stampList.size()); ++i)
    if (engine::GameObject* o = stampList[static_cast<size_t>(i)].Get()) o->SetActive(i < count);
}

void UILobbyShop::ClearAll() {
  // Handles of rows already destroyed give null and are skipped. Both lists are emptied together
  // because they describe the same rows.
  for (auto& h : shopObjList)
    if (engine::GameObject* o = h.Get()) engine::Destroy(o);
  shopObjList.clear();
  shopList.clear();
}

void UILobbyShop::GetServerData() {
  if (net::ShopSocketHelper* shop = ShopHelper())
    shop->Send_DataRequest(lbyproto::SHOP_LIST,
                           net::ShopSocketHelper::ShopListCallback::Bind(this, &UILobbyShop::OnShopList));
}

void UILobbyShop::OnShopList(const lbyproto::ShopList& list) {
  SetText(collectMoney, engine::Format(list.shopfreecoin(), "N0"));
  // A positive wait starts the corner's countdown; otherwise the bonus can be collected straight
  // away if there are coins.
  if (UIShopCollectBonus* bonus = collectHandler.Get())
    bonus->Init(static_cast<float>(list.freecoinnextsecs()), list.shopfreecoin());
  Parse(std::vector<lbyproto::ShopItem>(list.list().begin(), list.list().end()));
}

// Rebuilds from scratch, so it can be called for each new list without leaving old rows behind.
void UILobbyShop::Parse(const std::vector<lbyproto::ShopItem>& items) {
  ClearAll();
  shopList = items;
  // Stable, so packages with the same sortid keep the order the server sent them in.
  std::stable_sort(shopList.begin(), shopList.end(),
                   [](const lbyproto::ShopItem& a, const lbyproto::ShopItem& b) { return a.sortid() < b.sortid(); });
  engine::GameObject* parent = content.Get();
  for (size_t k = 0; k < shopList.size(); ++k) {
    engine::GameObject* row = engine::Instantiate(shopItem, parent ? &parent->transform() : nullptr);
    // If one row cannot be created, the remaining ones are given up as well.
    if (row == nullptr) return;
    row->transform().localScale = {1, 1, 1};
    row->SetName("ShopItem_" + shopList[k].buyid());
    // Side by side from the left of the content (the rows' own size), after the separators.
    const engine::Vec2 size = row->transform().Rect().sizeDelta;
    // For rows 300 wide the x positions are 150, 450, 750 and so on.
    row->transform().Rect().anchoredPosition = {size.x * (static_cast<float>(k) + 0.5f), 0};
    shopObjList.emplace_back(row);
    UIShopItem* item = row->GetComponent<UIShopItem>();
    if (item == nullptr) continue;
    // The row's callback holds a handle, so a press after the panel is gone does nothing.
    engine::Handle<UILobbyShop> self(this);
    item->OnBuy = [self](const lbyproto::ShopItem& data) {
      if (UILobbyShop* shop = self.Get()) shop->Buy(data);
    };
    item->Init(shopList[k]);
    // Icons go by position after sorting, not by package; rows beyond the icon list keep the
    // picture of the template.
    if (k < shopItemIconList.size())
      if (engine::ui::Image* icon = item->_icon.Get())
        icon->SetSprite(engine::ui::SpriteAtlasLibrary::FindSprite(shopItemIconList[k]));
  }
}

// ---- buying --------------------------------------------------------------------------------

void UILobbyShop::Buy(const lbyproto::ShopItem& item) {
  if (_orderPending) {
    engine::log::Info("[UILobbyShop] a purchase is waiting for its order; the press is ignored");
    return;
  }
  net::ShopSocketHelper* shop = ShopHelper();
  // Checked before the mask is opened, so this early exit has nothing to undo.
  if (shop == nullptr) {
    Toast("Lobby_Shop_PurchaseFailed");
    return;
  }
  // The flag is set before the request goes out, because OnOrder and OnOrderRefused drop any reply
  // that finds it cleared.
  _orderPending = true;
  ++_purchase;
  UIMaskController::OpenMask();
  shop->Send_GetOrderID(item.buyid(), net::ShopSocketHelper::PayoutCallback::Bind(this, &UILobbyShop::OnOrder),
                        net::ShopSocketHelper::PayoutCallback::Bind(this, &UILobbyShop::OnOrderRefused));
  if (_deadline.Running()) StopCoroutine(_deadline);
  // The deadline carries this purchase's number, so it can tell later whether it still concerns
  // the current one.
  _deadline = StartCoroutine(OrderDeadline(_purchase));
}

engine::Routine UILobbyShop::OrderDeadline(uint64_t purchase) {
  co_await engine::WaitForSecondsRealtime{_orderReplySeconds};
  // Both tests are needed: if purchase 5 ends, the counter goes to 6 and the next Buy makes it 7,
  // so a timer still holding 5 must not end purchase 7.
  if (_orderPending && purchase == _purchase) {
    engine::log::Warning("[UILobbyShop] the purchase order got no reply in time");
    EndPurchase("Lobby_Shop_PurchaseNoReply");
  }
}

// Closes the one mask that Buy opened, so it must be called only while a purchase is pending. An
// empty `hintKey` ends the purchase silently.
void UILobbyShop::EndPurchase(const std::string& hintKey) {
  _orderPending = false;
  ++_purchase;  // a late reply to the order given up is ignored
  if (_deadline.Running()) StopCoroutine(_deadline);
  UIMaskController::CloseMask();
  if (!hintKey.empty()) Toast(hintKey);
}

void UILobbyShop::OnOrderRefused(const lbyproto::PayoutRsq& order) {
  // The purchase was ended already, by the deadline or by hiding the panel.
  if (!_orderPending) return;
  engine::log::Warning("[UILobbyShop] the purchase order was refused (code {})", order.rescode());
  EndPurchase("Lobby_Shop_PurchaseFailed");
}

void UILobbyShop::OnOrder(const lbyproto::PayoutRsq& order) {
  if (!_orderPending) return;  // given up already
  net::ShopSocketHelper* shop = ShopHelper();
  SDKPayRequest request;
  // The order reply is used for the order's number; the package comes from the shop helper, or is
  // empty without one.
  request.gameCoin = shop ? shop->BuyID() : std::string();
  request.gameOrderId = order.orderid();
  request.gameZoneId = PlayerAccountData::Country();
  // The request always names a zone, with "NONE" for a player without a country.
  if (request.gameZoneId.empty()) request.gameZoneId = "NONE";
  request.level = PlayerAccountData::FormatVIPToInt(PlayerAccountData::VipSLv());
  request.roleId = std::to_string(PlayerAccountData::UserID());
  request.roleName = PlayerAccountData::NickName();
  net::SocketHelperCollector* helpers = net::SocketHelperCollector::Instance.Get();
  net::LobbySocketHelper* lobby = helpers ? helpers->LobbyHelper.Get() : nullptr;
  request.isFirst = lobby != nullptr && lobby->IsFirstLogin();
  // Ends the waiting before the SDK takes over: the mask is lifted and the deadline stopped, so
  // the deadline limits the wait for the order and not the payment.
  EndPurchase({});
  engine::log::Info("取得購買許可，準備開啟SDK");
  if (NativeBridge* bridge = NativeBridge::Instance()) {
    bridge->Buy(request.ToJson());
  } else {
    engine::log::Error("[UILobbyShop] no SDK bridge: the purchase cannot be handed over");
    Toast("Lobby_Shop_PurchaseFailed");
  }
}

// ---- the shop bonus ------------------------------------------------------------------------

void UILobbyShop::GetFreeCoin() {
  if (_bonusPending) return;  // one claim at a time
  net::ShopSocketHelper* shop = ShopHelper();
  if (shop == nullptr) return;
  // Set before sending and cleared by OnBonus or OnDisable, so repeated presses send one claim.
  _bonusPending = true;
  shop->Send_CollectFreeCoin(net::ShopSocketHelper::FreeCoinCallback::Bind(this, &UILobbyShop::OnBonus));
}

void UILobbyShop::OnBonus(const lbyproto::ShopCollectFreeCoinRsp& reply) {
  _bonusPending = false;
  if (reply.rescode() != 0) {
    // A refused claim grants nothing: no flight, nothing added.
    engine::log::Warning("[UILobbyShop] the shop bonus was refused (code {})", reply.rescode());
    // Code 5 has a hint of its own; every other refusal shares the general one.
    Toast(reply.rescode() == 5 ? "Lobby_RequestSendAlready" : "Lobby_SendFail");
    // A fresh list sets the corner back to what the server reports.
    GetServerData();
    return;
  }
  // The coins are added to the local record before Collect, whose broadcast has the player display
  // read that record.
  if (std::shared_ptr<lbyproto::PlayerMeRes> info = PlayerAccountData::PlayerInfo())
    info->set_silvercoin(info->silvercoin() + static_cast<double>(reply.getcoin()));
  if (UIShopCollectBonus* bonus = collectHandler.Get()) {
    engine::Handle<UILobbyShop> self(this);
    // The list is requested only after the flight, because its reply runs the corner's Init and
    // would change the button and countdown in the middle of it.
    bonus->Collect([self] {
      if (UILobbyShop* s = self.Get()) s->GetServerData();
    });
  }
}

// ---- pages ---------------------------------------------------------------------------------

void UILobbyShop::_navigation(const std::string& s, const engine::Boxed&) {
  // The running move is stopped before the text is checked, so even an unusable page number halts
  // the content.
  if (_moving.Running()) StopCoroutine(_moving);
  int32_t n = 0;
  try {
    n = std::stoi(s);
  } catch (const std::exception&) {
    return;
  }
  engine::GameObject* c = content.Get();
  // Pages count from 1: "2" means separateObjects[1], and anything outside the list is ignored.
  if (c == nullptr || n < 1 || n > static_cast<int32_t>(separateObjects.size())) return;
  engine::GameObject* first = separateObjects.front().Get();
  engine::GameObject* page = separateObjects[static_cast<size_t>(n - 1)].Get();
  if (first == nullptr || page == nullptr) return;
  // The content moves left by the page's distance from the first separator: with separators at 100
  // and 1300, page 2 gives -1200 and page 1 gives 0.
  const float x = -(page->transform().Rect().anchoredPosition.x - first->transform().Rect().anchoredPosition.x);
  _moving = StartCoroutine(MoveTo({x, c->transform().localPosition.y, 0}));
}

engine::Routine UILobbyShop::MoveTo(engine::Vec3 target) {
  // SmoothDamp updates this from frame to frame; resetting it inside the loop would break the
  // easing.
  engine::Vec3 velocity{};
  for (;;) {
    // Looked up again on each pass, since the content may be destroyed while the routine waits for
    // the frame to end.
    engine::GameObject* c = content.Get();
    if (c == nullptr) co_return;
    engine::Vec3& p = c->transform().localPosition;
    const engine::Vec3 d = p - target;
    // The easing only creeps towards the target, so the move ends within 2 units of it, without a
    // final snap.
    if (std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z) <= 2.f) co_return;
    p = engine::SmoothDamp(p, target, velocity, 0.2f);
    co_await engine::EndOfFrame{};
  }
}

// The argument is not used: the press only stops a move in progress, leaving the content where it
// is.
void UILobbyShop::ArrowButton(int32_t) {
  if (_moving.Running()) StopCoroutine(_moving);
}

// Finds the page the content has reached and restyles the marks when it changed. With separators
// at 100, 1300 and 2500 the limits are -30, 1170 and 2370, so content at -1200 gives index 1, the
// second page.
void UILobbyShop::checkItemMark() {
  engine::GameObject* c = content.Get();
  if (c == nullptr || separateObjects.empty()) return;
  engine::GameObject* first = separateObjects.front().Get();
  if (first == nullptr) return;
  const float x0 = first->transform().Rect().anchoredPosition.x;
  // The content moves to negative x as the pages advance, so its distance is compared without the
  // sign.
  const float cx = std::fabs(c->transform().Rect().anchoredPosition.x);
  int32_t page = _markPage;
  // Searched from the last page down, because a position past one limit is also past the earlier
  // ones; the first hit is the furthest page reached.
  for (int32_t i = static_cast<int32_t>(separateObjects.size()) - 1; i >= 0; --i) {
    engine::GameObject* sep = separateObjects[static_cast<size_t>(i)].Get();
    if (sep != nullptr && cx >= sep->transform().Rect().anchoredPosition.x - 1.3f * x0) {
      page = i;
      break;
    }
  }
  // Nothing is restyled while the page stays the same, so the method can be called often.
  if (page == _markPage || itemMark.empty()) return;
  _markPage = page;
  // pageCount was taken in Awake, so the current size of the list is checked as well.
  for (int32_t j = 0; j < pageCount && j < static_cast<int32_t>(itemMark.size()); ++j) {
    engine::ui::Image* mark = itemMark[static_cast<size_t>(j)].Get();
    if (mark == nullptr) continue;
    const bool on = j == page;
    mark->transform().localScale = on ? engine::Vec3{1.2f, 1.2f, 1.2f} : engine::Vec3{1, 1, 1};
    mark->SetSprite(engine::ui::SpriteAtlasLibrary::FindSprite(on ? selectSprite : oriSprite));
    // The label and its outline sit on a child named "Text"; a mark without one still gets its
    // size and picture.
    if (engine::Transform* t = mark->transform().Find("Text")) {
      if (engine::ui::Text* text = t->gameObject().GetComponent<engine::ui::Text>()) text->color = on ? white : pink;
      if (engine::ui::Outline* outline = t->gameObject().GetComponent<engine::ui::Outline>())
        outline->effectColor = on ? green : purple;
    }
  }
}
