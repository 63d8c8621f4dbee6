// A kept road leaving the device, only as a grown-up asks from the grown-ups' corner: its link
// through the host's share sheet or clipboard, its QR code on screen, or a .footprints file of
// one or all kept roads saved through the host.
#pragma once

#include <string>
#include <vector>

#include "DrawnRoad.h"

class RoadSending {
 public:
  /// The link of `road`: the host's address with the road's code in its fragment (the bare
  /// fragment when the host has no address); empty when no code holds the road.
  static std::string linkOf(const DrawnRoad& road);
  /// Offers the link of `road` to the host; false (with a log line) when it has none.
  static bool shareLink(const DrawnRoad& road);
  /// Saves `roads` as one .footprints file through the host; false (with a log line) when no
  /// file holds them.
  static bool saveFile(const std::vector<DrawnRoad>& roads);
  /// The host's file picker: the roads of the file chosen arrive in the road inbox.
  static void chooseFile();
};
