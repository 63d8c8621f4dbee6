#include "LevelSummary.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "LevelDef.h"

namespace {

struct SlotFacts {
  int lastSlot;
  std::vector<int> missing;
  std::vector<int> extra;
  GuidePoint first;
  GuidePoint goal;
  std::vector<GuidePoint> parked;
};

// Element L - 1 belongs to level L; goal slots agree with the level definitions.
const SlotFacts& slotFactsOfLevel(int level) {
  static const std::vector<SlotFacts> facts = {
      {114, {90}, {}, {1, 99.68f, 628.0f, 0}, {80, 906.0f, 245.23f, 270}, {}},
      {114, {15}, {}, {1, 55.75f, 543.74f, 0}, {71, 953.78f, 646.07f, 180}, {}},
      {101, {}, {112, 113, 114}, {1, 349.77f, 707.97f, 0}, {96, 922.33f, 236.24f, 270}, {}},
      {104, {}, {}, {1, 511.5f, 652.56f, 0}, {67, 931.31f, 199.8f, 270}, {}},
      {81,
       {},
       {},
       {1, 83.21f, 392.99f, 270},
       {18, 883.89f, 237.74f, 0},
       {{64, 9930171.0f, 667.54f, 0}}},
      {119, {}, {}, {1, 762.09f, 640.08f, 0}, {78, 174.06f, 126.42f, 90}, {}},
      {171, {119}, {}, {1, 375.73f, 688.0f, 0}, {143, 699.19f, 180.83f, 90}, {}},
      {151, {}, {}, {1, 61.74f, 528.76f, 270}, {42, 489.54f, 453.39f, 0}, {}},
      {107, {}, {}, {1, 511.0f, 625.11f, 0}, {24, 109.16f, 219.27f, 0}, {}},
      {84, {79}, {}, {1, 911.84f, 675.02f, 0}, {25, 105.67f, 211.28f, 0}, {}},
  };
  return facts.at(static_cast<size_t>(level - 1));
}

}  // namespace

std::vector<int> slotRange(int from, int to, const std::vector<int>& missing) {
  std::vector<int> slots;
  for (int slot = from; slot <= to; ++slot) {
    if (std::find(missing.begin(), missing.end(), slot) == missing.end()) slots.push_back(slot);
  }
  return slots;
}

LevelSummary levelSummary(int level) {
  if (level < 1 || level > kLevelCount) {
    throw std::out_of_range("no level " + std::to_string(level));
  }
  const SlotFacts& facts = slotFactsOfLevel(level);
  const LevelDef& def = *levelDef(level);
  std::vector<int> slots = slotRange(1, facts.lastSlot, facts.missing);
  slots.insert(slots.end(), facts.extra.begin(), facts.extra.end());
  return {level,         std::move(slots),   facts.first,         facts.goal, facts.parked,
          def.stepReach, def.start.position, def.finish.position, level != 1};
}
