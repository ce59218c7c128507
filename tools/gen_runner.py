#!/usr/bin/env python3
"""Generates the runner character, its clips, and the small impact scene.

The runner is a segmented low-poly humanoid about 1 unit tall. Its skeleton is built from the
table SEGMENTS below: every segment is a bone transform that carries one rigid body, one
collider and (except the hips) one joint to its parent segment, plus a mesh child that draws it.
Clips are keyframed local rotations per humanoid bone, relative to the rest pose (segments
hanging straight down, arms at the sides).

    python3 tools/gen_runner.py            # write the files under content/
    python3 tools/gen_runner.py --check    # exit 1 when a committed file differs from what it makes

Other generators may copy the runner into their scenes with runner_objects() (ids prefixed).

Conventions: left-handed, y up, z forward, x right. A positive rotation about x swings a
downward limb backwards (-z) and tilts an upright one forwards (+z).
"""
import copy
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import contentgen  # noqa: E402


# Layers: the torso parts that cars strike and get-up zones raise, and the limbs, which do not
# collide with cars, so that a car's first contact with an animated runner is always a part
# that carries the impact response.
LAYER_TORSO = 8
LAYER_LIMBS = 9

CONTINUOUS = 1           # RigidBody collisionDetectionMode: swept between substeps
# The world's settings for scenes with runners and traffic, chosen by measurement (bench/ragdoll's
# 1,000 throws, bench/physics): this small ragdoll (limbs 0.06 across, masses 0.8 to 6) needs three
# substeps of each 0.02 s step to hold its joints within 0.05 and to lie still within 3 s: at one,
# with 10 or 20 iterations or a stronger joint error correction, over 500 of the throws stretch; at
# two, a few stretch and a few still move after 3 s. With three, 15 solver iterations are the
# fewest that hold every joint (12 stretch one throw). Only the
# bodies that ask for it (the runner's parts, which a throw makes fast) are swept, and only while a
# substep moves them further than their half-thickness plus half of the thinnest solid they meet
# (fences 0.12, get-up zones 0.1). The substeps are for the ragdolls: a step that starts with no
# dynamic body awake (the runners animated, kinematic) takes one.
PHYSICS_SETTINGS = {"substepRate": 150, "restSubstepRate": 0, "solverIterations": 15, "continuousCollision": True,
                    "continuousThickness": 0.1}
RUN_SPEED = 1.0          # root motion of the run state, units per second along world +z
FADE = 0.15              # cross-fade between idle and run

# A thrown runner must lie still soon after it lands. Contacts and joint limits make a lying
# ragdoll tremble (a head rocking on an arm, a forearm wedged under the hips); slow bodies are
# therefore stopped at every substep, and the whole body may sleep once every part has been slow
# for a short while. The settle speed stays below one substep of gravity so a body at rest can
# still start to fall. Sizes here are for a 1-unit character, not the physics defaults' metres.
SETTLE = {"settleSpeed": 0.05, "settleAngularSpeed": 3.0,
          "sleepSpeed": 0.15, "sleepAngularSpeed": 1.5, "sleepDelay": 0.3}
ANGULAR_DRAG = 3.0
HEAD_ANGULAR_DRAG = 10.0  # a stiff neck: a loose head keeps nodding long after the body lies still

# Body materials (shared by every runner; the race tints its runners through own copies).
SKIN = "materials/runner_skin.json"
SHIRT = "materials/runner_shirt.json"
TROUSERS = "materials/runner_trousers.json"
SHOES = "materials/runner_shoes.json"

