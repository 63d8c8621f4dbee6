// Image buttons held by a menu that delivers their taps.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Node.h"

namespace engine {

/// A button showing a normal picture, or its selected picture while a finger presses it.
class ImageButton : public Node {
 public:
  using Callback = std::function<void(ImageButton& sender)>;
  /// A button from two pictures; `onTap` runs when a press ends on the button.
  static std::shared_ptr<ImageButton> create(const std::string& normalPicture,
                                             const std::string& selectedPicture, Callback onTap);
  /// Changes the normal picture; the button's size (its hit area) follows it.
  void setNormalPicture(const std::string& file);
  /// Changes the picture shown while pressed (centred on the button).
  void setSelectedPicture(const std::string& file);
  /// A disabled button takes no touches.
  void setEnabled(bool enabled) { enabled_ = enabled; }
  bool isEnabled() const { return enabled_; }
  bool isSelected() const { return selected_; }
  /// Shows the selected picture (true) or the normal one.
  void setSelected(bool selected);
  /// Runs the tap callback.
  void activate();
  std::string pictureName() const override;
  void draw(RenderDevice& device, const Affine& world, float opacity) override;

 private:
  std::shared_ptr<Texture> normalTexture_, selectedTexture_;
  std::string normalName_, selectedName_;
  Callback onTap_;
  bool enabled_ = true;
  bool selected_ = false;
};

/// Holds buttons (positioned relative to the menu, which stands at the window centre by
/// default) and one swallowing single-touch listener at its scene-graph priority. A touch that
/// begins on no enabled, visible button is not claimed and reaches the listeners below.
class Menu : public Layer {
 public:
  /// A menu holding `buttons` (null entries skipped), later ones on top; null on failure.
  static std::shared_ptr<Menu> create(std::vector<std::shared_ptr<ImageButton>> buttons);
  bool init() override;

 private:
  /// The topmost enabled, visible button under a view point, or null.
  ImageButton* buttonAt(Vec2 viewPixels) const;
  /// True while `button` is still one of this menu's children.
  bool holds(const ImageButton* button) const;
  ImageButton* pressed_ = nullptr;
};

}  // namespace engine
