#!/usr/bin/env python3
"""Generates the race scene and the car templates.

The race scene is large and regular: five environments of four rounds, each round with its own
start positions, obstacle set and eight traffic lanes. This tool writes it from the tables below
so that the numbers that shape a race live in one place.

    python3 tools/gen_content.py            # write the files under content/
    python3 tools/gen_content.py --check    # exit 1 when a committed file differs from what it makes

The runner hierarchy is copied from content/templates/runner.json (ids prefixed per runner), so
the scene always carries the current skeleton and ragdoll.
"""
import copy
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import contentgen  # noqa: E402

# ---------------------------------------------------------------------------------------------
# Course geometry (world units). The course runs along +z; the finish is 14.5 ahead of the start.
# Two roads cross it along x; each has four lanes (0 and 1 right-side, 2 and 3 left-side).

LANE_WIDTH = 1.1
ROAD_Z = (2.0, 7.9)          # near edge of road 0 and road 1
LANE_HALF_LENGTH = 22.0      # lanes run from -22 to +22 along x, so cars enter off screen
LANE_POINTS = 4              # points per lane, evenly spaced
COURSE_HALF_WIDTH = 3.6      # fences stand at x = +-this
RUNNER_ROOM = COURSE_HALF_WIDTH - 0.3  # runners' tracked hips stay within x = +-this, clear of the fences
FENCE_HEIGHT = 3.0
SCENERY_Z = [-3.5, -0.5, 14.5, 17.5, 20.5, 23.5]
FINISH_AHEAD = 14.5
COURSE_Z = (-3.4, FINISH_AHEAD + 1.0)  # runners stay between the backstop and a little past the finish
IGNORE_RAYS = 2              # layer that default ray queries skip

# Per-environment look: ground, road, kerb, sky, scenery and obstacle colours, scenery kind.
ENVIRONMENTS = [
    {"name": "City", "ground": [0.55, 0.56, 0.58], "road": [0.20, 0.20, 0.22], "mark": [0.95, 0.95, 0.90],
     "sky": [0.55, 0.70, 0.90], "scenery": [[0.75, 0.45, 0.35], [0.60, 0.62, 0.70], [0.85, 0.80, 0.65]],
     "prop": [0.30, 0.55, 0.85], "kind": "towers"},
    {"name": "Park", "ground": [0.35, 0.62, 0.30], "road": [0.28, 0.27, 0.26], "mark": [1.0, 0.85, 0.20],
     "sky": [0.62, 0.82, 0.95], "scenery": [[0.18, 0.45, 0.20], [0.25, 0.55, 0.22], [0.45, 0.30, 0.18]],
     "prop": [0.85, 0.35, 0.25], "kind": "trees"},
    {"name": "Desert", "ground": [0.86, 0.72, 0.48], "road": [0.36, 0.30, 0.26], "mark": [1.0, 1.0, 1.0],
     "sky": [0.95, 0.80, 0.55], "scenery": [[0.80, 0.55, 0.35], [0.70, 0.45, 0.30], [0.35, 0.55, 0.30]],
     "prop": [0.55, 0.35, 0.20], "kind": "rocks"},
    {"name": "Snow", "ground": [0.92, 0.94, 0.98], "road": [0.30, 0.32, 0.38], "mark": [0.95, 0.30, 0.25],
     "sky": [0.75, 0.82, 0.92], "scenery": [[0.15, 0.35, 0.28], [0.85, 0.88, 0.95], [0.55, 0.60, 0.70]],
     "prop": [0.20, 0.45, 0.70], "kind": "pines"},
    {"name": "Night", "ground": [0.16, 0.18, 0.26], "road": [0.08, 0.08, 0.10], "mark": [0.30, 0.95, 0.95],
     "sky": [0.05, 0.06, 0.14], "scenery": [[0.55, 0.25, 0.75], [0.20, 0.45, 0.80], [0.95, 0.45, 0.65]],
     "prop": [0.95, 0.80, 0.25], "kind": "towers"},
]

# Round r of every environment: where the player starts along x and how the lanes are laid out.
# "span" shortens the lanes of that round (a round container of shorter lanes), "shift" moves the
# lanes along x so cars appear at other moments.
ROUNDS = [
    {"player_x": 0.0, "span": 1.0, "shift": 0.0},
    {"player_x": -0.6, "span": 0.8, "shift": 3.0},
    {"player_x": 0.6, "span": 1.0, "shift": -4.0},
    {"player_x": 0.3, "span": 0.7, "shift": 1.5},
]

# AI runner k (1..3): start x per round, and the lane points it picks from, relative to its
# container (which follows the runner along z). The AI runners take no root motion: their points
# alone move them, so their pace is the same at every frame rate. A point level with the container
# is reached (the runner steps sideways onto it) and ends in a pause; a point ahead of it by g is
# never reached and carries the runner on at 2 g units per second for the rest of the race.
AI_START_X = [[-1.5, 1.2, 2.2], [-1.8, 0.9, 2.0], [-1.2, 1.5, 2.4], [-2.0, 1.0, 1.8]]
AI_POINTS = [
    # child 0 and 4.. are extra points; child k is runner k's start (set per round)
    [(-0.8, 0.0), (0.0, 0.0), (0.0, 0.0), (0.0, 0.0), (-1.0, 0.45), (0.8, 0.4)],
    [(0.6, 0.0), (0.0, 0.0), (0.0, 0.0), (0.0, 0.0), (1.2, 0.42), (-0.4, 0.38)],
    [(1.6, 0.0), (0.0, 0.0), (0.0, 0.0), (0.0, 0.0), (1.9, 0.4), (0.9, 0.36)],
]
AI_MARKER_X = 0.361  # where the AI runner's container is re-centred along x every frame

