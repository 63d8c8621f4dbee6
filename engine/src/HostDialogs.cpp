#include "engine/HostDialogs.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/Action.h"
#include "engine/Input.h"
#include "engine/Log.h"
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
constexpr const char* kSlot = "HostAnswer.png";
constexpr const char* kKey = "HostKey.png";
constexpr const char* kClear = "HostClear.png";
constexpr const char* kPlus = "HostPlus.png";
constexpr const char* kEquals = "HostEquals.png";
constexpr const char* kBlank = "HostBlank.png";
constexpr float kShadeSide = 16;
constexpr float kGlyphAdvance = 46;
constexpr Vec2 kDoorAt{0, 95};
constexpr Vec2 kNoAt{-160, -120};
constexpr Vec2 kYesAt{160, -120};
// The share gate: the picture and the sum along the top, the answer's slot at its end, the
// cross in the corner; below, the keys 1 to 5 over 6 to 9 and 0, the tall clear key beside them.
constexpr Vec2 kSendAt{-290, 150};
constexpr float kSendScale = 0.6f;
constexpr Vec2 kSumAt{-85, 150};
constexpr Vec2 kSlotAt{160, 150};
constexpr Vec2 kCancelAt{318, 182};
constexpr float kCancelScale = 0.7f;
constexpr Vec2 kFirstKeyAt{-290, 5};
constexpr Vec2 kKeyStep{115, -140};
constexpr int kKeysInARow = 5;
constexpr Vec2 kClearAt{305, -65};
constexpr std::size_t kAnswerDigits = 2;
// A wrong answer shakes the slot sideways before the gate closes.
constexpr float kShakeStep = 0.05f;
constexpr float kShakeReach = 12;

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
  const Size window = Stage::instance().view().windowSize();
  return {window.width / 2 + offset.x, window.height / 2 + offset.y};
}

// The dim shade over the window and the panel, with Back answering `onBack`; null when it
// cannot be built.
std::shared_ptr<Layer> dialogLayer(std::function<void()> onBack) {
  auto layer = Layer::create();
  if (!layer) return nullptr;
  const Size window = Stage::instance().view().windowSize();
  const Vec2 centre = fromCentre({0, 0});
  if (auto shade = Sprite::create(kShade)) {
    shade->setPosition(centre);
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

Sprite* addSprite(Node& parent, const char* picture, Vec2 at) {
  auto sprite = Sprite::create(picture);
  if (!sprite) return nullptr;
  sprite->setPosition(at);
  Sprite* added = sprite.get();
  parent.addChild(std::move(sprite));
  return added;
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

// One shown gate: its sum, what has been typed and the slot that shows it (the layer owns the
// slot and outlives every key that reaches this).
struct Gate {
  GateSum sum;
  std::string typed;
  Sprite* slot = nullptr;
  std::shared_ptr<std::function<void(bool)>> reply;
  bool answered() const { return typed.size() == kAnswerDigits; }
};

void showTyped(Gate& gate) {
  if (!gate.slot) return;
  gate.slot->removeAllChildren();
  std::vector<std::string> pictures;
  for (std::size_t i = 0; i < kAnswerDigits; ++i) {
    pictures.push_back(i < gate.typed.size() ? digitPicture(gate.typed[i]) : kBlank);
  }
  const Size plate = gate.slot->contentSize();
  addGlyphs(*gate.slot, pictures, {plate.width / 2, plate.height / 2});
}

// The second digit is the answer: the gate closes either way (a wrong one once its shake is
// over, taking no key meanwhile), so it is never tried twice.
void type(const std::shared_ptr<Gate>& gate, char digit) {
  if (gate->answered()) return;
  gate->typed.push_back(digit);
  showTyped(*gate);
  if (!gate->answered()) return;
  const bool right = gate->typed == std::to_string(gate->sum.total());
  std::function<void()> close = closeWith(gate->reply, right);
  if (right || !gate->slot) {
    close();
    return;
  }
  gate->slot->runAction(
      sequence({moveBy(kShakeStep, {kShakeReach, 0}), moveBy(2 * kShakeStep, {-2 * kShakeReach, 0}),
                moveBy(2 * kShakeStep, {2 * kShakeReach, 0}), moveBy(kShakeStep, {-kShakeReach, 0}),
                call(std::move(close))}));
}

std::vector<std::shared_ptr<ImageButton>> keypad(const std::shared_ptr<Gate>& gate) {
  std::vector<std::shared_ptr<ImageButton>> keys;
  for (int place = 0; place < 10; ++place) {
    const char digit = static_cast<char>('0' + (place + 1) % 10);
    const Vec2 at{kFirstKeyAt.x + kKeyStep.x * static_cast<float>(place % kKeysInARow),
                  kFirstKeyAt.y + kKeyStep.y * static_cast<float>(place / kKeysInARow)};
    auto key = button(kKey, at, [gate, digit] { type(gate, digit); });
    if (!key) continue;
    const Size plate = key->contentSize();
    addGlyphs(*key, {digitPicture(digit)}, {plate.width / 2, plate.height / 2});
    keys.push_back(std::move(key));
  }
  keys.push_back(button(kClear, kClearAt, [gate] {
    if (gate->answered()) return;
    gate->typed.clear();
    showTyped(*gate);
  }));
  return keys;
}

}  // namespace

GateSum makeGateSum(Random& random) {
  GateSum sum;
  sum.first = 10 + static_cast<int>(random.nextU32() % 80);
  sum.second = 10 + static_cast<int>(random.nextU32() % static_cast<std::uint32_t>(90 - sum.first));
  return sum;
}

GateSum GateSums::next() {
  GateSum sum = makeGateSum(random_);
  while (sum.total() == lastTotal_) sum = makeGateSum(random_);
  lastTotal_ = sum.total();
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

namespace {

void showGate(GateSums& sums, const std::string& picture, std::function<void()> passed) {
  auto gate = std::make_shared<Gate>();
  gate->sum = sums.next();
  gate->reply =
      std::make_shared<std::function<void(bool)>>([passed = std::move(passed)](bool right) {
        if (right) passed();
      });
  auto layer = dialogLayer(closeWith(gate->reply, false));
  if (!layer) return;
  if (Sprite* shown = addSprite(*layer, picture.c_str(), fromCentre(kSendAt))) {
    shown->setScale(kSendScale);
  }
  std::vector<std::string> question = digitsOf(gate->sum.first);
  question.push_back(kPlus);
  for (auto& digit : digitsOf(gate->sum.second)) question.push_back(std::move(digit));
  question.push_back(kEquals);
  addGlyphs(*layer, question, fromCentre(kSumAt));
  gate->slot = addSprite(*layer, kSlot, fromCentre(kSlotAt));
  showTyped(*gate);

  std::vector<std::shared_ptr<ImageButton>> buttons = keypad(gate);
  auto cross = button(kNo, kCancelAt, closeWith(gate->reply, false));
  if (cross) cross->setScale(kCancelScale);
  buttons.push_back(std::move(cross));
  if (auto menu = Menu::create(std::move(buttons))) layer->addChild(std::move(menu));
  Stage::instance().showOverlay(std::move(layer));
}

}  // namespace

void showShareGate(std::shared_ptr<GateSums> sums, std::function<void()> send) {
  if (sums) showGate(*sums, kSend, std::move(send));
}

void showGrownUpsGate(const std::string& picture, std::function<void()> passed) {
  const std::shared_ptr<GateSums>& sums = Stage::instance().gateSums();
  if (!sums) {
    log("No gate sums from the host: the grown-ups' gate stays shut");
    return;
  }
  showGate(*sums, picture, std::move(passed));
}

}  // namespace engine
