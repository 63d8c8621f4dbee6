#include "engine/Menu.h"

#include "engine/Render.h"
#include "engine/Stage.h"
#include "engine/TextureCache.h"

namespace engine {

namespace {

std::shared_ptr<Texture> loadPicture(const std::string& file) {
  return Stage::instance().textures().get(file);
}

// Visible only when it and every parent are.
bool isShown(const Node& node) {
  for (const Node* n = &node; n; n = n->parent()) {
    if (!n->isVisible()) return false;
  }
  return true;
}

}  // namespace

std::shared_ptr<ImageButton> ImageButton::create(const std::string& normalPicture,
                                                 const std::string& selectedPicture,
                                                 Callback onTap) {
  auto button = std::make_shared<ImageButton>();
  if (!button->init()) return nullptr;
  button->setAnchorPoint({0.5f, 0.5f});
  button->onTap_ = std::move(onTap);
  button->setNormalPicture(normalPicture);
  button->setSelectedPicture(selectedPicture);
  return button;
}

void ImageButton::setNormalPicture(const std::string& file) {
  normalName_ = file;
  normalTexture_ = loadPicture(file);
  setContentSize(normalTexture_ ? normalTexture_->size() : Size{});
  drawChanged();
}

void ImageButton::setSelectedPicture(const std::string& file) {
  selectedName_ = file;
  selectedTexture_ = loadPicture(file);
  drawChanged();
}

void ImageButton::setSelected(bool selected) {
  if (selected_ == selected) return;
  selected_ = selected;
  drawChanged();
}

void ImageButton::activate() {
  // The callback may remove this button (or its whole scene); keep both alive until it returns.
  auto keepAlive = shared_from_this();
  auto callback = onTap_;
  if (callback) callback(*this);
}

std::string ImageButton::pictureName() const {
  return selected_ && selectedTexture_ ? selectedName_ : normalName_;
}

void ImageButton::draw(RenderDevice& device, const Affine& world, float opacity) {
  const Texture* picture =
      selected_ && selectedTexture_ ? selectedTexture_.get() : normalTexture_.get();
  if (!picture || opacity <= 0) return;
  // A selected picture of another size is centred on the button.
  const Size size = contentSize();
  const Size own = picture->size();
  const Affine toDesign =
      world * Affine::translation((size.width - own.width) / 2, (size.height - own.height) / 2);
  const Color3 tint = color();
  const auto alpha = static_cast<std::uint8_t>(opacity * 255.0f + 0.5f);
  device.drawTexture(*picture, toDesign, Color4{tint.r, tint.g, tint.b, alpha}, BlendFunc{});
}

std::shared_ptr<Menu> Menu::create(std::vector<std::shared_ptr<ImageButton>> buttons) {
  auto menu = std::make_shared<Menu>();
  if (!menu->init()) return nullptr;
  for (auto& button : buttons) {
    if (button) menu->addChild(std::move(button));
  }
  return menu;
}

bool Menu::init() {
  if (!Layer::init()) return false;
  const Size window = Stage::instance().view().windowSize();
  setPosition(window.width / 2, window.height / 2);

  auto listener = std::make_unique<TouchListener>();
  listener->setSwallowTouches(true);
  listener->onBegan = [this](const Touch& touch) {
    pressed_ = isShown(*this) ? buttonAt(touch.viewLocation) : nullptr;
    if (!pressed_) return false;
    pressed_->setSelected(true);
    return true;
  };
  listener->onMoved = [this](const Touch& touch) {
    if (!holds(pressed_)) return;
    pressed_->setSelected(buttonAt(touch.viewLocation) == pressed_);
  };
  listener->onEnded = [this](const Touch& touch) {
    ImageButton* button = holds(pressed_) ? pressed_ : nullptr;
    pressed_ = nullptr;
    if (!button) return;
    const bool hit = button->isSelected() && buttonAt(touch.viewLocation) == button;
    button->setSelected(false);
    if (hit) button->activate();
  };
  listener->onCancelled = [this](const Touch&) {
    if (holds(pressed_)) pressed_->setSelected(false);
    pressed_ = nullptr;
  };
  addTouchListener(std::move(listener));
  return true;
}

ImageButton* Menu::buttonAt(Vec2 viewPixels) const {
  const Vec2 design = Stage::instance().view().viewToDesign(viewPixels);
  const auto& items = children();
  for (auto it = items.rbegin(); it != items.rend(); ++it) {
    auto* button = dynamic_cast<ImageButton*>(it->get());
    if (!button || !button->isVisible() || !button->isEnabled()) continue;
    // In the button's own space, so a turned button is hit where it is drawn, not anywhere in
    // its bounding box; a button scaled to nothing maps no point inside.
    const Rect own{{0, 0}, button->contentSize()};
    if (own.contains(button->convertToNodeSpace(design))) return button;
  }
  return nullptr;
}

bool Menu::holds(const ImageButton* button) const {
  if (!button) return false;
  for (const auto& child : children()) {
    if (child.get() == button) return true;
  }
  return false;
}

}  // namespace engine
