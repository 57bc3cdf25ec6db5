// The result chain and the game-mode stack: handlers per feature bit in configuration order, the
// round's end in every fault case (empty list, no template, no layout), a layout waited for without
// limit, out-of-turn runs, resume, replay, and the mode pushes and pops of layouts.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/log.h"
#include "framework/utility/seam.h"
#include "slot/engine/game_mode_stack.h"
#include "slot/engine/slot_process_manager.h"
#include "slot/engine/slot_utility.h"

namespace {

// A layout that records its calls; it finishes at once, on request, or never.
class FakeLayout : public ProcessLayoutBase {
 public:
  // AtOnce finishes inside Execute, Held stores the callback for the test to call, and Never drops
  // it.
  enum class Finish { AtOnce, Held, Never };
  FakeLayout(std::string name, std::vector<std::string>* log, Finish finish)
      : name_(std::move(name)), log_(log), finish_(finish) {}
  void Init() override { log_->push_back(name_ + ".Init"); }
  void Execute(std::shared_ptr<const BetResultData> result, std::function<void()> onFinish) override {
    log_->push_back(name_ + ".Execute");
    // Keeps the shared result itself, so tests can compare both its identity and its fields after
    // the round.
    last = result;
    if (finish_ == Finish::AtOnce) {
      onFinish();
      onFinish();  // a second call is ignored
    } else if (finish_ == Finish::Held) {
      // The callback stays stored after it is called, which lets a test call it twice to check
      // that the repeat is ignored.
      held = std::move(onFinish);
    }
  }
  void OnProcessDestroy() override { log_->push_back(name_ + ".Destroy"); }
  void RecoverBeforeExecute(const BetResultData&) override { log_->push_back(name_ + ".Recover"); }
  std::function<void()> held;
  std::shared_ptr<const BetResultData> last;