PLAYER_SPEED = 2.2   # sideways speed at full stick
RUNNER_COLOURS = [[0.20, 0.55, 1.0, 1], [0.95, 0.30, 0.25, 1], [0.30, 0.80, 0.35, 1], [0.95, 0.75, 0.20, 1]]

# Cars: body size, colour, speed, how hard they throw.
CARS = [
    {"file": "car_sedan", "size": [1.9, 0.75, 0.95], "cabin": [1.0, 0.45, 0.85], "colour": [0.85, 0.15, 0.15],
     "speed": 7.0, "force": 3.6},
    {"file": "car_van", "size": [2.3, 1.15, 1.0], "cabin": [0.7, 0.35, 0.95], "colour": [0.95, 0.95, 0.95],
     "speed": 5.5, "force": 4.2},
    {"file": "car_taxi", "size": [1.8, 0.7, 0.9], "cabin": [0.9, 0.4, 0.8], "colour": [1.0, 0.80, 0.10],
     "speed": 8.5, "force": 3.2},
]


def r3(v):
    """Rounds so that generated files do not change with float noise."""
    return [round(float(x), 4) for x in v]


# ---------------------------------------------------------------------------------------------
# Engine components. Each builder returns one component entry of a content file.

def mesh(shape, material):
    return {"type": "MeshRenderer", "mesh": shape, "materials": [material]}


def ui_rect(anchor_min, anchor_max, pos=(0, 0), size=(0, 0), pivot=(0.5, 0.5)):
    return {"type": "UiRect", "anchorMin": r3(anchor_min), "anchorMax": r3(anchor_max), "pivot": r3(pivot),
            "anchoredPosition": r3(pos), "size": r3(size)}


def image(colour, fill=None, raycast=True):
    c = {"type": "Image", "color": r3(colour)}
    if fill is not None:
        c["fillAmount"] = fill
    if not raycast:
        c["raycastTarget"] = False
    return c


def text(value, size, colour=(1, 1, 1, 1), align="Center"):
    return {"type": "Text", "text": value, "fontSize": size, "color": r3(colour), "alignment": align}


def box_collider(size, center=(0, 0, 0), trigger=False):
    c = {"type": "BoxCollider", "size": r3(size), "center": r3(center)}
    if trigger:
        c["isTrigger"] = True
    return c


def rigid_body(kinematic, mass=1.0, gravity=True):
    return {"type": "RigidBody", "mass": mass, "isKinematic": kinematic, "useGravity": gravity}


def material_path(name):
    return "materials/%s.json" % name


class Scene:
    """Collects objects in file order; ids must be unique."""

    def __init__(self):
        self.objects = []
        self.ids = set()

    def add(self, oid, name, parent=None, position=None, rotation=None, scale=None, tag=None, layer=None,
            active=True, components=None):
        assert oid not in self.ids, oid
        self.ids.add(oid)
        o = {"id": oid, "name": name}
        if tag:
            o["tag"] = tag
        if layer is not None:
            o["layer"] = layer
        if not active:
            o["active"] = False
        if parent:
            o["parent"] = parent
        if position is not None:
            o["position"] = r3(position)
        if rotation is not None:
            o["rotation"] = r3(rotation)
        if scale is not None:
            o["scale"] = r3(scale)
        o["components"] = components or []
        self.objects.append(o)
        return o

    def box(self, oid, name, parent, position, size, material, tag=None, layer=None, collider=True, active=True):
        comps = [mesh("box", material)]
        if collider:
            comps.append(box_collider([1, 1, 1]))
        return self.add(oid, name, parent=parent, position=position, scale=size, tag=tag, layer=layer,
                        active=active, components=comps)


# ---------------------------------------------------------------------------------------------
# Materials: one small file per colour, shared by every object that uses it.

MATERIALS = {}


def colour_material(name, rgb, alpha=1.0, shader="Lit"):
    MATERIALS[name] = {"shader": shader, "transparent": alpha < 1.0,
                       "properties": {"_Color": r3(list(rgb)[:3] + [alpha])}}
    return material_path(name)


# ---------------------------------------------------------------------------------------------
# The race scene.

def lane_points(road, lane, rnd):
    """World points of one lane, in driving order."""
    z = ROAD_Z[road] + LANE_WIDTH * (lane + 0.5)
    half = LANE_HALF_LENGTH * rnd["span"]
    xs = [-half + 2 * half * i / (LANE_POINTS - 1) + rnd["shift"] for i in range(LANE_POINTS)]
    # Road 0 is one-way (+x); on road 1 the left-side lanes drive the other way.
    if road == 1 and lane >= 2:
        xs.reverse()
    return [(x, 0.0, z) for x in xs]