# name, parent, local position, bone, mass, collider, joint, mesh, material, layer
# collider: ("capsule", radius, height, centre) along y, ("box", size, centre), ("sphere", r, centre)
# joint: ("hinge", axis, min, max) or ("cone", swing1, swing2, twist, "up"|"down" along the bone);
# degrees, in the bone's frame, measured from the rest pose.
SEGMENTS = [
    dict(name="Hips", parent=None, pos=[0, 0.52, 0], bone="Hips", mass=6.0,
         collider=("box", [0.2, 0.14, 0.12], [0, 0.0, 0]), joint=None,
         mesh=("box", [0, 0.0, 0], [0.2, 0.14, 0.12]), material=TROUSERS, layer=LAYER_TORSO),
    dict(name="Spine", parent="Hips", pos=[0, 0.07, 0], bone="Spine", mass=5.5,
         collider=("capsule", 0.085, 0.27, [0, 0.12, 0]), joint=("hinge", [1, 0, 0], -30, 70),
         mesh=("capsule", [0, 0.12, 0], [0.17, 0.135, 0.13]), material=SHIRT, layer=LAYER_TORSO),
    dict(name="Head", parent="Spine", pos=[0, 0.26, 0], bone="Head", mass=1.2, angular_drag=HEAD_ANGULAR_DRAG,
         collider=("box", [0.13, 0.15, 0.14], [0, 0.08, 0]), joint=("cone", 40, 40, 50, "up"),
         mesh=("sphere", [0, 0.08, 0], [0.15, 0.16, 0.15]), material=SKIN, layer=LAYER_LIMBS),
    dict(name="LeftUpperArm", parent="Spine", pos=[-0.125, 0.21, 0], bone="LeftUpperArm", mass=1.1,
         collider=("capsule", 0.03, 0.18, [0, -0.08, 0]), joint=("cone", 70, 70, 30, "down"),
         mesh=("capsule", [0, -0.08, 0], [0.06, 0.09, 0.06]), material=SHIRT, layer=LAYER_LIMBS),
    dict(name="LeftLowerArm", parent="LeftUpperArm", pos=[0, -0.16, 0], bone="LeftLowerArm", mass=0.8,
         collider=("capsule", 0.026, 0.17, [0, -0.075, 0]), joint=("hinge", [1, 0, 0], -110, 0),
         mesh=("capsule", [0, -0.075, 0], [0.052, 0.085, 0.052]), material=SKIN, layer=LAYER_LIMBS),
    dict(name="RightUpperArm", parent="Spine", pos=[0.125, 0.21, 0], bone="RightUpperArm", mass=1.1,
         collider=("capsule", 0.03, 0.18, [0, -0.08, 0]), joint=("cone", 70, 70, 30, "down"),
         mesh=("capsule", [0, -0.08, 0], [0.06, 0.09, 0.06]), material=SHIRT, layer=LAYER_LIMBS),
    dict(name="RightLowerArm", parent="RightUpperArm", pos=[0, -0.16, 0], bone="RightLowerArm", mass=0.8,
         collider=("capsule", 0.026, 0.17, [0, -0.075, 0]), joint=("hinge", [1, 0, 0], -110, 0),
         mesh=("capsule", [0, -0.075, 0], [0.052, 0.085, 0.052]), material=SKIN, layer=LAYER_LIMBS),
    dict(name="LeftUpperLeg", parent="Hips", pos=[-0.065, -0.04, 0], bone="LeftUpperLeg", mass=1.6,
         collider=("capsule", 0.045, 0.25, [0, -0.11, 0]), joint=("cone", 50, 50, 20, "down"),
         mesh=("capsule", [0, -0.11, 0], [0.09, 0.125, 0.09]), material=TROUSERS, layer=LAYER_LIMBS),
    dict(name="LeftLowerLeg", parent="LeftUpperLeg", pos=[0, -0.22, 0], bone="LeftLowerLeg", mass=1.2,
         collider=("capsule", 0.038, 0.22, [0, -0.1, 0]), joint=("hinge", [1, 0, 0], 0, 110),
         mesh=("capsule", [0, -0.1, 0], [0.076, 0.11, 0.076]), material=TROUSERS, layer=LAYER_LIMBS),
    dict(name="RightUpperLeg", parent="Hips", pos=[0.065, -0.04, 0], bone="RightUpperLeg", mass=1.6,
         collider=("capsule", 0.045, 0.25, [0, -0.11, 0]), joint=("cone", 50, 50, 20, "down"),
         mesh=("capsule", [0, -0.11, 0], [0.09, 0.125, 0.09]), material=TROUSERS, layer=LAYER_LIMBS),
    dict(name="RightLowerLeg", parent="RightUpperLeg", pos=[0, -0.22, 0], bone="RightLowerLeg", mass=1.2,
         collider=("capsule", 0.038, 0.22, [0, -0.1, 0]), joint=("hinge", [1, 0, 0], 0, 110),
         mesh=("capsule", [0, -0.1, 0], [0.076, 0.11, 0.076]), material=TROUSERS, layer=LAYER_LIMBS),
]

