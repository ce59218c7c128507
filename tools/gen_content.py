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
# Roads cross it along x (each environment has its own, see LAYOUTS).

LANE_WIDTH = 1.1
LANE_HALF_LENGTH = 22.0      # lanes run from -22 to +22 along x, so cars enter off screen
COURSE_HALF_WIDTH = 3.6      # fences stand at x = +-this
RUNNER_ROOM = COURSE_HALF_WIDTH - 0.3  # runners' tracked hips stay within x = +-this, clear of the fences
FENCE_HEIGHT = 3.0
FINISH_AHEAD = 14.5
# Runners stay between the backstop and a little past the finish: one that runs on past it (the
# race controller stops only some of those that arrive) stands there, and its distance on the
# result panel stays within 1.05 of the course's length.
COURSE_Z = (-3.4, FINISH_AHEAD + 0.5)
# The finish chute: past the second road the course narrows, so that a runner that hugs a side
# does not reach the finish sooner than one running straight (progress is the straight distance
# from the start). Runners' hips keep within +-CHUTE_ROOM at the line; the barriers stand 0.3 out.
CHUTE_FROM = 12.55
CHUTE_ROOM = 2.7
IGNORE_RAYS = 2              # layer that default ray queries skip

# Per-environment look: ground, road, kerb, sky (horizon and top), scenery and obstacle colours,
# the course's own surface and fence, ambient light and fog, and the layout of its scenery ("kind").
ENVIRONMENTS = [
    {"name": "City", "ground": [0.55, 0.56, 0.58], "road": [0.20, 0.20, 0.22], "mark": [0.95, 0.95, 0.90],
     "sky": [0.72, 0.84, 0.96], "sky_top": [0.28, 0.52, 0.90],
     "scenery": [[0.85, 0.52, 0.38], [0.62, 0.66, 0.76], [0.92, 0.86, 0.70]],
     "path": [0.46, 0.47, 0.50], "fence": [0.35, 0.38, 0.42], "ambient": ([0.62, 0.68, 0.78], [0.36, 0.33, 0.30]),
     "prop": [0.30, 0.55, 0.85], "kind": "towers"},
    {"name": "Park", "ground": [0.38, 0.66, 0.30], "road": [0.28, 0.27, 0.26], "mark": [1.0, 0.85, 0.20],
     "sky": [0.78, 0.90, 0.98], "sky_top": [0.30, 0.62, 0.95],
     "scenery": [[0.18, 0.48, 0.20], [0.30, 0.60, 0.22], [0.45, 0.30, 0.18]],
     "path": [0.40, 0.68, 0.30], "fence": [0.96, 0.96, 0.94], "ambient": ([0.62, 0.70, 0.78], [0.34, 0.36, 0.26]),
     "prop": [0.85, 0.35, 0.25], "kind": "trees"},
    {"name": "Desert", "ground": [0.86, 0.72, 0.48], "road": [0.36, 0.30, 0.26], "mark": [1.0, 1.0, 1.0],
     "sky": [0.98, 0.86, 0.64], "sky_top": [0.45, 0.66, 0.92],
     "scenery": [[0.80, 0.50, 0.32], [0.68, 0.42, 0.28], [0.30, 0.55, 0.30]],
     "path": [0.56, 0.40, 0.26], "fence": [0.52, 0.34, 0.20], "ambient": ([0.72, 0.66, 0.58], [0.42, 0.34, 0.24]),
     "prop": [0.55, 0.35, 0.20], "kind": "rocks"},
    {"name": "Snow", "ground": [0.92, 0.94, 0.98], "road": [0.30, 0.32, 0.38], "mark": [0.95, 0.30, 0.25],
     "sky": [0.86, 0.90, 0.96], "sky_top": [0.45, 0.60, 0.85],
     "scenery": [[0.12, 0.36, 0.26], [0.85, 0.88, 0.95], [0.50, 0.32, 0.22]],
     "path": [0.50, 0.57, 0.68], "fence": [0.80, 0.16, 0.16], "ambient": ([0.66, 0.72, 0.84], [0.46, 0.48, 0.54]),
     "prop": [0.20, 0.45, 0.70], "kind": "pines"},
    {"name": "Night", "ground": [0.13, 0.14, 0.18], "road": [0.09, 0.09, 0.11], "mark": [0.30, 0.95, 0.95],
     "sky": [0.06, 0.07, 0.15], "sky_top": [0.01, 0.015, 0.05],
     "scenery": [[0.55, 0.25, 0.75], [0.20, 0.45, 0.80], [0.95, 0.45, 0.65]],
     "path": [0.20, 0.20, 0.24], "fence": [0.20, 0.90, 0.95], "ambient": ([0.28, 0.30, 0.45], [0.08, 0.08, 0.12]),
     "prop": [0.95, 0.80, 0.25], "kind": "neon"},
]
# Each environment's own light: the sun's (the moon's) direction as Euler angles, its colour and
# strength, how dark its shadows are, and how strongly lamps and headlights shine ("glow": 0 by
# day, when their pools of light are not drawn). The renderer has one directional light; at
# night the street lamps, lit windows and headlights are drawn unlit and their light on the
# ground as soft pools added to it.
LIGHTS = [
    {"rotation": (50, -30, 0), "colour": [1.0, 0.96, 0.88], "intensity": 1.0, "shadow": 0.6, "glow": 0.0},
    {"rotation": (62, 25, 0), "colour": [1.0, 1.0, 0.93], "intensity": 0.95, "shadow": 0.6, "glow": 0.0},
    {"rotation": (38, -55, 0), "colour": [1.0, 0.87, 0.68], "intensity": 1.15, "shadow": 0.65, "glow": 0.0},
    {"rotation": (42, 35, 0), "colour": [0.90, 0.95, 1.0], "intensity": 0.95, "shadow": 0.5, "glow": 0.0},
    {"rotation": (55, -20, 0), "colour": [0.55, 0.65, 0.95], "intensity": 0.5, "shadow": 0.45, "glow": 1.0},
]
LAMP_LIGHT = [1.0, 0.78, 0.45, 0.55]       # a street lamp's pool on the ground: colour, strength
HEADLIGHT = [1.0, 0.93, 0.75, 0.5]         # a car's beam on the road ahead of it
TAILLIGHT = [0.95, 0.12, 0.10, 0.3]        # and the red glow behind it
WINDOW_LIGHT = [1.0, 0.82, 0.45]           # lit windows of the night's towers
FOG = (16.0, 70.0)           # distances from the camera where the haze starts and where it is complete

# Round r of every environment: where the player starts along x.
ROUNDS = [
    {"player_x": 0.0},
    {"player_x": -0.6},
    {"player_x": 0.6},
    {"player_x": 0.3},
]

# ---------------------------------------------------------------------------------------------
# Layout and play: the roads of each environment, the lanes its traffic drives, and how hard each
# level of the 20-level cycle is.
#
# The spawner has four streams of cars (its two scheduled repeats, each on both of its roads):
#   A  every 5 s on one of the spawner's road-0 lanes 0 and 1 (picked at random; these cars
#      overtake onto the other one), B  at the same moments on road-1 lane 0 or 1 (the same pick),
#   C  every 2.5 s from road-0 lane 1's first point onto lane 2 (overtaking onto 3),
#   D  every 2.5 s on road-1 lane 3 (lane 2 is its unused twin).
# A round's eight lane containers lay those lanes onto the environment's roads ("use": road.lane,
# lanes counted from the road's near side). A stream that a level sends round ("loops") drives out
# on its lane, round a turn off screen and back across on its "back" lane. A stream that a level
# leaves out drives a lane behind the camera instead. Road-0 lanes all drive towards +x (C's cars
# start on lane 1's first point); lanes of an overtaking pair lie side by side.
LAYOUTS = [
    # City: a four-lane one-way road, then a two-way road.
    {"roads": [{"z": 2.0, "lanes": "++++"}, {"z": 7.9, "lanes": "++--"}],
     "use": ["0.0", "0.1", "0.2", "0.3", "1.0", "1.1", "1.3", "1.3"], "back": {0: "1.2", 1: "1.2"}},
    # Park: three narrow roads with lawns between them.
    {"roads": [{"z": 1.3, "lanes": "++", "width": 1.0}, {"z": 5.4, "lanes": "++", "width": 1.0},
               {"z": 9.3, "lanes": "+--", "width": 1.0}],
     "use": ["0.0", "0.1", "1.0", "1.1", "2.0", "2.1", "2.2", "2.2"]},
    # Desert: one wide highway, four lanes out and four back, a narrow median between.
    {"roads": [{"z": 2.3, "lanes": "++++_----", "median": 1.2}],
     "use": ["0.0", "0.1", "0.2", "0.3", "0.4", "0.5", "0.6", "0.6"], "back": {2: "0.7", 3: "0.7"}},
    # Snow: a four-lane one-way road and a five-lane two-way road, onto which cars of both come back.
    {"roads": [{"z": 1.5, "lanes": "++++"}, {"z": 7.0, "lanes": "+++--"}],
     "use": ["0.0", "0.1", "0.2", "0.3", "1.0", "1.1", "1.4", "1.4"],
     "back": {0: "1.3", 1: "1.3", 6: "1.2", 7: "1.2"}},
    # Night: narrow lanes, and most cars turn off screen and come back the other way.
    {"roads": [{"z": 1.4, "lanes": "++++-", "width": 1.0}, {"z": 7.4, "lanes": "++---", "width": 1.0}],
     "use": ["0.0", "0.1", "0.2", "0.3", "1.0", "1.1", "1.4", "1.4"],
     "back": {2: "0.4", 3: "0.4", 4: "1.3", 5: "1.2"}},
]
PARKED_Z = -30.0        # where a stream a level leaves out drives: behind the camera
LOOP_TURN_X = 9.0       # a loop's turn, off screen beside the course