def build_environment(s, e, env):
    root = "env%d" % e
    s.add(root, "Environment%d" % e, active=False)
    ground = colour_material("ground%d" % e, env["ground"])
    road = colour_material("road%d" % e, env["road"])
    mark = colour_material("mark%d" % e, env["mark"])
    s.box(root + "_ground", "Ground", root, (0, -0.25, 12), (110, 0.5, 80), ground)
    # A backdrop in the environment's sky colour closes the view above the horizon.
    sky = colour_material("sky%d" % e, env["sky"], shader="Unlit")
    s.box(root + "_sky", "Sky", root, (0, 18, 52), (160, 40, 1), sky, collider=False)
    for rd in range(2):
        z0 = ROAD_Z[rd]
        width = 4 * LANE_WIDTH
        s.box("%s_road%d" % (root, rd), "Road%d" % rd, root, (0, 0.01, z0 + width / 2), (60, 0.02, width), road,
              collider=False)
        for m in range(1, 4):
            for seg in range(8):
                s.box("%s_mark%d_%d_%d" % (root, rd, m, seg), "Marking", root,
                      (-26.25 + seg * 7.5, 0.025, z0 + m * LANE_WIDTH), (3.0, 0.01, 0.08 if m != 2 else 0.14), mark,
                      collider=False)
    # Scenery far from the course, on both sides, in the environment's palette.
    mats = [colour_material("scenery%d_%d" % (e, i), c) for i, c in enumerate(env["scenery"])]
    n = 0
    for side in (-1, 1):
        # Only beside the roads, never on them: cars run the whole width of the ground. No
        # colliders: the finale car starts among them, and a car wedged in scenery misses its runner.
        for i, z in enumerate(SCENERY_Z):
            x = side * (9 + (i * 37 % 5))
            h = 2 + (i * 53 + e * 17) % 6
            w = 1.5 + (i * 29 % 3) * 0.5
            mat = mats[(i + (side > 0)) % len(mats)]
            oid = "%s_scenery%d" % (root, n)
            n += 1
            if env["kind"] in ("trees", "pines"):
                trunk = colour_material("trunk%d" % e, [0.40, 0.28, 0.18])
                s.box(oid, "Trunk", root, (x, 0.6, z), (0.35, 1.2, 0.35), trunk, collider=False)
                crown = (1.6, 1.6, 1.6) if env["kind"] == "trees" else (1.3, 2.4, 1.3)
                s.add(oid + "_crown", "Crown", parent=root, position=(x, 1.2 + crown[1] / 2, z), scale=crown,
                      components=[mesh("sphere" if env["kind"] == "trees" else "box", mat)])
            elif env["kind"] == "rocks":
                s.add(oid, "Rock", parent=root, position=(x, w * 0.4, z), scale=(w * 1.4, w * 0.8, w * 1.2),
                      rotation=(0, i * 23, 0), components=[mesh("sphere", mat)])
            else:
                s.box(oid, "Tower", root, (x, h / 2, z), (w * 1.6, h, w * 1.6), mat, collider=False)
    # Fences along the course keep thrown runners on it; they sit on the layer rays skip, so
    # neither the cars' look-ahead nor the camera's line of sight sees them.
    fence = colour_material("fence%d" % e, [c * 0.7 for c in env["scenery"][0]], 0.45)
    for side in (-1, 1):
        s.box("%s_fence%d" % (root, side > 0), "Fence", root, (side * COURSE_HALF_WIDTH, FENCE_HEIGHT / 2, 7.75),
              (0.12, FENCE_HEIGHT, 23), fence, layer=IGNORE_RAYS)
    s.box(root + "_backstop", "Fence", root, (0, FENCE_HEIGHT / 2, -3.7), (2 * COURSE_HALF_WIDTH, FENCE_HEIGHT, 0.12),
          fence, layer=IGNORE_RAYS)
    return root


def build_obstacles(s, e, r):
    """The obstacle set of one round: props that can stand between the camera and the player.
    They share one material, which the camera swaps for a see-through one while a prop hides
    the player."""
    oid = "obs%d_%d" % (e, r)
    s.add(oid, "Obstacles%d_%d" % (e, r), active=False)
    prop = colour_material("prop", PROP_COLOUR)
    # (x, z, width, height): one tall board behind the start, others beside the course.
    placements = [
        [(0.0, -1.7, 2.4, 2.6), (2.7, 6.9, 0.8, 1.6), (-2.8, 12.6, 0.8, 1.8)],
        [(-0.9, -1.6, 1.8, 2.7), (-2.7, 6.8, 0.8, 2.0), (2.8, 12.4, 0.9, 1.4)],
        [(0.8, -1.7, 2.0, 2.5), (2.6, 1.0, 0.7, 1.5), (-2.6, 6.9, 0.9, 1.7)],
        [(0.0, -1.5, 3.0, 2.4), (-2.7, 0.8, 0.8, 1.2), (2.7, 6.8, 0.8, 1.9), (2.8, 12.8, 0.8, 1.6)],
    ][r]
    kind = ENVIRONMENTS[e]["kind"]
    for i, (x, z, w, h) in enumerate(placements):
        depth = 0.25 if i == 0 else (w if kind in ("rocks", "trees") else 0.5)
        s.box("%s_%d" % (oid, i), "Prop", oid, (x, h / 2, z), (w, h, depth), prop, tag="Obstacle")
    return oid


def build_round_lanes(s, e, r):
    oid = "lanes%d_%d" % (e, r)
    s.add(oid, "Lanes%d_%d" % (e, r))
    rnd = ROUNDS[r]
    for road in range(2):
        for lane in range(4):
            lid = "%s_r%dl%d" % (oid, road, lane)
            pts = lane_points(road, lane, rnd)
            s.add(lid, "Road%dLane%d" % (road, lane), parent=oid)
            heading = 90 if pts[-1][0] > pts[0][0] else -90
            for i, p in enumerate(pts):
                s.add("%s_p%d" % (lid, i), "P%d" % i, parent=lid, position=p, rotation=(0, heading, 0))
    return oid