# Bones without a body of their own: name, parent, local position, bone, extra (collider, mesh).
# The feet's box colliders join the shin's body.
EXTRA_BONES = [
    dict(name="Chest", parent="Spine", pos=[0, 0.17, 0], bone="Chest"),
    dict(name="LeftHand", parent="LeftLowerArm", pos=[0, -0.16, 0], bone="LeftHand",
         mesh=("sphere", [0, -0.01, 0], [0.055, 0.055, 0.055]), material=SKIN),
    dict(name="RightHand", parent="RightLowerArm", pos=[0, -0.16, 0], bone="RightHand",
         mesh=("sphere", [0, -0.01, 0], [0.055, 0.055, 0.055]), material=SKIN),
    dict(name="LeftFoot", parent="LeftLowerLeg", pos=[0, -0.2, 0], bone="LeftFoot",
         collider=("box", [0.07, 0.05, 0.14], [0, -0.03, 0.03]),
         mesh=("box", [0, -0.03, 0.03], [0.07, 0.05, 0.14]), material=SHOES, layer=LAYER_LIMBS),
    dict(name="RightFoot", parent="RightLowerLeg", pos=[0, -0.2, 0], bone="RightFoot",
         collider=("box", [0.07, 0.05, 0.14], [0, -0.03, 0.03]),
         mesh=("box", [0, -0.03, 0.03], [0.07, 0.05, 0.14]), material=SHOES, layer=LAYER_LIMBS),
    dict(name="LeftToes", parent="LeftFoot", pos=[0, -0.04, 0.09], bone="LeftToes"),
    dict(name="RightToes", parent="RightFoot", pos=[0, -0.04, 0.09], bone="RightToes"),
]

# Parts tagged "Player" that carry the impact response. Cars meet only the torso (the limbs' layer
# ignores cars), where a car's force moves the whole body through its joints instead of flinging a
# limb. The lower legs are tagged too so that a get-up zone also raises a runner that comes to rest
# kneeling, on its shins, with hips and spine off the ground.
SUPPORTED = ["Hips", "Spine", "LeftLowerLeg", "RightLowerLeg"]
# Trails shown while the runner flies: behind both hands and both feet.
TRAILS = ["LeftHand", "RightHand", "LeftFoot", "RightFoot"]


def ident(name):
    return name[0].lower() + name[1:]


def rigid_body(mass, angular_drag=ANGULAR_DRAG):
    return {"type": "RigidBody", "mass": mass, "isKinematic": True, "drag": 0.2, "angularDrag": angular_drag,
            "collisionDetectionMode": CONTINUOUS, **SETTLE}


def collider(desc):
    kind = desc[0]
    if kind == "capsule":
        return {"type": "CapsuleCollider", "radius": desc[1], "height": desc[2], "direction": 1, "center": desc[3]}
    if kind == "box":
        return {"type": "BoxCollider", "size": desc[1], "center": desc[2]}
    return {"type": "SphereCollider", "radius": desc[1], "center": desc[2]}


def joint(desc, parent_id):
    # The pivot is the bone's origin, which lies on the parent segment: pivots coincide at spawn.
    if desc[0] == "hinge":
        return {"type": "HingeJoint", "connectedBody": "#" + parent_id + ":RigidBody", "anchor": [0, 0, 0],
                "axis": desc[1], "useLimits": True, "lowerLimit": desc[2], "upperLimit": desc[3]}
    return {"type": "ConeTwistJoint", "connectedBody": "#" + parent_id + ":RigidBody", "anchor": [0, 0, 0],
            "axis": [0, -1, 0] if desc[4] == "down" else [0, 1, 0], "swingAxis": [1, 0, 0],
            "swingSpan1": desc[1], "swingSpan2": desc[2], "twistSpan": desc[3]}


