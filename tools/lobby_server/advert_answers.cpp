/*
 * Builds a fixed advert list in memory and hands it out for the one advert request it knows.
 */
#include "tools/lobby_server/advert_answers.h"

#include <string>

#include "lbyproto.pb.h"

namespace varemo::testserver {

namespace {

// The list owns the item that add_list returns, so it is filled in place and never freed here.
void Add(lbyproto::AdList& list, int32_t sortId, const std::string& icon, int32_t action, const std::string& param,
         const std::string& type) {
  lbyproto::AdItem* item = list.add_list();
  item->set_sortid(sortId);
  item->set_icon(icon);
  item->set_action(action);
  item->set_actionparam(param);
  item->set_adtype(type);
}

}  // namespace

lbyproto::AdList SampleAdList() {
  lbyproto::AdList list;
  // The sort IDs go out as 2, 1, 3, 2: a client has to sort them, and the two equal ones show
  // whether it keeps their sent order.
  Add(list, 2, "ad_game_5", lbyproto::ACTION_GAME, "5", "game");
  Add(list, 1, "ad_shop", lbyproto::ACTION_SHOP, "", "shop");
  Add(list, 3, "ad_event", lbyproto::ACTION_ACTIVITY, "", "activity");
  Add(list, 2, "ad_game_3", lbyproto::ACTION_GAME, "3", "game");
  list.set_showseconds(5);
  return list;
}

std::unique_ptr<google::protobuf::Message> AdvertAnswer(uint32_t main, uint32_t sub) {
  // Each call makes its own copy, which the caller owns and may change.
  if (main == lbyproto::MAIN_AD && sub == lbyproto::AD_LIST) return std::make_unique<lbyproto::AdList>(SampleAdList());
  return nullptr;
}

}  // namespace varemo::testserver
