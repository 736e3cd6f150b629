// The fighter panel: one card per fighter, each both shop and choice, paged by a carousel.
#include <string>

#include "content/fighter_roster.h"
#include "content/frontend_widgets.h"
#include "content/menu_parts.h"
#include "content/shapes.h"
#include "content/studio.h"
#include "game/frontend/character_selection.h"

namespace rumble::content::menu {

namespace {

constexpr Vec2 kCardSize{640, 820};

// Places a part of the card `top` canvas units below the card's top edge.
UiLayout fromTop(float top, Vec2 size) {
  return UiLayout::at({0.5f, 0}, size, {0, top}, {0.5f, 0});
}

// The fighter himself, drawn once in 3D on a street corner of the card's colour when the card first shows.
void makePortrait(GameObject& card, const FighterLook& f) {
  GameObject& frame = makePanel(card, "Portrait", fromTop(136, {560, 370}), darker(f.accent, 0.3f), 12);
  frame.getComponent<Image>()->outline = {1, 1, 1, 0.25f};
  GameObject& picture = card.world().createObject("Picture", &frame);
  picture.addComponent<RawImage>().layout = UiLayout::fill({8, 8});
  picture.addComponent<Snapshot>().stage = fighterStage(f);
}

void makeStat(GameObject& stats, int row, const char* label, float value, Color color) {
  const float y = 0.18f + 0.32f * static_cast<float>(row);
  makeText(stats, std::string(label) + "Label", label, UiLayout::at({0, y}, {200, 44}, {0, 0}, {0, 0.5f}), 30,
           palette::kMuted, TextAlign::Left);
  GameObject& bar =
      makeBar(stats, std::string(label) + "Bar", UiLayout::at({1, y}, {300, 22}, {}, {1, 0.5f}), color);
  bar.findChild("Fill")->getComponent<Image>()->setFill(value);
}

GameObject& makeCard(GameObject& carousel, const FighterLook& f, GameObject& fighterPanel,
                     GameObject& missionPanel) {
  GameObject& card =
      makePanel(carousel, f.card, UiLayout::at({0.5f, 0.5f}, kCardSize), palette::kPanelLight, 40);
  // Opaque, so the card stacked underneath does not show through.
  card.getComponent<Image>()->color.a = 1;
  card.getComponent<Image>()->outline = f.accent;
  // The card covers the cards stacked under it, and their buttons with it.
  frontend::blockPresses(card, UiLayout::at({0.5f, 0.5f}, kCardSize));
  auto& shop = card.addComponent<CharacterSelection>();

  makeText(card, "Name", f.name, fromTop(12, {600, 84}), 72, palette::kText);
  makeText(card, "Style", f.style, fromTop(94, {600, 40}), 30, f.accent);
  makePortrait(card, f);
  GameObject& stats = makePanel(card, "Stats", fromTop(512, {520, 110}), {0, 0, 0, 0}, 0);
  makeStat(stats, 0, "POWER", f.power, palette::kDanger);
  makeStat(stats, 1, "SPEED", f.speed, palette::kCool);
  makeStat(stats, 2, "HEALTH", f.toughness, palette::kGo);

  const UiLayout actionAt = fromTop(706, {400, 96});
  GameObject& price = makePanel(card, "PriceText", fromTop(630, {260, 64}), {0, 0, 0, 0.45f}, 32);
  frontend::makeCoin(price, "Coin", UiLayout::at({0, 0.5f}, {46, 46}, {12, 0}, {0, 0.5f}));
  makeText(price, "Amount", f.price == 0 ? "FREE" : std::to_string(f.price),
           UiLayout::at({0.5f, 0.5f}, {160, 56}, {24, 0}), 42, palette::kAccent);
  GameObject& buy = makeButton(card, "BuyBtn", "BUY", actionAt, palette::kAccent, 52);
  buy.getComponent<Button>()->bind(shop, "BuyBtnPressed");
  GameObject& select = makeButton(card, "Select", "SELECT", actionAt, palette::kGo, 52, palette::kText);
  select.getComponent<Button>()->bind(shop, "SelectPressed");
  select.setActive(false);
  GameObject& locked = makePanel(card, "Locked", actionAt, {0.25f, 0.25f, 0.3f, 0.95f}, 22);
  GameObject& padlock =
      makePanel(locked, "Padlock", UiLayout::at({0, 0.5f}, {60, 60}, {30, 0}, {0, 0.5f}), {0, 0, 0, 0}, 0);
  padlock.getComponent<Image>()->icon = "lock";
  makeText(locked, "Label", "NEED " + std::to_string(f.price), UiLayout::fill(), 40, palette::kMuted);
  locked.setActive(false);

  shop.BuyBtn = &buy;
  shop.PriceText = &price;
  shop.Locked = &locked;
  shop.Select = &select;
  shop.PlayerSelectionScreen = &fighterPanel;
  shop.MissionSelectionScreen = &missionPanel;
  shop.PlayerIndex = f.index;
  shop.price = f.price;
  return card;
}

}  // namespace

GameObject& buildFighterPanel(GameObject& canvas, Menu& menu, GameObject& missionPanel) {
  GameObject& panel = makeScreen(canvas, "PlayerSelection", "CHOOSE YOUR FIGHTER");
  // The cards hang just below the page's name (its line ends 225 from the top) and end clear of the
  // screen's foot.
  GameObject& carousel = makePanel(
      panel, "Carousel", UiLayout::at({0.5f, 0}, {1400, kCardSize.y}, {0, 232}, {0.5f, 0}), {0, 0, 0, 0}, 0);
  auto& pager = carousel.addComponent<PlayerSelection>();
  // The third card lies under the other two and shows once the carousel hides both.
  makeCard(carousel, kFighters[2], panel, missionPanel);
  GameObject& first = makeCard(carousel, kFighters[0], panel, missionPanel);
  GameObject& second = makeCard(carousel, kFighters[1], panel, missionPanel);
  second.setActive(false);

  GameObject& left =
      makeButton(carousel, "LeftBtn", "", UiLayout::at({0.5f, 0.5f}, {130, 130}, {-450, 0}), palette::kCool);
  left.getComponent<Image>()->cornerRadius = 65;
  left.getComponent<Image>()->icon = "arrow_left";
  left.getComponent<Button>()->bind(pager, "leftBtnPressed");
  left.setActive(false);
  GameObject& right =
      makeButton(carousel, "RightBtn", "", UiLayout::at({0.5f, 0.5f}, {130, 130}, {450, 0}), palette::kCool);
  right.getComponent<Image>()->cornerRadius = 65;
  right.getComponent<Image>()->icon = "arrow_right";
  right.getComponent<Button>()->bind(pager, "rightBtnPressed");

  pager.Characters = {&first, &second};
  pager.leftBtn = &left;
  pager.rightBtn = &right;

  makeBackButton(panel).getComponent<Button>()->bind(menu, "OnBackBtnPressed", "PlayerSelection");
  return panel;
}

}  // namespace rumble::content::menu