def build_start_set(s, e, r):
    oid = "start%d_%d" % (e, r)
    s.add(oid, "Start%d_%d" % (e, r))
    rnd = ROUNDS[r]
    s.add(oid + "_player", "PlayerStart", parent=oid, position=(rnd["player_x"], 0, 0))
    for k in range(1, 4):
        cid = "%s_ai%d" % (oid, k)
        s.add(cid, "AI%dPoints" % k, parent=oid, position=(AI_MARKER_X, 0, 0))
        pts = AI_POINTS[k - 1]
        for i, (x, dz) in enumerate(pts):
            if i in (1, 2, 3):
                x = AI_START_X[r][i - 1] - AI_MARKER_X if i == k else x + 0.1 * i
            s.add("%s_p%d" % (cid, i), "P%d" % i, parent=cid, position=(x, 0, dz))
    return oid


# ---------------------------------------------------------------------------------------------
# Runners: copies of the runner that tools/gen_runner.py makes, with the game's components on
# their roots and their shirts in the runner's colour.

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import gen_runner  # noqa: E402


def runner(s, prefix, name, position, root_components, colour, helper_fields, active=True,
           root_motion=True):
    objects = gen_runner.runner_objects(prefix, position, helper_fields=helper_fields)
    shirt = colour_material(prefix + "shirt", colour[:3])
    for o in objects:
        assert o["id"] not in s.ids, o["id"]
        s.ids.add(o["id"])
        if "parent" not in o:
            o["name"] = name
            # The game's components come after the animator and the ragdoll switch; their
            # references are scene ids, so they are added after the template's ids are prefixed.
            o["components"] += root_components
            if not active:
                o["active"] = False
            for c in o["components"]:
                if c["type"] == "Animator" and not root_motion:
                    c["applyRootMotion"] = False
        for c in o["components"]:
            if c["type"] == "MeshRenderer" and c["materials"] == [gen_runner.SHIRT]:
                c["materials"] = [shirt]
        s.objects.append(o)
    return prefix + "runner", prefix + "hips"


def course_bounds(prefix):
    """Keeps a runner on the course: sideways steps stop short of the fences, so progress, measured
    straight from the start, comes from running along the course; and a runner that is not stopped
    at the finish (the race controller stops only some) stands at the end of the course."""
    return {"type": "CourseBounds", "_rag": "#%srunner" % prefix, "tracked": "#%ships" % prefix,
            "minX": -RUNNER_ROOM, "maxX": RUNNER_ROOM, "minZ": COURSE_Z[0], "maxZ": COURSE_Z[1]}


# ---------------------------------------------------------------------------------------------
# User interface (portrait canvas 720 x 1280, y down).

BAR_TOP = 70
ROW_TOP = 420
BAR_W, BAR_H, BAR_STEP = 520, 24, 34     # progress bars: size and spacing
HUD_MARGIN = 8                           # the card around the bars reaches this far past them
HUD_GAP = 10                             # between the card and a level box
LEVEL_BOX = 60
HUD_LABEL_W = 250
HUD_PLATE = (0.05, 0.06, 0.08, 0.6)
BAR_TRACK = (0.16, 0.17, 0.20, 1.0)


