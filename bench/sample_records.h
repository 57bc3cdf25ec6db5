#pragma once
// Sample lobby records shared by the receive-path benchmarks, so both measure the same payloads.
#include <string>

#include "player.pb.h"

namespace bench_sample {

/// A ranked player as the lobby sends it: ids, names, VIP text and both balances.
inline lbyproto::Player MakePlayer(int i) {
  lbyproto::Player p;
  p.set_id(100000 + i);
  p.set_accountid(std::to_string(5550000 + i));
  p.set_nickname("player" + std::to_string(i));
  p.set_avatarurl("icon_B");
  p.set_viplvl("vip3");
  p.mutable_balance()->set_goldcoin("12345.67");
  p.mutable_balance()->set_silvercoin("890.12");
  return p;
}

}  // namespace bench_sample