def mesh_object(owner_id, mesh, material, layer):
    kind, centre, size = mesh
    return {"id": owner_id + "Mesh", "name": owner_id + "Mesh", "parent": owner_id, "layer": layer,
            "position": centre, "scale": size,
            "components": [{"type": "MeshRenderer", "mesh": kind, "materials": [material]}]}


def runner_template():
    """The runner hierarchy: root, hips (first child, the tracked transform), the skeleton."""
    objects = []
    bones = {}
    root = {"id": "runner", "name": "Runner", "components": []}
    objects.append(root)
    for seg in SEGMENTS:
        sid = ident(seg["name"])
        bones[seg["bone"]] = "#" + sid
        comps = [rigid_body(seg["mass"], seg.get("angular_drag", ANGULAR_DRAG)), collider(seg["collider"])]
        if seg["joint"]:
            comps.append(joint(seg["joint"], ident(seg["parent"])))
        tagged = seg["name"] in SUPPORTED
        if tagged:
            comps.append({"type": "RagdollHelprSupport", "helper": "#runner:RagdollHelper"})
        obj = {"id": sid, "name": seg["name"], "parent": ident(seg["parent"]) if seg["parent"] else "runner",
               "layer": seg["layer"], "position": seg["pos"], "components": comps}
        if tagged:
            obj["tag"] = "Player"
        objects.append(obj)
    for extra in EXTRA_BONES:
        eid = ident(extra["name"])
        bones[extra["bone"]] = "#" + eid
        comps = [collider(extra["collider"])] if "collider" in extra else []
        obj = {"id": eid, "name": extra["name"], "parent": ident(extra["parent"]),
               "layer": extra.get("layer", LAYER_LIMBS), "position": extra["pos"], "components": comps}
        objects.append(obj)
    # Meshes after the skeleton, so that every bone's first children are bones.
    for seg in SEGMENTS + EXTRA_BONES:
        if "mesh" in seg:
            objects.append(mesh_object(ident(seg["name"]), seg["mesh"], seg["material"], seg.get("layer", LAYER_LIMBS)))
    trails = []
    for t in TRAILS:
        tid = ident(t) + "Trail"
        trails.append("#" + tid + ":TrailRenderer")
        objects.append({"id": tid, "name": t + "Trail", "parent": ident(t), "layer": LAYER_LIMBS,
                        "components": [{"type": "TrailRenderer", "enabled": False, "time": 0.35,
                                        "startWidth": 0.05, "endWidth": 0.0,
                                        "startColor": [1.0, 0.95, 0.6, 0.9], "endColor": [1.0, 0.6, 0.2, 0.0],
                                        "minVertexDistance": 0.03}]})
    root["components"] = [
        {"type": "Animator", "controller": "anim/runner_controller.json", "bones": bones},
        {"type": "RagdollHelper", "_particalSystem": trails, "isPlayer": False, "isLastPlayer": False,
         "ragdollToAnimBlendTime": 0.5},
    ]
    return {"objects": objects}


def runner_objects(prefix, position, rotation=(0, 0, 0), root_components=(), helper_fields=None):
    """A copy of the runner for a scene: ids prefixed, the root placed, components added to the root
    after the animator and the ragdoll helper, and RagdollHelper fields overridden."""
    doc = copy.deepcopy(runner_template())

    def fix(value):
        if isinstance(value, str) and value.startswith("#"):
            return "#" + prefix + value[1:]
        if isinstance(value, list):
            return [fix(v) for v in value]
        if isinstance(value, dict):
            return {k: fix(v) for k, v in value.items()}
        return value

    out = []
    for o in doc["objects"]:
        o = {k: fix(v) for k, v in o.items()}
        o["id"] = prefix + o["id"]
        if "parent" in o:
            o["parent"] = prefix + o["parent"]
        else:
            o["position"] = list(position)
            o["rotation"] = list(rotation)
            for c in o["components"]:
                if c["type"] == "RagdollHelper" and helper_fields:
                    c.update(helper_fields)
            o["components"] += [fix(c) for c in root_components]
        out.append(o)
    return out


