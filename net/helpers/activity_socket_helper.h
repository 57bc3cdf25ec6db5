#pragma once
// The lobby's activities (main 9). Nothing is sent in the offline mode.
#include <string>
#include <vector>

#include "activity.pb.h"
#include "net/socket_helper_base.h"

namespace net {

/// Main 9: the activity list.
class ActivitySocketHelper : public SocketHelperBase {
 public:
  using ActivityCallback = engine::Callback<const std::vector<lbyproto::ActivityItem>&>;

  ActivitySocketHelper();

  /// Asks for the activity list (9, 0); nothing offline.
  void Send_DataRequest(const ActivityCallback& callback);

  void OnHelperBinaryReceive(Connection* from, const ReceivedFrame& frame) override;
  std::span<const HelperPair> ReceivedPairs() const override;
  std::string GetHelperName() const override { return "ActivitySocketHelper"; }

 private:
  ActivityCallback _onCallback;
};

}  // namespace net