def build_ui(s):
    s.add("canvas", "Canvas", components=[{"type": "Canvas"}])
    # In-race panel: level labels and the four progress bars. The label sits on a dark pill and the
    # bars on a dark card, so they read over every environment's ground and the finish arch passing
    # behind them; the bars are centred between the two level boxes with a gap on either side.
    s.add("panel_race", "PanelRace", parent="canvas", components=[ui_rect((0, 0), (1, 1))])
    s.add("level_plate", "LevelPlate", parent="panel_race",
          components=[ui_rect((0.5, 0), (0.5, 0), (0, 40), (HUD_LABEL_W, 60)),
                      dict(image(HUD_PLATE, raycast=False), texture="pill")])
    s.add("level_label", "LevelLabel", parent="panel_race",
          components=[ui_rect((0.5, 0), (0.5, 0), (0, 40), (400, 50)), text("Level 0", 40, (1, 1, 1, 1))])
    bars_h = 3 * BAR_STEP + BAR_H
    s.add("bars_plate", "BarsPlate", parent="panel_race",
          components=[ui_rect((0.5, 0), (0.5, 0), (0, BAR_TOP + 30 + bars_h / 2 - BAR_H / 2),
                              (BAR_W + 2 * HUD_MARGIN, bars_h + 2 * HUD_MARGIN)), image(HUD_PLATE, raycast=False)])
    for k in range(4):
        y = BAR_TOP + 30 + k * BAR_STEP
        bid = "bar%d" % k
        s.add(bid, "Bar%d" % k, parent="panel_race",
              components=[ui_rect((0.5, 0), (0.5, 0), (0, y), (BAR_W, BAR_H)), image(BAR_TRACK, raycast=False)])
        s.add(bid + "_fill", "Progress%d" % k, parent=bid,
              components=[ui_rect((0, 0), (1, 1)), image(RUNNER_COLOURS[k], fill=0.0, raycast=False)])
    box_x = BAR_W / 2 + HUD_MARGIN + HUD_GAP + LEVEL_BOX / 2
    s.add("lvl_prev", "PreviousLevel", parent="panel_race",
          components=[ui_rect((0.5, 0), (0.5, 0), (-box_x, BAR_TOP + 80), (LEVEL_BOX, LEVEL_BOX)),
                      image((0.1, 0.1, 0.1, 0.7)), text("0", 34)])
    s.add("lvl_next", "NextLevel", parent="panel_race",
          components=[ui_rect((0.5, 0), (0.5, 0), (box_x, BAR_TOP + 80), (LEVEL_BOX, LEVEL_BOX)),
                      image((0.1, 0.1, 0.1, 0.7)), text("1", 34)])
    rows = {}
    for pid, title, colour, button, method in (
            ("panel_win", "YOU WIN!", (0.15, 0.55, 0.25, 0.92), "NEXT", "LevelCompleted"),
            ("panel_try", "TRY AGAIN", (0.60, 0.15, 0.15, 0.92), "RETRY", "LevelFailed")):
        s.add(pid, "PanelWin" if pid == "panel_win" else "PanelTryAgain", parent="canvas", active=False,
              components=[ui_rect((0, 0), (1, 1)), image((0, 0, 0, 0.35))])
        s.add(pid + "_box", "Box", parent=pid, components=[ui_rect((0.5, 0.5), (0.5, 0.5), (0, 0), (620, 760)),
                                                            image(colour)])
        s.add(pid + "_title", "Title", parent=pid + "_box",
              components=[ui_rect((0.5, 0), (0.5, 0), (0, 80), (560, 90)), text(title, 72)])
        bgs, names, dists = [], [], []
        for i in range(4):
            rid = "%s_row%d" % (pid, i)
            s.add(rid, "Row%d" % i, parent=pid + "_box",
                  components=[ui_rect((0.5, 0), (0.5, 0), (0, 190 + i * 100), (560, 84)), image((1, 1, 1, 0.8))])
            s.add(rid + "_rank", "Rank", parent=rid,
                  components=[ui_rect((0, 0.5), (0, 0.5), (50, 0), (70, 70)), text(str(i + 1), 44, (0, 0, 0, 1))])
            s.add(rid + "_name", "Name", parent=rid,
                  components=[ui_rect((0, 0.5), (0, 0.5), (220, 0), (260, 70)), text("", 40, (0, 0, 0, 1), "Left")])
            s.add(rid + "_dist", "Distance", parent=rid,
                  components=[ui_rect((1, 0.5), (1, 0.5), (-90, 0), (150, 70)), text("0000", 40, (0, 0, 0, 1), "Right")])
            bgs.append("#" + rid)
            names.append("#" + rid + "_name")
            dists.append("#" + rid + "_dist")
        s.add(pid + "_button", "Button" + button.title(), parent=pid + "_box",
              components=[ui_rect((0.5, 1), (0.5, 1), (0, -90), (320, 110)), image((1, 1, 1, 1)),
                          {"type": "Button", "onClick": [{"target": "#gm:GameManager", "method": method}]}])
        s.add(pid + "_button_label", "Label", parent=pid + "_button",
              components=[ui_rect((0, 0), (1, 1)), text(button, 52, (0.1, 0.1, 0.1, 1))])
        rows[pid] = (bgs, names, dists)
    # The joystick: the whole lower part of the screen is its touch zone; the ring sits in it.
    s.add("joystick", "Joystick", parent="canvas",
          components=[ui_rect((0, 0.55), (1, 1)),
                      {"type": "Joystick", "mode": "Floating", "background": "#joy_ring", "handle": "#joy_knob"}])
    s.add("joy_ring", "Ring", parent="joystick",
          components=[ui_rect((0.5, 0.5), (0.5, 0.5), (0, 120), (260, 260)),
                      dict(image((1, 1, 1, 0.55), raycast=False), texture="ring")])
    s.add("joy_knob", "Knob", parent="joy_ring",
          components=[ui_rect((0.5, 0.5), (0.5, 0.5), (0, 0), (110, 110)),
                      dict(image((1, 1, 1, 0.7), raycast=False), texture="circle")])
    return rows


# ---------------------------------------------------------------------------------------------
# Cars and effects (templates).

CAR_LAYER = 10
ZONE_LAYER = 11                                # get-up zones: runners meet them, cars do not
ZONE_HEIGHT = 0.1
# Rows of get-up zones from the back of the course to just past the finish line; none reach the
# finale runner beyond it, which stays down once the finale car has thrown it.
ZONE_ROWS = 30
FREEZE_Y = 1 << 2                              # rigid-body constraint bits
FREEZE_ROTATION = (1 << 4) | (1 << 5) | (1 << 6)
CONTINUOUS = 1                                 # continuous collision detection


