#pragma once
// The Fafafa jackpot: a card pick whose outcome the slot game server decides. The board deals
// several cards of each jackpot kind in random order; the first pick asks the server (a feature
// step with the card's position) and the reply carries the kinds the picks reveal, one per pick,
// and the win. After the last reveal every card shows, and the settlement names the won jackpot
// and counts the win up before it is reported. No pick is taken while the reply is awaited.
// Offline the reveal sequence is the designer's and the win the prize table's.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/connection.h"
#include "engine/decimal.h"
#include "engine/handle.h"
#include "engine/routine.h"
#include "engine/scene_data.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "framework/ui/number_widgets.h"
#include "slot/engine/components/process_components.h"
#include "slot/engine/components/slot_game_manager.h"
#include "slot/session/slot_jp_game.h"

/// The Fafafa server-driven jackpot pick ("FaJacketPotProcessLayout" in templates).
class FaJacketPotProcessLayout : public ProcessLayoutComponent {
 public:
  int32_t KindCount = 4;
  int32_t oneKindCardCount = 3;
  /// One picture per kind ("Atlas/Sprite").
  std::vector<std::string> cardSprites;
  std::vector<SlotJPGame::TextStyle> textStyles;
  engine::Handle<engine::GameObject> jpCardContent, settleMent;
  engine::Handle<engine::ui::Image> settleMentIcon;
  engine::Handle<engine::ui::Text> settleMentPrizeText, settleMentNumText;
  engine::Handle<UI::Extension::TextVerticalGradient> prizeTextStyle, jackpotTextStyle;
  engine::Handle<engine::ui::Text> grandText, majorText, minorText, miniText;
  engine::TemplateRef jpCard;
  /// The reveal sequence played offline (its last kind wins).
  std::vector<int32_t> offlineReveal{2, 1, 0, 2, 3, 1, 3, 1};

  /// The prize table as bet multipliers.
  JPScore data;
  JPGamePrize jPGamePrize = JPGamePrize::Mini;
  std::vector<engine::Handle<JPGameCard>> allCards;
  std::map<int32_t, int32_t> selectcards;
  engine::Decimal totalWin;
  std::shared_ptr<const BetResultData> curResult, betResult;
  bool isFirstClick = true;
  int32_t clickCount = 0;
  /// True while the first pick's reply is awaited.
  bool waitingReply = false;

  void Init() override;
  void Execute(std::shared_ptr<const BetResultData> result, std::function<void()> onFinish) override;
  void OnProcessDestroy() override { showItem_.Reset(); }
  /// Shows the prize table for the current bet and currency.
  void UpdateJPTable();
  /// Restores the pictures of a pick in progress.
  void InitIcon();
  /// "ShowJPItem": shows the board.
  void ShowJPItem(const std::string& s, const engine::Boxed& o);
  /// A card's button.
  void OnClickCard(JPGameCard& card);
  /// Reveals the kind at `index` of the reply's sequence on `card`.
  void UpdateIconSprite(JPGameCard& card, int32_t index);
  void ShowAllCard();
  /// The settlement for `prize`, counting up to the win.
  void InitMent(JPGamePrize prize);
  void FinishSettle();
  /// A random card shines.
  void RandShine();
  /// The position of `card` on the board (its sibling index - 1: the board's first child is not a card).
  static int32_t PositionOf(const JPGameCard& card);

  void ReadFields(engine::Fields& fields) override;

 protected:
  void Awake() override;
  void Start() override;

 private:
  engine::Routine NumberStep(engine::Decimal current, engine::Decimal target);
  void TakeReply(std::shared_ptr<const BetResultData> reply, JPGameCard* card);
  std::function<void()> _onFinish;
  engine::ScopedConnection showItem_;
  bool settled_ = false;
};
