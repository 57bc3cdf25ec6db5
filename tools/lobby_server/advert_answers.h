#pragma once
// The local test server's built-in answers about the lobby's adverts (main 8). A script's
// replies for the same pair take their place.
#include <cstdint>
#include <memory>

#include <google/protobuf/message.h>

#include "ad.pb.h"

namespace varemo::testserver {

/// The sample advert list: a shop banner, two game banners (games 5 and 3, equal SortID, in
/// that order) and an activity banner, sent out of SortID order, five seconds each.
lbyproto::AdList SampleAdList();

/// The built-in answer to a lobby request (main, sub) about adverts, or null for any other pair.
std::unique_ptr<google::protobuf::Message> AdvertAnswer(uint32_t main, uint32_t sub);

}  // namespace varemo::testserver
