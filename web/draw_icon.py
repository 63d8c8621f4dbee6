#!/usr/bin/env python3
"""Draws the home-screen icon's picture from the game's title art: the title on the title
screen's sky over a green hill, as a square SVG for rsvg-convert to draw at each size.

    draw_icon.py TITLE_SVG OUT_SVG
"""
import re
import sys

# The title screen's sky and the loading screen's green.
ICON = """<svg xmlns="http://www.w3.org/2000/svg" width="512" height="512" viewBox="0 0 512 512">
  <defs>
    <linearGradient id="icon-sky" x1="0" y1="0" x2="0" y2="1">
      <stop offset="0" stop-color="#5BB8F5"/><stop offset="1" stop-color="#BFE8FF"/>
    </linearGradient>
  </defs>
  <rect width="512" height="512" fill="url(#icon-sky)"/>
  <path d="M0 380 C140 340 300 350 512 372 V512 H0 Z" fill="#7ec850"/>
  <circle cx="420" cy="92" r="44" fill="#FFD23F"/>
  {title}
</svg>
"""


def nested_title(title_svg):
    """The title's own <svg> element placed across the icon's middle, keeping its viewBox."""
    match = re.search(r"<svg\b[^>]*>.*</svg>", title_svg, re.S)
    if not match:
        sys.exit("draw_icon.py: no <svg> element in the title art")
    element = match.group(0)
    opening = re.match(r"<svg\b[^>]*>", element).group(0)
    # The title's own size gives way to the place it takes in the icon.
    placed = re.sub(r'\s(width|height|x|y)="[^"]*"', "", opening)
    placed = placed.replace("<svg", '<svg x="24" y="150" width="464" height="201"', 1)
    return placed + element[len(opening):]


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: draw_icon.py TITLE_SVG OUT_SVG")
    with open(sys.argv[1], encoding="utf-8") as f:
        title = f.read()
    with open(sys.argv[2], "w", encoding="utf-8") as out:
        out.write(ICON.replace("{title}", nested_title(title)))


if __name__ == "__main__":
    main()
