#pragma once
// The slot engine's implementation of what the connection layer asks of it: every spin reply
// and every state to resume become a BetResultData through the slot engine's converters, and a
// resumed state goes to the slot scene's result manager. The client's composition root
// (app/composition.cpp) hands it in.
#include <memory>
#include <string>

#include "net/seams.h"

/// The slot engine's result conversion and recovery.
class SlotResultsLink final : public net::SlotResults {
 public:
  std::shared_ptr<BetResultData> ConvertBetResult(const slotgameproto::SCPlayerBetRes& reply) override;
  std::shared_ptr<BetResultData> ConvertSceneData(const slotgameproto::GameSceneData& scene) override;
  /// "SlotProcessManager" while a slot scene's result chain exists, else empty.
  std::string SlotProcessManagerName() override;
  /// Makes the resumed state the chain's current result and resumes the features it leaves pending.
  void RecoverSlotResult(const std::shared_ptr<BetResultData>& result) override;
};
