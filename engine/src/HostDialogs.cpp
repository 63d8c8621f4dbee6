/*
 * Builds two modal dialogs over the stage: a yes/no exit question, and an addition puzzle that
 * must be solved before something is sent. Both take the same path: a dimmed layer is built,
 * sprites are added, the buttons go into a Menu, and the layer is handed to the Stage as its
 * overlay. All the ways out of one dialog share a single reply function, so a tap and the Back key
 * cannot both answer.
 */
#include "engine/HostDialogs.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/Input.h"
#include "engine/Menu.h"
#include "engine/Node.h"
#include "engine/Random.h"
#include "engine/Stage.h"

namespace engine {

namespace {

// Pictures (tools/art draws them) and layout, in design units from the window's centre.
constexpr const char* kShade = "HostShade.png";
constexpr const char* kPanel = "HostPanel.png";
constexpr const char* kDoor = "HostDoor.png";
constexpr const char* kSend = "HostSend.png";
constexpr const char* kYes = "HostYes.png";
constexpr const char* kNo = "HostNo.png";
constexpr const char* kAnswer = "HostAnswer.png";
constexpr const char* kPlus = "HostPlus.png";
constexpr float kShadeSide = 16;
constexpr float kGlyphAdvance = 50;
constexpr Vec2 kDoorAt{0, 95};
constexpr Vec2 kNoAt{-160, -120};
constexpr Vec2 kYesAt{160, -120};
constexpr Vec2 kSendAt{-240, 110};
constexpr Vec2 kSumAt{60, 110};
constexpr Vec2 kCancelAt{300, 170};
constexpr float kCancelScale = 0.7f;
constexpr float kAnswerY = -120;
constexpr float kAnswerSpacing = 245;

std::string digitPicture(char digit) {
  return std::string("HostDigit") + digit + ".png";
}

// A row of glyph pictures centred on `centre` under `parent`.
void addGlyphs(Node& parent, const std::vector<std::string>& pictures, Vec2 centre) {
  // Half the row's width comes off first, so the row is balanced around the centre: five glyphs
  // around x = 60 start at 60 - 50 * 4 / 2 = -40 and end at 160.
  float x = centre.x - kGlyphAdvance * static_cast<float>(pictures.size() - 1) / 2;
  for (const auto& picture : pictures) {
    auto glyph = Sprite::create(picture);
    if (!glyph) continue;
    glyph->setPosition(x, centre.y);
    parent.addChild(std::move(glyph));
    x += kGlyphAdvance;
  }
}

// The decimal text gives the digits from left to right, so 47 becomes HostDigit4.png and then
// HostDigit7.png.
std::vector<std::string> digitsOf(int number) {
  std::vector<std::string> pictures;
  for (char c : std::to_string(number)) pictures.push_back(digitPicture(c));
  return pictures;
}

Vec2 fromCentre(Vec2 offset) {
  const Size window = Stage::instance().windowSize();
  return {window.width / 2 + offset.x, window.height / 2 + offset.y};
}

// The dim shade over the window and the panel, with Back answering `onBack`; null when it
// cannot be built.
std::shared_ptr<Layer> dialogLayer(std::function<void()> onBack) {
  auto layer = Layer::create();
  if (!layer) return nullptr;
  const Size window = Stage::instance().windowSize();
  const Vec2 centre = fromCentre({0, 0});
  if (auto shade = Sprite::create(kShade)) {
    shade->setPosition(centre);
    // Stretches the small square picture over the whole window: a width of 800 gives a scale of
    // 800 / 16 = 50.
    shade->setScale(window.width / kShadeSide, window.height / kShadeSide);
    layer->addChild(std::move(shade));
  }
  if (auto panel = Sprite::create(kPanel)) {
    panel->setPosition(centre);
    layer->addChild(std::move(panel));
  }
  auto keys = std::make_unique<KeyListener>();
  keys->onReleased = [onBack = std::move(onBack)](KeyCode key) {
    if (key == KeyCode::Back) onBack();
  };
  layer->addKeyListener(std::move(keys));
  return layer;
}

// A button of the dialog at `offset` from the centre.
std::shared_ptr<ImageButton> button(const std::string& picture, Vec2 offset,
                                    std::function<void()> onTap) {
  // One picture serves both states. The position is the bare offset because a Menu puts its own
  // origin at the window's centre; sprites added straight to the layer need fromCentre instead.
  auto made =
      ImageButton::create(picture, picture, [onTap = std::move(onTap)](ImageButton&) { onTap(); });
  if (made) made->setPosition(offset);
  return made;
}

void addSprite(Node& parent, const char* picture, Vec2 at) {
  if (auto sprite = Sprite::create(picture)) {
    sprite->setPosition(at);
    parent.addChild(std::move(sprite));
  }
}

// Closes the dialog and hands `value` to `reply`: whichever way a dialog closes, it replies once.
template <typename Value>
std::function<void()> closeWith(std::shared_ptr<std::function<void(Value)>> reply, Value value) {
  return [reply, value] {
    // The overlay goes first, so a reply that opens another overlay does not have it closed here.
    Stage::instance().closeOverlay();
    // Taking the function out of the shared slot leaves the slot empty, so a later call from
    // another button or the Back key finds nothing to run.
    std::function<void(Value)> run = std::move(*reply);
    *reply = nullptr;
    if (run) run(value);
  };
}

}  // namespace

// Both numbers lie in 10..99. For 47 + 38 the sum is 85 and the wrong answers come from 75, 95,
// 84, 86, 74 and 96.
GateSum makeGateSum(Random& random) {
  GateSum sum;
  sum.first = 10 + static_cast<int>(random.nextU32() % 90);
  sum.second = 10 + static_cast<int>(random.nextU32() % 90);
  const int right = sum.first + sum.second;
  // Slips of a carry or a last digit; every one differs from the sum and from each other.
  std::vector<int> slips = {right - 10, right + 10, right - 1, right + 1, right - 11, right + 11};
  const std::size_t a = random.nextU32() % slips.size();
  const int firstWrong = slips[a];
  // The first slip is taken out before the second draw, or both wrong answers could be the same.
  slips.erase(slips.begin() + static_cast<std::ptrdiff_t>(a));
  const int secondWrong = slips[random.nextU32() % slips.size()];
  sum.right = static_cast<int>(random.nextU32() % 3);
  const int wrong[2] = {firstWrong, secondWrong};
  // w moves on only at a wrong place: with sum.right == 1 the order is first wrong, sum, second
  // wrong.
  for (int i = 0, w = 0; i < 3; ++i) sum.answers[i] = i == sum.right ? right : wrong[w++];
  return sum;
}

void showExitDialog(std::function<void(bool yes)> answer) {
  auto reply = std::make_shared<std::function<void(bool)>>(std::move(answer));
  // Back counts as "no", the same as the kNo button.
  auto layer = dialogLayer(closeWith(reply, false));
  if (!layer) return;
  addSprite(*layer, kDoor, fromCentre(kDoorAt));
  auto menu = Menu::create(
      {button(kNo, kNoAt, closeWith(reply, false)), button(kYes, kYesAt, closeWith(reply, true))});
  if (menu) layer->addChild(std::move(menu));
  Stage::instance().showOverlay(std::move(layer));
}

void showShareGate(std::function<void()> send) {
  const GateSum sum = makeGateSum(Stage::instance().random());
  // A wrong answer, the cross and Back all arrive here as false, and then nothing is sent.
  auto reply = std::make_shared<std::function<void(bool)>>([send = std::move(send)](bool passed) {
    if (passed) send();
  });
  auto layer = dialogLayer(closeWith(reply, false));
  if (!layer) return;
  addSprite(*layer, kSend, fromCentre(kSendAt));
  std::vector<std::string> question = digitsOf(sum.first);
  question.push_back(kPlus);
  for (auto& digit : digitsOf(sum.second)) question.push_back(std::move(digit));
  addGlyphs(*layer, question, fromCentre(kSumAt));

  std::vector<std::shared_ptr<ImageButton>> buttons;
  for (int i = 0; i < 3; ++i) {
    // i - 1 puts the three plates at x = -245, 0 and 245 around the middle.
    const Vec2 at{kAnswerSpacing * static_cast<float>(i - 1), kAnswerY};
    auto answer = button(kAnswer, at, closeWith(reply, i == sum.right));
    if (!answer) continue;
    const Size plate = answer->contentSize();
    // These glyphs are children of the button, whose own space starts at its corner, so the
    // plate's middle is half its size.
    addGlyphs(*answer, digitsOf(sum.answers[i]), {plate.width / 2, plate.height / 2});
    buttons.push_back(std::move(answer));
  }
  auto cross = button(kNo, kCancelAt, closeWith(reply, false));
  if (cross) cross->setScale(kCancelScale);
  // A null cross may be pushed as it is, since Menu::create skips null buttons.
  buttons.push_back(std::move(cross));
  if (auto menu = Menu::create(std::move(buttons))) layer->addChild(std::move(menu));
  Stage::instance().showOverlay(std::move(layer));
}

}  // namespace engine
