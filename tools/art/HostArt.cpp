#include "HostArt.h"

#include <map>
#include <sstream>

namespace art {

namespace {

constexpr const char* kInk = "#2B2D42";

// Each digit as one rounded stroke in a 48 x 72 box, so no font is needed and every machine
// draws the same digits.
const char* const kDigitStrokes[10] = {
    "M24 10 C11 10 9 26 9 36 C9 46 11 62 24 62 C37 62 39 46 39 36 C39 26 37 10 24 10 Z",
    "M14 20 L27 10 V62",
    "M10 22 C10 6 38 6 38 22 C38 34 10 46 10 62 H39",
    "M11 15 C17 6 37 7 37 21 C37 30 29 34 21 34 C31 34 39 39 39 49 C39 65 17 67 10 57",
    "M31 62 V10 L8 46 H41",
    "M37 10 H15 L12 33 C21 27 39 29 39 46 C39 64 17 66 10 56",
    "M35 12 C21 5 10 20 10 42 C10 57 17 63 25 63 C34 63 39 56 39 47 C39 37 32 31 25 31 "
    "C17 31 12 37 10 43",
    "M9 10 H39 L20 62",
    "M24 34 C15 34 11 29 11 22 C11 14 17 9 24 9 C31 9 37 14 37 22 C37 29 33 34 24 34 "
    "C14 34 9 41 9 48 C9 57 16 63 24 63 C32 63 39 57 39 48 C39 41 34 34 24 34 Z",
    "M38 29 C36 37 31 41 23 41 C15 41 9 35 9 26 C9 17 15 10 24 10 C33 10 38 17 38 28 "
    "C38 46 32 62 14 61",
};

std::string open(int width, int height, int boxWidth, int boxHeight) {
  std::ostringstream svg;
  svg << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << width << "\" height=\"" << height
      << "\" viewBox=\"0 0 " << boxWidth << " " << boxHeight
      << "\" preserveAspectRatio=\"none\">\n";
  return svg.str();
}

std::string stroke(const char* path, const char* colour, double width) {
  std::ostringstream out;
  out << "  <path d=\"" << path << "\" fill=\"none\" stroke=\"" << colour << "\" stroke-width=\""
      << width << "\" stroke-linecap=\"round\" stroke-linejoin=\"round\"/>\n";
  return out.str();
}

// A round button face in a 100 x 100 box, as the game's own buttons are drawn.
std::string roundFace(const char* dark, const char* light) {
  std::ostringstream out;
  out << "  <circle cx=\"50\" cy=\"53\" r=\"45\" fill=\"" << dark << "\"/>\n"
      << "  <circle cx=\"50\" cy=\"49\" r=\"45\" fill=\"" << light << "\"/>\n"
      << "  <circle cx=\"50\" cy=\"49\" r=\"41\" fill=\"none\" stroke=\"#ffffff\" "
         "stroke-width=\"4\"/>\n"
      << "  <ellipse cx=\"36\" cy=\"25\" rx=\"17\" ry=\"8\" fill=\"#ffffff\" opacity=\"0.3\"/>\n";
  return out.str();
}

std::string digit(int value, int width, int height) {
  return open(width, height, 48, 72) + stroke(kDigitStrokes[value], kInk, 8) + "</svg>\n";
}

std::string shade(int width, int height) {
  return open(width, height, 16, 16) +
         "  <rect width=\"16\" height=\"16\" fill=\"#1B1B2F\" opacity=\"0.62\"/>\n</svg>\n";
}

// A raised plate: a face with a rim over its shadow, `side` in from the left and right.
struct Plate {
  int side;
  int radius;
  const char* shadow;
  const char* face;
  const char* rim;
  int rimWidth;
};

// The plate's two rectangles, for a picture `width` x `height` drawn in its own pixels.
std::string plateRects(int width, int height, const Plate& p) {
  const std::string box = "x=\"" + std::to_string(p.side) + "\" width=\"" +
                          std::to_string(width - 2 * p.side) + "\" height=\"" +
                          std::to_string(height - 10 - p.side) + "\" rx=\"" +
                          std::to_string(p.radius) + "\"";
  return "  <rect " + box + " y=\"10\" fill=\"" + p.shadow + "\"/>\n  <rect " + box +
         " y=\"4\" fill=\"" + p.face + "\" stroke=\"" + p.rim + "\" stroke-width=\"" +
         std::to_string(p.rimWidth) + "\"/>\n";
}

std::string plate(int width, int height, const Plate& p) {
  return open(width, height, width, height) + plateRects(width, height, p) + "</svg>\n";
}

std::string panel(int width, int height) {
  return plate(width, height, {6, 40, "#6547C4", "#FFF8E7", "#8E6CEF", 8});
}

// The slot the typed answer shows in: a white plate in the panel's purple.
std::string answerSlot(int width, int height) {
  return plate(width, height, {4, 30, "#6547C4", "#ffffff", "#8E6CEF", 5});
}

// A keypad key, raised like the game's yellow plates.
std::string key(int width, int height) {
  return plate(width, height, {4, 26, "#D9912A", "#FFD66B", "#ffffff", 5});
}

// The tall clear key: a blue plate with an arrow turning back, as "once more".
std::string clear(int width, int height) {
  const double cx = width / 2.0;
  const double cy = height / 2.0;
  std::ostringstream arrow;
  arrow << "M" << cx + 26 << " " << cy - 18 << " A32 32 0 1 0 " << cx + 30 << " " << cy + 12;
  std::ostringstream head;
  head << "M" << cx + 10 << " " << cy - 24 << " L" << cx + 28 << " " << cy - 20 << " L" << cx + 30
       << " " << cy - 38;
  return open(width, height, width, height) +
         plateRects(width, height, {4, 30, "#2C6FB7", "#4A9BEA", "#ffffff", 5}) +
         stroke(arrow.str().c_str(), "#ffffff", 10) + stroke(head.str().c_str(), "#ffffff", 10) +
         "</svg>\n";
}

std::string yes(int width, int height) {
  return open(width, height, 100, 100) + roundFace("#23873A", "#3DBE55") +
         stroke("M29 50 L44 65 L72 34", "#ffffff", 12) + "</svg>\n";
}

std::string no(int width, int height) {
  return open(width, height, 100, 100) + roundFace("#B3262B", "#E5484D") +
         stroke("M34 33 L66 65 M66 33 L34 65", "#ffffff", 12) + "</svg>\n";
}

// An open door with the way out beyond it.
std::string door(int width, int height) {
  return open(width, height, 100, 100) +
         "  <rect x=\"22\" y=\"8\" width=\"52\" height=\"86\" rx=\"6\" fill=\"#7A4B2A\"/>\n"
         "  <rect x=\"28\" y=\"14\" width=\"40\" height=\"80\" fill=\"#BFE8FF\"/>\n"
         "  <path d=\"M28 88 L68 88 L68 94 L28 94 Z\" fill=\"#6BCB5A\"/>\n"
         "  <circle cx=\"56\" cy=\"30\" r=\"7\" fill=\"#FFD23F\"/>\n"
         "  <path d=\"M28 14 L48 22 L48 98 L28 94 Z\" fill=\"#C8773B\" stroke=\"#7A4B2A\" "
         "stroke-width=\"3\" stroke-linejoin=\"round\"/>\n"
         "  <circle cx=\"43\" cy=\"58\" r=\"3.5\" fill=\"#FFD23F\"/>\n"
         "</svg>\n";
}

// The board in a little frame, flying off along an arrow.
std::string send(int width, int height) {
  return open(width, height, 100, 100) +
         "  <rect x=\"8\" y=\"30\" width=\"58\" height=\"46\" rx=\"6\" fill=\"#ffffff\" "
         "stroke=\"#6547C4\" stroke-width=\"4\"/>\n"
         "  <rect x=\"13\" y=\"35\" width=\"48\" height=\"36\" rx=\"3\" fill=\"#8BD66B\"/>\n" +
         stroke("M16 64 C26 44 40 66 56 42", "#C99A6B", 7) +
         "  <circle cx=\"24\" cy=\"55\" r=\"2.5\" fill=\"#ffffff\"/>\n"
         "  <circle cx=\"33\" cy=\"56\" r=\"2.5\" fill=\"#ffffff\"/>\n"
         "  <circle cx=\"44\" cy=\"54\" r=\"2.5\" fill=\"#ffffff\"/>\n" +
         stroke("M58 28 C68 18 78 14 90 12", "#F28F3B", 7) +
         stroke("M78 8 L91 12 L84 24", "#F28F3B", 7) + "</svg>\n";
}

// A big play triangle inside a turning arrow: the game starts again.
std::string playAgain(int width, int height) {
  return open(width, height, 100, 100) + roundFace("#2C6FB7", "#4A9BEA") +
         stroke("M70 28 A28 28 0 1 0 77 54", "#ffffff", 7) +
         "  <path d=\"M62 18 L80 26 L68 40 Z\" fill=\"#ffffff\" stroke=\"#ffffff\" "
         "stroke-width=\"3\" stroke-linejoin=\"round\"/>\n"
         "  <path d=\"M42 35 L64 49 L42 63 Z\" fill=\"#ffffff\" stroke=\"#ffffff\" "
         "stroke-width=\"5\" stroke-linejoin=\"round\"/>\n"
         "</svg>\n";
}

std::string plus(int width, int height) {
  return open(width, height, 48, 72) + stroke("M24 22 V50 M10 36 H38", kInk, 8) + "</svg>\n";
}

std::string equals(int width, int height) {
  return open(width, height, 48, 72) + stroke("M10 28 H38 M10 44 H38", kInk, 8) + "</svg>\n";
}

// A digit not typed yet: a short line where it will stand.
std::string blank(int width, int height) {
  return open(width, height, 48, 72) + stroke("M12 60 H36", "#B9A8F0", 8) + "</svg>\n";
}

}  // namespace

std::string hostSvg(const std::string& name, int width, int height) {
  using Drawing = std::string (*)(int, int);
  static const std::map<std::string, Drawing> drawings = {
      {"HostShade.png", shade},
      {"HostPanel.png", panel},
      {"HostAnswer.png", answerSlot},
      {"HostKey.png", key},
      {"HostClear.png", clear},
      {"HostYes.png", yes},
      {"HostNo.png", no},
      {"HostDoor.png", door},
      {"HostSend.png", send},
      {"HostPlus.png", plus},
      {"HostEquals.png", equals},
      {"HostBlank.png", blank},
      {"HostPlayAgain.png", playAgain},
  };
  if (auto found = drawings.find(name); found != drawings.end()) {
    return found->second(width, height);
  }
  for (int value = 0; value <= 9; ++value) {
    if (name == "HostDigit" + std::to_string(value) + ".png") return digit(value, width, height);
  }
  return {};
}

}  // namespace art
