#pragma once
// The local fish server's answers to the table's weapon reports: free-bullet and skill hits
// ("7FreeHit", "8FreeSpin") kill nothing; thunder and killing-shot hits ("8BonusHit",
// "8MustKill") always kill, paying ten times the bet. A final report (`End` set) gets no answer.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace varemo::fishserver {

/// The answer records of a weapon report (none for a final one), or nullopt for any other
/// command. The report's bet position picks its value in `hallBets`; a kill's win is added to `credit`.
std::optional<std::vector<nlohmann::json>> WeaponAnswers(const std::string& command, const nlohmann::json& record,
                                                         const std::vector<double>& hallBets, int64_t now,
                                                         double& credit);

}  // namespace varemo::fishserver
