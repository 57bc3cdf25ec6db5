#include "lobby/rewards/reward_types.h"

#include "engine/registry.h"
#include "lobby/rewards/floating_coin.h"

void RegisterRewardTypes() {
  engine::ComponentRegistry& components = engine::ComponentRegistry::Instance();
  components.Register<FloatingCoin>("FloatingCoin").Op("Play", &FloatingCoin::Play);
  components.Register<FloatingCoinSystem>("FloatingCoinSystem");
}
