/*
 * Simulates one player's slot table: a machine configuration is reduced to reels, lines and
 * feature names, and bets are then answered with scripted or drawn results. Answer is the entry
 * point and picks between silence, a held reply, a refusal, a scripted reply, a feature step and a
 * paid draw. Draw stores the bet, the panel and the feature games it won; FeatureStep plays those
 * down on later bets of 0, and ResumeState reports them to a client that returns. Because the
 * generator, balance and counters are shared by these steps, the order of bets determines the
 * results.
 */
#include "tools/lobby_server/slot_table.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <fmt/format.h>

namespace varemo::testserver {

namespace {

// Amounts travel as text with two decimals: 12.5 becomes "12.50".
std::string Money(double value) { return fmt::format("{:.2f}", value); }

// The pay of a run of `length` consecutive reels, in bets.
double PayOf(int length) { return length >= 5 ? 2.0 : length == 4 ? 1.0 : 0.5; }

}  // namespace

// Bad JSON shapes and the checks below all throw, and the single handler at the end turns them
// into `*error`, so a half-read machine is never returned.
std::optional<SlotMachineDraw> SlotMachineDraw::FromJson(const nlohmann::json& config, std::string* error) {
  try {
    SlotMachineDraw m;
    m.machine = config.value("SlotGameID", 0);
    if (config.contains("Cell_Reel")) {
      // Rows come first, then reels: [3, 5] is a grid of 3 rows and 5 reels.
      m.rows = static_cast<int32_t>(config.at("Cell_Reel").at(0).get<double>());
      m.reels = static_cast<int32_t>(config.at("Cell_Reel").at(1).get<double>());
    }
    if (m.rows <= 0 || m.reels <= 0) throw std::runtime_error("empty cell grid");
    m.reelIcons.assign(static_cast<size_t>(m.reels), {});
    // Only the first entry of "IconSetting" is used.
    const nlohmann::json& level = config.at("IconSetting").at(0);
    for (const nlohmann::json& icon : level.at("NormalIcons")) {
      const int32_t id = icon.value("ID", 0);
      const std::string type =
          icon.contains("Type") && icon.at("Type").is_string() ? icon.at("Type").get<std::string>() : "";
      // The first icon of each special type is taken as that symbol. A negative ID means the
      // machine has none.
      if (type == "Wild" && m.wild < 0) m.wild = id;
      if (type == "Scatter" && m.scatter < 0) m.scatter = id;
      if (type == "Bonus" && m.bonus < 0) m.bonus = id;
      const auto& show = icon.at("ShowSetting");
      // Entry k tells whether the icon appears on reel k; entries beyond the last reel are
      // ignored.
      for (size_t k = 0; k < show.size() && k < m.reelIcons.size(); ++k) {
        // The setting may be text or a number, so both are compared as text. An icon with another
        // value is left off this reel.
        const std::string s = show[k].is_string() ? show[k].get<std::string>() : std::to_string(show[k].get<int>());
        if (s == "NG" || s == "FGNG" || s == "1" || s == "3") m.reelIcons[k].push_back(id);
      }
    }
    for (const nlohmann::json& process : config.value("ProcessSetting", nlohmann::json::array()))
      if (process.contains("Type") && process.at("Type").is_string())
        m.features.insert(process.at("Type").get<std::string>());
    if (config.contains("Lines")) {
      for (const nlohmann::json& line : config.at("Lines").value("LineDatas", nlohmann::json::array())) {
        std::vector<int32_t> rows;
        if (line.contains("Rows")) {
          rows = line.at("Rows").get<std::vector<int32_t>>();
        } else {
          // The second form marks cells with booleans, and the first marked one gives the row:
          // [false, true, false] is row 1. A reel with no mark gives -1, which the check below
          // rejects.
          for (const nlohmann::json& reel : line.at("Reels")) {
            const auto cells = reel.at("Cells").get<std::vector<bool>>();
            const auto on = std::find(cells.begin(), cells.end(), true);
            rows.push_back(on == cells.end() ? -1 : static_cast<int32_t>(on - cells.begin()));
          }
        }
        // Draw uses these rows as panel indexes without checking them again, so each line needs
        // exactly one row inside the grid per reel.
        if (rows.size() != static_cast<size_t>(m.reels) ||
            std::any_of(rows.begin(), rows.end(), [&](int32_t r) { return r < 0 || r >= m.rows; }))
          throw std::runtime_error("payline " + std::to_string(m.lines.size()) + " does not fit the grid");
        m.lines.push_back(std::move(rows));
      }
    }
    // Draw picks an icon from each reel's list, so an empty list must not get through.
    for (size_t k = 0; k < m.reelIcons.size(); ++k)
      if (m.reelIcons[k].empty()) throw std::runtime_error("reel " + std::to_string(k) + " has no main-game icon");
    return m;
  } catch (const std::exception& e) {
    *error = std::string("machine configuration: ") + e.what();
    return std::nullopt;
  }
}

// The generator and the balance read settings_, not the moved-from parameter, so settings_ has to
// be declared before them in the class.
SlotTable::SlotTable(Settings settings)
    : settings_(std::move(settings)), rng_(settings_.seed), balance_(settings_.startBalance) {}

// Hands the held reply over and clears it in one step, so it cannot be taken twice.
std::optional<slotgameproto::SCPlayerBetRes> SlotTable::TakeLate() { return std::exchange(late_, std::nullopt); }

// Nothing returned means that no reply is due now, either because the bet is silent or because its
// reply is held for TakeLate.
std::optional<slotgameproto::SCPlayerBetRes> SlotTable::Answer(const slotgameproto::CSPlayerBet& bet) {
  const int number = betNumber_;
  // A silent bet uses up its number but leaves balance, round and feature untouched. It is tested
  // first, so it wins over a late entry with the same number.
  if (settings_.silentBets.count(number)) {
    ++betNumber_;
    return std::nullopt;
  }
  if (lateBets_.count(number)) {
    // Answered as usual, but sent only when the next bet comes in, just before that bet's reply.
    lateBets_.erase(number);
    // The number is removed before the recursion, which would otherwise come back here without
    // end. The inner call counts the bet, and the balance changes now rather than when the reply
    // is sent.
    late_ = Answer(bet);
    return std::nullopt;
  }
  ++betNumber_;
  // Scripted replies carry their own balances; a drawn table refuses what the balance cannot cover.
  const bool unaffordable =
      settings_.bets.empty() && (bet.bet() > balance_ || bet.bet() < 0 || !std::isfinite(bet.bet()));
  if (settings_.refuseBets.count(number) || unaffordable) {
    slotgameproto::SCPlayerBetRes refused;
    refused.set_errcode(kBalanceInsufficient);
    refused.set_balance(Money(balance_));
    return refused;
  }
  if (!settings_.bets.empty()) {
    slotgameproto::SCPlayerBetRes scripted;
    // The index wraps, so with 3 scripted replies the fourth one sent is the first again. Silent
    // and refused bets do not advance it.
    scripted.CopyFrom(*settings_.bets[scripted_++ % settings_.bets.size()]);
    return scripted;
  }
  // A bet of 0 continues a pending feature, and the third condition, if sent, is the player's
  // pick. With nothing pending, 0 is drawn like a paid bet.
  if (bet.bet() == 0 && !pendingTimes_.empty()) return FeatureStep(bet.conditions_size() >= 3 ? bet.conditions(2) : 0);
  return Draw(bet.bet());
}

slotgameproto::SCPlayerBetRes SlotTable::FeatureStep(int32_t pick) {
  // A step of the pending feature plays at the bet that won it, free of charge: the bet drawn
  // against is given back.
  std::vector<int32_t> left = pendingTimes_;
  left.resize(6, 0);
  // Cancels the stake that Draw or AnyGameStep takes off again: a balance of 990 at bet 10 goes to
  // 1000, back to 990, and then gains only the win.
  balance_ += lastBet_;
  if (pendingChoice_ && (pick == 1 || pick == 2)) {
    // The scatter game's pick enters the chosen feature: this reply is its entry, nothing counts down.
    pendingChoice_ = false;
    // The choice replaces the 8 games noted when the feature was won: pick 1 gives 3 in slot 0,
    // pick 2 gives 8 in slot 2.
    left.assign(6, 0);
    if (pick == 1) left[0] = 3;
    else left[2] = 8;
    anyGame_ = pick == 1;
    slotgameproto::SCPlayerBetRes res = anyGame_ ? AnyGameStep() : Draw(lastBet_);
    // Keeps the win bit only, so a feature that happens to land on the entry panel is not
    // announced.
    res.set_processflag(res.processflag() & 1u);
    res.clear_gametimes();
    for (int32_t t : left) res.add_gametimes(t);
    // Draw has stored its own result in pendingTimes_, so the chosen games must be written after
    // it.
    pendingTimes_ = left;
    return res;
  }
  // A pick of free games plays that many.
  if (pick > 0 && left[1] > 0) left[1] = pick;
  // The free games count down first, then the high free games, the bonus rounds, the jackpot
  // game and the rest; a retrigger on the step's panel adds its own.
  slotgameproto::SCPlayerBetRes res = anyGame_ ? AnyGameStep() : Draw(lastBet_);
  for (size_t i : {1u, 2u, 0u, 3u, 4u, 5u})
    if (left[i] > 0) {
      // One game per step, from the first slot in this order that has any left.
      --left[i];
      break;
    }
  // Starting from {1, 8, 0, 0, 0, 0}, a step leaves {1, 7, 0, 0, 0, 0}; if its panel wins 8 more
  // free games, the reply carries {1, 15, 0, 0, 0, 0}.
  for (int i = 0; i < res.gametimes_size() && static_cast<size_t>(i) < left.size(); ++i)
    left[static_cast<size_t>(i)] += res.gametimes(i);
  res.clear_gametimes();
  for (int32_t t : left) res.add_gametimes(t);
  const bool more = std::any_of(left.begin(), left.end(), [](int32_t t) { return t > 0; });
  // Replaces what Draw stored, which covers this panel alone. An empty list, unlike six zeros,
  // tells Answer that no feature is pending.
  pendingTimes_ = more ? left : std::vector<int32_t>{};
  if (!more) pendingChoice_ = anyGame_ = false;
  return res;
}

// Plays a step of the game entered by pick 1. It needs a machine, which holds because only a drawn
// machine panel can offer that pick.
slotgameproto::SCPlayerBetRes SlotTable::AnyGameStep() {
  slotgameproto::SCPlayerBetRes res;
  res.set_roundid("R" + std::to_string(++round_));
  const SlotMachineDraw& m = *settings_.machine;
  double win = 0;
  for (int32_t c = 0; c < m.rows * m.reels; ++c) {
    const bool gold = rng_.Next(4) == 0;
    // A gold cell is worth 50 to 500 in steps of 50, other cells 0. The win scales with the bet: a
    // value of 100 at bet 10 adds 11.63.
    const double value = gold ? 50.0 * (1 + rng_.Next(10)) : 0.0;
    res.add_panel(gold ? 1 : 0);
    res.add_otherfields(value);
    res.add_logos(value);
    win += value * lastBet_ * 0.01163;
  }
  // Rounded before it is booked, so the balance moves by exactly the amount the reply shows.
  win = std::round(win * 100) / 100;
  balance_ += win - lastBet_;  // the step is free: the caller gave the bet back
  res.set_winmoney(Money(win));
  res.set_balance(Money(balance_));
  res.set_processflag(win > 0 ? 1u : 0u);
  // Six zeros, the same length as in Draw's reply: this step wins no further games.
  for (int i = 0; i < 6; ++i) res.add_gametimes(0);
  return res;
}

// Takes the stake, fills and scores a panel, and records the features it wins. FeatureStep reuses
// it and then overwrites the pending games with its own count.
slotgameproto::SCPlayerBetRes SlotTable::Draw(double bet) {
  slotgameproto::SCPlayerBetRes res;
  res.set_roundid("R" + std::to_string(++round_));
  // A bet of 0 keeps the previous stake, since later feature steps play at lastBet_.
  if (bet != 0) lastBet_ = bet;
  balance_ -= bet;
  // Without a machine the reply is a fixed losing panel of 15 cells, 1 to 9 and then 1 to 6; the
  // generator is not used.
  if (!settings_.machine) {
    res.set_balance(Money(balance_));
    res.set_winmoney("0");
    for (int i = 0; i < 15; ++i) res.add_panel(i % 9 + 1);
    return res;
  }
  const SlotMachineDraw& m = *settings_.machine;
  std::vector<int32_t> panel(static_cast<size_t>(m.rows * m.reels));
  for (int32_t row = 0; row < m.rows; ++row)
    for (int32_t reel = 0; reel < m.reels; ++reel) {
      const auto& icons = m.reelIcons[static_cast<size_t>(reel)];
      // Cells are stored row by row: with 5 reels, reel 2 in row 1 is index 2 + 1 * 5 = 7.
      panel[static_cast<size_t>(reel + row * m.reels)] =
          icons[static_cast<size_t>(rng_.Next(static_cast<int32_t>(icons.size())))];
    }
  auto cell = [&](int32_t reel, int32_t row) { return panel[static_cast<size_t>(reel + row * m.reels)]; };
  double win = 0;
  std::vector<int32_t> winCells, winLines, winEnds;
  // A cell shared by several wins is listed once.
  auto addCell = [&](int32_t c) {
    if (std::find(winCells.begin(), winCells.end(), c) == winCells.end()) winCells.push_back(c);
  };
  auto pays = [&](int32_t symbol) { return symbol != m.wild && symbol != m.scatter && symbol != m.bonus; };
  if (!m.lines.empty()) {
    // Paylines from the left: one symbol (wild standing in) over at least 3 reels.
    for (size_t id = 0; id < m.lines.size(); ++id) {
      const std::vector<int32_t>& rows = m.lines[id];
      // The symbol stays -1 while only wilds have been seen. Wild, wild, 7, 7, 3 gives symbol 7
      // and length 4; a line of wilds alone has no symbol and pays nothing.
      int32_t symbol = -1, length = 0;
      for (int32_t reel = 0; reel < m.reels; ++reel) {
        const int32_t s = cell(reel, rows[static_cast<size_t>(reel)]);
        if (s != m.wild) {
          if (!pays(s) || (symbol >= 0 && s != symbol)) break;
          symbol = s;
        }
        ++length;
      }
      if (length < 3 || symbol < 0) continue;
      // Each line pays a fifth of the run's value: length 4 at bet 10 adds 10 * 1.0 / 5 = 2.
      win += bet * PayOf(length) / 5;
      winLines.push_back(static_cast<int32_t>(id));
      winEnds.push_back(length);
      for (int32_t reel = 0; reel < length; ++reel) addCell(reel + rows[static_cast<size_t>(reel)] * m.reels);
    }
  } else {
    // Ways from the left: a symbol of reel 0 (wild standing in) over at least 3 consecutive reels.
    std::set<int32_t> done;
    for (int32_t row = 0; row < m.rows; ++row) {
      const int32_t symbol = cell(0, row);
      // A symbol that fills several rows of reel 0 is scored once. A wild there does not start a
      // run but still counts as a cell of another symbol's run.
      if (symbol == m.wild || !pays(symbol) || !done.insert(symbol).second) continue;
      std::vector<int32_t> cells;
      int32_t length = 0;
      for (int32_t reel = 0; reel < m.reels; ++reel) {
        bool hit = false;
        for (int32_t r = 0; r < m.rows; ++r)
          if (cell(reel, r) == symbol || cell(reel, r) == m.wild) {
            cells.push_back(reel + r * m.reels);
            hit = true;
          }
        if (!hit) break;
        ++length;
      }
      if (length < 3) continue;
      // The pay depends on the run's length, not on how many cells match: 5 reels at bet 10 add
      // 20, even with two matches on one reel.
      win += bet * PayOf(length);
      for (int32_t c : cells) addCell(c);
    }
  }
  if (!winCells.empty()) {
    // Group 0: the winning cells; with lines, the third and second groups from the end carry the
    // winning lines and how many reels of each pay (the last group is the machine's own).
    auto* cells = res.add_aggregatefields();
    for (int32_t c : winCells) cells->add_symbol(c);
    if (!winLines.empty()) {
      auto* ids = res.add_aggregatefields();
      for (int32_t id : winLines) ids->add_symbol(id);
      auto* ends = res.add_aggregatefields();
      for (int32_t e : winEnds) ends->add_symbol(e);
      // The empty last group keeps the line numbers third from the end and the lengths second from
      // the end.
      res.add_aggregatefields();
    }
  }
  const auto scatters = std::count(panel.begin(), panel.end(), m.scatter);
  const auto bonuses = std::count(panel.begin(), panel.end(), m.bonus);
  uint32_t flag = win > 0 ? 1u : 0u;
  std::vector<int32_t> times(6, 0);
  // With both features, 3 scatters win free games and 4 or more the scatter game. A machine with
  // the scatter game alone gives it from 3.
  if (m.scatter >= 0 && scatters >= 3) {
    const bool free = m.Has("FreeGame");
    if (m.Has("ScatterGame") && (!free || scatters >= 4)) {
      flag |= 16u;
      times[1] = 8;
      pendingChoice_ = true;
    } else if (free) {
      flag |= 2u;
      times[1] = 8;
    }
  }
  // Same pattern for bonus symbols: the jackpot game needs 4 when the machine also has a bonus
  // game, otherwise 3. Both this and a scatter feature can be won on one panel.
  if (m.bonus >= 0 && bonuses >= 3) {
    const bool bonusGame = m.Has("BonusGame");
    if (m.Has("JacketPot") && (!bonusGame || bonuses >= 4)) {
      flag |= 8u;
      times[3] = 1;
    } else if (bonusGame) {
      flag |= 4u;
      times[0] = 1;
    }
  }
  balance_ += win;
  res.set_balance(Money(balance_));
  res.set_winmoney(Money(win));
  res.set_processflag(flag);
  for (int32_t c : panel) res.add_panel(c);
  for (int32_t t : times) res.add_gametimes(t);
  // 30 covers the four feature bits 2, 4, 8 and 16. A win with free games has flag 3, and 3 & 30 =
  // 2 keeps the games; a plain win has flag 1 and leaves nothing pending.
  pendingTimes_ = (flag & 30u) ? times : std::vector<int32_t>{};
  if (!(flag & 16u)) pendingChoice_ = false;
  // Kept so that ResumeState can show the panel again.
  lastPanel_ = panel;
  return res;
}

// Starts from the scripted scene, or an empty one when `base` is null. Only a pending feature
// replaces bet, round, game counts and panel with the table's own.
slotgameproto::GameSceneData SlotTable::ResumeState(const slotgameproto::GameSceneData* base) const {
  slotgameproto::GameSceneData scene;
  if (base) scene.CopyFrom(*base);
  if (pendingTimes_.empty()) return scene;
  scene.set_bet(lastBet_);
  scene.set_roundid("R" + std::to_string(round_));
  scene.clear_gametimes();
  for (int32_t t : pendingTimes_) scene.add_gametimes(t);
  scene.clear_panel();
  for (int32_t c : lastPanel_) scene.add_panel(c);
  return scene;
}

}  // namespace varemo::testserver