def car_template(car):
    sx, sy, sz = car["size"]
    body = colour_material(car["file"] + "_body", car["colour"])
    glass = colour_material("car_glass", [0.25, 0.32, 0.42])
    wheel = colour_material("car_wheel", [0.08, 0.08, 0.09])
    objects = [
        {"id": "car", "name": car["file"], "tag": "Car", "layer": CAR_LAYER, "components": [
            {"type": "RigidBody", "mass": 400, "isKinematic": False, "drag": 0,
             "angularDrag": 0.05,
             "constraints": FREEZE_Y | FREEZE_ROTATION, "collisionDetectionMode": CONTINUOUS},
            {"type": "BoxCollider", "size": r3([sz, sy, sx]), "center": r3([0, 0.12 + sy / 2, 0])},
            {"type": "Car", "Force": car["force"]},
            {"type": "Waypoints", "enabled": False, "speed": car["speed"], "DistanceRange": 3.5,
             "CarPoint": "#front"}]},
        # The car drives along its own +z; the body is long along z.
        {"id": "front", "name": "Front", "parent": "car", "layer": 2, "position": r3([0, 0.12 + sy / 2, sx / 2 + 0.05])},
        {"id": "body", "name": "Body", "parent": "car", "layer": CAR_LAYER, "position": r3([0, 0.12 + sy * 0.35, 0]),
         "scale": r3([sz, sy * 0.7, sx]), "components": [mesh("box", body)]},
        {"id": "cabin", "name": "Cabin", "parent": "car", "layer": CAR_LAYER,
         "position": r3([0, 0.12 + sy * 0.7 + car["cabin"][1] / 2 - 0.02, -0.1]),
         "scale": r3([sz * 0.9, car["cabin"][1], car["cabin"][0] * sx / 2]), "components": [mesh("box", glass)]},
    ]
    for i, (wx, wz) in enumerate([(-1, -1), (1, -1), (-1, 1), (1, 1)]):
        objects.append({"id": "wheel%d" % i, "name": "Wheel", "parent": "car", "layer": CAR_LAYER,
                        "position": r3([wx * sz / 2, 0.16, wz * sx * 0.32]), "scale": [0.12, 0.32, 0.32],
                        "components": [mesh("cylinder", wheel)]})
    return {"objects": objects}


def effect_template(k):
    """The burst shown where a thrown runner gets up, in that runner's colour."""
    colour = RUNNER_COLOURS[k]
    light = [min(1.0, c + 0.35) for c in colour[:3]] + [1]
    return {"objects": [{"id": "effect", "name": "GetUpEffect%d" % k, "components": [
        {"type": "ParticleSystem", "loop": False, "duration": 0.6, "rateOverTime": 0, "burstCount": 28,
         "startLifetime": 0.7, "startSpeed": 2.2, "startSize": 0.07, "spreadAngle": 80, "gravityModifier": 0.3,
         "colors": [r3(colour), r3(light)]}]}]}


# ---------------------------------------------------------------------------------------------
# Whole scene.

