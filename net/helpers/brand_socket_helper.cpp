/*
 * Asks for game addresses and prepares the returned address for its caller. The slot path builds
 * its request from the account data, while the fish path sends the one it is given. Both use the
 * same main and sub number, so a flag set by the latest request decides how a reply is handled and
 * which callback gets it.
 */
#include "net/helpers/brand_socket_helper.h"

#include "engine/log.h"
#include "engine/system_info.h"
#include "framework/account/player_account_data.h"
#include "framework/localisation/language.h"
#include "net/seams.h"
#include "net/url_text.h"

namespace net {

using Zolv::Varemo::DataStructure::PlayerAccountData;

namespace {

std::string CurrentLanguageCode() { return Framework().CurrentLanguage(); }

}  // namespace

BrandSocketHelper::BrandSocketHelper() { _subscribeMainID = lbyproto::MAIN_BRAND; }

lbyproto::GameUrlReq BrandSocketHelper::BuildSlotRequest(int gameId) {
  lbyproto::GameUrlReq req;
  req.set_gameid(std::to_string(gameId));
  req.set_language(CurrentLanguageCode());
  req.set_currency(PlayerAccountData::CurrentCurrency());
  const std::vector<std::string> addresses = engine::SystemInfo::HostIPv4Addresses();
  // With several host addresses the first is sent; with none the field is an empty string and the
  // request still goes out.
  req.set_player_ip(addresses.empty() ? std::string() : addresses.front());
  req.set_player(std::to_string(PlayerAccountData::UserID()));
  req.set_wallet_mechanism(std::string(kWalletSeamless));
  req.set_fun(true);
  req.set_account_type(std::string(kAccountTypePlayer));
  req.set_platform_currency(PlayerAccountData::CurrentCurrency());
  return req;
}

void BrandSocketHelper::Send_GetGameUrlRequest(int gameId, const SlotUrlCallback& callback) {
  // Must be set with each request: a slot request followed by a fish request before any reply
  // leaves the flag true, and replies then take the fish path.
  _isFish = false;
  const lbyproto::GameUrlReq req = BuildSlotRequest(gameId);
  _onCallback = callback;
  SetSubID(lbyproto::GAME_URL);
  SetMsg(req);
  Send();
}

void BrandSocketHelper::Send_DataRequest(const lbyproto::GameUrlReq& request, const FishUrlCallback& callback) {
  _isFish = true;
  _onCallback_S = callback;
  SetSubID(lbyproto::GAME_URL);
  SetMsg(request);
  Send();
}

namespace {
constexpr HelperPair kPairs[] = {
    {lbyproto::MAIN_BRAND, lbyproto::GAME_URL, false, "lbyproto.GameUrlResp"},
};
}  // namespace

std::span<const HelperPair> BrandSocketHelper::ReceivedPairs() const { return kPairs; }

void BrandSocketHelper::OnHelperBinaryReceive(Connection* /*from*/, const ReceivedFrame& frame) {
  const auto* res = frame.As<lbyproto::GameUrlResp>();
  if (res == nullptr) return;
  engine::log::Info(">>>> 取得GameUrlResp： ");
  // Cut from the address as received, before any replacement, so the fish callback gets the token
  // unencoded.
  const std::string token = CutGameToken(res->gameurl());
  if (_isFish) {
    const std::string url = ReplaceAll(res->gameurl(), kFunOn, kFunOff);
    if (_onCallback_S) _onCallback_S(url, token);
    return;
  }
  std::string url = res->gameurl();
  // Runs while the address still holds the token exactly as it was cut, so the search can match;
  // an empty token leaves nothing to encode.
  if (!token.empty()) url = ReplaceAll(std::move(url), token, PercentEncode(token));
  url = ReplaceAll(std::move(url), kFunOn, kFunOff);
  if (_onCallback) _onCallback(url);
}

}  // namespace net