# --- clips -------------------------------------------------------------------------------------

def clip(length, bones):
    return {"length": length, "bones": bones}


def idle_clip():
    return clip(2.0, {
        "Hips": {"position": [[0.0, 0, 0, 0], [1.0, 0, -0.006, 0]]},
        "Spine": {"rotation": [[0.0, 2, 0, 0], [1.0, 4, 0, 0]]},
        "Head": {"rotation": [[0.0, -2, 0, 0], [1.0, -3, 0, 0]]},
        "LeftUpperArm": {"rotation": [[0.0, 0, 0, -7], [1.0, 0, 0, -9]]},
        "RightUpperArm": {"rotation": [[0.0, 0, 0, 7], [1.0, 0, 0, 9]]},
        "LeftLowerArm": {"rotation": [[0.0, -12, 0, 0]]},
        "RightLowerArm": {"rotation": [[0.0, -12, 0, 0]]},
        "LeftUpperLeg": {"rotation": [[0.0, 0, 0, -2]]},
        "RightUpperLeg": {"rotation": [[0.0, 0, 0, 2]]},
    })


def run_clip():
    # One stride per leg in 0.5 s: contact, pass, push-off, swing. The right side is the left
    # side half a cycle later; arms swing against the legs.
    thigh = [-35, -5, 30, 5]
    knee = [15, 10, 40, 85]
    arm = [30, 0, -35, 0]
    times = [0.0, 0.125, 0.25, 0.375]

    def keys(values, shift, axis=0, offset=0):
        vals = values[shift:] + values[:shift]
        out = []
        for t, v in zip(times, vals):
            e = [0, 0, 0]
            e[axis] = v + offset
            out.append([t] + e)
        return out

    return clip(0.5, {
        "Hips": {"position": [[0.0, 0, -0.01, 0], [0.125, 0, 0.02, 0], [0.25, 0, -0.01, 0], [0.375, 0, 0.02, 0]],
                 "rotation": [[0.0, 0, 6, 0], [0.25, 0, -6, 0]]},
        "Spine": {"rotation": [[0.0, 12, -5, 0], [0.25, 12, 5, 0]]},
        "Head": {"rotation": [[0.0, -8, 0, 0]]},
        "LeftUpperLeg": {"rotation": keys(thigh, 0)},
        "RightUpperLeg": {"rotation": keys(thigh, 2)},
        "LeftLowerLeg": {"rotation": keys(knee, 0)},
        "RightLowerLeg": {"rotation": keys(knee, 2)},
        "LeftUpperArm": {"rotation": [[t, a, 0, -6] for t, a in zip(times, arm)]},
        "RightUpperArm": {"rotation": [[t, a, 0, 6] for t, a in zip(times, arm[2:] + arm[:2])]},
        "LeftLowerArm": {"rotation": [[0.0, -75, 0, 0]]},
        "RightLowerArm": {"rotation": [[0.0, -75, 0, 0]]},
        "LeftFoot": {"rotation": [[0.0, -10, 0, 0], [0.25, 15, 0, 0]]},
        "RightFoot": {"rotation": [[0.0, 15, 0, 0], [0.25, -10, 0, 0]]},
    })


def controller():
    return {
        "parameters": {"Running": False},
        "defaultState": "Idle",
        "states": [
            {"name": "Idle", "clip": "anim/runner_idle.json"},
            {"name": "Run", "clip": "anim/runner_run.json", "rootMotion": [0, 0, RUN_SPEED]},
        ],
        "transitions": [
            {"from": "Idle", "to": "Run", "parameter": "Running", "value": True, "duration": FADE},
            {"from": "Run", "to": "Idle", "parameter": "Running", "value": False, "duration": FADE},
        ],
    }


def material(colour):
    return {"shader": "Lit", "properties": {"_Color": colour, "_Glossiness": 0.2}}


# --- the impact scene --------------------------------------------------------------------------

IMPACT_FORCE = 3.0
LAYER_CAR = 10
FREEZE_Y = 1 << 2             # RigidBody constraints bits
FREEZE_ROTATION = (1 << 4) | (1 << 5) | (1 << 6)