 private:
  std::string name_;
  // Points to the host's log, so layout calls and host calls appear in one sequence and their
  // order can be compared.
  std::vector<std::string>* log_;
  Finish finish_;
};

// A host with a virtual clock: delays run in order of their due time when the test advances it.
class FakeHost : public ProcessChainHost {
 public:
  void Delay(float seconds, std::function<void()> fn) override {
    // Nothing runs inside Delay, not even for 0 seconds; the callback waits for the next Advance.
    queue.push_back({now + seconds, seq++, std::move(fn)});
  }
  ProcessLayoutBase* CreateLayout(const std::string& layoutTemplate, LayoutParent parent) override {
    log.push_back("create " + layoutTemplate + (parent == LayoutParent::InnerCanvasItemRoot ? " (inner)" : ""));
    if (layoutTemplate == "Missing") return nullptr;
    // Layouts without a set behaviour finish at once, so a test names only those it wants to hold.
    FakeLayout::Finish finish = finishes.count(layoutTemplate) ? finishes[layoutTemplate] : FakeLayout::Finish::AtOnce;
    layouts.push_back(std::make_unique<FakeLayout>(layoutTemplate, &log, finish));
    // Keeps the newest layout of each template. The raw pointer stays valid while layouts grows,
    // because the objects are held by unique_ptr; an older layout of the same name also stays
    // alive there.
    created[layoutTemplate] = layouts.back().get();
    return layouts.back().get();
  }
  void SettlementFinish() override { log.push_back("SettlementFinish"); }
  // Runs every delay due up to now + seconds.
  void Advance(float seconds) {
    const float until = now + seconds;
    for (;;) {
      auto it = std::min_element(queue.begin(), queue.end(), [](const Item& a, const Item& b) {
        // Equal due times fall back to the order of scheduling.
        return a.due != b.due ? a.due < b.due : a.seq < b.seq;
      });
      if (it == queue.end() || it->due > until) break;
      // The clock steps to the callback's own due time, so a delay started inside it counts from
      // there: one of 0.5 s started at 0 is due at 0.5 even during a longer Advance.
      now = it->due;
      // The callback is taken out and its entry erased before the call, since it may call Delay,
      // which can reallocate the queue and invalidate the iterator.
      auto fn = std::move(it->fn);
      queue.erase(it);
      fn();
    }
    // Moves on to the end of the span even if nothing was due there, so that successive short
    // advances add up.
    now = until;
  }
  struct Item {
    float due;
    int seq;
    std::function<void()> fn;
  };
  std::vector<Item> queue;
  float now = 0;
  int seq = 0;
  std::vector<std::string> log;
  std::map<std::string, FakeLayout::Finish> finishes;
  std::map<std::string, FakeLayout*> created;
  std::vector<std::unique_ptr<FakeLayout>> layouts;
};

SlotGameProcessData Entry(SlotProcessType type, std::string layout, float delay = 0) {
  SlotGameProcessData entry;
  entry.Type = type;
  entry.LayoutObject = std::move(layout);
  entry.Delay = delay;
  return entry;
}

// Returned as non-const, so a test can fill in further fields before it hands the result to the
// chain.
std::shared_ptr<BetResultData> Result(uint32_t flag) {
  auto r = std::make_shared<BetResultData>();
  r->ProcessFlag = flag;
  return r;
}

// An in-game interface that reports the back button's state.
struct CallbackHud final : SlotHud {
  std::function<void(bool)> onBack;
  void SetBackButtonActive(bool isActive) override {
    if (onBack) onBack(isActive);
  }
};

// Records the modes the game-mode stack hands the reels.
struct RecordingReels final : ReelModeFollower {
  std::vector<CurrentSlotGameType>* modes = nullptr;
  void FollowMode(CurrentSlotGameType mode) override { modes->push_back(mode); }
};

// Records the bet a resumed round hands the session.
struct RecordingSession final : ResumedBetTaker {
  // Starts at -1, which no test hands over as a bet, so an untouched session can be told from an
  // adopted bet of 0.
  double adopted = -1;
  void AdoptResumedBet(double betMoney) override { adopted = betMoney; }
};

class ProcessChainTest : public ::testing::Test {
 protected:
  CallbackHud hud;
  RecordingReels reels;
  // Declared after reels and therefore destroyed before it, so the seam goes first and the object
  // it points to second.
  seam::Scoped<ReelModeFollower> reelsSeam{&reels};
  ProcessChainTest() {
    GameModeStack::Clear();
    // Must be set before the first AddGameState below, which calls FollowMode and writes through
    // this pointer.
    reels.modes = &reelModes;
    hud.onBack = [this](bool shown) { backButton = shown; };
    SlotUtility::Hud = &hud;
    GameModeStack::AddGameState(CurrentSlotGameType::InMG);
    config.SlotGameID = 111;
    // Flag bit 1 selects both win displays and bit 2 the free game, so Result(3) runs all three
    // entries and Result(2) only the last.
    config.ProcessSetting = {Entry(SlotProcessType::LowPay, "LowPay", 0),
                             Entry(SlotProcessType::HighPay, "HighPay", 0.5f),
                             Entry(SlotProcessType::FreeGame, "FreeGame", 1)};
  }
  ~ProcessChainTest() override {
    // Hud is a static pointer to a member of this fixture and must not outlive it.
    SlotUtility::Hud = nullptr;
    GameModeStack::Clear();
  }
  std::vector<std::string> Log(const std::string& prefix = "") const {
    std::vector<std::string> out;
    for (const auto& line : host.log)
      if (line.rfind(prefix, 0) == 0) out.push_back(line);
    return out;
  }
  SlotGameConfig config;
  FakeHost host;
  std::vector<CurrentSlotGameType> reelModes;
  bool backButton = true;
};

using Modes = std::vector<CurrentSlotGameType>;
constexpr auto MG = CurrentSlotGameType::InMG;
constexpr auto FG = CurrentSlotGameType::InFG;
constexpr auto BG = CurrentSlotGameType::InBG;
constexpr auto JP = CurrentSlotGameType::InJP;

}  // namespace

TEST_F(ProcessChainTest, FlagZeroPassesEveryHandlerInOneCall) {
  SlotProcessManager chain(&config, &host);
  EXPECT_EQ(SlotProcessManager::Instance(), &chain);
  engine::log::Capture log;
  // No Advance follows: skipped handlers use no delay, so the round ends inside this call.
  chain.OnGetResult(Result(0));
  EXPECT_EQ(log.Count("略過"), 3);
  EXPECT_EQ(Log(), (std::vector<std::string>{"SettlementFinish"}));
  EXPECT_TRUE(chain.HasGetResult());
  EXPECT_FALSE(chain.IsRunning());
}

