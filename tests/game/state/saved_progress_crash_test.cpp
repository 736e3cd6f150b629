// What the player sees as one change is saved whole or not at all. A purchase and a level's completion
// run through the game's own code in a child process with the real store, and the child is killed just
// before each numbered change to the files on disk in turn (1, 2, 3, ... until the action finishes
// first), or meets a full disk from that change on. Every saved state found afterwards must be all
// before or all after; the leaderboard's rows count as part of it (a completion's score is posted while
// its coins and unlocks are saved, and must land with them).
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/storage/leaderboard.h"
#include "engine/storage/sqlite_store.h"
#include "game/frontend/character_selection.h"
#include "game/level/hudscript.h"
#include "game/state/constants.h"
#include "platform/log.h"
#include "platform/services.h"
#include "platform/world.h"
#include "support/fault_vfs.h"

namespace rumble {
namespace {

using testing::FaultVfs;
using Values = std::map<std::string, std::int32_t>;

struct Action {
  const char* name;
  Values before;                      // saved before the action
  Values after;                       // what the action saves
  std::function<void(World&)> build;  // the scene, made before the faults are armed
  std::function<void(World&)> act;    // the player's action, through the game's code
  int scoresAfter = 0;                // leaderboard rows the action adds (none before it)
};

// The leaderboard's rows, beside the saved values.
constexpr const char* kScoreRows = "(leaderboard rows)";

Values withRows(Values v, int rows) {
  v[kScoreRows] = rows;
  return v;
}

Action purchase() {
  return {"purchase",
          {{"TotalReward", 555}, {"P1", 1}},
          {{"TotalReward", 255}, {"P1", 1}, {"P2", 1}},
          [](World& w) {
            GameObject& card = w.createObject("2");
            auto& c = card.addComponent<CharacterSelection>();
            c.price = 300;
            c.BuyBtn = &w.createObject("BuyBtn", &card);
            c.Select = &w.createObject("Select", &card);
          },
          [](World& w) { w.findObjectOfType<CharacterSelection>()->BuyBtnPressed(); }};
}

// Level 4 of mission 1 completed: its prize of 75 coins is banked, level 5 and mission 2 open.
Action levelCompletion() {
  return {"level completion",
          {{"TotalReward", 555}, {"currentLevel", 4}, {"currentMission", 1}},
          {{"TotalReward", 630}, {"currentLevel", 5}, {"currentMission", 2}},
          [](World& w) {
            Constants::selectedLevel = 4;
            Constants::selectedMission = 1;
            w.createObject("HUD").addComponent<Hudscript>().levelReward = 75;
          },
          [](World& w) { w.findObjectOfType<Hudscript>()->LevelComplete(); },
          1};
}

Values readSaved(const std::string& dir, const Action& a) {
  Services::reset();
  auto store = openProgressStore(dir);
  Values out;
  for (const Values* keys : {&a.before, &a.after})
    for (auto& [k, v] : *keys)
      if (store->hasKey(k)) out[k] = store->getInt(k, 0);
  out[kScoreRows] = static_cast<int>(LocalLeaderboard(store, true).top("0", 100).size());
  return out;
}

struct ChildRun {
  bool killed = false;
  int changes = 0;         // changes the action made (when it finished)
  bool seenAfter = false;  // the game saw the action's values (full-disk runs)
};

// Runs the action in a child under `plan`. With `heal`, the disk recovers after the action and the
// store's next try saves what waited; without it, the child dies with the fault still in place.
ChildRun runChild(const std::string& dir, const Action& a, FaultVfs::Plan plan, bool heal) {
  int fds[2];
  if (pipe(fds) != 0) return {};
  pid_t child = fork();
  if (child == 0) {
    close(fds[0]);
    log::setStderr(false);
    Services::reset();
    Constants::resetForNewProcess();
    auto store = openProgressStore(dir);
    Services::setStore(store);
    Services::setLeaderboard(openLocalLeaderboard(store, true));
    World world;
    a.build(world);
    FaultVfs& vfs = FaultVfs::install();
    vfs.arm(plan);
    a.act(world);
    int report[2] = {vfs.changes(), 1};
    for (auto& [k, v] : a.after) report[1] &= store->getInt(k, -1) == v;
    if (plan.failFrom != 0 && !heal) {
      if (write(fds[1], report, sizeof report) != sizeof report) _exit(3);
      ::kill(::getpid(), SIGKILL);
    }
    vfs.disarm();
    store->retryNow();
    if (write(fds[1], report, sizeof report) != sizeof report) _exit(3);
    _exit(store->allSaved() ? 0 : 4);
  }
  close(fds[1]);
  ChildRun r;
  int report[2] = {0, 0};
  const bool reported = read(fds[0], report, sizeof report) == sizeof report;
  close(fds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  r.killed = WIFSIGNALED(status);
  r.changes = reported ? report[0] : 0;
  r.seenAfter = reported && report[1] == 1;
  if (!r.killed) {
    EXPECT_EQ(WEXITSTATUS(status), 0) << a.name << ": the store did not save after the disk healed";
  }
  return r;
}

struct Tally {
  int tries = 0, before = 0, after = 0, half = 0;
};

class SavedProgressCrash : public ::testing::TestWithParam<Action (*)()> {
 protected:
  void SetUp() override { FaultVfs::install(); }
  std::string freshDir(const Action& a) {
    auto dir = std::filesystem::temp_directory_path() /
               ("rumble-crash-" + std::to_string(::getpid()) + "-" + std::to_string(++runs_));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    dirs_.push_back(dir);
    Services::reset();
    {
      auto store = openProgressStore(dir.string());
      for (auto& [k, v] : a.before) store->setInt(k, v);
    }
    Services::reset();
    return dir.string();
  }
  void TearDown() override {
    for (auto& d : dirs_) std::filesystem::remove_all(d);
    Services::reset();
  }
  void judge(const Action& a, const std::string& dir, Tally& t, const std::string& how) {
    const Values saved = readSaved(dir, a);
    ++t.tries;
    if (saved == withRows(a.before, 0)) {
      ++t.before;
    } else if (saved == withRows(a.after, a.scoresAfter)) {
      ++t.after;
    } else {
      ++t.half;
      std::string got;
      for (auto& [k, v] : saved) got += k + "=" + std::to_string(v) + " ";
      ADD_FAILURE() << a.name << ", " << how << ": half applied: " << got;
    }
  }
  int runs_ = 0;
  std::vector<std::filesystem::path> dirs_;
};

TEST_P(SavedProgressCrash, KilledAtEveryWriteIsAllBeforeOrAllAfter) {
  const Action a = GetParam()();
  // A run without faults counts the action's changes and shows the state it saves.
  const std::string clean = freshDir(a);
  const ChildRun whole = runChild(clean, a, {}, true);
  ASSERT_FALSE(whole.killed);
  ASSERT_GT(whole.changes, 0);
  ASSERT_EQ(readSaved(clean, a), withRows(a.after, a.scoresAfter));

  Tally t;
  for (int n = 1; n <= whole.changes + 1; ++n) {
    const std::string dir = freshDir(a);
    const ChildRun r = runChild(dir, a, {n, 0, SQLITE_OK}, true);
    EXPECT_EQ(r.killed, n <= whole.changes) << "kill at change " << n;
    judge(a, dir, t, "killed at change " + std::to_string(n));
  }
  std::printf(
      "[ table    ] %s: killed before each of its %d changes: %d tries, %d half applied (%d before, %d "
      "after)\n",
      a.name, whole.changes, t.tries, t.half, t.before, t.after);
  EXPECT_EQ(t.half, 0);
  EXPECT_GT(t.before, 0);
  EXPECT_GT(t.after, 0);
}

TEST_P(SavedProgressCrash, FullDiskFromEveryWriteIsAllBeforeOrAllAfterAndSavedOnceItHeals) {
  const Action a = GetParam()();
  const std::string clean = freshDir(a);
  const ChildRun whole = runChild(clean, a, {}, true);
  ASSERT_GT(whole.changes, 0);

  for (int code : {SQLITE_FULL, SQLITE_IOERR_WRITE}) {
    Tally died, healed;
    for (int n = 1; n <= whole.changes; ++n) {
      // The process dies while the disk is still full: the file keeps one whole state.
      std::string dir = freshDir(a);
      ChildRun r = runChild(dir, a, {0, n, code}, false);
      EXPECT_TRUE(r.seenAfter) << "the game must see its own action at once (failing from change " << n
                               << ")";
      judge(a, dir, died, "disk failing from change " + std::to_string(n) + ", then killed");
      // The disk recovers: the waiting values are saved on the next try.
      dir = freshDir(a);
      r = runChild(dir, a, {0, n, code}, true);
      EXPECT_EQ(readSaved(dir, a), withRows(a.after, a.scoresAfter))
          << "failing from change " << n << ", then healed";
      ++healed.tries;
    }
    std::printf(
        "[ table    ] %s: disk %s from each change on: %d tries, %d half applied; healed: %d of %d saved "
        "whole\n",
        a.name, code == SQLITE_FULL ? "full" : "failing", died.tries, died.half, healed.tries, whole.changes);
    EXPECT_EQ(died.half, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Actions, SavedProgressCrash, ::testing::Values(&purchase, &levelCompletion),
                         [](const auto& info) { return info.index == 0 ? "Purchase" : "LevelCompletion"; });

}  // namespace
}  // namespace rumble
