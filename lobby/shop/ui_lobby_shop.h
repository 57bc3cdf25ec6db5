#pragma once
// The shop panel of the scene "Lobby_Shop_V3": coin packages bought with real money through the
// account SDK, and a small shop bonus of silver coins collected whenever its server-given
// countdown has run out. UILobbyShop asks for the list, builds one UIShopItem row per package
// (sorted by SortID), moves between its pages and hands a purchase to the SDK bridge once the
// server has given the order; UIShopCollectBonus is the bonus corner.
//
// A purchase holds the input mask from the press until the order comes back; a refused order,
// or none within the reply time, closes the mask and tells the player. The payment request
// (order, player and name) is never written to the log.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/boxed.h"
#include "engine/connection.h"
#include "engine/fields.h"
#include "engine/handle.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/routine.h"
#include "engine/scene_data.h"
#include "engine/ui/image.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "framework/ui/stackable_ui.h"
#include "shop.pb.h"

/// One bonus of a package: a currency ("GCN" gold, "SCN" silver) and a whole amount as text.
struct ShopItemBonusData {
  std::string type;
  std::string amount;
  /// The bonus list of a package's `Value` JSON; empty (one warning) when it does not read.
  static std::vector<ShopItemBonusData> Parse(const std::string& json);
};

/// The price text of a package: "$" and the price as a float with up to three decimals.
std::string ShopPriceText(const std::string& price);

/// One package row.
class UIShopItem : public engine::Component {
 public:
  engine::Handle<engine::ui::Text> _bonusGold, _bonusSilver, _sell;
  engine::Handle<engine::ui::Image> _icon;
  engine::Handle<engine::ui::Button> _buy;
  engine::Handle<engine::GameObject> _isHotIcon;
  lbyproto::ShopItem _data;
  /// Called by the buy button (set by the panel).
  std::function<void(const lbyproto::ShopItem&)> OnBuy;

  /// Shows a package.
  void Init(const lbyproto::ShopItem& data);
  /// Shows a package's bonuses ("GCN" and "SCN", exact case).
  void SetBonus(const std::vector<ShopItemBonusData>& data);
  /// The buy button.
  void BuyFunction();
  void ReadFields(engine::Fields& fields) override;

 protected:
  void OnDestroy() override;

 private:
  bool _wired = false;
};

/// The shop bonus corner.
class UIShopCollectBonus : public engine::Component {
 public:
  /// Where the coin flight starts.
  engine::Handle<engine::GameObject> _collectStartPosRect;
  engine::Handle<engine::ui::Text> _countDown;
  engine::Handle<engine::ui::Button> _collectButton;
  /// Shown when the bonus is ready.
  engine::Handle<engine::GameObject> _collectObj;
  /// Seconds of the countdown.
  float _duration = 0;
  /// Local clock time (milliseconds) when the countdown ends.
  int64_t _allowCollectTime = 0;
  /// True when no countdown runs.
  bool _allowCollect = true;
  /// The bonus on offer.
  double _shopFreeCoin = 0;

  /// Starts from a list reply: `duration` seconds to wait, `shopFreeCoin` on offer.
  void Init(float duration, double shopFreeCoin);
  /// Flies the silver bonus to the money bar; `onCompleted` when it has arrived.
  void Collect(std::function<void()> onCompleted);
  /// Flies the bonus and starts the countdown again from `_duration` when it has arrived.
  void Collect();
  /// Shows the countdown.
  void OnCollectFinish();
  void ReadFields(engine::Fields& fields) override;

 protected:
  void Update() override;
};

/// The shop panel.
class UILobbyShop : public StackableUIBase {
 public:
  /// The scrolled rectangle holding the rows.
  engine::Handle<engine::GameObject> content;
  engine::Handle<engine::ui::Text> playerMoney, collectMoney;
  /// Page marks (each with a child "Text").
  std::vector<engine::Handle<engine::ui::Image>> itemMark;
  /// Where each page starts inside `content`.
  std::vector<engine::Handle<engine::GameObject>> separateObjects;
  /// Mark pictures (sprite paths).
  std::string oriSprite, selectSprite;
  engine::Handle<UIShopCollectBonus> collectHandler;
  /// The row template (carries a UIShopItem).
  engine::TemplateRef shopItem;
  /// Pictures given to the rows by position (sprite paths).
  std::vector<std::string> shopItemIconList;
  std::vector<engine::Handle<engine::GameObject>> stampList;
  engine::Color white{1, 1, 1, 1}, pink{0.93f, 0.81f, 0.92f, 1}, purple{0.52f, 0.004f, 0.49f, 1},
      green{0.07f, 0.4f, 0, 1};
  /// Seconds a purchase order may take before the shop gives up on it.
  float _orderReplySeconds = 10.f;

  int32_t pageIndex = 1;
  int32_t pageCount = 0;
  int32_t stampCount = 0;
  std::vector<lbyproto::ShopItem> shopList;
  std::vector<engine::Handle<engine::GameObject>> shopObjList;

  std::string UIName() const override { return "Lobby_Shop_V3"; }
  void UpdateUI() override;
  /// The page jump ("navigation": a 1-based page number as text).
  void _navigation(const std::string& s, const engine::Boxed& o);
  /// Redraws the page marks from the scroll position.
  void checkItemMark();
  /// Stops a running page movement.
  void ArrowButton(int32_t direction);
  /// Asks for the shop list.
  void GetServerData();
  /// The shop bonus button.
  void GetFreeCoin();
  /// Destroys the rows.
  void ClearAll();
  void SetPlayerMoney(const std::string& money);
  void SetStapm(int32_t count);
  /// Builds the rows.
  void Parse(const std::vector<lbyproto::ShopItem>& items);
  /// Starts a purchase of a package (the rows' buy buttons).
  void Buy(const lbyproto::ShopItem& item);

  /// True from a purchase press until its order is answered, refused or given up.
  bool PurchasePending() const { return _orderPending; }
  /// True from a bonus press until its reply.
  bool BonusPending() const { return _bonusPending; }

  void ReadFields(engine::Fields& fields) override;

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  void OnShopList(const lbyproto::ShopList& list);
  void OnBonus(const lbyproto::ShopCollectFreeCoinRsp& reply);
  void OnOrder(const lbyproto::PayoutRsq& order);
  void OnOrderRefused(const lbyproto::PayoutRsq& order);
  void EndPurchase(const std::string& hintKey);
  void UpdateUIPlayerInfo(const std::string& s, const engine::Boxed& o);
  engine::Routine MoveTo(engine::Vec3 target);
  engine::Routine OrderDeadline(uint64_t purchase);

  engine::ScopedConnection _playerInfo, _navigationBus;
  int32_t _markPage = -1;
  bool _orderPending = false;
  bool _bonusPending = false;
  uint64_t _purchase = 0;
  engine::RoutineHandle _deadline, _moving;
};