TEST_F(ProcessChainTest, FlagThreeRunsTheHandlersInOrderAfterTheirDelays) {
  SlotProcessManager chain(&config, &host);
  host.finishes["FreeGame"] = FakeLayout::Finish::Held;
  chain.OnGetResult(Result(3));
  EXPECT_EQ(Log("create LowPay"), std::vector<std::string>{}) << "even a delay of 0 waits for the host";
  host.Advance(0);
  // LowPay finished at 0 and HighPay waits 0.5 s from there, so at 0.4 it has not been created
  // yet.
  host.Advance(0.4f);
  EXPECT_EQ(Log(), (std::vector<std::string>{"create LowPay", "LowPay.Init", "LowPay.Execute"}));
  host.Advance(0.2f);
  EXPECT_EQ(Log().back(), "HighPay.Execute");
  EXPECT_EQ(Log("create HighPay"), (std::vector<std::string>{"create HighPay (inner)"}));
  // HighPay ran at 0.5, which makes the free game due at 1.5; the clock now reaches 1.6.
  host.Advance(1);
  EXPECT_EQ(Log().back(), "FreeGame.Execute");
  EXPECT_EQ(GameModeStack::States(), (Modes{MG, FG}));
  EXPECT_FALSE(backButton);
  EXPECT_EQ(reelModes.back(), FG);
  // The free game is the last entry, so its finish settles the round in the same call, without a
  // further delay.
  host.created["FreeGame"]->held();
  EXPECT_EQ(Log().back(), "SettlementFinish");
  // A later result reuses the live free-game layout: no second Init, no second push.
  chain.OnGetResult(Result(2));
  host.Advance(2);
  EXPECT_EQ(Log("FreeGame.Init").size(), 1u);
  EXPECT_EQ(Log("FreeGame.Execute").size(), 2u);
  // Its destruction pops InFG and gives the reels back to the main game.
  host.created["FreeGame"]->OnLayoutDestroyed();
  EXPECT_EQ(GameModeStack::States(), (Modes{MG}));
  EXPECT_TRUE(backButton);
  EXPECT_EQ(reelModes.back(), MG);
  // The next free game creates a new layout.
  host.created["FreeGame"]->held();
  chain.OnGetResult(Result(2));
  host.Advance(2);
  EXPECT_EQ(Log("FreeGame.Init").size(), 2u);
}

