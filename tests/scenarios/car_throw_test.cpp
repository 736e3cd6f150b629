// Lifting a parked car and throwing it into an opponent, through the real program and its buttons.
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "scenario_util.h"

namespace rumble::testing {
namespace {

// The game's assets with level 1 replaced: the fighter at a parked car, one opponent beyond it.
std::string throwingAssets(const TempDir& d) {
  const auto assets = d.path() / "assets";
  // The copy comes first, so that the level written below replaces the copied lvl1.json and the
  // source tree stays untouched.
  std::filesystem::copy(std::filesystem::path(RUMBLE_SOURCE_DIR) / "assets", assets,
                        std::filesystem::copy_options::recursive);
  // The car stands 2 units from the fighter along x (-89 to -87) and the opponent 8 units further
  // on, at -79. Each temporary stream closes at the end of its statement, so both files are
  // complete before the game starts.
  std::ofstream(assets / "streets" / "throw.json") << R"({"type": "Street", "ground": {"size": [200, 40]},
      "objects": [{"class": "parkedCar", "at": [-87, 0], "heading": 90, "color": [0.2, 0.4, 0.8]}]})";
  std::ofstream(assets / "LevelDetails" / "lvl1.json")
      << R"({"type": "LevelDetails", "street": "streets/throw",
      "player": {"position": [-89, 0, 0], "rotation": [0, -90, 0]},
      "enemies": [{"position": [-79, 0, 0.3], "rotation": [0, 90, 0], "health": 60}],
      "timer": 120, "reward": 10, "mainString": []})";
  return assets.string();
}

TEST(CarThrow, LiftedCarThrownIntoAnOpponentKillsItAndBurns) {
  TempDir d;
  std::filesystem::create_directories(d.path() / "data");
  const std::string text =
      readFile(std::filesystem::path(RUMBLE_SOURCE_DIR) / "tests/scenarios/car_throw.rumble");
  ASSERT_FALSE(text.empty());
  auto r = runScenario(text, {"--level", "1", "--fighter", "0", "--assets", throwingAssets(d)},
                       (d.path() / "data").string());
  ASSERT_EQ(r.exitCode, 0) << r.out << r.log;
  EXPECT_GT(r.logCount("] E Car can be lifted"), 0) << r.log;
  EXPECT_GT(r.logCount("] E no car in reach"), 0) << "the car's own collider went at the lift";

  // The script's output mixes state lines with one for a printed object. Only lines holding
  // "scene" are kept, and exactly three must remain, since they are read by position below:
  // carried, thrown, won.
  std::vector<std::string> lines;  // the state lines, without the printed object
  for (auto& l : r.stateLines())
    if (l.find("\"scene\"") != std::string::npos) lines.push_back(l);
  ASSERT_EQ(lines.size(), 3u) << r.out;
  const auto carried = nlohmann::json::parse(lines[0]);
  const auto thrown = nlohmann::json::parse(lines[1]);
  const auto won = nlohmann::json::parse(lines[2]);
  // The size is asserted before indexing, because reading past the end of a const JSON array is
  // undefined.
  ASSERT_EQ(carried["GamePlay"]["opponents"].size(), 1u);
  EXPECT_EQ(carried["GamePlay"]["opponents"][0]["health"], 60);
  // A killed opponent is still listed, with health down from 60 to 0, so the kill shows in both
  // its health and the match's count.
  ASSERT_EQ(thrown["GamePlay"]["opponents"].size(), 1u) << "the body stays 3 s";
  EXPECT_EQ(thrown["GamePlay"]["opponents"][0]["health"], 0) << lines[1];
  EXPECT_EQ(thrown["match"]["enemiesKilled"], 1);
  EXPECT_EQ(thrown["GamePlay"]["fighter"]["health"], 100) << "the throw never touched the fighter";
  // Searches the whole output, as the filter above dropped the printed object's line.
  EXPECT_NE(r.out.find(R"("path":"ParkedCar/Fire","shown":true)"), std::string::npos) << r.out;
  EXPECT_EQ(won["GamePlay"]["screen"], "complete");
}

}  // namespace
}  // namespace rumble::testing