def build_race():
    s = Scene()
    MATERIALS.clear()
    s.add("sun", "Sun", rotation=(50, -30, 0), components=[{"type": "Light"}])
    envs = [build_environment(s, e, env) for e, env in enumerate(ENVIRONMENTS)]
    obstacles = [[build_obstacles(s, e, r) for r in range(4)] for e in range(5)]
    starts = [[build_start_set(s, e, r) for r in range(4)] for e in range(5)]
    lanes = [[build_round_lanes(s, e, r) for r in range(4)] for e in range(5)]

    # Finish line (moved by the race controller), get-up zones, confetti.
    white = colour_material("finish_white", [1, 1, 1])
    black = colour_material("finish_black", [0.05, 0.05, 0.05])
    s.add("finish", "FinishLine", position=(0, 0, FINISH_AHEAD))
    for i in range(14):
        s.add("finish_tile%d" % i, "Tile", parent="finish", position=(-3.25 + i * 0.5, 0.03, 0),
              scale=(0.5, 0.02, 0.5), components=[mesh("box", white if i % 2 == 0 else black)])
    # The arch stands high enough that the after-race camera sees the finale runner under it.
    s.add("finish_arch", "Arch", parent="finish", position=(0, 2.9, 0), scale=(7.2, 0.25, 0.15),
          components=[mesh("box", colour_material("finish_arch", [0.95, 0.2, 0.3]))])
    for side in (-1, 1):
        s.add("finish_post%d" % (side > 0), "Post", parent="finish", position=(side * 3.5, 1.45, 0),
              scale=(0.15, 2.9, 0.15), components=[mesh("box", white)])
    effects = ["templates/getup_effect_%d.json" % k for k in (1, 2, 3, 0)]
    zone = colour_material("getup_zone", [1, 1, 1], 0.0)
    # The ground of the course is tiled with get-up zones, so a thrown runner that slides or
    # crawls touches a new one soon after it lands. Limbs pass through the zones and rest on the
    # ground below their top, so a runner that comes to rest lies on a zone with its torso (the
    # part that gets it up) rather than propped on its arms and legs above it.
    n = 0
    for iz in range(ZONE_ROWS):
        for ix in range(16):
            s.add("zone%d" % n, "GetUpZone", position=(-4.5 + ix * 0.6, ZONE_HEIGHT / 2, -3.3 + iz * 0.625),
                  layer=ZONE_LAYER, components=[box_collider([0.58, ZONE_HEIGHT, 0.6]),
                              {"type": "MakeCharacterBack", "NovaEffect": effects}])
            n += 1
    confetti = []
    for i, x in enumerate((-2.5, 2.5)):
        cid = "confetti%d" % i
        s.add(cid, "Confetti", position=(x, 0.2, FINISH_AHEAD + 1), active=False, components=[
            {"type": "ParticleSystem", "loop": True, "duration": 2.0, "rateOverTime": 70, "burstCount": 60,
             "startLifetime": 2.6, "startSpeed": 6.0, "startSize": 0.12, "spreadAngle": 30,
             "gravityModifier": 0.35, "drag": 0.6, "confetti": True,
             "colors": [[1, 0.3, 0.4, 1], [0.3, 0.6, 1, 1], [1, 0.85, 0.2, 1], [0.4, 0.9, 0.4, 1]]}])
        confetti.append("#" + cid)

    # The four runners.
    joy = "#joystick:Joystick"
    players = []
    roots = []
    rroot, hips = runner(s, "r0_", "PlayerRunner", (0, 0, 0), [
        {"type": "Player", "enabled": False, "Playername": "You", "PlayerColor": RUNNER_COLOURS[0],
         "_rag": "#r0_runner", "obs": ["#crown", "#trophy"], "_Joy": joy, "speed": PLAYER_SPEED,
         "Projection": "#r0_marker"},
        {"type": "RotationFix"}, course_bounds("r0_")], RUNNER_COLOURS[0], {"isPlayer": True})
    players.append("#" + hips)
    roots.append(rroot)
    s.add("r0_marker", "Projection", active=False, components=[
        {"type": "Projection", "target": "#" + hips}])
    s.add("r0_marker_disc", "Disc", parent="r0_marker", position=(0, -0.5, 0), scale=(0.6, 0.01, 0.6),
          components=[mesh("cylinder", colour_material("marker", [0.2, 0.55, 1.0], 0.6))])
    # On the head, 1.25 above the ground while standing: it goes where the runner goes when a car
    # throws it, instead of staying in the air where the runner was struck. On the runners' layer, so
    # the runners' soft shadows leave it bright.
    s.add("crown", "Crown", parent="r0_head", position=(0, 0.4, 0), scale=(0.18, 0.18, 0.18),
          layer=gen_runner.LAYER_LIMBS,
          components=[mesh("sphere", colour_material("crown", [1.0, 0.85, 0.1]))])
    # Beside the finale runner, not between it and the camera.
    s.add("trophy", "Trophy", position=(-1.9, 0.6, FINISH_AHEAD + 1.6), scale=(0.35, 1.2, 0.35), active=False,
          components=[mesh("cylinder", colour_material("trophy", [1.0, 0.8, 0.15]))])
    for k in range(1, 4):
        rroot, hips = runner(s, "r%d_" % k, "Runner%d" % k, (0, 0, 0), [
            {"type": "AIPlayer", "enabled": False, "PlayerColor": RUNNER_COLOURS[k], "_rag": "#r%d_runner" % k,
             "AInumber": k},
            {"type": "RotationFix"}, course_bounds("r%d_" % k)], RUNNER_COLOURS[k], {"isPlayer": False},
            root_motion=False)
        players.append("#" + hips)
        roots.append(rroot)

    # A soft shadow projected down onto whatever lies under each runner's hips; it follows a thrown
    # runner through the air. The projector reads the camera's depth.
    for k, hips_ref in enumerate(players):
        # Under the runner's root, so it goes when the runner is put away after the race.
        s.add("r%d_shadow" % k, "Shadow%d" % k, parent=roots[k], layer=IGNORE_RAYS, rotation=(90, 0, 0), scale=(0.85, 0.85, 2.2),
              components=[{"type": "BoxCollider", "enabled": False, "size": [1, 1, 1]},
                          {"type": "MeshRenderer", "mesh": "box", "materials": ["materials/projector_runner%d.json" % k]},
                          {"type": "CubeProjector"},
                          {"type": "Projection", "target": hips_ref}])

    # The finale: a runner past the finish and a car that comes for it.
    # The get-up zones pick their effect by runner number, so the finale runner carries one (the
    # component itself stays disabled: nothing places or moves this runner).
    last_root, last_hips = runner(s, "last_", "FinaleRunner", (0, 0, FINISH_AHEAD + 2.2), [
        {"type": "AIPlayer", "enabled": False, "Playername": "You", "AInumber": 1, "_rag": "#last_runner"}],
        RUNNER_COLOURS[0],
                                  {"isPlayer": False, "isLastPlayer": True}, active=False)
    s.add("finale_lane", "FinaleLane")
    for i, x in enumerate((-9.0, 9.0)):
        s.add("finale_p%d" % i, "P%d" % i, parent="finale_lane", position=(x, 0, FINISH_AHEAD + 2.2),
              rotation=(0, 90, 0))
    finale_car = car_objects(s, "lastcar_", CARS[0], (-9.0, 0, FINISH_AHEAD + 2.2), (0, 90, 0),
                             {"enabled": True, "_target": "#finale_lane", "_target1": "#finale_lane", "speed": 6.0})

    # Traffic.
    s.add("traffic", "TrafficManager", components=[{
        "type": "TarfficeManager",
        "CarTemplates": ["templates/%s.json" % c["file"] for c in CARS],
        "_path0": ["#%s_r0l%d" % (lanes[0][0], i) for i in range(4)],
        "_path1": ["#%s_r1l%d" % (lanes[0][0], i) for i in range(4)],
        **{"Environments%d" % e: ["#" + lanes[e][r] for r in range(4)] for e in range(5)}}])

    rows = build_ui(s)
    win_bg, win_names, win_dists = rows["panel_win"]
    try_bg, try_names, try_dists = rows["panel_try"]

    # Audio.
    s.add("music", "Music", components=[{"type": "AudioSource", "clip": "audio/music.wav", "loop": True,
                                          "volume": 0.6, "playOnAwake": True}])
    s.add("sfx", "Sfx", components=[{"type": "AudioSource", "volume": 0.9}])

    # Camera: frames the runners during the race and the finale runner alone after it (followed
    # wherever the finale car throws it). The computer runners are framed through proxies held
    # within a box around the player's runner, so however far they spread the framing centre stays
    # close enough to the player to keep it in the picture.
    framed = [players[0]]
    for k in range(1, 4):
        s.add("frame_proxy%d" % k, "FramingProxy%d" % k, components=[
            {"type": "FramingProxy", "target": players[k], "anchor": players[0], "boxMin": FRAMING_BOX[0],
             "boxMax": FRAMING_BOX[1]}])
        framed.append("#frame_proxy%d" % k)
    s.add("camera", "Camera", tag="MainCamera", position=CAMERA_OFFSET, rotation=(38, 0, 0), components=[
        {"type": "Camera", "fieldOfView": 50, "clearColor": ENVIRONMENTS[0]["sky"] + [1], "depthTextureMode": 1},
        {"type": "MultiplayerTargetCamera", "targets": framed, "targetsCamera": ["#" + last_hips],
         "offset": CAMERA_OFFSET, "ZoomOffset": [0, 2.75, -6.6], "Rot": [24, 0, 0], "smotthetime": 0.35},
        {"type": "HideObject", "Trans_Mat_Level0": [colour_material("prop_faded", PROP_COLOUR, 0.3)],
         "Nrm_Mat_Level0": [colour_material("prop", PROP_COLOUR)], "Player": players[0]}])

    # The race controller.
    gm = {"type": "GameManager"}
    for e in range(5):
        gm["_obCollider%d" % e] = ["#" + obstacles[e][r] for r in range(4)]
    gm.update({
        "_mainCam": "#camera", "ZoomCam": False, "ZoomCamBack": False, "MaxZoom": 50, "MinZoom": 38,
        "_players": players, "_Panels": ["#panel_race", "#panel_win", "#panel_try"],
        "Progress0": "#bar0_fill", "Progress1": "#bar1_fill", "Progress2": "#bar2_fill", "Progress3": "#bar3_fill",
        "Levels": ["#" + e for e in envs],
        "BGImage": win_bg, "Txt_Names": win_names, "Txt_Dist": win_dists,
        "BGImage_tryAgain": try_bg, "Txt_Names_tryAgain": try_names, "Txt_Dist_tryAgain": try_dists,
        "Txt_PerviousLevel": "#lvl_prev", "Txt_NextLevel": "#lvl_next",
        "_JoyStick": "#joystick", "Aud_Src": "#sfx", "Aud_HitSound": "audio/hit.wav", "Txt_Level": "#level_label",
        "Trafficemanager": "#traffic", "LastCar": "#" + finale_car, "LastPlayer": "#" + last_root,
        "ConfettiEffect": confetti, "Bgm_src": "#music", "Aud_Cheering": "audio/cheering.wav",
        "Aud_booing": "audio/booing.wav",
        "lastPointFinishLine": "#finish"})
    for e in range(5):
        gm["_PlayerPositions%d" % e] = ["#" + starts[e][r] for r in range(4)]
    s.add("gm", "GameManager", components=[gm])
    return {"settings": SCENE_SETTINGS, "objects": s.objects}


