// Small utilities: text markup, coordinate setters, the random reordering, lookups by ID,
// value exchanges, and the event-ID catalogue's irregular values.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "engine/log.h"
#include "engine/object.h"
#include "framework/events/trigger_id_collection.h"
#include "framework/utility/extensions.h"
#include "framework_fixture.h"

using namespace Extension::String;

TEST(ExtensionTest, MarkupWrapsTheText) {
  struct Case {
    std::string got, expected;
  };
  // The helpers check nothing: an empty colour, an empty text and a negative size go into the tags
  // as they are. In the nested case the innermost call runs first, so bold is wrapped by size and
  // size by colour, and the tags close in reverse order.
  const std::vector<Case> cases = {
      {SetColor("err", "#ff2e2b"), "<color=#ff2e2b>err</color>"},
      {SetColor("err", ""), "<color=>err</color>"},
      {SetSize("big", 15), "<size=15>big</size>"},
      {SetSize("", -2), "<size=-2></size>"},
      {SetBold("b"), "<b>b</b>"},
      {SetColor(SetSize(SetBold("k"), 15), "#00ff00"), "<color=#00ff00><size=15><b>k</b></size></color>"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.expected);
}

TEST(RandomListTest, EmptyAndSingleLists) {
  EXPECT_TRUE(Extension::GetRandomList(std::vector<double>{}).empty());
  EXPECT_EQ(Extension::GetRandomList(std::vector<double>{2.5}), (std::vector<double>{2.5}));
}

// With three elements there are 3! = 6 arrangements. If they are equally likely, the chance that
// 600 rounds miss one is vanishingly small, so the test can demand all six without a fixed random
// seed.
TEST(RandomListTest, EveryArrangementAppearsAndTheSourceStays) {
  const std::vector<std::string> source{"A", "B", "C"};
  std::set<std::vector<std::string>> seen;
  int firstLast = 0;
  const int rounds = 600;
  for (int i = 0; i < rounds; ++i) {
    std::vector<std::string> shuffled = Extension::GetRandomList(source);
    std::vector<std::string> sorted = shuffled;
    std::sort(sorted.begin(), sorted.end());
    // The comparison works because the source is written in ascending order; an unsorted source
    // would fail here even with a correct shuffle.
    ASSERT_EQ(sorted, source);  // the same elements, each once
    seen.insert(shuffled);
    firstLast += shuffled.back() == "A";
  }
  EXPECT_EQ(seen.size(), 6u);
  // About a third of the lists end in the first element; never all of them.
  EXPECT_GT(firstLast, rounds / 6);
  // The bounds are 100 and 300 of 600 rounds, with about 200 expected. That is wide enough for
  // chance, yet it catches a shuffle that favours or avoids the last place for the first element.
  EXPECT_LT(firstLast, rounds / 2);
  EXPECT_EQ(source, (std::vector<std::string>{"A", "B", "C"}));
}

TEST(IDobjectTest, LookupReturnsTheFirstMatchOrTheDefault) {
  // ID 1 appears twice on purpose: the result "one" rather than "uno" shows that the earlier entry
  // wins.
  std::vector<IDobjectBase<std::string>> items{{1, "one"}, {2, "two"}, {1, "uno"}};
  EXPECT_EQ(IDobjectBase<std::string>::GetObjectById(1, items), "one");
  engine::log::Capture capture;
  // A missing ID is logged and gives the default value of the element type: an empty string here,
  // a null pointer for the pointer list below. Callers can't tell such a miss from a stored
  // default by the result alone.
  EXPECT_EQ(IDobjectBase<std::string>::GetObjectById(7, items), "");
  EXPECT_TRUE(capture.Contains(">>> Not find Id : 7"));
  int value = 5;
  std::vector<IDobjectBase<int*>> pointers{{3, &value}};
  EXPECT_EQ(IDobjectBase<int*>::GetObjectById(4, pointers), nullptr);
}

TEST(ExchangeTest, ValuesAreExchanged) {
  int32_t a = 3, b = -9;
  // The pair (3, -9) becomes (-9, 3) here, and the plain exchange below turns it back to (3, -9).
  // The negative value shows that the XOR steps work on the bits whatever the sign.
  RuskelUtility::Math::ExchangeXOR(a, b);
  EXPECT_EQ(a, -9);
  EXPECT_EQ(b, 3);
  RuskelUtility::Math::Exchange(a, b);
  EXPECT_EQ(a, 3);
  float x = 1.5f, y = -2.f;
  RuskelUtility::Math::Exchange(x, y);
  EXPECT_EQ(x, -2.f);
  EXPECT_EQ(y, 1.5f);
  // Exchanging a variable with itself leaves it as it was.
  int32_t same = 42;
  // Both references name one variable, so a bare XOR exchange would compute 42 ^ 42 = 0 in its
  // first step and lose the value. The function has to handle this case for 42 to survive.
  RuskelUtility::Math::ExchangeXOR(same, same);
  EXPECT_EQ(same, 42);
}

using PositionTest = FrameworkTest;

TEST_F(PositionTest, SettersReplaceOneCoordinate) {
  engine::GameObject* parent = engine::GameObject::Create("parent");
  parent->transform().localPosition = {10, 20, 30};
  engine::GameObject* child = engine::GameObject::Create("child", &parent->transform());
  child->transform().localPosition = {1, 2, 3};

  // Before this call the child's world position is (11, 22, 33). The setter takes a world
  // coordinate, so x = 0 means a local x of -10, while world y and z must stay at 22 and 33.
  TransformExtension::SetPositionX(child->transform(), 0);
  engine::Vec3 world = child->transform().Position();
  EXPECT_FLOAT_EQ(world.x, 0);
  EXPECT_FLOAT_EQ(world.y, 22);
  EXPECT_FLOAT_EQ(world.z, 33);
  TransformExtension::SetLocalPositionZ(child->transform(), 7);
  EXPECT_FLOAT_EQ(child->transform().localPosition.z, 7);
  EXPECT_FLOAT_EQ(child->transform().localPosition.y, 2);

  engine::Transform& rect = child->transform();
  rect.Rect().anchoredPosition = {5, 6};
  // For rect transforms SetPositionY changes the anchored position and not the world position,
  // unlike the plain transform setters above. SetLocalPositionX below does write localPosition,
  // whose z is still the 7 set earlier.
  RectTransformExtension::SetPositionY(rect, -1);
  EXPECT_FLOAT_EQ(rect.Rect().anchoredPosition.x, 5);
  EXPECT_FLOAT_EQ(rect.Rect().anchoredPosition.y, -1);
  RectTransformExtension::SetLocalPositionX(rect, 4);
  EXPECT_FLOAT_EQ(rect.localPosition.x, 4);
  EXPECT_FLOAT_EQ(rect.localPosition.z, 7);
}

TEST(TriggerIDCollectionTest, ValuesThatDifferFromTheirNames) {
  struct Case {
    std::string_view value, expected;
  };
  // Senders and listeners meet only if their ID strings are equal, so code has to use these
  // constants and not retype an ID from its name. Tidying one of the values would cut off whatever
  // uses the literal text.
  const std::vector<Case> cases = {
      {TriggerIDCollection::UIRankObject::OpenLobbyRankPanel, "OpenLobbyRankPanel "},
      {TriggerIDCollection::SlotGameUI::CollectMoveUIUpper, "CollectUIMoveToUpper"},
      {TriggerIDCollection::SlotGameUI::CollectMoveUIDown, "CollectUIMoveToDown"},
      {TriggerIDCollection::SlotJTW::RefreshLine, "JTWFreeGameProcessLayout_Trigger"},
      {TriggerIDCollection::SlotJTW::FGHitGameEnd, "JTWFGHitGameOver"},
      {TriggerIDCollection::UIInbox::OnGiftPanelOpen, "GiftPanelOpen"},
      {TriggerIDCollection::LobbyUI::WheelStart, "LobbyUI_WheelStart"},
      {TriggerIDCollection::SlotGameSoundID::Slot001_045, "slot001_045"},
      {TriggerIDCollection::SlideshowDisplay::DisPlay, "SlideshowDisplay"},
      {TriggerIDCollection::SlideshowDisplay::OnSelectLevel, "SD_SelectLevel"},
      {TriggerIDCollection::UILobbyMain::UpdateMainUI, "UILM_UpdateUI"},
      {TriggerIDCollection::UIScrollMsg::AddMessage, "UISM_AddMessage"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.value, c.expected);
  // The name has 18 letters, and the trailing space makes it 19. The space is part of the ID.
  EXPECT_EQ(std::string_view(TriggerIDCollection::UIRankObject::OpenLobbyRankPanel).size(), 19u);
}

TEST(TriggerIDCollectionTest, TreasureSoundCues) {
  struct Case {
    int index;
    std::string expected;
  };
  // The cue number is the index plus 28, written with three digits: 0 gives 028 and 11 gives 039.
  // Indices outside 0 to 11 give an empty string, on the negative side too.
  const std::vector<Case> cases = {{0, "slot001_028"}, {1, "slot001_029"}, {11, "slot001_039"},
                                   {12, ""},           {-1, ""},           {1000, ""}};
  for (const Case& c : cases) EXPECT_EQ(TriggerIDCollection::SlotTreasuresSound(c.index), c.expected) << c.index;
}
