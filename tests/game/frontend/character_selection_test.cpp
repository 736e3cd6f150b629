// The fighter cards (owned, affordable, too dear), buying and selecting, and the carousel's ends.
#include "game/frontend/character_selection.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "frontend_fixture.h"

namespace rumble::frontend_test {
namespace {

// Tests fighter cards and the carousel in small hand-built menu scenes, without the real menu
// content. A test first writes the saved values and the card list, then loads "MenuScene", whose
// builder reads that list and refills the fixture's pointers. One frame follows so the components
// can start, and the result is read as a row of active flags. Presses go straight to the
// components' methods, so button wiring plays no part here. The store, the wallet total and the
// selected fighter are shared state, which the base fixture resets around each test.
struct CardParts {
  CharacterSelection* card = nullptr;
  GameObject *buy = nullptr, *price = nullptr, *locked = nullptr, *select = nullptr;
  // What the card shows: select, buy, price, locked.
  std::vector<bool> look() const {
    return {select->activeSelf(), buy->activeSelf(), price->activeSelf(), locked->activeSelf()};
  }
};

// The pointers here are borrowed: the world owns the objects, and they are set only once
// "MenuScene" has been loaded.
struct FighterShop : FrontendTest {
  GameObject* fighterPanel = nullptr;
  GameObject* missionPanel = nullptr;
  std::vector<CardParts> cards;
  struct CardSetup {
    std::string name;
    int index;
    int price;
  };
  // The name supplies the digits of the ownership key, so "2" is saved under "P2", while the index
  // is what a selection records. Tests replace this list before loading, since a later change
  // would not reach cards already built.
  std::vector<CardSetup> cardSetups{{"1", 0, 0}, {"2", 1, 300}, {"3", 2, 800}};

  void SetUp() override {
    FrontendTest::SetUp();
    // The builder captures the fixture and runs at load time, so it sees the card list as the test
    // left it, not as it was at registration.
    world->registerScene("MenuScene", [this](World& w) { build(w); });
  }