IMPACT_CAR_SPEED = 6.0


def impact_car():
    """A small car, its length along its forward axis (+z)."""
    return {"objects": [
        {"id": "car", "name": "ImpactCar", "tag": "Car", "layer": LAYER_CAR, "components": [
            {"type": "RigidBody", "mass": 400, "isKinematic": False, "drag": 0, "angularDrag": 0.05,
             "constraints": FREEZE_Y | FREEZE_ROTATION},
            {"type": "BoxCollider", "size": [0.8, 0.55, 1.5], "center": [0, 0.38, 0]},
            {"type": "Car", "Force": IMPACT_FORCE}]},
        {"id": "body", "name": "Body", "parent": "car", "layer": LAYER_CAR, "position": [0, 0.33, 0],
         "scale": [0.8, 0.36, 1.5],
         "components": [{"type": "MeshRenderer", "mesh": "box", "materials": ["materials/impact_car.json"]}]},
        {"id": "cabin", "name": "Cabin", "parent": "car", "layer": LAYER_CAR, "position": [0, 0.64, -0.1],
         "scale": [0.7, 0.28, 0.75],
         "components": [{"type": "MeshRenderer", "mesh": "box", "materials": ["materials/impact_glass.json"]}]},
    ]}


def prefixed(doc, prefix):
    """The objects of a template for a scene: ids and references prefixed."""
    out = []
    for o in copy.deepcopy(doc["objects"]):
        o["id"] = prefix + o["id"]
        if "parent" in o:
            o["parent"] = prefix + o["parent"]
        out.append(o)
    return out


EFFECT_COLOURS = [[0.3, 0.9, 1.0, 1], [1.0, 0.55, 0.2, 1], [0.7, 0.4, 1.0, 1], [1.0, 0.95, 0.3, 1]]


def impact_effect(i):
    """A get-up effect: a burst of sparks rising from where the runner lies."""
    return {"objects": [
        {"id": "effect", "name": "GetUpEffect" + str(i), "rotation": [0, 0, 0], "components": [
            {"type": "ParticleSystem", "loop": False, "duration": 1.0, "rateOverTime": 0, "burstCount": 40,
             "startLifetime": 0.8, "startSpeed": 2.2, "startSize": 0.06, "spreadAngle": 60,
             "gravityModifier": 0.6, "colors": [EFFECT_COLOURS[i], [1, 1, 1, 1]]}]},
    ]}


def impact_ball():
    return {"objects": [
        {"id": "ball", "name": "Ball", "components": [
            {"type": "RigidBody", "mass": 2.0, "collisionDetectionMode": CONTINUOUS},
            {"type": "SphereCollider", "radius": 0.12},
            {"type": "Ball"}]},
        {"id": "ballMesh", "name": "BallMesh", "parent": "ball", "scale": [0.24, 0.24, 0.24], "components": [
            {"type": "MeshRenderer", "mesh": "sphere", "materials": ["materials/impact_ball.json"]}]},
    ]}


