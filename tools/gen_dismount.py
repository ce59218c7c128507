#!/usr/bin/env python3
"""Generates the dismount scene: a flight of stairs with the runner standing at the top.

A tap on a body part knocks the runner over and shoves that part along the view ray; every hard
knock scores and floats its points up as a fading number (one that would lie over another moves
clear of it); the collected score sits on a label. Once the runner has got up it is back at the top.
The camera follows the runner's hips from a fixed angle (an anchor that copies the hips'
position but not their tumbling rotation), a projector box casts a soft shadow under the hips,
a prize at the foot of the stairs spins, and a pin above the head stays upright.

    python3 tools/gen_dismount.py            # write the files under content/
    python3 tools/gen_dismount.py --check    # exit 1 when a committed file differs from what it makes
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import contentgen  # noqa: E402

from gen_runner import PHYSICS_SETTINGS, runner_objects  # noqa: E402

# The race's world, with the 20 solver iterations and the sweeps beyond half a body's thickness that
# this scene's falls down the stairs were tuned with.
DISMOUNT_PHYSICS = {**PHYSICS_SETTINGS, "solverIterations": 20, "continuousThickness": 0}


IGNORE_RAYS = 2

# The flight runs down along +x: STEPS steps of RISE by RUN, WIDTH wide, from a landing at the top.
STEPS = 12
RISE = 0.28
RUN = 0.45
WIDTH = 8.0
LANDING = 1.6
TOP = STEPS * RISE

# The camera looks down the flight from behind the runner and to one side, high enough to stay
# above the steps it passes over. Taps shove along the view ray, so this also aims the shove: more
# down the flight than across it.
VIEW_YAW = 66
FOLLOW_DISTANCE = 4.6
FOLLOW_HEIGHT = 2.8

PREFIX = "d_"
# The runner stands on the landing facing down the flight; its hips are HIPS above its feet.
START = [-0.6, TOP, 0]
HIPS = 0.52


def mesh(kind, material):
    return {"type": "MeshRenderer", "mesh": kind, "materials": [material]}


def colour(rgb, gloss=0.15):
    return {"shader": "Lit", "properties": {"_Color": rgb + [1], "_Glossiness": gloss}}


def block(objects, oid, name, centre, size, material):
    """A static box with a collider and a drawn child of the same size."""
    objects.append({"id": oid, "name": name, "position": centre,
                    "components": [{"type": "BoxCollider", "size": size}]})
    objects.append({"id": oid + "Mesh", "name": name + "Mesh", "parent": oid, "scale": size,
                    "components": [mesh("box", material)]})


def scene():
    objects = [
        {"id": "sun", "name": "Sun", "rotation": [55, 40, 0], "components": [{"type": "Light"}]},
    ]

    block(objects, "ground", "Ground", [10, -0.5, 0], [40, 1, 24], "materials/dismount_ground.json")
    block(objects, "landing", "Landing", [-LANDING / 2, TOP / 2, 0], [LANDING, TOP, WIDTH],
          "materials/dismount_step_a.json")
    for i in range(STEPS):
        top = TOP - (i + 1) * RISE
        if top <= 0:
            break
        block(objects, "step%d" % i, "Step%d" % i, [(i + 0.5) * RUN, top / 2, 0], [RUN, top, WIDTH],
              "materials/dismount_step_%s.json" % ("b" if i % 2 == 0 else "a"))
    # Posts mark both edges of the flight (drawn only; they stop nothing).
    for side, z in (("L", WIDTH / 2 + 0.05), ("R", -WIDTH / 2 - 0.05)):
        for i in range(STEPS + 1):
            x = -LANDING / 2 if i == 0 else (i - 0.5) * RUN
            y = TOP if i == 0 else TOP - i * RISE
            objects.append({"id": "post%s%d" % (side, i), "name": "Post", "position": [x, y + 0.35, z],
                            "scale": [0.06, 0.7, 0.06], "components": [mesh("cylinder", "materials/dismount_rail.json")]})

    # The prize at the foot of the flight spins on the spot, tilted.
    foot = STEPS * RUN + 1.6
    objects.append({"id": "prize", "name": "Prize", "position": [foot, 0.7, 0], "rotation": [25, 0, 20],
                    "scale": [0.45, 0.45, 0.45],
                    "components": [mesh("box", "materials/dismount_prize.json"), {"type": "Rotate"}]})
    objects.append({"id": "plinth", "name": "Plinth", "position": [foot, 0.2, 0], "scale": [0.7, 0.4, 0.7],
                    "components": [mesh("cylinder", "materials/dismount_rail.json")]})

    # The runner gets up on the step it lies on (its floors stand above height 0), and once up it
    # goes back to the top with the camera, so every shove is a fall down the whole flight.
    runner = runner_objects(PREFIX, START, [0, 90, 0], root_components=[
        {"type": "StairDismount", "scoreTextTemplate": "templates/score_text.json"}],
        helper_fields={"getUpRayFromHips": True})
    next(o for o in runner if o["id"] == PREFIX + "runner")["components"].append(
        {"type": "BackToStart", "follower": "#camera"})
    objects += runner

    objects += [
        # Copies the hips' position only, so the chase camera keeps its angle while the body tumbles.
        # Both come after the runner, so that the anchor takes the hips where the ragdoll helper
        # left them in this frame, and the camera follows the anchor of this frame, not the last.
        {"id": "anchor", "name": "CameraAnchor", "position": [START[0], START[1] + HIPS, START[2]],
         "rotation": [0, VIEW_YAW, 0], "components": [{"type": "Projection", "target": "#" + PREFIX + "hips"}]},
        {"id": "camera", "name": "Camera", "tag": "MainCamera",
         "position": [round(START[0] - FOLLOW_DISTANCE * math.sin(math.radians(VIEW_YAW)), 4),
                      round(START[1] + HIPS + FOLLOW_HEIGHT, 4),
                      round(START[2] - FOLLOW_DISTANCE * math.cos(math.radians(VIEW_YAW)), 4)],
         "rotation": [round(math.degrees(math.atan2(FOLLOW_HEIGHT, FOLLOW_DISTANCE)), 2), VIEW_YAW, 0],
         "components": [
             {"type": "Camera", "fieldOfView": 55, "clearColor": [0.58, 0.72, 0.9, 1]},
             {"type": "SmoothFollow", "target": "#anchor", "distance": FOLLOW_DISTANCE,
              "height": FOLLOW_HEIGHT, "heightDamping": 4, "rotationDamping": 3}]},
    ]

    # A pin that stays upright over the hips however the body turns: the holder sits on the hips'
    # origin, so only its rotation is held and the drawn parts above it always point up.
    objects.append({"id": "pin", "name": "Pin", "parent": PREFIX + "hips", "position": [0, 0, 0],
                    "layer": IGNORE_RAYS, "components": [{"type": "RotationFix"}]})
    objects.append({"id": "pinHead", "name": "PinHead", "parent": "pin", "position": [0, 0.98, 0],
                    "scale": [0.11, 0.11, 0.11], "layer": IGNORE_RAYS,
                    "components": [mesh("sphere", "materials/dismount_pin.json")]})
    objects.append({"id": "pinStick", "name": "PinStick", "parent": "pin", "position": [0, 0.86, 0],
                    "scale": [0.025, 0.09, 0.025], "layer": IGNORE_RAYS,
                    "components": [mesh("cylinder", "materials/dismount_pin.json")]})

    # The soft round shadow under the hips: a projector box pointing down (its collider is only
    # the volume's measure, so it stays disabled and takes part in no physics).
    objects.append({"id": "shadow", "name": "Shadow", "layer": IGNORE_RAYS, "rotation": [90, 0, 0],
                    "scale": [0.85, 0.85, 2.2], "components": [
                        {"type": "BoxCollider", "enabled": False, "size": [1, 1, 1]},
                        mesh("box", "materials/projector.json"),
                        {"type": "CubeProjector"},
                        {"type": "Projection", "target": "#" + PREFIX + "hips"}]})

    # The collected score and a hint.
    objects.append({"id": "canvas", "name": "Canvas", "components": [{"type": "Canvas"}]})
    objects.append({"id": "scoreLabel", "name": "ScoreLabel", "parent": "canvas", "components": [
        {"type": "UiRect", "anchorMin": [0.5, 0], "anchorMax": [0.5, 0], "pivot": [0.5, 0],
         "anchoredPosition": [0, 60], "size": [600, 90]},
        {"type": "Text", "text": "Score 0", "fontSize": 64, "color": [1, 1, 1, 1]},
        {"type": "ScoreLabel", "dismount": "#" + PREFIX + "runner:StairDismount"}]})
    objects.append({"id": "hint", "name": "Hint", "parent": "canvas", "components": [
        {"type": "UiRect", "anchorMin": [0.5, 0], "anchorMax": [0.5, 0], "pivot": [0.5, 0],
         "anchoredPosition": [0, 150], "size": [680, 50]},
        {"type": "Text", "text": "Tap the runner to shove it down the stairs.", "fontSize": 32,
         "color": [1, 1, 1, 0.9]}]})
    # Buttons for a phone: stand the runner up (the desktop's space bar does the same) and go back to
    # the menu. Low on the screen, below where the chase camera holds the runner.
    objects.append({"id": "clickSound", "name": "UiSound", "components": [
        {"type": "AudioSource", "clip": "audio/click.wav", "volume": 0.8}]})
    objects.append({"id": "standUp", "name": "StandUp", "components": [
        {"type": "StandUp", "helper": "#" + PREFIX + "runner:RagdollHelper"}]})
    objects.append({"id": "toMenu", "name": "ToMenu", "components": [{"type": "OpenScene", "scene": "menu"}]})
    click = {"target": "#clickSound:AudioSource", "method": "Play"}
    for bid, label, x, width, colour, action in (
            ("standUpButton", "STAND UP", -150, 340, [0.22, 0.74, 0.34, 1], {"target": "#standUp:StandUp", "method": "Now"}),
            ("menuButton", "MENU", 215, 210, [0.25, 0.42, 0.75, 1], {"target": "#toMenu:OpenScene", "method": "Open"})):
        objects.append({"id": bid, "name": bid[0].upper() + bid[1:], "parent": "canvas", "components": [
            {"type": "UiRect", "anchorMin": [0.5, 1], "anchorMax": [0.5, 1], "pivot": [0.5, 0.5],
             "anchoredPosition": [x, -110], "size": [width, 110]},
            {"type": "Image", "color": colour, "texture": "pill"},
            {"type": "Button", "onClick": [click, action]}]})
        objects.append({"id": bid + "Label", "name": "Label", "parent": bid, "components": [
            {"type": "Text", "text": label, "fontSize": 50, "color": [1, 1, 1, 1]}]})
    return {"settings": {"physics": DISMOUNT_PHYSICS}, "objects": objects}


def score_text():
    return {"objects": [
        {"id": "number", "name": "ScoreNumber", "rotation": [0, VIEW_YAW, 0], "layer": IGNORE_RAYS, "components": [
            {"type": "TextMesh", "text": "0", "color": [1, 1, 1, 1], "size": 0.26, "bold": True},
            {"type": "ScoreTextScript", "fadeTime": 1.0},
            {"type": "ScoreTextSpacing", "glyphWidth": 0.6, "gap": 0.1}]}]}


def outputs():
    return {
        "scenes/dismount.json": scene(),
        "templates/score_text.json": score_text(),
        "materials/dismount_ground.json": colour([0.36, 0.52, 0.3]),
        "materials/dismount_step_a.json": colour([0.6, 0.55, 0.5]),
        "materials/dismount_step_b.json": colour([0.48, 0.44, 0.41]),
        "materials/dismount_rail.json": colour([0.35, 0.33, 0.36], 0.5),
        "materials/dismount_prize.json": colour([1.0, 0.78, 0.12], 0.7),
        "materials/dismount_pin.json": colour([1.0, 0.25, 0.3], 0.4),
    }


if __name__ == "__main__":
    sys.exit(contentgen.main("gen_dismount", __doc__.splitlines()[0], outputs))