  void build(World& w) {
    // Loading again would otherwise append the new cards behind the old ones, and cards[0] would
    // still point into the earlier scene.
    cards.clear();
    GameObject& canvas = w.createObject("Canvas");
    canvas.addComponent<Canvas>();
    fighterPanel = &w.createObject("Fighters", &canvas);
    missionPanel = &w.createObject("Missions", &canvas);
    // Starts hidden so that the selection test can tell that the press itself brought it up.
    missionPanel->setActive(false);
    for (const CardSetup& s : cardSetups) {
      GameObject& o = w.createObject(s.name, fighterPanel);
      CardParts parts;
      // As the scene sets a card up: buy and price shown, select and locked hidden.
      parts.buy = &w.createObject("BuyBtn", &o);
      parts.price = &w.createObject("Price", &o);
      parts.locked = &w.createObject("Locked", &o);
      parts.locked->setActive(false);
      parts.select = &w.createObject("Select", &o);
      parts.select->setActive(false);
      auto& card = o.addComponent<CharacterSelection>();
      card.BuyBtn = parts.buy;
      card.PriceText = parts.price;
      card.Locked = parts.locked;
      card.Select = parts.select;
      card.PlayerSelectionScreen = fighterPanel;
      card.MissionSelectionScreen = missionPanel;
      card.PlayerIndex = s.index;
      card.price = s.price;
      parts.card = &card;
      cards.push_back(parts);
    }
  }
};

// These three follow the order of look(): select, buy, price, locked.
const std::vector<bool> kSelect{true, false, false, false};
const std::vector<bool> kBuy{false, true, true, false};
// The price stays up on a card that is too dear; only the buy button gives way to the lock.
const std::vector<bool> kTooDear{false, false, true, true};

struct CardCase {
  const char* name;
  // An empty optional leaves the key out of the store, which exercises the card's default, unlike
  // a saved 0.
  std::optional<int> flag;
  std::optional<int> coins;
  int price;
  std::vector<bool> look;
};
// GoogleTest finds this by argument lookup and prints the case's name in a failure instead of the
// struct's bytes.
void PrintTo(const CardCase& c, std::ostream* os) {
  *os << c.name;
}

struct FighterCardStates : FighterShop, ::testing::WithParamInterface<CardCase> {};

TEST_P(FighterCardStates, FollowTheFlagAndTheWallet) {
  const CardCase& c = GetParam();
  // A single card named "2" ties the case to the "P2" flag written next.
  cardSetups = {{"2", 1, c.price}};
  if (c.flag) store().setInt("P2", *c.flag);
  if (c.coins) store().setInt("TotalReward", *c.coins);
  ASSERT_TRUE(world->loadSceneNow("MenuScene"));
  frames(1);
  EXPECT_EQ(cards[0].look(), c.look);
}

// The two fresh-install cases pin the starting wallet from both sides: with no saved total, a
// price of 100 can be paid and 101 cannot, so the default is exactly 100. The 300 and 299 cases do
// the same for the comparison, which must include equality.
INSTANTIATE_TEST_SUITE_P(
    Cases, FighterCardStates,
    ::testing::Values(CardCase{"Owned", 1, 0, 300, kSelect},
                      CardCase{"AnyNonZeroFlagIsOwned", 5, 0, 300, kSelect},
                      CardCase{"NegativeFlagIsOwnedToo", -1, 0, 300, kSelect},
                      CardCase{"Affordable", 0, 500, 300, kBuy},
                      CardCase{"PriceEqualToTheTotalIsAffordable", std::nullopt, 300, 300, kBuy},
                      CardCase{"OneCoinShortIsTooDear", std::nullopt, 299, 300, kTooDear},
                      CardCase{"FreshInstallCheapCard", std::nullopt, std::nullopt, 100, kBuy},
                      CardCase{"FreshInstallDearCard", std::nullopt, std::nullopt, 101, kTooDear},
                      CardCase{"FreeCardWithAnEmptyWallet", 0, 0, 0, kBuy}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FighterShop, BuyingAtTheWholeTotalEmptiesTheWalletAndLocksTheRestNextFrame) {
  // With 300 coins both unowned cards can be paid for. Buying card 2 leaves 300 - 300 = 0, which
  // no longer covers card 3's 60.
  cardSetups = {{"1", 0, 0}, {"2", 1, 300}, {"3", 2, 60}};
  store().setInt("P1", 1);
  store().setInt("TotalReward", 300);
  ASSERT_TRUE(world->loadSceneNow("MenuScene"));
  frames(1);
  EXPECT_EQ(cards[2].look(), kBuy);
  cards[1].card->BuyBtnPressed();
  // The fallback of -1 keeps a missing key from passing as an emptied wallet.
  EXPECT_EQ(store().getInt("TotalReward", -1), 0);
  EXPECT_EQ(store().getInt("P2", 0), 1);
  // At once: select up, buy and price gone. Buying does not select.
  EXPECT_EQ(cards[1].look(), kSelect);
  EXPECT_EQ(Constants::selectedCharacter, 0);
  EXPECT_TRUE(fighterPanel->activeSelf());
  frames(1);
  EXPECT_EQ(cards[1].look(), kSelect);
  // Card 3 was not touched, so it can only have learned of the purchase by reading the total again
  // during the frame.
  EXPECT_EQ(cards[2].look(), kTooDear);
  EXPECT_EQ(cards[0].look(), kSelect);
}

TEST_F(FighterShop, TwoCardsAtSixtyWithAHundredCoinsAllowOnlyOne) {
  // No total is saved, so the wallet starts at its default of 100. Each card is affordable alone,
  // but the first purchase leaves 100 - 60 = 40, short of the second 60.
  cardSetups = {{"2", 1, 60}, {"3", 2, 60}};
  ASSERT_TRUE(world->loadSceneNow("MenuScene"));
  frames(1);
  EXPECT_EQ(cards[0].look(), kBuy);
  EXPECT_EQ(cards[1].look(), kBuy);
  // Calls the operation by name, as a button binding does, so the test also fails if the name is
  // not registered.
  ASSERT_TRUE(cards[0].card->call("BuyBtnPressed"));
  frames(1);
  EXPECT_EQ(store().getInt("TotalReward", -1), 40);
  EXPECT_EQ(cards[1].look(), kTooDear);
}

TEST_F(FighterShop, SelectRecordsTheCardsFighterIndexAndMovesToTheMissions) {
  // Name and index disagree on purpose: "7" must lead to the flag "P7", while the selection must
  // record 2, which rules out an index worked out from the name.
  cardSetups = {{"1", 0, 0}, {"7", 2, 0}};
  store().setInt("P7", 1);
  ASSERT_TRUE(world->loadSceneNow("MenuScene"));
  frames(1);
  cards[1].card->SelectPressed();
  EXPECT_EQ(Constants::selectedCharacter, 2);
  EXPECT_TRUE(missionPanel->activeSelf());
  EXPECT_FALSE(fighterPanel->activeSelf());
}

// The carousel: arrows and the two switched cards for each position.
struct FighterCarousel : FrontendTest {
  PlayerSelection* carousel = nullptr;
  GameObject *left = nullptr, *right = nullptr, *first = nullptr, *second = nullptr;
  void SetUp() override {
    FrontendTest::SetUp();
    world->registerScene("MenuScene", [this](World& w) {
      GameObject& panel = w.createObject("Fighters");
      left = &w.createObject("LeftBtn", &panel);
      right = &w.createObject("RightBtn", &panel);
      first = &w.createObject("1", &panel);
      second = &w.createObject("2", &panel);
      carousel = &panel.addComponent<PlayerSelection>();
      // Two entries give three positions, because the last one hides both of them.
      carousel->Characters = {first, second};
      carousel->leftBtn = left;
      carousel->rightBtn = right;
    });
  }
  std::vector<bool> look() const {
    return {left->activeSelf(), right->activeSelf(), first->activeSelf(), second->activeSelf()};
  }
};

struct CarouselCase {
  const char* presses;     // R and L, one a frame
  std::vector<bool> look;  // left arrow, right arrow, entry 0, entry 1
};

TEST_F(FighterCarousel, StepsThroughThreePositionsAndStopsAtBothEnds) {
  const std::vector<bool> at1{false, true, true, false}, at2{true, true, false, true},
      at3{true, false, false, false};
  // The overshooting cases show that presses at an end are dropped, not counted. "RRRRRLL" stops
  // at position 3 and two steps back reach 1; had the extra presses counted, it would end
  // elsewhere. "LLR" checks the same at the left end.
  for (const CarouselCase& c :
       {CarouselCase{"", at1}, CarouselCase{"R", at2}, CarouselCase{"RR", at3}, CarouselCase{"RRR", at3},
        CarouselCase{"RRRL", at2}, CarouselCase{"RRRRRLL", at1}, CarouselCase{"L", at1},
        CarouselCase{"LLR", at2}, CarouselCase{"RL", at1}}) {
    SCOPED_TRACE(c.presses);
    // A fresh scene for each case puts the carousel back at position 1, so no case inherits the
    // one before.
    ASSERT_TRUE(world->loadSceneNow("MenuScene"));
    frames(1);
    for (const char* p = c.presses; *p; ++p) {
      if (*p == 'R')
        carousel->rightBtnPressed();
      else
        carousel->leftBtnPressed();
      frames(1);
    }
    EXPECT_EQ(look(), c.look);
  }
}

TEST_F(FighterCarousel, KeepsItsPositionWhenThePanelIsLeftAndReopened) {
  ASSERT_TRUE(world->loadSceneNow("MenuScene"));
  frames(1);
  carousel->rightBtnPressed();
  frames(1);
  // Hiding the panel keeps the component and its position alive, whereas loading the scene below
  // builds a new one.
  carousel->gameObject().setActive(false);
  frames(3);
  carousel->gameObject().setActive(true);
  frames(1);
  EXPECT_EQ(look(), (std::vector<bool>{true, true, false, true}));
  // A new menu scene starts over at the first card.
  ASSERT_TRUE(world->loadSceneNow("MenuScene"));
  frames(1);
  EXPECT_EQ(look(), (std::vector<bool>{false, true, true, false}));
}

}  // namespace
}  // namespace rumble::frontend_test