def impact_scene():
    """A road, a runner on it, a car driving into the runner from behind, and a get-up zone
    where the thrown runner lands. Press S to fire a ball at the runner."""
    objects = [
        {"id": "camera", "name": "Camera", "tag": "MainCamera", "position": [-5.0, 3.0, -2.2], "rotation": [25, 48, 0],
         "components": [{"type": "Camera", "fieldOfView": 70, "clearColor": [0.62, 0.78, 0.95, 1]}]},
        {"id": "sun", "name": "Sun", "rotation": [50, 30, 0], "components": [{"type": "Light"}]},
        {"id": "ground", "name": "Ground", "position": [0, -0.5, 0], "components": [
            {"type": "BoxCollider", "size": [40, 1, 40]}]},
        {"id": "groundMesh", "name": "GroundMesh", "parent": "ground", "scale": [40, 1, 40], "components": [
            {"type": "MeshRenderer", "mesh": "box", "materials": ["materials/impact_grass.json"]}]},
        {"id": "road", "name": "Road", "position": [0, 0.005, 0], "scale": [2.2, 0.01, 40], "components": [
            {"type": "MeshRenderer", "mesh": "box", "materials": ["materials/impact_road.json"]}]},
        {"id": "zone", "name": "GetUpZone", "position": [0, 0.01, 3.0], "components": [
            {"type": "BoxCollider", "size": [2.4, 0.02, 3.6]},
            {"type": "MakeCharacterBack",
             "NovaEffect": ["templates/impact_effect%d.json" % i for i in range(4)]}]},
        {"id": "zoneMesh", "name": "GetUpZoneMesh", "parent": "zone", "scale": [2.4, 0.02, 3.6], "components": [
            {"type": "MeshRenderer", "mesh": "box", "materials": ["materials/impact_zone.json"]}]},
        # The race controller, disabled: cars read through it whether the race is decided. Its
        # labels are hidden.
        {"id": "controller", "name": "GameManager", "components": [
            {"type": "AudioSource"},
            {"type": "GameManager", "enabled": False, "Txt_Level": "#labels:Text",
             "Txt_PerviousLevel": "#labels:Text", "Txt_NextLevel": "#labels:Text",
             "Aud_Src": "#controller:AudioSource", "Aud_HitSound": "audio/hit.wav"}]},
        {"id": "labels", "name": "Labels", "active": False, "components": [{"type": "Text"}]},
        # The car's lane: from behind the runner to far ahead along +z.
        {"id": "lane", "name": "Lane"},
        {"id": "lane0", "name": "Point0", "parent": "lane", "position": [0, 0, -8]},
        {"id": "lane1", "name": "Point1", "parent": "lane", "position": [0, 0, 30]},
        {"id": "shooter", "name": "BallShooter", "components": [
            {"type": "BallShooter", "_ball": "templates/impact_ball.json", "_tra": "#muzzle"}]},
        {"id": "muzzle", "name": "Muzzle", "position": [-2.5, 1.2, 1.5]},
    ]
    # The player's runner: its impact feedback goes through the race controller, and a get-up
    # zone needs no runner component for it.
    objects += runner_objects("r_", [0, 0, 0], helper_fields={"isPlayer": True})
    car = prefixed(impact_car(), "c_")
    car[0]["position"] = [0, 0, -8]
    car[0]["components"].append({"type": "Waypoints", "speed": IMPACT_CAR_SPEED, "_target": "#lane",
                                 "_target1": "#lane"})
    objects += car
    return {"settings": {"physics": {**PHYSICS_SETTINGS, "ignoreLayerCollisions": [[LAYER_LIMBS, LAYER_CAR]]}},
            "objects": objects}


# --- output ------------------------------------------------------------------------------------

def outputs():
    return {
        "templates/runner.json": runner_template(),
        "anim/runner_idle.json": idle_clip(),
        "anim/runner_run.json": run_clip(),
        "anim/runner_controller.json": controller(),
        "materials/runner_skin.json": material([0.96, 0.78, 0.62, 1]),
        "materials/runner_shirt.json": material([0.9, 0.25, 0.2, 1]),
        "materials/runner_trousers.json": material([0.2, 0.3, 0.6, 1]),
        "materials/runner_shoes.json": material([0.15, 0.15, 0.17, 1]),
        "templates/impact_car.json": impact_car(),
        **{"templates/impact_effect%d.json" % i: impact_effect(i) for i in range(4)},
        "materials/impact_car.json": material([0.95, 0.75, 0.1, 1]),
        "materials/impact_glass.json": material([0.3, 0.4, 0.5, 1]),
        "materials/impact_grass.json": material([0.45, 0.68, 0.35, 1]),
        "materials/impact_road.json": material([0.22, 0.22, 0.24, 1]),
        "materials/impact_zone.json": material([0.3, 0.85, 0.95, 1]),
        "templates/impact_ball.json": impact_ball(),
        "materials/impact_ball.json": material([0.9, 0.9, 0.95, 1]),
        "scenes/impact.json": impact_scene(),
    }


if __name__ == "__main__":
    sys.exit(contentgen.main("gen_runner", __doc__.splitlines()[0], outputs))
