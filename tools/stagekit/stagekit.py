"""Writes first drafts of stage files from a few lines of Python.

A stage file is a whole scene: the camera, the stage manager with its aim lines and
effects, the two balls and the pieces. Only the balls and the pieces differ from stage to
stage, so a draft names just those and this kit fills in the rest from template.json.
The written file is the stage from then on: look at it with `stagetool shot`, play it,
and edit it by hand like any other.

    import stagekit as k
    s = k.Stage(21)
    s.ball("A", -9, -4)
    s.ball("B", 9, -4, iselasticity=True)
    s.piece("Wall", 0, -2, 1, 12)
    s.piece("Lid", 0, 5, 6, 1, kind="bouncer")
    s.piece("Gate", 4, 0, 1, 4, kind="one-way", way="up")
    s.piece("Door", -3, 0, 1, 5, mover={"offset": [0, 6, 0], "period": 3})
    s.write()                      # assets/stages/1-21.json
"""

import copy
import json
import os

HERE = os.path.dirname(os.path.abspath(__file__))
ASSETS = os.path.normpath(os.path.join(HERE, "..", "..", "assets"))

KINDS = {"plain": 0, "speed": 1, "one-way": 2, "bouncer": 3, "sticky": 4,
         "deadly": 5, "size": 6, "wind": 7, "game-over": 8}
WAYS = {"right": 0, "left": 1, "up": 2, "down": 3}

# Every kind has one look in every stage, so players learn the pieces by colour.
KIND_COLOURS = {
    "plain": [0.2, 0.22, 0.29, 1],
    "speed": [1.0, 0.86, 0.2, 0.22],
    "one-way": [0.3, 0.58, 1.0, 0.55],
    "bouncer": [0.22, 0.86, 0.42, 1],
    "sticky": [1.0, 0.78, 0.1, 1],
    "deadly": [0.95, 0.12, 0.1, 0.55],
    "size": [0.35, 1.0, 0.55, 0.55],
    "wind": [0.62, 0.94, 1.0, 0.16],
    "game-over": [0.3, 0.02, 0.06, 0.85],
}
# The shrinking pickup is told apart from the growing one.
SHRINK_COLOUR = [1.0, 0.45, 0.85, 0.55]

# One backdrop per group of ten, as the select pages have one picture each.
GROUP_BACKGROUNDS = [
    [0.07, 0.09, 0.17, 1], [0.05, 0.13, 0.11, 1], [0.12, 0.07, 0.16, 1], [0.15, 0.09, 0.06, 1],
    [0.05, 0.11, 0.16, 1], [0.14, 0.05, 0.09, 1], [0.08, 0.12, 0.06, 1], [0.10, 0.10, 0.12, 1],
    [0.04, 0.08, 0.13, 1], [0.13, 0.11, 0.04, 1],
]

BALL_COLOURS = {"A": [0.25, 0.9, 1.0, 1], "B": [1.0, 0.3, 0.58, 1]}

BALL_DEFAULTS = {"isGravity": False, "iselasticity": False, "maxPow": 2000, "strengthRate": 1,
                 "dynamicFriction": 0, "staticFriction": 0, "frictionCombine": 1,
                 "b_DrawTrajectory": False}


def _template():
    with open(os.path.join(HERE, "template.json")) as f:
        return json.load(f)["objects"]