TEST_F(ProcessChainTest, EveryFaultStillEndsTheRound) {
  struct Case {
    const char* name;
    std::vector<SlotGameProcessData> entries;
    const char* warning;
  };
  const Case cases[] = {
      {"no template", {Entry(SlotProcessType::FreeGame, "")}, "no layout template; skipped"},
      {"layout not created", {Entry(SlotProcessType::FreeGame, "Missing")}, "could not be created; skipped"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Assigning a fresh host in place clears its log, queue and clock while its address stays the
    // same for the new chain. The previous chain is already gone by then, as it is local to the
    // loop body.
    host = FakeHost{};
    config.ProcessSetting = c.entries;
    SlotProcessManager chain(&config, &host);
    engine::log::Capture log;
    int once = 0;
    chain.TriggerOnceOnProcessEnd([&] { ++once; });
    // 31 sets the five lowest bits, so the free game is selected and its missing layout, not a
    // cleared bit, is what makes the handler skip.
    chain.OnGetResult(Result(31));
    host.Advance(0.5f);
    EXPECT_EQ(Log("SettlementFinish").size(), 1u);
    EXPECT_TRUE(log.Contains(c.warning));
    EXPECT_EQ(once, 1);
    // The second round settles as well, but the callback was used up by the first.
    chain.OnGetResult(Result(31));
    host.Advance(1);
    EXPECT_EQ(once, 1) << "one-shot callbacks run once";
  }
}

TEST_F(ProcessChainTest, AnEmptyListWarnsAtEveryResultAndNeverSettles) {
  config.ProcessSetting = {};
  SlotProcessManager chain(&config, &host);
  engine::log::Capture log;
  chain.OnGetResult(Result(1));
  // Flag 0 makes no difference: an empty list is reported before any flag matters, once per
  // result, with the machine number from the configuration.
  chain.OnGetResult(Result(0));
  host.Advance(10);
  EXPECT_EQ(log.Count("[Error]ProcessListNull,請至SlotGameConfigID:111設定"), 2);
  EXPECT_TRUE(Log("SettlementFinish").empty());
}

TEST_F(ProcessChainTest, ARunningLayoutIsWaitedForWithoutLimit) {
  // A win display and a feature that wait on the player for an hour of game time still hold the
  // round; their finish then ends it once.
  for (SlotProcessType type : {SlotProcessType::LowPay, SlotProcessType::BonusGame}) {
    SCOPED_TRACE(static_cast<int>(type));
    host = FakeHost{};
    config.ProcessSetting = {Entry(type, "Held")};
    host.finishes["Held"] = FakeLayout::Finish::Held;
    SlotProcessManager chain(&config, &host);
    // The flag must select the configured entry, or the round would end without a layout to wait
    // for: 1 for a win display, 4 for the bonus game.
    chain.OnGetResult(Result(type == SlotProcessType::LowPay ? 1 : 4));
    host.Advance(3600);
    EXPECT_TRUE(Log("SettlementFinish").empty());
    EXPECT_TRUE(chain.IsRunning());
    host.created["Held"]->held();
    host.Advance(1);
    EXPECT_EQ(Log("SettlementFinish").size(), 1u);
    host.created["Held"]->held();  // a second call is ignored
    EXPECT_EQ(Log("SettlementFinish").size(), 1u);
  }
}

TEST_F(ProcessChainTest, OtherEntriesKeepTheirIndexAndGetProcessFollowsTheConfiguration) {
  config.ProcessSetting = {Entry(SlotProcessType::FreeGame, "FreeGame"), Entry(SlotProcessType::Other, ""),
                           Entry(SlotProcessType::BonusGame, "Bonus")};
  SlotProcessManager chain(&config, &host);
  // Counts handlers, not entries: the Other entry has no handler but still takes up index 1, so
  // the bonus game stays at index 2. Do not use this count as the upper bound for GetProcess.
  EXPECT_EQ(chain.ProcessCount(), 2);
  EXPECT_STREQ(chain.GetProcess(0)->Name(), "FreeGameProcessHandler");
  EXPECT_EQ(chain.GetProcess(1), nullptr);
  EXPECT_STREQ(chain.GetProcess(2)->Name(), "BonusGameHandler");
  EXPECT_EQ(chain.GetProcess(3), nullptr);
  // 6 is 2 + 4, the free game and the bonus game; the chain has to step over the empty index 1
  // between them.
  chain.OnGetResult(Result(6));
  host.Advance(1);
  EXPECT_EQ(Log("create"), (std::vector<std::string>{"create FreeGame", "create Bonus"}));
  EXPECT_EQ(Log().back(), "SettlementFinish");
  // 7 lies beyond the three entries, and the index reads 0 afterwards.
  chain.SetCurrentProcessIndex(7);
  EXPECT_EQ(chain.CurrentProcessIndex(), 0);
}

TEST_F(ProcessChainTest, AnOutOfTurnRunKeepsTheChainContinuationForLaterRuns) {
  config.ProcessSetting = {Entry(SlotProcessType::BonusGame, "Bonus"), Entry(SlotProcessType::ScatterGame, "Scatter")};
  SlotProcessManager chain(&config, &host);
  // Plays the bonus game and skips the scatter game, so the scatter handler has not yet created a
  // layout when it is run directly below.
  chain.OnGetResult(Result(4));
  host.Advance(1);
  EXPECT_EQ(Log("SettlementFinish").size(), 1u);
  int outOfTurn = 0;
  // Runs one handler directly with its own callback, outside a round; its finish must go to this
  // callback and not advance the chain.
  chain.GetProcess(1)->GenerateLayoutData([&] { ++outOfTurn; });
  host.Advance(1);
  EXPECT_EQ(outOfTurn, 1);
  EXPECT_EQ(Log("Scatter.Execute").size(), 1u);
  EXPECT_EQ(Log("SettlementFinish").size(), 1u) << "the out-of-turn run does not move the chain";
  // 16 selects the scatter game, the handler that was just run out of turn, to show that its link
  // to the chain survived.
  chain.OnGetResult(Result(16));
  host.Advance(1);
  EXPECT_EQ(outOfTurn, 1) << "a later run calls the chain, not the out-of-turn callback";
  EXPECT_EQ(Log("SettlementFinish").size(), 2u);
}

TEST_F(ProcessChainTest, ResumeRunsTheLayoutsTheRecordNeeds) {
  config.ProcessSetting = {Entry(SlotProcessType::LowPay, "LowPay"), Entry(SlotProcessType::FreeGame, "FreeGame"),
                           Entry(SlotProcessType::BonusGame, "Bonus")};
  host.machine = 113;
  SlotProcessManager chain(&config, &host);
  RecordingSession session;
  seam::Scoped<ResumedBetTaker> sessionSeam(&session);
  auto record = std::make_shared<BetResultData>();
  record->FGTimes = 5;
  record->BetMoney = 20;
  // Nothing advances the clock here, so a resumed layout starts without its configured delay.
  // Recover comes between Init and Execute, and entries the record does not need create no layout.
  chain.Recover(record);
  EXPECT_EQ(Log(), (std::vector<std::string>{"create FreeGame", "FreeGame.Init", "FreeGame.Recover", "FreeGame.Execute",
                                             "SettlementFinish"}));
  EXPECT_EQ(session.adopted, 20);
  // The layout gets the very record that was passed in, not a copy; the comparison is between
  // pointers.
  EXPECT_EQ(host.created["FreeGame"]->last, record);
  EXPECT_EQ(chain.GetCurentResult(), record);
}

TEST_F(ProcessChainTest, TheDefaultResumeRuleByMachine) {
  BetResultData r;
  // Bonus rounds left over resume the bonus game and none of the other four types.
  r.BGTimes = 2;
  EXPECT_TRUE(ProcessLayoutBase::DefaultRecoverOnStart(ResultProcessType::BonusGameWin, r, 113));
  for (auto type : {ResultProcessType::FreeSpinWin, ResultProcessType::JacketPotWin, ResultProcessType::NormalWin,
                    ResultProcessType::ScatterWin})
    EXPECT_FALSE(ProcessLayoutBase::DefaultRecoverOnStart(type, r, 113));
  BetResultData sm;
  // The same SMTimes counts differently by machine: it resumes the free game on 118 but not on
  // 113, and the normal and scatter wins on 111 and 114 but not the normal win on 112.
  sm.SMTimes = 1;
  EXPECT_TRUE(ProcessLayoutBase::DefaultRecoverOnStart(ResultProcessType::FreeSpinWin, sm, 118));
  EXPECT_FALSE(ProcessLayoutBase::DefaultRecoverOnStart(ResultProcessType::FreeSpinWin, sm, 113));
  for (int machine : {111, 114}) {
    EXPECT_TRUE(ProcessLayoutBase::DefaultRecoverOnStart(ResultProcessType::NormalWin, sm, machine));
    EXPECT_TRUE(ProcessLayoutBase::DefaultRecoverOnStart(ResultProcessType::ScatterWin, sm, machine));
  }
  EXPECT_FALSE(ProcessLayoutBase::DefaultRecoverOnStart(ResultProcessType::NormalWin, sm, 112));
}

TEST_F(ProcessChainTest, ASettlementReplayRunsOnlyTheWinDisplays) {
  SlotProcessManager chain(&config, &host);
  // With flag 2 the win displays are skipped, so the HighPay layout read further down can only
  // come from the replay.
  auto spin = Result(2);
  spin->Panel = {1, 2, 3};
  spin->BetMoney = 0;
  chain.OnGetResult(spin);
  host.Advance(2);
  // The replay takes its amount from this call and its panel from the last result.
  chain.SetShowData(*engine::Decimal::Parse("123.45"), ResultProcessType::NormalWin, true);
  host.Advance(2);
  auto replay = host.created["HighPay"]->last;
  ASSERT_NE(replay, nullptr);
  EXPECT_TRUE(replay->OnlyHighPay);
  EXPECT_EQ(replay->WinMoney.ToString(), "123.45");
  EXPECT_EQ(replay->Panel, spin->Panel);
  EXPECT_EQ(Log("FreeGame.Execute").size(), 1u) << "the free game is skipped in the replay";
}

TEST_F(ProcessChainTest, AResultWithAnErrorCodeIsPlayedLikeAnyOther) {
  SlotProcessManager chain(&config, &host);
  auto coded = Result(3);
  coded->errcode = 5;
  chain.OnGetResult(coded);
  // Long enough for the three delays in a row, 0 + 0.5 + 1 s.
  host.Advance(5);
  for (const char* step : {"LowPay.Execute", "HighPay.Execute", "FreeGame.Execute"})
    EXPECT_EQ(Log(step).size(), 1u) << step;
  EXPECT_EQ(Log().back(), "SettlementFinish");
}

TEST(GameModeStack, PushesPopsAndTheReelModeOfNestedFeatures) {
  GameModeStack::Clear();
  std::vector<CurrentSlotGameType> reel;
  std::vector<bool> back;
  RecordingReels reels;
  reels.modes = &reel;
  seam::Scoped<ReelModeFollower> reelsSeam(&reels);
  CallbackHud hud;
  hud.onBack = [&](bool b) { back.push_back(b); };
  SlotUtility::Hud = &hud;
  GameModeStack::AddGameState(MG);
  GameModeStack::AddGameState(FG);
  GameModeStack::AddGameState(JP);
  // FG already lies below JP, so the stack is unchanged, but the reels are still told to follow
  // FG.
  GameModeStack::AddGameState(FG);
  EXPECT_EQ(GameModeStack::States(), (Modes{MG, FG, JP})) << "a mode is on the stack once";
  EXPECT_EQ(reel.back(), FG) << "the reel mode is set even when nothing is pushed";

  struct Layout : ProcessLayoutBase {
    void Init() override {}
    void Execute(std::shared_ptr<const BetResultData>, std::function<void()>) override {}
    void OnProcessDestroy() override {}
  };
  GameModeStack::Clear();
  GameModeStack::AddGameState(MG);
  // display is never given a game type, like the layout of a win display, so its end must leave
  // the stack alone.
  Layout freeGame, bonus, display;
  freeGame.SetGameType(FG);
  bonus.SetGameType(BG);
  EXPECT_EQ(GameModeStack::States(), (Modes{MG, FG, BG}));
  bonus.OnLayoutDestroyed();
  EXPECT_EQ(GameModeStack::States(), (Modes{MG, FG}));
  EXPECT_EQ(reel.back(), FG) << "the free game still running keeps the reels";
  EXPECT_FALSE(back.back());
  display.OnLayoutDestroyed();
  EXPECT_EQ(GameModeStack::States(), (Modes{MG, FG})) << "a win display pops nothing";
  EXPECT_EQ(reel.back(), FG);
  freeGame.OnLayoutDestroyed();
  // A repeated call finds its mode already gone and must not remove InMG instead.
  freeGame.OnLayoutDestroyed();
  EXPECT_EQ(GameModeStack::States(), (Modes{MG}));
  EXPECT_EQ(reel.back(), MG);
  EXPECT_TRUE(back.back());
  // Features that end out of order take only their own mode off.
  Layout a, b;
  a.SetGameType(FG);
  b.SetGameType(JP);
  // FG lies beneath JP here, so it is taken out of the middle of the stack and the reels stay with
  // JP, the mode on top.
  a.OnLayoutDestroyed();
  EXPECT_EQ(GameModeStack::States(), (Modes{MG, JP}));
  EXPECT_EQ(reel.back(), JP);
  b.OnLayoutDestroyed();
  EXPECT_EQ(GameModeStack::States(), (Modes{MG}));
  // The hud and the reels are locals, so the static pointer is cleared before they go out of
  // scope.
  SlotUtility::Hud = nullptr;
  GameModeStack::Clear();
}
