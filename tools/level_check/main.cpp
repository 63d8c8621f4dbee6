// level-check: proves every level's guide-point table playable and prints its measurements.
#include <cstdio>

#include "LevelCheck.h"
#include "LevelDef.h"

int main() {
  int broken = 0;
  for (const LevelDef& def : allLevels()) {
    const int level = def.number;
    const LevelCheckResult result = checkLevel(levelSummary(level), def.guidePoints);
    std::printf("%s\n", describeLevel(level, result.stats).c_str());
    for (const LevelFault& fault : result.faults) {
      std::fprintf(stderr, "%s\n", describeFault(level, fault).c_str());
    }
    if (!result.faults.empty()) ++broken;
  }
  if (broken > 0) std::fprintf(stderr, "%d of %d levels are broken\n", broken, kLevelCount);
  return broken == 0 ? 0 : 1;
}