def car_objects(s, prefix, car, position, rotation, waypoint_fields, active=False):
    doc = car_template(car)
    root = None
    for o in doc["objects"]:
        o = rewrite_refs(o, prefix)
        o["id"] = prefix + o["id"]
        s.ids.add(o["id"])
        if "parent" in o:
            o["parent"] = prefix + o["parent"]
        else:
            root = o["id"]
            o["position"] = r3(position)
            o["rotation"] = r3(rotation)
            if not active:
                o["active"] = False
            for c in o["components"]:
                if c["type"] == "Waypoints":
                    c.update(waypoint_fields)
        s.objects.append(o)
    return root


def rewrite_refs(value, prefix):
    if isinstance(value, str) and value.startswith("#"):
        return "#" + prefix + value[1:]
    if isinstance(value, list):
        return [rewrite_refs(v, prefix) for v in value]
    if isinstance(value, dict):
        return {k: rewrite_refs(v, prefix) for k, v in value.items()}
    return value


PROP_COLOUR = [0.95, 0.55, 0.15]
# Where the camera's proxies of the computer runners may be, around the player's runner (world
# axes): the framing centre then stays within half of it, which the view at the camera's offset
# holds with the player clear of the HUD and the screen edges.
FRAMING_BOX = ([-2.4, -1.0, -5.0], [2.4, 1.5, 3.0])
# From the framing centre; the centre shows a little below the middle of the picture, between the
# bars at the top and the thumb on the joystick, with the road ahead above it.
CAMERA_OFFSET = [0, 7.0, -7.6]
# Limbs never meet cars (a car strikes the torso, which carries the impact response); they do meet get-up
# zones, where the tagged lower legs raise a kneeling runner. Fences and cars pass through each other, and
# cars do not push each other about.
SCENE_SETTINGS = {"physics": {"ignoreLayerCollisions": [[gen_runner.LAYER_LIMBS, CAR_LAYER], [IGNORE_RAYS, CAR_LAYER],
                                                     [CAR_LAYER, CAR_LAYER], [CAR_LAYER, ZONE_LAYER]]}}


# ---------------------------------------------------------------------------------------------
# Output.

def outputs():
    out = {"scenes/race.json": build_race()}
    for car in CARS:
        out["templates/%s.json" % car["file"]] = car_template(car)
    for k in range(4):
        out["templates/getup_effect_%d.json" % k] = effect_template(k)
    for name in sorted(MATERIALS):
        out[material_path(name)] = MATERIALS[name]
    return out


if __name__ == "__main__":
    sys.exit(contentgen.main("gen_content", __doc__.splitlines()[0], outputs))
