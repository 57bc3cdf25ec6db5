#pragma once
// The jackpot card pick: a board of cards, several of each jackpot kind (Mini, Minor, Major,
// Grand), in random order. The player picks cards; the first kind picked three times wins, all
// cards are shown, and a settlement counts the prize up before it is added to the slot game's
// total win. The prizes are priced on the client (Mini 1,000, Minor 5,000, Major 10,000, Grand
// 50,000), so the prize is paid only in offline play; online the server prices a jackpot. A
// board with fewer than three cards of a kind could never end and is refused when it starts.
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/animator.h"
#include "engine/connection.h"
#include "engine/decimal.h"
#include "engine/handle.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/routine.h"
#include "engine/scene_data.h"
#include "engine/ui/image.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "framework/ui/number_widgets.h"
#include "slot/engine/components/slot_game_manager.h"

/// The jackpot tiers (a card's kind).
enum class JPGamePrize : int32_t { Mini = 0, Minor = 1, Major = 2, Grand = 3 };

/// The picks of one board: the first kind picked three times wins; later picks change nothing.
class JPPickCounter {
 public:
  /// Counts a pick of `kind`; the winning kind once it is decided (from that pick on).
  std::optional<int32_t> Pick(int32_t kind);
  /// The winning kind, or none while the picking goes on.
  std::optional<int32_t> Won() const { return won_; }
  /// Picks so far of `kind`.
  int32_t Count(int32_t kind) const;

 private:
  std::map<int32_t, int32_t> picks_;
  std::optional<int32_t> won_;
};

/// One card of the board ("JPGameCard" in scene data).
class JPGameCard : public engine::Component {
 public:
  int32_t id = 0;
  engine::Handle<engine::ui::Button> cardButton;
  engine::Handle<engine::ui::Image> cardImage;
  /// Triggers "Touch" and "Shine".
  engine::Handle<engine::Animator> animator;
  bool isSelect = false;

  int32_t ID() const { return id; }
  /// Stores the kind, sets the picture and takes picks.
  void InitCard(int32_t kind, std::shared_ptr<const engine::ui::Sprite> sprite, bool show);
  /// Picked: no further picks, "Touch".
  void SelectCard();
  /// Shown at the end: a card not picked turns over dimmed; a picked one is left alone.
  void ShowCard();
  /// "Shine".
  void ShowShine();
  /// Takes no further picks.
  void CloseBtn();

  void ReadFields(engine::Fields& fields) override;

 private:
  void Trigger(const char* name);
};

/// The jackpot pick panel ("SlotJPGame" in scene data).
class SlotJPGame : public engine::Component {
 public:
  /// One kind's text colours (top, centre, bottom).
  struct TextStyle {
    engine::Color top{1, 1, 1, 1}, center{1, 1, 1, 1}, bottom{1, 1, 1, 1};
    void ReadFields(engine::Fields& f);
    /// Writes these colours into a gradient (nothing without one).
    void ApplyTo(UI::Extension::TextVerticalGradient* gradient) const;
  };
  /// The picture of card kind `kind` from a kind-indexed sprite list (null out of range).
  static std::shared_ptr<const engine::ui::Sprite> KindSprite(const std::vector<std::string>& sprites, int32_t kind);

  // ---- template data ----
  int32_t KindCount = 4;
  int32_t oneKindCardCount = 3;
  /// One picture per kind ("Atlas/Sprite").
  std::vector<std::string> cardSprites;
  std::vector<TextStyle> textStyles;
  engine::TemplateRef jpCard;
  engine::Handle<engine::GameObject> jpCardContent, settleMent;
  engine::Handle<engine::ui::Image> settleMentIcon;
  engine::Handle<engine::ui::Text> settleMentPrizeText, settleMentNumText;
  engine::Handle<UI::Extension::TextVerticalGradient> prizeTextStyle, jackpotTextStyle;
  engine::Handle<engine::ui::Text> grandText, majorText, minorText, miniText;

  // ---- state ----
  JPScore data;
  std::vector<engine::Handle<JPGameCard>> allCards;
  JPGamePrize jPGamePrize = JPGamePrize::Mini;
  engine::Decimal totalWin;

  /// "ShowJPItem": shows the board.
  void ShowJPItem(const std::string& s, const engine::Boxed& o);
  /// A card's button.
  void OnCardPicked(JPGameCard& card);
  /// The prize amount and label of a kind.
  std::pair<engine::Decimal, std::string> PrizeOf(JPGamePrize kind) const;
  /// True when the board's data can end (at least one kind, three cards of each).
  bool Playable() const { return KindCount >= 1 && oneKindCardCount >= 3; }

  void ReadFields(engine::Fields& fields) override;

 protected:
  void Awake() override;
  void Start() override;

 private:
  engine::Routine Shine();
  engine::Routine EndPicking();
  engine::Routine Settlement();
  JPPickCounter picks_;
  engine::ScopedConnection showItem_;
};
