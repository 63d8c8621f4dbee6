"""Writes the corner's replays: a road drawn, a rule broken and mended, tried, played and kept;
then, after a relaunch, the kept road played from the level select; and a road from --import
tried, kept and played. Run with --seed 3, whose first gate asks 57 + 24."""

import math
import sys

FRAME = 1 / 60
MAIN = [(150, 200), (850, 200)]
IN_GRASS = [(500, 300), (500, 600)]
BRANCH = [(500, 200), (500, 400), (700, 600)]
# From the Start to the end of the longest branch, where the Finish stands.
TO_FINISH = [(150, 200), (500, 200), (500, 400), (700, 600)]


class Script:
    def __init__(self):
        self.lines = []
        self.time = 0.5

    def add(self, kind, x=None, y=None, after=FRAME):
        where = "" if x is None else f" {x:.1f} {y:.1f}"
        self.lines.append(f"{self.time:.3f} {kind}{where}")
        self.time += after

    def tap(self, x, y, after=0.7):
        self.add("down", x, y, 0.05)
        self.add("up", x, y, after)

    def drag(self, path, to_view):
        self.add("down", *to_view(path[0]))
        for (ax, ay), (bx, by) in zip(path, path[1:]):
            steps = int(math.hypot(bx - ax, by - ay) / 4) + 1
            for s in range(1, steps + 1):
                t = s / steps
                self.add("move", *to_view((ax + t * (bx - ax), ay + t * (by - ay))))
        self.add("up", *to_view(path[-1]), 0.3)

    def to_level_page(self, page):
        self.tap(600, 500, 1.0)  # Play on the title
        for _ in range(page - 1):
            self.tap(992, 384)  # Next

    def text(self, comment):
        return "\n".join([f"# {comment}"] + self.lines) + "\n"


def on_canvas(p):
    return 20 + 0.72 * p[0], 768 - (196 + 0.72 * p[1])


def on_board(p):
    return p[0], 777 - p[1]


def draw_and_keep():
    s = Script()
    s.to_level_page(11)
    s.tap(512, 358, 0.5)  # the pencil: the gate
    s.tap(452, 519, 0.3)  # 8
    s.tap(222, 379, 0.5)  # 1
    s.drag(MAIN, on_canvas)
    s.drag(IN_GRASS, on_canvas)
    s.tap(832, 368, 0.3)  # Undo
    s.drag(BRANCH, on_canvas)
    s.add("screenshot", after=0)
    s.lines[-1] += " corner.png"
    s.time += 0.2
    s.tap(832, 492, 1.0)  # Try
    s.drag(TO_FINISH, on_board)
    s.time += 3.5
    s.tap(944, 492, 0.5)  # Keep
    s.tap(960, 56, 1.0)  # the level select
    s.add("quit")
    return s.text("A road with a branch drawn, a stroke in the grass taken back, tried and kept")


def play_kept():
    s = Script()
    s.to_level_page(11)
    s.tap(512, 358, 1.0)  # the kept road's panel
    s.drag(TO_FINISH, on_board)
    s.time += 3.5
    s.add("quit")
    return s.text("After a relaunch the kept road is the level select's 11th page and plays")


def import_keep_and_play():
    s = Script()
    s.to_level_page(11)
    s.tap(512, 358, 0.5)  # the pencil: the gate
    s.tap(452, 519, 0.3)  # 8
    s.tap(222, 379, 0.5)  # 1
    s.tap(832, 492, 1.0)  # Try the road the file brought
    s.drag(TO_FINISH, on_board)
    s.time += 3.5
    s.tap(944, 492, 0.5)  # Keep
    s.tap(70, 606, 0.5)  # Share on the kept road: its QR code
    s.add("screenshot", after=0)
    s.lines[-1] += " shared-road.png"
    s.time += 0.2
    s.tap(850, 268, 0.3)  # the link, printed
    s.tap(850, 468, 0.3)  # the file, in the pictures folder
    s.tap(930, 88, 0.5)  # the cross
    s.tap(960, 56, 1.0)  # the level select, on the pencil's page
    s.tap(32, 384)  # Previous: the kept road's page
    s.tap(512, 358, 1.0)  # its panel
    s.drag(TO_FINISH, on_board)
    s.time += 3.5
    s.add("quit")
    return s.text(
        "A road from --import waits behind the gate, is tried, kept, shared as a link and a file,"
        " and played from the level select"
    )


if __name__ == "__main__":
    folder = sys.argv[1] if len(sys.argv) > 1 else "."
    with open(f"{folder}/corner-draw.replay", "w") as out:
        out.write(draw_and_keep())
    with open(f"{folder}/corner-play.replay", "w") as out:
        out.write(play_kept())
    with open(f"{folder}/corner-import.replay", "w") as out:
        out.write(import_keep_and_play())
