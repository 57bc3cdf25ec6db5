#pragma once
// The player strip of the lobby and the game scenes: avatar, nickname, account ID, balances,
// gold and silver VIP levels and their progress bars. It redraws from the server record that
// "UpdateUIPlayerInfo" carries and from the account store on "UpdateUIPlayerInfoByLocalData".
#include <memory>
#include <string>

#include "engine/boxed.h"
#include "engine/connection.h"
#include "engine/fields.h"
#include "engine/handle.h"
#include "engine/object.h"
#include "engine/ui/image.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"

namespace lbyproto {
class PlayerMeRes;
}

/// The player strip.
class UIPlayerInfo : public engine::Component {
 public:
  /// Redraw from the account store on the first frame.
  bool InitByLocalData = false;
  /// The short form, without the VIP experience.
  bool IsSimpleVer = false;
  engine::Handle<engine::ui::Image> _imageAvatar;
  engine::Handle<engine::ui::Text> _textNickName, _textAccountID, _textGoldCoin, _textSilverCoin, _textVipLV,
      _textVipEXP;
  /// The silver VIP level.
  engine::Handle<engine::ui::Text> _textLV;
  engine::Handle<engine::ui::Slider> _sliderGold, _sliderSilver;

  /// Every strip redraws from the account store.
  static void UpdateByLocal();
  /// Every strip redraws from `info`.
  static void UpdateUIPlayerInfo(std::shared_ptr<lbyproto::PlayerMeRes> info);

  /// Opens the shop on its coin page.
  void OnPressBuy();
  /// Opens the shop on a page (a ShopOpenPage value); on the top layer inside a game.
  void OnPressButtonShop(int32_t page);

  void ReadFields(engine::Fields& fields) override;

 protected:
  void Start() override;
  void OnDestroy() override;

 private:
  void OnRecord(const std::string& s, const engine::Boxed& o);
  void OnLocal(const std::string& s, const engine::Boxed& o);
  void Show(const lbyproto::PlayerMeRes& r, bool fromRecord);

  engine::ScopedConnection _record, _local;
};