class Stage:
    def __init__(self, number, background=None, magnetDis=5, magnetPow=0.5):
        self.number = number
        group = (number - 1) // 10
        self.background = background or GROUP_BACKGROUNDS[group]
        self.magnet = {"magnetDis": magnetDis, "magnetPow": magnetPow}
        self.balls = []
        self.pieces = []
        self.extra = []

    def ball(self, letter, x, y, size=0.86, **fields):
        """Ball "A" or "B" at (x, y); any PlayerFire field may be given."""
        unknown = set(fields) - set(BALL_DEFAULTS)
        if unknown:
            raise ValueError(f"not a ball field: {sorted(unknown)}")
        name = f"Ball {letter}"
        fire = {"type": "PlayerFire", **BALL_DEFAULTS, **fields,
                "mRigidbody": f"@{name}", "g_itemEff": f"@{name}/Item mark"}
        self.balls.append({
            "name": name, "position": [x, y, 0], "scale": [size, size, size],
            "components": [
                {"type": "SphereCollider", "radius": 0.5},
                {"type": "Rigidbody", "useGravity": False, "mass": 1},
                {"type": "MeshRenderer", "shape": 1, "color": BALL_COLOURS[letter]},
                fire,
            ],
            "children": [
                {"name": "Item mark", "active": False, "scale": [1.45, 1.45, 1.45],
                 "components": [{"type": "MeshRenderer", "shape": 1, "color": [1.0, 0.84, 0.25, 0.35]}]},
            ],
        })
        return self

    def piece(self, name, x, y, w, h, kind="plain", angle=0, depth=1.2, way=None, addVelocity=None,
              changeSize=None, wind=None, mover=None, rotator=None, blocks=None, round=False):
        """A piece centred on (x, y), w by h, turned `angle` degrees about the view axis.

        mover: {"offset": [x, y, 0], "period": s, "phase": 0..1} moves it back and forth;
        rotator: degrees per second turns it; blocks: a list of (x, y, w, h) in the piece's
        own units makes it a compound piece of those blocks (its own box is dropped);
        round: a sphere of diameter w instead of a box (size pickups are round).
        """
        landmark = {"type": "Landmark", "mTYPE": KINDS[kind]}
        colour = KIND_COLOURS[kind]
        if way is not None:
            landmark["mWAY"] = WAYS[way]
        if addVelocity is not None:
            landmark["addVelocity"] = addVelocity
        if changeSize is not None:
            landmark["changeSize"] = changeSize
            if changeSize < 1:
                colour = SHRINK_COLOUR
        if wind is not None:
            landmark["windVelocity"] = [wind[0], wind[1], 0]
        obj = {"name": name, "position": [x, y, 0]}
        if angle:
            obj["euler"] = [0, 0, angle]
        if blocks:
            obj["components"] = [{"type": "Rigidbody", "useGravity": False, "isKinematic": True}, landmark]
            obj["children"] = [{
                "name": f"{name} {i + 1}", "position": [bx, by, 0], "scale": [bw, bh, depth],
                "components": [{"type": "BoxCollider"},
                               {"type": "MeshRenderer", "shape": 0, "color": colour}],
            } for i, (bx, by, bw, bh) in enumerate(blocks)]
        elif round:
            obj["scale"] = [w, w, w]
            obj["components"] = [{"type": "SphereCollider", "radius": 0.5},
                                 {"type": "MeshRenderer", "shape": 1, "color": colour}, landmark]
        else:
            obj["scale"] = [w, h, depth]
            obj["components"] = [{"type": "BoxCollider"},
                                 {"type": "MeshRenderer", "shape": 0, "color": colour}, landmark]
        if mover:
            obj["components"].append({"type": "PingPongMover", **mover})
        if rotator is not None:
            obj["components"].append({"type": "SimpleRotator", "speed": rotator})
        self.pieces.append(obj)
        return self

    def hint(self, text):
        """A line of text at the top of the screen, shown while the stage is new."""
        self.extra.append({
            "name": "Hint", "layer": 5,
            "components": [
                {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0.5, 0.5],
                 "sizeDelta": [1920, 1080], "anchoredPosition": [960.0, 540.0]},
                {"type": "Canvas", "sortingOrder": 5}, {"type": "TutorialGuide"}],
            "children": [{
                "name": "Text", "layer": 5,
                "components": [
                    {"type": "RectTransform", "anchorMin": [0.5, 1], "anchorMax": [0.5, 1], "pivot": [0.5, 0.5],
                     "sizeDelta": [1120, 90], "anchoredPosition": [60, -70]},
                    {"type": "Text", "text": text, "fontSize": 46, "color": [1, 1, 1, 0.92], "alignment": 1,
                     "raycastTarget": False}]}],
        })
        return self

    def scene(self):
        if len(self.balls) != 2:
            raise ValueError(f"stage {self.number} has {len(self.balls)} balls, not two")
        stage, aim, effects = copy.deepcopy(_template())
        stage["components"][0].update(self.magnet)
        camera = {"name": "Main Camera", "position": [0, 0, -20],
                  "components": [{"type": "Camera", "isMain": True, "fieldOfView": 60,
                                  "backgroundColor": self.background},
                                 {"type": "AudioListener"}]}
        pieces = {"name": "Pieces", "children": self.pieces}
        return {"objects": [camera, stage, aim, *self.balls, pieces, effects, *self.extra]}

    def write(self, assets=ASSETS):
        path = os.path.join(assets, "stages", f"1-{self.number}.json")
        with open(path, "w") as f:
            json.dump(self.scene(), f, indent=1)
            f.write("\n")
        return path