# The difficulty of each level of the cycle (level = 4 x environment + round): the computer
# runners get quicker off the start and faster, and the traffic denser. A computer runner picks its
# next point at random among its start and its "stops" (level with it: it steps there and pauses,
# 3 s up to level 9 and 2 s from 10, as it reads the level) and its "runs" (points ahead by g: it
# runs at 2 g units a second to the finish and never stops again). "cars": the streams that cross
# the course; "loops": those that come back across; "lead": how much further off each stream's
# cars set out (its phase).
DIFFICULTY = [
    # levels 0-3: City
    {"stops": 1, "runs": [0.365, 0.375, 0.385, 0.395], "cars": "AD", "loops": "", "lead": {}},
    {"stops": 1, "runs": [0.365, 0.375, 0.385, 0.395], "cars": "ACD", "loops": "", "lead": {}},
    {"stops": 1, "runs": [0.375, 0.385, 0.395, 0.405], "cars": "ABCD", "loops": "", "lead": {}},
    {"stops": 1, "runs": [0.375, 0.385, 0.395, 0.405], "cars": "ABCD", "loops": "A", "lead": {"C": 3.0}},
    # levels 4-7: Park
    {"stops": 1, "runs": [0.405, 0.415, 0.425, 0.435], "cars": "ACD", "loops": "", "lead": {}},
    {"stops": 1, "runs": [0.415, 0.425, 0.435, 0.445], "cars": "ABCD", "loops": "", "lead": {"B": 3.0}},
    {"stops": 1, "runs": [0.425, 0.435, 0.445, 0.455], "cars": "ABCD", "loops": "", "lead": {"A": 3.0}},
    {"stops": 1, "runs": [0.435, 0.445, 0.455, 0.465], "cars": "ABCD", "loops": "", "lead": {}},
    # levels 8-11: Desert
    {"stops": 1, "runs": [0.470, 0.480, 0.490, 0.500], "cars": "ABCD", "loops": "C", "lead": {}},
    {"stops": 1, "runs": [0.475, 0.485, 0.495, 0.505], "cars": "ABCD", "loops": "C", "lead": {"B": 3.0}},
    {"stops": 1, "runs": [0.480, 0.490, 0.500, 0.510], "cars": "ABCD", "loops": "C", "lead": {"C": 2.0, "D": 4.0}},
    {"stops": 1, "runs": [0.485, 0.495, 0.505, 0.515], "cars": "ABCD", "loops": "C", "lead": {"C": 3.0}},
    # levels 12-15: Snow
    {"stops": 0, "runs": [0.470, 0.480, 0.490, 0.500], "cars": "ABCD", "loops": "", "lead": {}},
    {"stops": 0, "runs": [0.480, 0.490, 0.500, 0.510], "cars": "ABCD", "loops": "AD", "lead": {"C": 6.0}},
    {"stops": 0, "runs": [0.485, 0.495, 0.505, 0.515], "cars": "ABCD", "loops": "D", "lead": {"C": 3.0}},
    {"stops": 0, "runs": [0.495, 0.505, 0.515, 0.525], "cars": "ABCD", "loops": "AD", "lead": {"D": 6.0}},
    # levels 16-19: Night
    {"stops": 0, "runs": [0.495, 0.505, 0.515, 0.525], "cars": "ABCD", "loops": "B", "lead": {"D": 6.0}},
    {"stops": 0, "runs": [0.500, 0.510, 0.520, 0.530], "cars": "ABCD", "loops": "BC", "lead": {"C": 2.0, "D": 4.0}},
    {"stops": 0, "runs": [0.505, 0.515, 0.525, 0.535], "cars": "ABCD", "loops": "BC", "lead": {"C": 3.0}},
    {"stops": 0, "runs": [0.505, 0.515, 0.525, 0.535], "cars": "ABCD", "loops": "BC", "lead": {"B": 3.0}},
]
STREAM_OF_CONTAINER = "AACCBBDD"  # the stream that drives each of a round's eight lane containers

# AI runner k (1..3): start x per round, and the lane points it picks from. The AI runners take
# no root motion: their points alone move them, so their pace is the same at every frame rate. A
# point level with the container (which follows the runner along z) is reached (the runner steps
# sideways onto it) and ends in a pause; a point ahead of it by g is never reached and carries the
# runner on at 2 g units per second for the rest of the race.
# Each runner keeps to a column of its own, at least 1.1 from the player's start either side and
# within the race camera's view, so that none runs between the player's runner and the camera.
AI_START_X = [[-1.3, 1.1, 2.1], [-1.9, 0.6, 1.7], [-1.9, -0.6, 1.7], [-1.8, -0.8, 1.5]]
# And their row starts this far behind the player's: a runner that the player's sidestep brings
# into its column then shows well below it, not over it (a runner stands about 1 tall, and the race
# camera looks down at 41 degrees), and one that overtakes the player does so in its own column.
AI_START_BEHIND = 1.6
# The computer runners' pace, level by level (see DIFFICULTY): each picks its next point at
# random among its stops (level with its container: it steps there and pauses, for a time that
# falls with the level) and its runs (ahead by g: it runs at 2 g to the finish). Its stops keep
# to its column.
AI_STOP_X = [-0.4, 0.35, -0.2, 0.45]  # where its stops lie, from its start along x
AI_RUN_SPREAD = [0.0, 0.012, -0.012]  # runner k's runs lie this much further ahead than the table's
AI_MARKER_X = 0.361  # where the AI runner's container is re-centred along x every frame

PLAYER_SPEED = 2.2   # sideways speed at full stick
# The runner runs while the stick's horizontal axis is not 0. A push straight towards the finish
# reads as this much to the right: it runs, and its step is too small to turn the runner
# (squared below 1e-10 at 30 frames a second and faster) or to carry it off its line.
JOY_PUSH_FLOOR = 1e-4
JOY_DEAD_ZONE = 0.08
# A stick pulled back towards the player, past this and more back than sideways, stands the runner
# still (the horizontal axis reads 0); a thumb resting a little low still runs.
JOY_BACK_ZONE = 0.3
RUNNER_COLOURS = [[0.20, 0.55, 1.0, 1], [0.95, 0.30, 0.25, 1], [0.30, 0.80, 0.35, 1], [0.95, 0.75, 0.20, 1]]

# Seconds a race runner takes to rise from where it lay into its run: with the run held still
# meanwhile, this is most of what a hit costs. The computer runners shrug a hit off sooner.
GET_UP_TIME = 2.9
AI_GET_UP_TIME = 0.5

