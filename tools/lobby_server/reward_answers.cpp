/*
 * Plays the reward side of the lobby: the request pair selects a branch, the script decides
 * whether that branch grants, refuses or stays silent, and the reply goes out through the send
 * callback. RewardScript::Read fills the script at load time and RewardAnswers::Answer consults it
 * per request. Balances, claim count and waits live in the RewardAnswers object, so a grant in one
 * branch shows in later replies: the shop bonus and the free coin raise the same silver balance.
 * The day is rolled over before a branch runs, because claims are limited per day.
 */
#include "tools/lobby_server/reward_answers.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "engine/clock.h"
#include "freecoin.pb.h"
#include "lbyproto.pb.h"
#include "push.pb.h"
#include "shop.pb.h"

namespace varemo::testserver {

namespace {

constexpr int64_t kDayMs = 86400000;

// An absent key keeps the default in `out`. A value that is not a string becomes an empty text and
// so ends in the same error as an unknown word.
bool ReadReply(const nlohmann::json& j, const char* key, RewardReply& out, std::string* error) {
  if (!j.contains(key)) return true;
  const nlohmann::json& v = j.at(key);
  const std::string text = v.is_string() ? v.get<std::string>() : std::string();
  if (text == "answer") out = RewardReply::Answer;
  else if (text == "refuse") out = RewardReply::Refuse;
  else if (text == "silent") out = RewardReply::Silent;
  else {
    *error = std::string("rewards.") + key + ": one of \"answer\", \"refuse\", \"silent\"";
    return false;
  }
  return true;
}

}  // namespace

bool RewardScript::Read(const nlohmann::json& j, RewardScript& out, std::string* error) {
  if (!j.is_object()) {
    *error = "rewards: an object";
    return false;
  }
  // Pairs each key with the field it fills, so a new reply kind needs one more pair here. The
  // first bad value stops the read.
  for (auto [key, field] :
       {std::pair{"shopList", &out.shopList}, std::pair{"shopBonus", &out.shopBonus}, std::pair{"order", &out.order},
        std::pair{"chargePush", &out.chargePush}, std::pair{"freeCoinInfo", &out.freeCoinInfo},
        std::pair{"freeCoinClaim", &out.freeCoinClaim}})
    if (!ReadReply(j, key, *field, error)) return false;
  try {
    // The current field value serves as the fallback, so absent keys keep their defaults. A value
    // of the wrong type throws and is reported by the handler below.
    out.shopFreeCoin = j.value("shopFreeCoin", out.shopFreeCoin);
    out.shopBonusWaitSeconds = j.value("shopBonusWaitSeconds", out.shopBonusWaitSeconds);
    out.freeCoinAmount = j.value("freeCoinAmount", out.freeCoinAmount);
    out.freeCoinsPerDay = j.value("freeCoinsPerDay", out.freeCoinsPerDay);
    out.freeCoinWaitSeconds = j.value("freeCoinWaitSeconds", out.freeCoinWaitSeconds);
    out.goldBalance = j.value("goldBalance", out.goldBalance);
    out.silverBalance = j.value("silverBalance", out.silverBalance);
  } catch (const nlohmann::json::exception& e) {
    *error = std::string("rewards: ") + e.what();
    return false;
  }
  return true;
}

// Starts a new claim day when the UTC day number changes. Clearing the last claim along with the
// count means no wait carries over midnight. The shop bonus wait is not tied to the day and stays.
void RewardAnswers::RollDay(int64_t now) {
  const int64_t day = now / kDayMs;
  if (day == _day) return;
  _day = day;
  _claims = 0;
  _lastClaim = 0;
}

// Seconds until the next claim, 0 when one is open now. The daily limit is checked first, so a
// limit of 0 never opens a claim. Both waits round up: 1500 ms left gives (1500 + 999) / 1000 = 2,
// so the client is not told to come back before the claim is open.
int32_t RewardAnswers::FreeCoinWait(const RewardScript& script, int64_t now) const {
  if (_claims >= script.freeCoinsPerDay) return static_cast<int32_t>(((_day + 1) * kDayMs - now + 999) / 1000);
  if (_claims == 0) return 0;
  const int64_t ready = _lastClaim + static_cast<int64_t>(script.freeCoinWaitSeconds) * 1000;
  return ready > now ? static_cast<int32_t>((ready - now + 999) / 1000) : 0;
}

// True means the request belongs here, even when the script keeps silent and nothing is sent;
// false leaves the pair to the caller.
bool RewardAnswers::Answer(const RewardScript& script, uint32_t main, uint32_t sub, const std::string& payload,
                           const Send& send) {
  const bool shop = main == lbyproto::MAIN_SHOP;
  const bool free = main == lbyproto::MAIN_FREE_COIN;
  if (!shop && !free) return false;
  // The script's balances are taken once, on the first shop or free-coin request; later requests
  // build on the running balances.
  if (!_started) {
    _started = true;
    _gold = script.goldBalance;
    _silver = script.silverBalance;
  }
  const int64_t now = engine::Clock().WallMillis();
  RollDay(now);

  if (shop && sub == lbyproto::SHOP_LIST) {
    // A refusal has no form in this reply, so Refuse sends nothing, like Silent.
    if (script.shopList != RewardReply::Answer) return true;
    lbyproto::ShopList list;
    list.set_shopfreecoin(script.shopFreeCoin);
    list.set_freecoinnextsecs(_bonusReadyAt > now ? static_cast<int32_t>((_bonusReadyAt - now + 999) / 1000) : 0);
    // Three packages, in SortID order.
    struct Pack {
      const char* id;
      int32_t sort;
      const char* price;
      const char* value;
      bool hot;
    };
    static constexpr Pack kPacks[] = {
        {"item1", 1, "100.00", R"([{"type":"GCN","amount":"100000"},{"type":"SCN","amount":"500"}])", false},
        {"item2", 2, "200.00", R"([{"type":"GCN","amount":"1000000"},{"type":"gcn","amount":"7"}])", false},
        {"item3", 3, "300.00", R"([{"type":"GCN","amount":"5000000"},{"type":"SCN","amount":"20000"}])", true},
    };
    for (const Pack& p : kPacks) {
      lbyproto::ShopItem* item = list.add_list();
      item->set_buyid(p.id);
      item->set_sortid(p.sort);
      item->set_itemname(p.id);
      item->set_price(p.price);
      item->set_value(p.value);
      item->set_ishot(p.hot);
    }
    send(main, sub, &list);
    return true;
  }
  if (shop && sub == lbyproto::SHOP_GET_FREE_COIN) {
    if (script.shopBonus == RewardReply::Silent) return true;
    lbyproto::ShopCollectFreeCoinRsp rsp;
    // A scripted refusal reports 1, a collect during the wait reports 5. Neither changes the
    // balance, which is still sent so that the client can show it.
    if (script.shopBonus == RewardReply::Refuse || _bonusReadyAt > now) {
      rsp.set_rescode(script.shopBonus == RewardReply::Refuse ? 1 : 5);
    } else {
      _silver += script.shopFreeCoin;
      _bonusReadyAt = now + static_cast<int64_t>(script.shopBonusWaitSeconds) * 1000;
      rsp.set_getcoin(static_cast<float>(script.shopFreeCoin));
    }
    rsp.set_balance(std::to_string(_silver));
    send(main, sub, &rsp);
    return true;
  }
  if (shop && sub == lbyproto::SHOP_GAME_ORDER_ID) {
    if (script.order == RewardReply::Silent) return true;
    lbyproto::PayoutReq req;
    req.ParseFromString(payload);
    lbyproto::PayoutRsq rsp;
    if (script.order == RewardReply::Refuse) {
      rsp.set_rescode(3);
      send(main, sub, &rsp);
      return true;
    }
    // Incremented before use, so the first order is ORD100001 and its charge below carries T1.
    rsp.set_orderid("ORD" + std::to_string(100000 + ++_orders));
    send(main, sub, &rsp);
    // The order reply goes out before the push. Gold is credited only together with the push, so
    // without it the balance stays as it was.
    if (script.chargePush == RewardReply::Answer) {
      lbyproto::ChargeSucc charge;
      charge.set_buyid(req.buyid());
      charge.set_transactionid("T" + std::to_string(_orders));
      charge.set_timestamp(now);
      _gold += 100000;
      lbyproto::GetCoin* coin = charge.add_getcoins();
      coin->set_type("GCN");
      coin->set_getcoin(100000);
      coin->set_balance(_gold);
      send(lbyproto::MAIN_PUSH, lbyproto::CHARGE_SUCC, &charge);
    }
    return true;
  }
  if (free && sub == lbyproto::FREE_INFO) {
    if (script.freeCoinInfo != RewardReply::Answer) return true;
    lbyproto::FreeCoinInfo info;
    info.set_gotcnt(_claims);
    info.set_ungetcnt(std::max(0, script.freeCoinsPerDay - _claims));
    info.set_endseconds(FreeCoinWait(script, now));
    send(main, sub, &info);
    return true;
  }
  if (free && sub == lbyproto::GET_COIN) {
    if (script.freeCoinClaim == RewardReply::Silent) return true;
    lbyproto::GetFreeCoinRes res;
    // A claim the server does not grant carries no coins.
    if (script.freeCoinClaim == RewardReply::Answer && FreeCoinWait(script, now) == 0) {
      ++_claims;
      _lastClaim = now;
      _silver += script.freeCoinAmount;
      res.set_getcoin(script.freeCoinAmount);
      res.add_coins(script.freeCoinAmount);
    }
    // State after the claim. With the default script the first claim of a day leaves 1 claimed, 4
    // open and a wait of 600 seconds; the fifth leaves a wait until midnight.
    res.set_balance(_silver);
    lbyproto::FreeCoinInfo* info = res.mutable_info();
    info->set_gotcnt(_claims);
    info->set_ungetcnt(std::max(0, script.freeCoinsPerDay - _claims));
    info->set_endseconds(FreeCoinWait(script, now));
    send(main, sub, &res);
    return true;
  }
  return false;
}

}  // namespace varemo::testserver
