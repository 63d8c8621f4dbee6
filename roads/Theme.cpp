#include "Theme.h"

#include <array>
#include <stdexcept>
#include <string_view>

#include "LevelDef.h"

namespace art {
namespace {

constexpr Motif kMeadow[] = {{"tree12", 4, 30},
                             {"bush12", 3, 24},
                             {"flower12", 5, 20},
                             {"bunny12", 1, 22},
                             {"house12", 1, 36}};
constexpr Motif kFarm[] = {{"tree345", 4, 30},
                           {"barn345", 1, 36},
                           {"sheep345", 2, 24},
                           {"duck345", 2, 20},
                           {"sunflower345", 4, 22}};
constexpr Motif kAutumn[] = {{"tree678", 4, 30},
                             {"pine678", 3, 28},
                             {"fox678", 2, 24},
                             {"mushroom678", 3, 20},
                             {"cabin678", 1, 36}};
constexpr Motif kWinter[] = {{"pine910", 5, 28},
                             {"snowman910", 2, 24},
                             {"penguin910", 2, 22},
                             {"igloo910", 1, 36},
                             {"crystal910", 3, 18}};

// White prints walk the dark roads of the meadow and the autumn wood; the farm's sand and the
// snow are light for the black prints of levels 3-5 and 9-10, on grass and ice dark enough that
// the road itself stands out, not only its rim.
const std::array<Theme, 4> kThemes = {{
    {"Level12background.png", "#8ED46A", "#A6E07F", "#6FBF50", "#FFFFFF", "#4A2F1B", "#7A5233",
     "#FFF1D0", "#FF8C42", kMeadow},
    {"Level345background.png", "#66AD3A", "#72B842", "#5CA232", "#FFFFFF", "#B07A33", "#FFF3C4",
     "#5A3B22", "#2F8CFF", kFarm},
    {"Level678background.png", "#D9A54E", "#E6BA68", "#C28A38", "#E8553A", "#2A2F45", "#4B5470",
     "#FFF1D0", "#E8553A", kAutumn},
    {"Level910background.png", "#62AEE1", "#74BAE7", "#549FD6", "#FFFFFF", "#3F7FB5", "#FFFFFF",
     "#2F5F8A", "#1FB5A8", kWinter},
}};

}  // namespace

const Theme& themeOfLevel(int level) {
  const LevelDef* def = levelDef(level);
  if (!def) throw std::out_of_range("no level " + std::to_string(level));
  for (const Theme& theme : kThemes) {
    if (std::string_view(theme.backgroundName) == def->ground) return theme;
  }
  throw std::out_of_range(std::string("no theme has the ground ") + def->ground);
}

std::span<const Theme> allThemes() {
  return kThemes;
}

}  // namespace art