# Cars: body size, colour, speed, how hard they throw (a struck runner flies for a moment before
# it lands; bench/ragdoll's throws at the strongest of these must still settle within 3 s).
CARS = [
    {"file": "car_sedan", "size": [1.9, 0.75, 0.95], "cabin": [1.0, 0.45, 0.85], "colour": [0.85, 0.15, 0.15],
     "speed": 7.0, "force": 4.5},
    {"file": "car_van", "size": [2.3, 1.15, 1.0], "cabin": [0.7, 0.35, 0.95], "colour": [0.95, 0.95, 0.95],
     "speed": 5.5, "force": 5.25},
    {"file": "car_taxi", "size": [1.8, 0.7, 0.9], "cabin": [0.9, 0.4, 0.8], "colour": [1.0, 0.80, 0.10],
     "speed": 8.5, "force": 4.0},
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

def road_lanes(e):
    """The environment's roads as (road, [(z of each lane's middle, direction)], (near z, far z))."""
    out = []
    for road in LAYOUTS[e]["roads"]:
        width = road.get("width", LANE_WIDTH)
        z = road["z"]
        lanes = []
        for c in road["lanes"]:
            if c == "_":
                z += road["median"]
                continue
            lanes.append((z + width / 2, 1 if c == "+" else -1))
            z += width
        out.append((road, lanes, (road["z"], z)))
    return out


def lane_ref(e, ref):
    road, lane = (int(v) for v in ref.split("."))
    return road_lanes(e)[road][1][lane]


def lane_xs(direction, lead):
    """The x of a lane's points in driving order: from off screen (further by lead) to off screen
    on the other side."""
    xs = [-(LANE_HALF_LENGTH + lead), -LANE_HALF_LENGTH / 3, LANE_HALF_LENGTH / 3, LANE_HALF_LENGTH]
    return xs if direction > 0 else [-x for x in xs]


def lane_points(e, level, container):
    """World points of one of a round's lane containers, in driving order."""
    stream = STREAM_OF_CONTAINER[container]
    row = DIFFICULTY[level]
    lead = row["lead"].get(stream, 0.0)
    use = LAYOUTS[e]["use"][container]
    back = LAYOUTS[e].get("back", {}).get(container)
    if stream not in row["cars"]:
        return [(x, 0.0, PARKED_Z) for x in lane_xs(1, lead)]
    if stream in row.get("loops", "") and back:
        (z0, d0), (z1, d1) = lane_ref(e, use), lane_ref(e, back)
        assert d1 == -d0, (e, container)
        out = [x for x in lane_xs(d0, lead) if d0 * x < LOOP_TURN_X]
        back = [x for x in lane_xs(d1, 0.0) if d0 * x < LOOP_TURN_X]
        return [(x, 0.0, z0) for x in out] + [(d0 * LOOP_TURN_X, 0.0, (z0 + z1) / 2)] + [(x, 0.0, z1) for x in back]
    z, d = lane_ref(e, use)
    return [(x, 0.0, z) for x in lane_xs(d, lead)]


def deco(s, oid, name, parent, position, scale, shape, material, rotation=None):
    """Scenery: drawn only, no collider, casting no shadow (static and cheap; shared materials batch)."""
    return s.add(oid, name, parent=parent, position=position, rotation=rotation, scale=scale,
                 components=[{"type": "MeshRenderer", "mesh": shape, "materials": [material], "castShadows": False}])


# The roads cross the course at these z bands; scenery stands only outside them (cars use the lanes
# across the whole ground).
def road_bands(e):
    return [(near - 0.1, far + 0.1) for _, _, (near, far) in road_lanes(e)]


def fence_segments(e):
    """The stretches of the course's sides between its roads."""
    edges = [-3.7] + [z for band in road_bands(e) for z in band] + [19.25]
    return list(zip(edges[::2], edges[1::2]))


def off_road(z, half, e):
    return all(z + half < a or z - half > b for a, b in road_bands(e))


class Placer:
    """Numbered scenery objects of one environment, with the environment's shared materials."""

    def __init__(self, s, root, e):
        self.s, self.root, self.e, self.n = s, root, e, 0

    def mat(self, name, rgb, shader="Lit"):
        return colour_material("%s%d" % (name, self.e), rgb, shader=shader)

    def put(self, name, position, scale, shape, material, rotation=None):
        oid = "%s_d%d" % (self.root, self.n)
        self.n += 1
        x, y, z = position
        position = (x, y, clear_of_roads(x, z, scale[0] / 2, scale[2] / 2, self.e))
        return deco(self.s, oid, name, self.root, position, scale, shape, material, rotation)


def clear_of_roads(x, z, half_x, half_z, e):
    """z, or the nearest z beside the roads where a thing of these half-sizes stands clear of them
    (the roads are drawn 30 units either side of the course; cars drive 22)."""
    if abs(x) - half_x > 30:
        return z
    for _ in range(4):
        band = next(((a, b) for a, b in road_bands(e) if z + half_z > a and z - half_z < b), None)
        if band is None:
            return z
        a, b = band
        z = a - half_z - 0.05 if z - a < b - z else b + half_z + 0.05
    return z


def fence_visual(p, env):
    """Low posts and two rails beside the course (the tall collider walls are not drawn)."""
    kind = env["kind"]
    rail = p.mat("fence_rail", env["fence"], shader="Unlit" if kind == "neon" else "Lit")
    post = p.mat("fence_post", [c * 0.75 for c in env["fence"]])
    for side in (-1, 1):
        x = side * COURSE_HALF_WIDTH
        for z0, z1 in fence_segments(p.e):
            length = z1 - z0
            for y in (0.45, 0.9):
                p.put("FenceRail", (x, y, (z0 + z1) / 2), (0.07, 0.08, length), "box", rail)
            posts = max(2, int(length / 1.6) + 1)
            for i in range(posts):
                z = z0 + 0.05 + (length - 0.1) * i / (posts - 1)
                p.put("FencePost", (x, 0.5, z), (0.12, 1.0, 0.12), "box", post)
    for y in (0.45, 0.9):
        p.put("FenceRail", (0, y, -3.7), (2 * COURSE_HALF_WIDTH, 0.08, 0.07), "box", rail)


def course_surface(p, env):
    """The running lane between the fences, with a bright edge line on either side."""
    path = p.mat("path", env["path"])
    edge = p.mat("edge", env["mark"], shader="Unlit" if env["kind"] == "neon" else "Lit")
    edges = [-3.7] + [z for _, _, band in road_lanes(p.e) for z in band] + [19.25]
    for z0, z1 in zip(edges[::2], edges[1::2]):
        p.put("Course", (0, -0.25, (z0 + z1) / 2), (2 * COURSE_HALF_WIDTH + 0.02, 0.5, z1 - z0 + 0.02), "box", path)
    # A pattern of the environment's own on the course: paving joints, ski tracks, glowing dashes.
    kind = env["kind"]
    if kind == "trees":
        # A mown lawn: darker bands across.
        band = p.mat("lawn_band", [c * 0.86 for c in env["path"]])
        for z in bands(-3.0, 18.6, 1.6, p.e):
            p.put("LawnBand", (0, 0.009, z), (2 * COURSE_HALF_WIDTH - 0.4, 0.004, 0.8), "box", band)
    elif kind == "towers":
        joint = p.mat("joint", [c * 0.8 for c in env["path"]])
        for z in bands(-3.4, 18.6, 1.2, p.e):
            p.put("Paving", (0, 0.009, z), (2 * COURSE_HALF_WIDTH - 0.6, 0.004, 0.05), "box", joint)
    elif kind == "pines":
        track = p.mat("track", [c * 0.85 for c in env["path"]])
        for x in (-1.6, -1.2, 1.0, 1.4):
            for z0, z1 in fence_segments(p.e):
                p.put("SkiTrack", (x, 0.009, (z0 + z1) / 2), (0.06, 0.004, z1 - z0), "box", track)
    elif kind == "neon":
        dash = p.mat("dash", env["scenery"][2], shader="Unlit")
        for z in bands(-3.0, 18.6, 1.4, p.e):
            p.put("Dash", (0, 0.009, z), (0.12, 0.004, 0.6), "box", dash)
    else:
        pebble = p.mat("pebble", [c * 0.8 for c in env["path"]])
        for i, z in enumerate(bands(-3.2, 18.6, 0.9, p.e)):
            p.put("Pebble", (-2.6 + (i * 2.3) % 5.2, 0.01, z), (0.25, 0.02, 0.18), "box", pebble)
    for side in (-1, 1):
        for z0, z1 in fence_segments(p.e):
            p.put("CourseEdge", (side * (COURSE_HALF_WIDTH - 0.25), 0.012, (z0 + z1) / 2), (0.12, 0.01, z1 - z0),
                  "box", edge)


def bands(z_from, z_to, step, e):
    """Places along z from z_from to z_to, every step, off the roads."""
    z = z_from
    out = []
    while z <= z_to:
        if off_road(z, 0.6, e):
            out.append(z)
        z += step
    return out


def glow_material(name, rgba):
    MATERIALS[name] = {"shader": "Glow", "transparent": True, "properties": {"_Color": r3(rgba)}}
    return material_path(name)


def lamp_posts(p, env, zs, x, glow):
    pole = p.mat("lamp_pole", [0.22, 0.23, 0.26])
    bulb = p.mat("lamp_bulb", glow, shader="Unlit")
    pool = glow_material("lamp_light", LAMP_LIGHT)
    for z in zs:
        for side in (-1, 1):
            p.put("LampPost", (side * x, 1.3, z), (0.12, 1.3, 0.12), "cylinder", pole)
            p.put("LampArm", (side * (x - 0.3), 2.55, z), (0.6, 0.08, 0.08), "box", pole)
            p.put("Lamp", (side * (x - 0.55), 2.45, z), (0.28, 0.14, 0.22), "box", bulb)
            # Its light on the ground below, 4.4 across (the plane is 10 x 10).
            p.put("LampLight", (side * (x - 0.55), 0.03, z), (0.44, 1, 0.44), "plane", pool)


def city_scenery(p, env, e):
    """Blocks of buildings close beside the course, pavements, lamp posts, a bus stop."""
    walls = [p.mat("wall_%d" % i, c) for i, c in enumerate(env["scenery"])]
    glass = p.mat("windows", [0.30, 0.45, 0.62])
    roof = p.mat("roof", [0.32, 0.33, 0.36])
    pave = p.mat("pavement", [0.70, 0.70, 0.72])
    for side in (-1, 1):
        for z0, z1 in fence_segments(e) + [(19.25, 34.0)]:
            p.put("Pavement", (side * 5.0, 0.02, (z0 + z1) / 2), (2.6, 0.04, z1 - z0), "box", pave)
    lots = [(-4.5, 3.2), (-1.0, 2.6), (13.4, 3.0), (16.8, 3.4), (20.6, 3.6), (24.6, 4.0), (29.0, 4.4)]
    for side in (-1, 1):
        for i, (z, depth) in enumerate(lots):
            floors = 2 + (i * 5 + (side > 0) * 3 + e) % 5
            w = 3.2 + (i % 2) * 0.8
            x = side * (6.6 + w / 2)
            h = floors * 1.1 + 0.4
            p.put("Building", (x, h / 2, z), (w, h, depth), "box", walls[(i + (side > 0)) % len(walls)])
            p.put("Roof", (x, h + 0.08, z), (w + 0.2, 0.16, depth + 0.2), "box", roof)
            for f in range(floors):
                # A band of windows round the building on each floor, just proud of its walls.
                p.put("Windows", (x, 0.9 + f * 1.1, z), (w + 0.04, 0.45, depth + 0.04), "box", glass)
    lamp_posts(p, env, bands(-3.0, 19.0, 4.5, e), 4.25, [1.0, 0.95, 0.75])
    shelter = p.mat("shelter", [0.20, 0.45, 0.80])
    p.put("BusShelter", (-5.0, 1.1, -2.2), (1.6, 0.08, 0.9), "box", shelter)
    p.put("BusShelterBack", (-5.55, 0.6, -2.2), (0.08, 1.1, 1.6), "box", glass, rotation=(0, 0, 0))


def park_scenery(p, env, e):
    """Trees in clumps, hedges along the fences, benches, a pond and flower beds."""
    leaves = [p.mat("leaves_%d" % i, c) for i, c in enumerate(env["scenery"][:2])]
    trunk = p.mat("trunk", [0.42, 0.28, 0.16])
    hedge = p.mat("hedge", [0.20, 0.46, 0.18])
    water = p.mat("pond", [0.30, 0.58, 0.85])
    wood = p.mat("bench", [0.55, 0.36, 0.20])
    flowers = [p.mat("flower_%d" % i, c) for i, c in enumerate([[0.95, 0.30, 0.40], [1.0, 0.85, 0.25], [0.85, 0.45, 0.95]])]
    for side in (-1, 1):
        for z0, z1 in fence_segments(p.e):
            p.put("Hedge", (side * 4.1, 0.35, (z0 + z1) / 2), (0.55, 0.7, z1 - z0 - 0.4), "box", hedge)
    trees = [(-6.0, -3.0), (-8.5, -0.5), (-5.6, 13.6), (-7.8, 16.0), (-6.2, 19.5), (-9.5, 22.5), (-6.8, 26.0),
             (5.8, -2.0), (8.8, 0.4), (6.4, 14.8), (5.6, 18.6), (8.6, 21.0), (6.2, 24.8), (9.8, 28.0),
             (-12.0, 14.0), (12.5, 16.5), (-11.0, 30.0), (11.0, 32.0)]
    for i, (x, z) in enumerate(trees):
        size = 1.4 + (i * 7 % 5) * 0.25
        p.put("Trunk", (x, 0.7, z), (0.3, 0.7, 0.3), "cylinder", trunk)
        p.put("Crown", (x, 1.4 + size * 0.45, z), (size, size * 0.9, size), "sphere", leaves[i % 2])
    p.put("Pond", (7.5, 0.02, -4.5 + 0.0), (5.0, 0.02, 2.4), "cylinder", water)
    for side, z in ((-1, -1.5), (1, 13.2), (-1, 17.2)):
        p.put("Bench", (side * 5.0, 0.42, z), (0.5, 0.08, 1.4), "box", wood)
        p.put("BenchBack", (side * 5.25, 0.72, z), (0.08, 0.5, 1.4), "box", wood)
    for i, (x, z) in enumerate([(-5.2, 0.9), (5.3, 7.1), (-5.3, 7.1), (5.0, 15.8)]):
        p.put("FlowerBed", (x, 0.12, z), (1.2, 0.24, 0.9), "box", p.mat("soil", [0.36, 0.24, 0.14]))
        for k in range(3):
            p.put("Flowers", (x - 0.35 + k * 0.35, 0.32, z), (0.3, 0.25, 0.6), "sphere", flowers[(i + k) % 3])


def desert_scenery(p, env, e):
    """Cacti and boulders by the course, mesas on the horizon, dunes."""
    cactus = p.mat("cactus", [0.30, 0.56, 0.28])
    rocks = [p.mat("rock_%d" % i, c) for i, c in enumerate(env["scenery"][:2])]
    dune = p.mat("dune", [0.90, 0.76, 0.52])
    for i, (x, z) in enumerate([(-4.4, -2.5), (4.5, 0.5), (-4.6, 13.2), (4.4, 16.0), (-5.0, 19.6), (7.2, 22.0),
                                (-8.5, 26.0), (6.5, -3.0), (4.3, 7.0), (-6.5, 0.6)]):
        h = 1.4 + (i * 3 % 4) * 0.35
        p.put("Cactus", (x, h / 2, z), (0.38, h / 2, 0.38), "cylinder", cactus)
        for arm, dy in ((-1, 0.45), (1, 0.65)):
            p.put("CactusArm", (x + arm * 0.32, h * dy, z), (0.4, 0.14, 0.16), "box", cactus)
            p.put("CactusArm", (x + arm * 0.46, h * dy + 0.3, z), (0.16, 0.3, 0.16), "cylinder", cactus)
    for i, (x, z, w) in enumerate([(-4.3, 0.6, 0.9), (4.5, -3.2, 1.2), (4.3, 13.0, 0.8), (-4.5, 16.8, 1.3),
                                   (5.4, 19.0, 1.1), (-5.2, -1.0, 1.6), (-4.4, 7.1, 0.7)]):
        p.put("Rock", (x, w * 0.3, z), (w * 1.4, w * 0.7, w), "sphere", rocks[i % 2], rotation=(0, i * 37, 0))
    for i, (x, z, w, h) in enumerate([(-16, 30, 10, 5), (14, 34, 12, 7), (-28, 40, 14, 9), (30, 38, 10, 6)]):
        p.put("Mesa", (x, h / 2, z), (w, h, w * 0.6), "box", rocks[i % 2])
        p.put("MesaTop", (x, h + 0.2, z), (w * 0.8, 0.4, w * 0.5), "box", rocks[(i + 1) % 2])
    for i, (x, z) in enumerate([(-10, 16), (11, 20), (-9, -4), (12, 0)]):
        p.put("Dune", (x, 0, z), (8, 1.6, 5), "sphere", dune)


def snow_scenery(p, env, e):
    """Pine woods, snowmen, log cabins with snowy roofs and drifts."""
    needles = p.mat("needles", env["scenery"][0])
    snow = p.mat("snowcap", [0.96, 0.97, 1.0])
    trunk = p.mat("trunk", [0.40, 0.26, 0.16])
    logs = p.mat("logs", env["scenery"][2])
    carrot = p.mat("carrot", [1.0, 0.50, 0.10])
    pines = [(-4.6, -3.0), (-6.0, -0.5), (-4.7, 13.5), (-6.6, 15.5), (-4.8, 18.6), (-7.4, 22.0), (-10.5, 26.0),
             (4.7, -1.2), (6.6, -3.5), (4.6, 14.2), (6.4, 17.4), (4.9, 20.8), (9.2, 24.0), (-12.0, 18.0), (12.0, 30.0)]
    for i, (x, z) in enumerate(pines):
        h = 2.2 + (i * 5 % 4) * 0.45
        p.put("Trunk", (x, 0.3, z), (0.25, 0.3, 0.25), "cylinder", trunk)
        for t in range(3):
            w = h * (0.62 - t * 0.15)
            p.put("Pine", (x, 0.6 + t * h * 0.24 + h * 0.16, z), (w, h * 0.36, w), "cone", needles)
        p.put("PineSnow", (x, 0.6 + 2 * h * 0.24 + h * 0.3, z), (h * 0.17, h * 0.1, h * 0.17), "cone", snow)
    for x, z in ((-4.4, 0.8), (4.5, 16.4), (4.4, 7.1)):
        p.put("Snowman", (x, 0.35, z), (0.7, 0.7, 0.7), "sphere", snow)
        p.put("Snowman", (x, 0.92, z), (0.5, 0.5, 0.5), "sphere", snow)
        p.put("SnowmanHead", (x, 1.32, z), (0.34, 0.34, 0.34), "sphere", snow)
        p.put("Nose", (x, 1.32, z - 0.2), (0.08, 0.2, 0.08), "cone", carrot, rotation=(-90, 0, 0))
    for x, z in ((7.0, 0.2), (-7.2, 19.0), (8.0, 27.0)):
        p.put("Cabin", (x, 0.8, z), (2.6, 1.6, 2.0), "box", logs)
        p.put("CabinRoof", (x, 2.2, z), (3.4, 1.2, 2.8), "cone", snow, rotation=(0, 45, 0))
    for x, z in ((-9.0, 2.0), (10.0, 14.0), (-4.8, 7.1), (4.8, 7.1)):
        p.put("Drift", (x, 0, z), (2.4, 0.6, 1.0), "sphere", snow)


def neon_scenery(p, env, e):
    """Dark towers with glowing window bands and roof signs, bright street lamps."""
    tower = p.mat("tower", [0.10, 0.11, 0.18])
    glows = [p.mat("neon_%d" % i, c, shader="Unlit") for i, c in enumerate(env["scenery"])]
    sign = p.mat("sign", [0.95, 0.85, 0.30], shader="Unlit")
    window = p.mat("window_lit", WINDOW_LIGHT, shader="Unlit")
    lots = [(-4.0, 3.0), (-0.8, 2.4), (13.6, 2.8), (17.4, 3.6), (21.8, 3.4), (26.0, 4.2), (31.0, 4.8)]
    for side in (-1, 1):
        for i, (z, depth) in enumerate(lots):
            floors = 3 + (i * 3 + (side > 0) * 2) % 6
            w = 2.6 + (i % 3) * 0.6
            x = side * (5.4 + w / 2 + (i % 2) * 0.8)
            h = floors * 1.0 + 0.5
            p.put("Tower", (x, h / 2, z), (w, h, depth), "box", tower)
            glow = glows[(i + (side > 0)) % len(glows)]
            for f in range(1, floors, 2):
                p.put("NeonBand", (x, f * 1.0 + 0.3, z), (w + 0.04, 0.18, depth + 0.04), "box", glow)
            if i % 3 == 1:
                p.put("RoofSign", (x, h + 0.45, z), (w * 0.8, 0.6, 0.12), "box", sign)
            # Lit windows on the floors between the bands, on the side that faces the course.
            face = x - side * (w / 2 + 0.02)
            for f in range(0, floors, 2):
                for k in range(max(1, int(depth / 0.7))):
                    wz = z - depth / 2 + 0.35 + k * 0.7
                    if (f + k + i) % 3 != 0:
                        p.put("Window", (face, f * 1.0 + 0.55, wz), (0.04, 0.4, 0.36), "box", window)
    lamp_posts(p, env, bands(-3.0, 19.0, 3.5, e), 4.1, [1.0, 0.9, 0.65])


def end_backdrop(p, env):
    """What the after-race camera sees beyond the finish: a row of the environment's big props."""
    kind = env["kind"]
    for i, x in enumerate((-7.5, -4.5, -1.5, 1.5, 4.5, 7.5)):
        z = 25.0 + (i % 2) * 2.0
        h = 3.0 + (i * 7 % 4) * 1.2
        if kind in ("towers", "neon"):
            mat = p.mat("backdrop_%d" % (i % 3), env["scenery"][i % 3] if kind == "towers" else [0.10, 0.11, 0.18])
            p.put("Building", (x, h / 2, z), (2.6, h, 2.0), "box", mat)
            band = p.mat("windows", [0.30, 0.45, 0.62]) if kind == "towers" else p.mat("neon_%d" % (i % 3),
                                                                                      env["scenery"][i % 3], "Unlit")
            for f in range(1, int(h), 2 if kind == "neon" else 1):
                p.put("Windows", (x, f * 1.0 + 0.1, z), (2.64, 0.4 if kind == "towers" else 0.18, 2.04), "box", band)
        elif kind == "trees":
            p.put("Trunk", (x, 0.8, z), (0.35, 0.8, 0.35), "cylinder", p.mat("trunk", [0.42, 0.28, 0.16]))
            p.put("Crown", (x, 2.4, z), (2.4, 2.2, 2.4), "sphere", p.mat("leaves_%d" % (i % 2), env["scenery"][i % 2]))
        elif kind == "pines":
            for t in range(3):
                w = h * (0.62 - t * 0.15)
                p.put("Pine", (x, 0.6 + t * h * 0.24 + h * 0.16, z), (w, h * 0.36, w), "cone",
                      p.mat("needles", env["scenery"][0]))
        else:
            p.put("Rock", (x, h * 0.3, z + 2), (3.0, h * 0.7, 2.2), "sphere", p.mat("rock_%d" % (i % 2), env["scenery"][i % 2]),
                  rotation=(0, i * 29, 0))


SCENERY = {"towers": city_scenery, "trees": park_scenery, "rocks": desert_scenery, "pines": snow_scenery,
           "neon": neon_scenery}


def draw_roads(s, root, e, road, mark):
    """Each road's surface, dashed lines between its lanes (a double line between the ways) and its
    median, a raised kerbed strip."""
    kerb = colour_material("kerb%d" % e, [0.62, 0.62, 0.60])
    for rd, (spec, lanes, (near, far)) in enumerate(road_lanes(e)):
        width = spec.get("width", LANE_WIDTH)
        s.box("%s_road%d" % (root, rd), "Road%d" % rd, root, (0, 0.01, (near + far) / 2), (60, 0.02, far - near), road,
              collider=False)
        for m, ((z0, d0), (z1, d1)) in enumerate(zip(lanes, lanes[1:])):
            if z1 - z0 > width + 0.01:
                s.box("%s_median%d_%d" % (root, rd, m), "Median", root, (0, 0.06, (z0 + z1) / 2),
                      (60, 0.12, z1 - z0 - width), kerb, collider=False)
                continue
            for seg in range(8):
                s.box("%s_mark%d_%d_%d" % (root, rd, m, seg), "Marking", root,
                      (-26.25 + seg * 7.5, 0.025, (z0 + z1) / 2), (3.0, 0.01, 0.08 if d0 == d1 else 0.14), mark,
                      collider=False)


def build_environment(s, e, env):
    root = "env%d" % e
    sky_rgb, top_rgb = env["sky"], env["sky_top"]
    amb_sky, amb_ground = env["ambient"]
    light = LIGHTS[e]
    s.add(root, "Environment%d" % e, active=False, components=[
        {"type": "Atmosphere", "fogColor": r3(sky_rgb + [1]), "fogStart": FOG[0], "fogEnd": FOG[1],
         "ambientSkyColor": r3(amb_sky + [1]), "ambientGroundColor": r3(amb_ground + [1]),
         "glowStrength": light["glow"]}])
    # Only what moves casts into the shadow map (runners and cars; it is drawn every frame), at
    # the size measured as cheapest before the runners' shadows lose their limbs.
    s.add(root + "_light", "Sun" if light["glow"] == 0 else "Moon", parent=root, rotation=light["rotation"],
          components=[{"type": "Light", "color": r3(light["colour"] + [1]), "intensity": light["intensity"],
                       "shadowStrength": light["shadow"],
                       "shadowCasters": [gen_runner.LAYER_TORSO, gen_runner.LAYER_LIMBS, CAR_LAYER],
                       "shadowResolution": SHADOW_MAP_SIZE}])
    ground = colour_material("ground%d" % e, env["ground"])
    road = colour_material("road%d" % e, env["road"])
    mark = colour_material("mark%d" % e, env["mark"])
    # The ground's collider is one box; its drawn surface leaves out the course, which has a surface of
    # its own (the software renderer pays for every layer of covered pixels).
    s.add(root + "_ground", "Ground", parent=root, position=(0, -0.25, 12), scale=(110, 0.5, 80),
          components=[box_collider([1, 1, 1])])
    # Pieces that meet at the roads' edges and the course's: nothing drawn lies under a road or the course.
    road_z = [band for _, _, band in road_lanes(e)]
    edges = [-28.0] + [z for band in road_z for z in band] + [52.0]
    open_z = list(zip(edges[::2], edges[1::2]))
    h = COURSE_HALF_WIDTH
    pieces = []
    for z0, z1 in open_z:
        pieces += [(-55.0, -h, z0, z1), (h, 55.0, z0, z1)]
    for z0, z1 in road_z:
        pieces += [(-55.0, -30.0, z0, z1), (30.0, 55.0, z0, z1)]
    pieces += [(-h, h, -28.0, -3.7), (-h, h, 19.25, 52.0)]
    for i, (x0, x1, z0, z1) in enumerate(pieces):
        deco(s, "%s_ground%d" % (root, i), "GroundSurface", root, ((x0 + x1) / 2, -0.25, (z0 + z1) / 2),
             (x1 - x0 + 0.02, 0.5, z1 - z0 + 0.02), "box", ground)
    # A backdrop closes the view above the horizon: the horizon colour (the fog's) rising to the top.
    MATERIALS["sky%d" % e] = {"shader": "Unlit", "transparent": False, "properties": {
        "_Color": r3(sky_rgb + [1]), "_ColorTop": r3(top_rgb + [1]), "_GradientBottom": 1.0, "_GradientTop": 16.0,
        "_Fog": 0.0}}
    s.box(root + "_sky", "Sky", root, (0, 18, 52), (160, 40, 1), material_path("sky%d" % e), collider=False)
    draw_roads(s, root, e, road, mark)
    # Fences along the course keep thrown runners on it; they sit on the layer rays skip, so
    # neither the cars' look-ahead nor the camera's line of sight sees them. The walls themselves
    # are not drawn: low posts and rails show where they stand without hiding the runners.
    for side in (-1, 1):
        s.add("%s_fence%d" % (root, side > 0), "Fence", parent=root,
              position=(side * COURSE_HALF_WIDTH, FENCE_HEIGHT / 2, 7.75), scale=(0.12, FENCE_HEIGHT, 23),
              layer=IGNORE_RAYS, components=[box_collider([1, 1, 1])])
    s.add(root + "_backstop", "Fence", parent=root, position=(0, FENCE_HEIGHT / 2, -3.7),
          scale=(2 * COURSE_HALF_WIDTH, FENCE_HEIGHT, 0.12), layer=IGNORE_RAYS, components=[box_collider([1, 1, 1])])
    # Scenery, never on the roads (cars run the whole width of the ground) and with no colliders
    # (the finale car starts among it, and a car wedged in scenery misses its runner).
    p = Placer(s, root, e)
    course_surface(p, env)
    fence_visual(p, env)
    SCENERY[env["kind"]](p, env, e)
    end_backdrop(p, env)
    return root


def build_obstacles(s, e, r):
    """The obstacle set of one round: props that can stand between the camera and the player.
    They share one material, which the camera swaps for a see-through one while a prop hides
    the player. The round's own decoration (balloons, cones, crates or flags beside the course)
    comes and goes with the set."""
    oid = "obs%d_%d" % (e, r)
    s.add(oid, "Obstacles%d_%d" % (e, r), active=False)
    prop = colour_material("prop", PROP_COLOUR)
    stripe = colour_material("prop_stripe", [0.97, 0.97, 0.95])
    # (x, z, width, height): one low barrier behind the start, behind the computer runners' row too
    # (low enough, and far enough back, that the camera sees the runners over it), others beside
    # the course.
    placements = [
        [(0.0, -3.1, 2.4, 1.0), (2.7, 6.9, 0.8, 1.6), (-2.8, 12.6, 0.8, 1.8)],
        [(-0.9, -3.0, 1.8, 1.1), (-2.7, 6.8, 0.8, 2.0), (2.8, 12.4, 0.9, 1.4)],
        [(0.8, -3.1, 2.0, 0.9), (2.6, 1.0, 0.7, 1.5), (-2.6, 6.9, 0.9, 1.7)],
        [(0.0, -3.0, 3.0, 1.0), (-2.7, 0.8, 0.8, 1.2), (2.7, 6.8, 0.8, 1.9), (2.8, 12.8, 0.8, 1.6)],
    ][r]
    kind = ENVIRONMENTS[e]["kind"]
    for i, (x, z, w, h) in enumerate(placements):
        depth = 0.25 if i == 0 else (w if kind in ("rocks", "trees") else 0.5)
        z = clear_of_roads(x, z, w / 2, depth / 2, e)
        pid = "%s_%d" % (oid, i)
        s.box(pid, "Prop", oid, (x, h / 2, z), (w, h, depth), prop, tag="Obstacle")
        # White bands round it, so it reads as a road barrier; drawn only.
        for k, y in enumerate((0.62, 0.88) if h < 1.3 else (0.3, 0.6, 0.88)):
            deco(s, "%s_band%d" % (pid, k), "Band", pid, (0, y - 0.5, 0), (1.03, 0.09 / h * 1.5, 1.06), "box", stripe)
    round_decoration(s, oid, e, r)
    return oid


def round_decoration(s, oid, e, r):
    n = [0]

    def put(name, position, scale, shape, material, rotation=None):
        deco(s, "%s_r%d" % (oid, n[0]), name, oid, position, scale, shape, material, rotation)
        n[0] += 1

    side_z = bands(-3.2, 18.8, 2.0, e)
    if r == 0:
        # Balloons in the runners' colours at the start and at the finish.
        string = colour_material("balloon_string", [0.9, 0.9, 0.9])
        balloons = [colour_material("balloon%d" % k, c[:3]) for k, c in enumerate(RUNNER_COLOURS)]
        for x, z in ((-4.1, -2.6), (4.1, -2.6), (-4.1, 0.6), (4.1, 0.6), (-4.2, 13.6), (4.2, 13.6)):
            for k in range(3):
                bx, bz = x + (k - 1) * 0.25, z + (k % 2) * 0.2
                put("BalloonString", (bx, 1.0, bz), (0.02, 1.0, 0.02), "box", string)
                put("Balloon", (bx, 2.1 + (k % 2) * 0.2, bz), (0.42, 0.52, 0.42), "sphere",
                    balloons[(k + int(z)) % 4])
    elif r == 1:
        # Traffic cones outside the fences.
        cone = colour_material("traffic_cone", [1.0, 0.45, 0.08])
        white = colour_material("prop_stripe", [0.97, 0.97, 0.95])
        for z in side_z:
            for side in (-1, 1):
                put("TrafficCone", (side * 4.0, 0.3, z), (0.4, 0.6, 0.4), "cone", cone)
                put("ConeBand", (side * 4.0, 0.32, z), (0.3, 0.07, 0.3), "cylinder", white)
    elif r == 2:
        # Crates and barrels in stacks.
        crate = colour_material("crate", [0.70, 0.50, 0.28])
        barrel = colour_material("barrel", [0.20, 0.45, 0.75])
        for i, z in enumerate(side_z[::2]):
            side = 1 if i % 2 == 0 else -1
            put("Crate", (side * 4.3, 0.35, z), (0.7, 0.7, 0.7), "box", crate, rotation=(0, 10 * i, 0))
            put("Crate", (side * 4.3, 0.95, z + 0.1), (0.5, 0.5, 0.5), "box", crate, rotation=(0, -15 * i, 0))
            put("Barrel", (-side * 4.2, 0.45, z + 0.6), (0.5, 0.45, 0.5), "cylinder", barrel)
    else:
        # Flag poles with flags along the fences.
        pole = colour_material("flag_pole", [0.85, 0.85, 0.88])
        flags = [colour_material("flag%d" % k, c) for k, c in
                 enumerate([[0.95, 0.25, 0.30], [1.0, 0.85, 0.20], [0.25, 0.60, 1.0], [0.35, 0.85, 0.40]])]
        for i, z in enumerate(side_z):
            for side in (-1, 1):
                put("FlagPole", (side * 4.05, 1.2, z), (0.06, 1.2, 0.06), "cylinder", pole)
                put("Flag", (side * 4.35, 2.1, z), (0.6, 0.36, 0.03), "box", flags[(i + (side > 0)) % 4])


def build_round_lanes(s, e, r):
    oid = "lanes%d_%d" % (e, r)
    s.add(oid, "Lanes%d_%d" % (e, r))
    for c in range(8):
        road, lane = divmod(c, 4)
        lid = "%s_r%dl%d" % (oid, road, lane)
        pts = lane_points(e, 4 * e + r, c)
        s.add(lid, "Road%dLane%d" % (road, lane), parent=oid)
        for i, p in enumerate(pts):
            # A car takes a point's heading on reaching it: the way on to the next point.
            a, b = (p, pts[i + 1]) if i + 1 < len(pts) else (pts[i - 1], p)
            heading = math.degrees(math.atan2(b[0] - a[0], b[2] - a[2]))
            s.add("%s_p%d" % (lid, i), "P%d" % i, parent=lid, position=p, rotation=(0, round(heading, 2), 0))
    return oid


def ai_points(level, k, start_x):
    """Runner k's points at a level, as (world x, ahead): child k is its start, a stop."""
    row = DIFFICULTY[level]
    room = RUNNER_ROOM - 0.4
    stops = [(max(-room, min(room, start_x + AI_STOP_X[(i + k) % len(AI_STOP_X)])), 0.0) for i in range(row["stops"])]
    runs = [(start_x, g + AI_RUN_SPREAD[k - 1]) for g in row["runs"]]
    others = []
    while stops or runs:
        if runs:
            others.append(runs.pop(0))
        if stops:
            others.append(stops.pop(0))
    assert len(others) >= 3, level
    return others[:k] + [(start_x, 0.0)] + others[k:]


def build_start_set(s, e, r):
    oid = "start%d_%d" % (e, r)
    s.add(oid, "Start%d_%d" % (e, r))
    rnd = ROUNDS[r]
    s.add(oid + "_player", "PlayerStart", parent=oid, position=(rnd["player_x"], 0, 0))
    for k in range(1, 4):
        cid = "%s_ai%d" % (oid, k)
        s.add(cid, "AI%dPoints" % k, parent=oid, position=(AI_MARKER_X, 0, -AI_START_BEHIND))
        for i, (x, dz) in enumerate(ai_points(4 * e + r, k, AI_START_X[r][k - 1])):
            s.add("%s_p%d" % (cid, i), "P%d" % i, parent=cid, position=(x - AI_MARKER_X, 0, dz))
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
    at the finish (the race controller stops only some) is held at the end of the course."""
    return {"type": "CourseBounds", "_rag": "#%srunner" % prefix, "tracked": "#%ships" % prefix,
            "minX": -RUNNER_ROOM, "maxX": RUNNER_ROOM, "minZ": COURSE_Z[0], "maxZ": COURSE_Z[1],
            "narrowFromZ": CHUTE_FROM, "narrowToZ": FINISH_AHEAD, "narrowHalfWidth": CHUTE_ROOM}


# ---------------------------------------------------------------------------------------------
# User interface (portrait canvas 720 x 1280, y down).

# The HUD keeps to the top 165 pixels, so that the FINISH banner shows below it for the last
# third of the race (the race camera brings it down the picture as the runner nears the line).
BAR_TOP = 46
ROW_TOP = 420
BAR_W, BAR_H, BAR_STEP = 520, 18, 24     # progress bars: size and spacing
HUD_MARGIN = 8                           # the card around the bars reaches this far past them
HUD_GAP = 10                             # between the card and a level box
LEVEL_BOX = 56
LEVEL_BOX_Y = 98                         # canvas y of the level boxes' middle, and of their captions
CAPTION_Y = 146
HUD_LABEL_W = 230
HUD_PLATE = (0.05, 0.06, 0.08, 0.85)
BAR_TRACK = (0.16, 0.17, 0.20, 1.0)
BARS_PLATE = (0.05, 0.06, 0.08, 0.96)      # nearly opaque: nothing of the scene reads as another bar


# Every button clicks first, on the UI's own source.
CLICK = {"target": "#ui_sound:AudioSource", "method": "Play"}


def build_ui(s):
    s.add("canvas", "Canvas", components=[{"type": "Canvas"}])
    # In-race panel: level labels and the four progress bars. The label sits on a dark pill and the
    # bars on a dark card, so they read over every environment's ground and the finish arch passing
    # behind them; the bars are centred between the two level boxes with a gap on either side.
    s.add("panel_race", "PanelRace", parent="canvas", components=[ui_rect((0, 0), (1, 1))])
    s.add("level_plate", "LevelPlate", parent="panel_race",
          components=[ui_rect((0.5, 0), (0.5, 0), (0, 30), (HUD_LABEL_W, 48)),
                      dict(image(HUD_PLATE, raycast=False), texture="pill")])
    s.add("level_label", "LevelLabel", parent="panel_race",
          components=[ui_rect((0.5, 0), (0.5, 0), (0, 30), (400, 44)), text("Level 0", 34, (1, 1, 1, 1))])
    bars_h = 3 * BAR_STEP + BAR_H
    s.add("bars_plate", "BarsPlate", parent="panel_race",
          components=[ui_rect((0.5, 0), (0.5, 0), (0, BAR_TOP + 30 + bars_h / 2 - BAR_H / 2),
                              (BAR_W + 2 * HUD_MARGIN, bars_h + 2 * HUD_MARGIN)), image(BARS_PLATE, raycast=False)])
    for k in range(4):
        y = BAR_TOP + 30 + k * BAR_STEP
        bid = "bar%d" % k
        s.add(bid, "Bar%d" % k, parent="panel_race",
              components=[ui_rect((0.5, 0), (0.5, 0), (0, y), (BAR_W, BAR_H)), image(BAR_TRACK, raycast=False)])
        s.add(bid + "_fill", "Progress%d" % k, parent=bid,
              components=[ui_rect((0, 0), (1, 1)), image(RUNNER_COLOURS[k], fill=0.0, raycast=False)])
        if k == 0:
            # The player's bar: "YOU" at its end, over the fill.
            s.add("bar0_you", "BarYou", parent=bid, components=[
                ui_rect((1, 0.5), (1, 0.5), (-34, 0), (60, BAR_H)), text("YOU", 16)])
    box_x = BAR_W / 2 + HUD_MARGIN + HUD_GAP + LEVEL_BOX / 2
    s.add("lvl_prev", "PreviousLevel", parent="panel_race",
          components=[ui_rect((0.5, 0), (0.5, 0), (-box_x, LEVEL_BOX_Y), (LEVEL_BOX, LEVEL_BOX)),
                      image((0.07, 0.36, 0.16, 0.95)), text("0", 32)])
    s.add("lvl_next", "NextLevel", parent="panel_race",
          components=[ui_rect((0.5, 0), (0.5, 0), (box_x, LEVEL_BOX_Y), (LEVEL_BOX, LEVEL_BOX)),
                      image((0.1, 0.1, 0.12, 0.9)), text("1", 32)])
    # What the two boxes are: the level being played and the one a win leads to.
    for bid, caption, x in (("lvl_prev_caption", "LEVEL", -box_x), ("lvl_next_caption", "NEXT", box_x)):
        s.add(bid + "_plate", "LevelCaptionPlate", parent="panel_race",
              components=[ui_rect((0.5, 0), (0.5, 0), (x, CAPTION_Y), (80, 26)),
                          dict(image(HUD_PLATE, raycast=False), texture="pill")])
        s.add(bid, "LevelCaption", parent="panel_race",
              components=[ui_rect((0.5, 0), (0.5, 0), (x, CAPTION_Y), (90, 24)), text(caption, 18)])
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
                          {"type": "Button", "onClick": [CLICK, {"target": "#gm:GameManager", "method": method}]}])
        s.add(pid + "_button_label", "Label", parent=pid + "_button",
              components=[ui_rect((0, 0), (1, 1)), text(button, 52, (0.1, 0.1, 0.1, 1))])
        rows[pid] = (bgs, names, dists)
    # The joystick: the whole lower part of the screen is its touch zone; the ring sits in it.
    s.add("joystick", "Joystick", parent="canvas",
          components=[ui_rect((0, 0.55), (1, 1)),
                      {"type": "Joystick", "mode": "Floating", "background": "#joy_ring", "handle": "#joy_knob",
                       "deadZone": JOY_DEAD_ZONE, "pushFloor": JOY_PUSH_FLOOR,
                       "backZone": JOY_BACK_ZONE}])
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
SHADOW_MAP_SIZE = 512
ZONE_LAYER = 11                                # get-up zones: runners meet them, cars do not
ZONE_HEIGHT = 0.1
# The get-up zone: the course from its back to just past the finish line; it does not reach the
# finale runner beyond it, which stays down once the finale car has thrown it.
ZONE_WIDTH = 9.58
ZONE_BACK = -3.6
ZONE_LENGTH = 18.725
FREEZE_Y = 1 << 2                              # rigid-body constraint bits
FREEZE_ROTATION = (1 << 4) | (1 << 5) | (1 << 6)


def car_template(car):
    sx, sy, sz = car["size"]
    body = colour_material(car["file"] + "_body", car["colour"])
    glass = colour_material("car_glass", [0.22, 0.30, 0.42])
    wheel = colour_material("car_wheel", [0.08, 0.08, 0.09])
    hub = colour_material("car_hub", [0.72, 0.74, 0.78])
    trim = colour_material("car_trim", [0.16, 0.16, 0.18])
    head = colour_material("car_headlight", [1.0, 0.96, 0.75], shader="Unlit")
    tail = colour_material("car_taillight", [0.95, 0.10, 0.10], shader="Unlit")
    base = 0.12
    cabin_len = car["cabin"][0] * sx / 2
    cabin_h = car["cabin"][1]
    cabin_y = base + sy * 0.7 + cabin_h / 2 - 0.02
    cabin_z = -0.1 if car["file"] != "car_van" else sx * 0.22
    if car["file"] == "car_van":
        cabin_len = sx * 0.45
    objects = [
        {"id": "car", "name": car["file"], "tag": "Car", "layer": CAR_LAYER, "components": [
            {"type": "RigidBody", "mass": 400, "isKinematic": False, "drag": 0,
             "angularDrag": 0.05,
             "constraints": FREEZE_Y | FREEZE_ROTATION},
            {"type": "BoxCollider", "size": r3([sz, sy, sx]), "center": r3([0, 0.12 + sy / 2, 0])},
            {"type": "Car", "Force": car["force"]},
            {"type": "Waypoints", "enabled": False, "speed": car["speed"], "DistanceRange": 3.5,
             "CarPoint": "#front"}]},
        # The car drives along its own +z; the body is long along z.
        {"id": "front", "name": "Front", "parent": "car", "layer": 2, "position": r3([0, 0.12 + sy / 2, sx / 2 + 0.05])},
        {"id": "body", "name": "Body", "parent": "car", "layer": CAR_LAYER, "position": r3([0, base + sy * 0.35, 0]),
         "scale": r3([sz, sy * 0.7, sx]), "components": [mesh("box", body)]},
        # The cabin in the body's colour, with window bands just proud of it: the side windows and
        # the windscreen and rear window, leaving the roof and the pillars painted.
        {"id": "cabin", "name": "Cabin", "parent": "car", "layer": CAR_LAYER,
         "position": r3([0, cabin_y, cabin_z]), "scale": r3([sz * 0.9, cabin_h, cabin_len]),
         "components": [mesh("box", body)]},
    ]

    def part(pid, name, position, scale, shape, material, rotation=None):
        o = {"id": pid, "name": name, "parent": "car", "layer": CAR_LAYER, "position": r3(position),
             "scale": r3(scale), "components": [dict(mesh(shape, material), castShadows=False)]}
        if rotation:
            o["rotation"] = r3(rotation)
        objects.append(o)

    part("side_windows", "Windows", (0, cabin_y + 0.02, cabin_z), (sz * 0.92, cabin_h * 0.62, cabin_len * 0.84),
         "box", glass)
    part("screens", "Windows", (0, cabin_y + 0.02, cabin_z), (sz * 0.8, cabin_h * 0.62, cabin_len + 0.03), "box",
         glass)
    for i, z in enumerate((sx / 2 + 0.02, -sx / 2 - 0.02)):
        part("bumper%d" % i, "Bumper", (0, base + 0.1, z), (sz * 1.02, 0.12, 0.08), "box", trim)
    for i, x in enumerate((-sz * 0.32, sz * 0.32)):
        part("headlight%d" % i, "Headlight", (x, base + sy * 0.45, sx / 2 + 0.01), (sz * 0.22, 0.1, 0.04), "box", head)
        part("taillight%d" % i, "Taillight", (x, base + sy * 0.45, -sx / 2 - 0.01), (sz * 0.2, 0.1, 0.04), "box",
             tail)
    # Their light on the road, ahead and behind (drawn only where the environment's lamps shine).
    part("headlight_beam", "HeadlightBeam", (0, 0.03, sx / 2 + 1.5), (sz * 0.085, 1, 0.3), "plane",
         glow_material("car_headlight_beam", HEADLIGHT))
    part("taillight_glow", "TaillightGlow", (0, 0.03, -sx / 2 - 0.45), (sz * 0.07, 1, 0.09), "plane",
         glow_material("car_taillight_glow", TAILLIGHT))
    if car["file"] == "car_taxi":
        part("taxi_sign", "TaxiSign", (0, cabin_y + cabin_h / 2 + 0.08, cabin_z), (0.36, 0.14, 0.18), "box",
             colour_material("car_taxi_sign", [1.0, 0.95, 0.6], shader="Unlit"))
    # Wheels: cylinders turned onto their side, with a light hub outside.
    for i, (wx, wz) in enumerate([(-1, -1), (1, -1), (-1, 1), (1, 1)]):
        objects.append({"id": "wheel%d" % i, "name": "Wheel", "parent": "car", "layer": CAR_LAYER,
                        "position": r3([wx * (sz / 2 - 0.04), 0.17, wz * sx * 0.32]), "rotation": [0, 0, 90],
                        "scale": [0.34, 0.08, 0.34], "components": [mesh("cylinder", wheel)]})
        part("hub%d" % i, "Hub", (wx * (sz / 2 + 0.04), 0.17, wz * sx * 0.32), (0.16, 0.01, 0.16), "cylinder", hub,
             rotation=(0, 0, 90))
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
    # The arch stands over the runners and their labels, and low enough that the race camera shows
    # its banner below the HUD for the last third of the race; the after-race camera sees the
    # finale runner under it. A banner that says FINISH between two striped posts, flags on top, a
    # crowd on stands either side.
    s.add("finish_arch", "Arch", parent="finish", position=(0, ARCH_Y, 0), scale=(7.2, 0.46, 0.15),
          components=[mesh("box", colour_material("finish_arch", [0.95, 0.2, 0.3]))])
    s.add("finish_banner_text", "BannerText", parent="finish", position=(0, ARCH_Y, -0.09), components=[
        {"type": "TextMesh", "text": "FINISH", "size": 0.38, "color": [1, 1, 1, 1]}])
    red = colour_material("finish_post_band", [0.95, 0.2, 0.3])
    for side in (-1, 1):
        sid = "finish_post%d" % (side > 0)
        s.add(sid, "Post", parent="finish", position=(side * 3.5, (ARCH_Y - 0.2) / 2, 0),
              scale=(0.15, ARCH_Y - 0.2, 0.15), components=[mesh("box", white)])
        for k in range(3):
            deco(s, "%s_band%d" % (sid, k), "PostBand", "finish", (side * 3.5, 0.4 + k * 0.8, 0), (0.17, 0.3, 0.17),
                 "box", red)
        deco(s, "%s_flagpole" % sid, "FlagPole", "finish", (side * 3.5, ARCH_Y + 0.65, 0), (0.04, 0.4, 0.04),
             "cylinder", white)
        deco(s, "%s_flag" % sid, "Flag", "finish", (side * 3.5 + side * 0.28, ARCH_Y + 0.9, 0), (0.5, 0.3, 0.03), "box",
             colour_material("finish_flag", [1.0, 0.85, 0.15]))
    # The finish chute's barriers, red and white, from the fences in to either side of the line and
    # on to the end of the course.
    barrier_x = (COURSE_HALF_WIDTH, CHUTE_ROOM + COURSE_HALF_WIDTH - RUNNER_ROOM)
    slant_z = (CHUTE_FROM - FINISH_AHEAD, 0.0)
    slant = math.hypot(barrier_x[0] - barrier_x[1], slant_z[1] - slant_z[0])
    yaw = math.degrees(math.atan2(barrier_x[0] - barrier_x[1], slant_z[1] - slant_z[0]))
    end = COURSE_Z[1] - FINISH_AHEAD + 0.3
    for side in (-1, 1):
        bid = "chute%d" % (side > 0)
        mid = (side * (barrier_x[0] + barrier_x[1]) / 2, (slant_z[0] + slant_z[1]) / 2)
        for k, y in enumerate((0.35, 0.75)):
            deco(s, "%s_rail%d" % (bid, k), "ChuteRail", "finish", (mid[0], y, mid[1]), (0.08, 0.14, slant), "box",
                 red if k else white, rotation=(0, -side * yaw, 0))
            deco(s, "%s_end%d" % (bid, k), "ChuteRail", "finish", (side * barrier_x[1], y, end / 2), (0.08, 0.14, end),
                 "box", red if k else white)
        for k, (x, z) in enumerate(((barrier_x[0], slant_z[0]), (sum(barrier_x) / 2, sum(slant_z) / 2),
                                    (barrier_x[1], slant_z[1]), (barrier_x[1], end))):
            deco(s, "%s_post%d" % (bid, k), "ChutePost", "finish", (side * x, 0.45, z), (0.1, 0.9, 0.1), "box", white)
    # The crowd: stands outside the fences beside the line, people in bright shirts.
    stand = colour_material("finish_stand", [0.55, 0.58, 0.64])
    shirts = [colour_material("crowd%d" % k, c) for k, c in
              enumerate([[0.95, 0.35, 0.35], [0.30, 0.65, 0.95], [1.0, 0.80, 0.25], [0.45, 0.85, 0.45],
                         [0.85, 0.45, 0.90]])]
    skin = colour_material("crowd_skin", [0.95, 0.78, 0.62])
    n = 0
    for side in (-1, 1):
        for row in range(2):
            x = side * (4.4 + row * 0.7)
            deco(s, "finish_stand%d_%d" % (side > 0, row), "Stand", "finish", (x, 0.1 + row * 0.3, 0.3),
                 (0.7, 0.2 + row * 0.6, 4.2), "box", stand)
            for k in range(6):
                z = -1.5 + k * 0.66 + row * 0.2
                y = 0.2 + row * 0.6
                deco(s, "finish_fan%d" % n, "Fan", "finish", (x, y + 0.32, z), (0.3, 0.24, 0.22), "capsule",
                     shirts[(n * 3 + row) % len(shirts)])
                deco(s, "finish_fan%d_head" % n, "FanHead", "finish", (x, y + 0.7, z), (0.2, 0.2, 0.2), "sphere", skin)
                n += 1
    effects = ["templates/getup_effect_%d.json" % k for k in (1, 2, 3, 0)]
    zone = colour_material("getup_zone", [1, 1, 1], 0.0)
    # One get-up zone lies over the ground of the course. A thrown runner that lands on it gets up
    # as soon as it is allowed to, however long it has lain or slid there (the zone keeps the
    # parts that rest on it), so it needs no tiles that a sliding runner meets anew. Limbs pass
    # through the zone and rest on the ground below its top, so a runner that comes to rest lies
    # on it with its torso (the part that gets it up) rather than propped on its arms and legs.
    s.add("zone", "GetUpZone", position=r3([0, ZONE_HEIGHT / 2, ZONE_BACK + ZONE_LENGTH / 2]), layer=ZONE_LAYER,
          components=[box_collider([ZONE_WIDTH, ZONE_HEIGHT, ZONE_LENGTH]),
                      {"type": "MakeCharacterBack", "NovaEffect": effects}])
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
        {"type": "RotationFix"}, course_bounds("r0_"),
        # The run's root motion stops while the runner is down: a hit costs the time it lies.
        {"type": "GetUpInPlace", "_rag": "#r0_runner", "_anim": "#r0_runner:Animator"}],
        RUNNER_COLOURS[0], {"isPlayer": True, "ragdollToAnimBlendTime": GET_UP_TIME})
    players.append("#" + hips)
    roots.append(rroot)
    # Over the player's runner wherever it goes: "YOU" on a plate in the player's colour and an
    # arrow pointing down at its head, straight above its hips, so that they show in the runner's
    # own column and never over a runner ahead; each part turned to the race camera. Under the
    # runner's root, so they go when the runner is put away after the race.
    s.add("r0_you", "YouLabel", parent=rroot, layer=IGNORE_RAYS,
          components=[{"type": "Projection", "target": "#" + hips}])
    facing = (CAMERA_PITCH, 0, 0)
    towards_camera = (0, math.sin(math.radians(CAMERA_PITCH)), -math.cos(math.radians(CAMERA_PITCH)))
    you = colour_material("you_plate", RUNNER_COLOURS[0][:3], shader="Unlit")
    deco(s, "r0_you_plate", "YouPlate", "r0_you", (0, YOU_PLATE_UP, 0), (0.62, 0.3, 0.02), "box", you,
         rotation=facing)
    s.add("r0_you_text", "YouText", parent="r0_you", rotation=facing,
          position=[0.02 * c + (YOU_PLATE_UP if i == 1 else 0) for i, c in enumerate(towards_camera)],
          components=[{"type": "TextMesh", "text": "YOU", "size": 0.25, "color": [1, 1, 1, 1]}])
    deco(s, "r0_you_arrow", "YouArrow", "r0_you", (0, YOU_ARROW_UP, 0), (0.22, 0.2, 0.22), "cone",
         colour_material("you_arrow", [1.0, 0.88, 0.15], shader="Unlit"), rotation=(180, 0, 0))
    s.add("r0_marker", "Projection", active=False, components=[
        {"type": "Projection", "target": "#" + hips}])
    s.add("r0_marker_disc", "Disc", parent="r0_marker", position=(0, -0.5, 0), scale=(0.6, 0.01, 0.6),
          components=[mesh("cylinder", colour_material("marker", [0.2, 0.55, 1.0], 0.6))])
    crown(s, "r0_head")
    # Beside the finale runner, not between it and the camera.
    s.add("trophy", "Trophy", position=(-1.9, 0.6, FINISH_AHEAD + FINALE_BEYOND - 0.6), scale=(0.35, 1.2, 0.35), active=False,
          components=[mesh("cylinder", colour_material("trophy", [1.0, 0.8, 0.15]))])
    for k in range(1, 4):
        rroot, hips = runner(s, "r%d_" % k, "Runner%d" % k, (0, 0, 0), [
            {"type": "AIPlayer", "enabled": False, "PlayerColor": RUNNER_COLOURS[k], "_rag": "#r%d_runner" % k,
             "AInumber": k},
            {"type": "RotationFix"}, course_bounds("r%d_" % k)], RUNNER_COLOURS[k],
            {"isPlayer": False, "ragdollToAnimBlendTime": AI_GET_UP_TIME},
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
    last_root, last_hips = runner(s, "last_", "FinaleRunner", (0, 0, FINISH_AHEAD + FINALE_BEYOND), [
        {"type": "AIPlayer", "enabled": False, "Playername": "You", "AInumber": 1, "_rag": "#last_runner"}],
        RUNNER_COLOURS[0],
                                  {"isPlayer": False, "isLastPlayer": True}, active=False)
    s.add("finale_lane", "FinaleLane")
    for i, x in enumerate((-9.0, 9.0)):
        s.add("finale_p%d" % i, "P%d" % i, parent="finale_lane", position=(x, 0, FINISH_AHEAD + FINALE_BEYOND),
              rotation=(0, 90, 0))
    finale_car = car_objects(s, "lastcar_", CARS[0], (-9.0, 0, FINISH_AHEAD + FINALE_BEYOND), (0, 90, 0),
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
    # The race end's cheering or booing plays once on a source of its own, over the music.
    s.add("fanfare", "Fanfare", components=[{"type": "AudioSource", "volume": 0.9}])
    s.add("sfx", "Sfx", components=[{"type": "AudioSource", "volume": 0.9}])
    # Button clicks and the countdown's beeps, apart from the hit sound's source.
    s.add("ui_sound", "UiSound", components=[{"type": "AudioSource", "clip": "audio/click.wav", "volume": 0.8}])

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
    # The framed camera object carries the lens (the camera itself) as a child, which the hit's
    # screen kick jitters: the shake rests at (0, 0, -10), the point it jitters around.
    s.add("shaker", "CameraShaker", position=(0, 0, -10), components=[
        {"type": "CameraShake"},
        {"type": "HitShake", "shake": "#shaker:CameraShake", "view": "#lens", "duration": HIT_SHAKE[0],
         "magnitude": HIT_SHAKE[1]}])
    s.add("camera", "CameraRig", position=CAMERA_OFFSET, rotation=(CAMERA_PITCH, 0, 0), components=[
        {"type": "MultiplayerTargetCamera", "targets": framed, "targetsCamera": ["#" + last_hips],
         "offset": CAMERA_OFFSET, "ZoomOffset": FINALE_OFFSET, "Rot": [FINALE_PITCH, 0, 0], "smotthetime": 0.25},
        {"type": "HideObject", "Trans_Mat_Level0": [colour_material("prop_faded", PROP_COLOUR, 0.3)],
         "Nrm_Mat_Level0": [colour_material("prop", PROP_COLOUR)], "Player": players[0]}])
    s.add("lens", "Camera", tag="MainCamera", parent="camera", components=[
        {"type": "Camera", "fieldOfView": 50, "clearColor": ENVIRONMENTS[0]["sky"] + [1], "depthTextureMode": 1},
        # The race controller's hit zoom reaches the lens through this, its one writer of the field of view.
        {"type": "HitZoom"}])

    # The race controller.
    gm = {"type": "GameManager"}
    for e in range(5):
        gm["_obCollider%d" % e] = ["#" + obstacles[e][r] for r in range(4)]
    gm.update({
        "_mainCam": "#lens", "ZoomCam": False, "ZoomCamBack": False, "MaxZoom": 50, "MinZoom": 42,
        "_players": players, "_Panels": ["#panel_race", "#panel_win", "#panel_try"],
        "Progress0": "#bar0_fill", "Progress1": "#bar1_fill", "Progress2": "#bar2_fill", "Progress3": "#bar3_fill",
        "Levels": ["#" + e for e in envs],
        "BGImage": win_bg, "Txt_Names": win_names, "Txt_Dist": win_dists,
        "BGImage_tryAgain": try_bg, "Txt_Names_tryAgain": try_names, "Txt_Dist_tryAgain": try_dists,
        "Txt_PerviousLevel": "#lvl_prev", "Txt_NextLevel": "#lvl_next",
        "_JoyStick": "#joystick", "Aud_Src": "#sfx", "Aud_HitSound": "audio/hit.wav", "Txt_Level": "#level_label",
        "Trafficemanager": "#traffic", "LastCar": "#" + finale_car, "LastPlayer": "#" + last_root,
        "ConfettiEffect": confetti, "Bgm_src": "#fanfare", "Aud_Cheering": "audio/cheering.wav",
        "Aud_booing": "audio/booing.wav",
        "lastPointFinishLine": "#finish"})
    for e in range(5):
        gm["_PlayerPositions%d" % e] = ["#" + starts[e][r] for r in range(4)]
    s.add("gm", "GameManager", components=[gm])
    # After the race controller: its creation sets the time scale to 1, the countdown's sets 0.
    build_countdown(s)
    build_traffic_warnings(s, players[0])
    return {"settings": SCENE_SETTINGS, "objects": s.objects}


# ---------------------------------------------------------------------------------------------
# The start: 3, 2, 1, GO over the frozen race, and on the first levels a hint above the stick.

COUNTDOWN_BEAT = 0.8       # unscaled seconds per number
COUNTDOWN_GO_SHOWN = 0.7   # GO! stays this long into the race
HINT_LEVELS = 3            # levels 0, 1 and 2 show the hint
COUNTDOWN_Y = 360          # canvas y of the numbers: above the runners and their labels, below the bars
HINT_Y = 480               # canvas y of the hint: under the countdown's numbers, above the runners


def build_countdown(s):
    s.add("countdown_label", "CountdownLabel", parent="canvas",
          components=[ui_rect((0.5, 0), (0.5, 0), (0, COUNTDOWN_Y), (400, 220)),
                      text("3", 150, (1.0, 0.92, 0.3, 1))])
    s.add("hint", "StickHint", parent="panel_race", active=False,
          components=[ui_rect((0.5, 0), (0.5, 0), (0, HINT_Y), (470, 66)),
                      dict(image(HUD_PLATE, raycast=False), texture="pill")])
    s.add("hint_text", "Label", parent="hint",
          components=[ui_rect((0, 0), (1, 1)), text("HOLD THE STICK TO RUN", 32)])
    s.add("countdown", "Countdown", components=[{
        "type": "RaceCountdown", "label": "#countdown_label:Text", "beat": COUNTDOWN_BEAT,
        "goShown": COUNTDOWN_GO_SHOWN, "hint": "#hint", "hintLevels": HINT_LEVELS, "stick": "#joystick:Joystick",
        "source": "#ui_sound:AudioSource", "Aud_Beep": "audio/beep.wav", "Aud_Go": "audio/go.wav"}])


# ---------------------------------------------------------------------------------------------
# Warnings of cars coming: the race camera shows only a few units of road either side of the
# runner, so a car would come into sight about 0.3 s before it reaches it. While a car off the
# picture will come in within WARN_TIME, an arrow at that edge of the screen, at the height of its
# lane, points in; it grows and strengthens as the car nears. Markers stand only below the bars,
# and for lanes ahead of the player's runner or just behind it.

WARN_TIME = 2.0
WARN_MARKERS = 4                  # per edge: lanes warned of at once
WARN_SIZE = (72, 86)              # an arrow's size as its car comes in
WARN_EDGE = 4                     # from the screen's edge
WARN_FAR = (0.6, 0.55)            # its size and opacity, as a share, when the car is WARN_TIME away
WARN_BAND = (BAR_TOP + 30 + 3 * BAR_STEP + BAR_H + HUD_MARGIN + 40, 1240)  # canvas heights it may stand at
WARN_BEHIND = 1.5                 # lanes further than this behind the player's runner are not warned of
WARN_COLOUR = (0.95, 0.12, 0.12, 1.0)      # red, apart from the orange obstacles and the yellow YOU
WARN_OUTLINE = (1.0, 1.0, 1.0, 0.9)        # a white rim: the arrow reads on the night's dark roads too
WARN_OUTLINE_WIDTH = 7


def build_traffic_warnings(s, player):
    s.add("warnings", "TrafficWarnings", parent="canvas", components=[ui_rect((0, 0), (1, 1))])
    markers = {-1: [], 1: []}
    for side, edge, texture in ((-1, 0, "arrow_right"), (1, 1, "arrow_left")):
        for k in range(WARN_MARKERS):
            mid = "warn_%s%d" % ("left" if side < 0 else "right", k)
            s.add(mid, "Warning", parent="warnings", active=False,
                  components=[ui_rect((edge, 0), (edge, 0), (-side * WARN_EDGE, 0), WARN_SIZE, pivot=(edge, 0.5))])
            s.add(mid + "_outline", "Outline", parent=mid,
                  components=[ui_rect((0, 0), (1, 1)), dict(image(WARN_OUTLINE, raycast=False), texture=texture)])
            inset = -2 * WARN_OUTLINE_WIDTH
            s.add(mid + "_arrow", "Arrow", parent=mid,
                  components=[ui_rect((0, 0), (1, 1), size=(inset, inset)),
                              dict(image(WARN_COLOUR, raycast=False), texture=texture)])
            markers[side].append("#" + mid)
    # After the camera's object: its late tick reads the picture the camera has just framed.
    s.add("traffic_warning", "TrafficWarning", components=[{
        "type": "TrafficWarning", "leftMarkers": markers[-1], "rightMarkers": markers[1], "warnTime": WARN_TIME,
        "farScale": WARN_FAR[0], "farOpacity": WARN_FAR[1], "topY": WARN_BAND[0], "bottomY": WARN_BAND[1],
        "Player": player, "behindRoom": WARN_BEHIND}])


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
# The screen kick when a car strikes the player's runner: seconds and world units of jitter.
HIT_SHAKE = (0.25, 0.12)
# The player's label over its hips (which stand 0.52 above the ground; the head's top is at 1.01).
YOU_ARROW_UP = 0.78
YOU_PLATE_UP = 1.1


def crown(s, head):
    """A gold crown on the player's head: a band with five points and a red stone in front. It goes
    where the head goes when a car throws the runner; on the runners' layer, so the runners' soft
    shadows leave it bright."""
    gold = "materials/crown.json"
    MATERIALS["crown"] = {"shader": "Lit", "transparent": False,
                          "properties": {"_Color": [1.0, 0.8, 0.12, 1], "_Glossiness": 0.7}}
    layer = gen_runner.LAYER_LIMBS
    s.add("crown", "Crown", parent=head, position=(0, 0.15, 0), layer=layer)
    deco(s, "crown_band", "CrownBand", "crown", (0, 0.02, 0), (0.15, 0.02, 0.15), "cylinder", gold)
    s.objects[-1]["layer"] = layer
    for i in range(5):
        a = 2 * math.pi * i / 5
        deco(s, "crown_point%d" % i, "CrownPoint", "crown", (0.058 * math.sin(a), 0.07, 0.058 * math.cos(a)),
             (0.045, 0.06, 0.045), "cone", gold)
        s.objects[-1]["layer"] = layer
    deco(s, "crown_stone", "CrownStone", "crown", (0, 0.02, -0.075), (0.03, 0.03, 0.02), "sphere",
         colour_material("crown_stone", [0.9, 0.1, 0.2], shader="Unlit"))
    s.objects[-1]["layer"] = layer
# Where the camera's proxies of the computer runners may be, around the player's runner (world
# axes): the framing centre then stays within half of it, which the view at the camera's offset
# holds with the player clear of the HUD and the screen edges. Runners far ahead pull the centre
# only half a unit past the player, so a player left behind stays high above the thumb.
FRAMING_BOX = ([-1.6, -1.0, -5.0], [1.6, 0.5, 0.5])
# From the framing centre, looking down at CAMERA_PITCH degrees: the player's runner shows at
# about 0.5 of the picture's height while it runs (0.2 to 0.5 over whole races, thrown or left
# behind), under the bars and well above the thumb on the joystick, with the road ahead above it.
# The view's height angle is fixed, so taller screens only narrow it: the runner stays as high.
CAMERA_OFFSET = [0, 7.0, -7.6]
CAMERA_PITCH = 36
ARCH_Y = 2.5     # height of the finish banner's middle
# After the race the camera frames the finale runner from above the banner's height, so that the
# runner thrown over the finale car's roof shows above the banner rather than behind it.
FINALE_OFFSET = [0, 5.6, -6.0]
FINALE_PITCH = 38
FINALE_BEYOND = 3.5   # where the finale runner stands past the finish line (its car's lane too)
# Limbs never meet cars (a car strikes the torso, which carries the impact response); they do meet get-up
# zones, where the tagged lower legs raise a kneeling runner. Fences and cars pass through each other, and
# cars do not push each other about.
SCENE_SETTINGS = {"physics": {**gen_runner.PHYSICS_SETTINGS, "ignoreLayerCollisions": [[gen_runner.LAYER_LIMBS, CAR_LAYER], [IGNORE_RAYS, CAR_LAYER],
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
