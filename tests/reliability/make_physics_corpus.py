#!/usr/bin/env python3
"""Writes the physics fuzz target's seed corpus into physics_corpus/ (committed): a few small
inputs that each exercise one class of the layer. The calls are numbered as in the tables of
physics_fuzzer.cpp, read from it here; their arguments follow physics_fuzz_input.h."""

import math
import pathlib
import re

HERE = pathlib.Path(__file__).resolve().parent
SOURCE = (HERE / "physics_fuzzer.cpp").read_text()


def table(name):
    body = re.search(r"PhysicsSession::" + name + r"\[\] = \{(.*?)\n\};", SOURCE, re.S).group(1)
    return re.findall(r"&PhysicsSession::(\w+)", body)


OPS = table("OPS")
EVENT_OPS = table("EVENT_OPS")

SPECIALS = {"nan": 0, "inf": 1, "-inf": 2, "0": 3, "-0": 4, "denormal": 5, "1e30": 9,
            "-1e30": 10, "max": 11, "1e-30": 13}


def number(value):
    """Two bytes, class then fine, for a special (by name) or the nearest value decoded."""
    if isinstance(value, str):
        return bytes([SPECIALS[value], 0])
    if 0.01 <= value <= 0.2 and value != int(value):
        n, base = round((value - 0.01) * 4095 / 0.19), 16
    elif value < 0:
        n, base = round(-value * 8), 32
    else:
        n, base = round(value * 32), 64
    return bytes([base + (n >> 8), n & 0xFF])


def numbers(*values):
    return b"".join(number(v) for v in values)


def pick(*values):
    return bytes(values)


def field(value):
    return bytes([value & 0xFF, value >> 8])


def call(name, *pieces, ops=OPS):
    return bytes([ops.index(name)]) + b"".join(pieces)


def event_call(name, *pieces):
    return call(name, *pieces, ops=EVENT_OPS)


def steps(power):
    """1 << power steps, at most 32 a call."""
    return call("update", pick(power))


def init(keep_shapes=False):
    return call("init", pick(int(keep_shapes)))


def bounds():
    return call("createBounds", numbers(0, 0, 1024, 768))


def dynamic(slot):
    """Density 1, bounce 0.5, friction 0.3 for the next set-up of the slot's first shape."""
    return call("setPhysics", pick(slot, 0), numbers(1, 0.5, 0.3))


# The world a set-up, a joint or a grab is given, read after the objects it picks.
OWN, OTHER, BARE, NULL = 0, 5, 6, 7


def circle(kind_slot, x, y, radius, world=OWN):
    return call("setupCircle", pick(kind_slot, 0, world), numbers(x, y, radius))


def subscribe(to_end, *calls):
    script = b"".join(calls)
    assert 1 <= len(script) <= 32
    return call("subscribe", pick(int(to_end), len(script) - 1), script)


def regular(n, cx, cy, r):
    """n corners round (cx, cy), as points."""
    return [(cx + r * math.cos(2 * math.pi * i / n), cy + r * math.sin(2 * math.pi * i / n))
            for i in range(n)]


def points(corners):
    return b"".join(numbers(x, y) for x, y in corners)


def event_circle(kind_slot, x, y, radius):
    return event_call("setupCircle", pick(kind_slot, 0, OWN), numbers(x, y, radius))


def distance(joint_slot, a, b, *values, world=OWN):
    """A rod or spring between ends a and b, each a (slot, copy) pick or GROUND."""
    return pick(joint_slot, 0, world) + a + b + numbers(*values)


GROUND, OTHER_GROUND = pick(16), pick(17)

SEEDS = {
    # The world: bounds, gravity, rate, circles falling onto each other, drawn and destroyed.
    "world_and_circles": [
        init(), bounds(), call("setGravity", numbers(0, 10)), call("setFps", numbers(30)),
        dynamic(0), circle(0, 500, 300, 20), dynamic(1), circle(1, 505, 200, 15),
        circle(2, 300, 700, 40), steps(5), steps(5), call("wakeupShapes"),
        call("drawShape", pick(0, 0)), call("destroyShape", pick(1, 0)), steps(4),
    ],
    # Rectangles, polygons and edges, and every setter of the shape base.
    "shapes_and_setters": [
        init(), bounds(),
        call("setupRect", pick(0, 0, OWN), numbers(300, 700, 300, 20)),
        dynamic(5), call("setFixedRotation", pick(5, 0, 1)),
        call("setupRect", pick(1, 0, OWN), numbers(300, 600, 30, 30)),
        dynamic(8), call("setupPolygon", pick(0, 0, OWN, 5), points(regular(5, 600, 200, 30))),
        call("setupEdge", pick(0, 0, OWN, 0, 3), points([(100, 500), (400, 550), (700, 500)])),
        call("setupEdge", pick(1, 0, OWN, 1, 4),
             points([(800, 100), (900, 100), (900, 200), (800, 200)])),
        call("setBounce", pick(5, 0), numbers(0.9)), call("setFriction", pick(5, 0), numbers(1)),
        call("setDensity", pick(8, 0), numbers(2)),
        call("setRotationFriction", pick(8, 0), numbers(0.5)),
        call("enableGravity", pick(8, 0, 0)), call("setPosition", pick(5, 0), numbers(320, 500)),
        call("setVelocity", pick(5, 0), numbers(3, -2)), call("setDamping", pick(5, 0), numbers(0.5, 0.5)),
        call("addForce", pick(8, 0), numbers(10, -5, 2)),
        call("addImpulseForce", pick(5, 0), numbers(30, 0, 10, 20)),
        call("addRepulsionForce", pick(8, 0), numbers(590, 210, 4, 3)),
        call("setFilterData", pick(5, 0), field(2), field(0xFFFD), field(0)),
        steps(5),
        call("drawShape", pick(4, 0)), call("drawShape", pick(5, 0)), call("drawShape", pick(8, 0)),
        call("drawShape", pick(12, 0)), call("drawShape", pick(13, 0)),
        call("destroyShape", pick(12, 0)), steps(3),
    ],
    # Copies: copy construction and assignment, `alive` on one copy, copy objects destroyed.
    "copies_and_alive": [
        init(), bounds(), dynamic(0), circle(0, 400, 300, 20), dynamic(1), circle(1, 600, 300, 20),
        call("copyShape", pick(0, 0)), call("copyShape", pick(0, 1)),
        call("assignShape", pick(1, 0, 0, 2)), call("setAlive", pick(0, 2, 1)),
        steps(3), call("dropShape", pick(0, 0)), call("dropShape", pick(0, 1)), steps(3),
    ],
    # Joints on shapes and on the ground: rods, springs, pins, their copies, and a joint that
    # goes with its body.
    "joints": [
        init(), bounds(), dynamic(0), circle(0, 400, 300, 20), dynamic(1), circle(1, 500, 300, 20),
        call("ground"),
        call("setupDistance", distance(0, pick(0, 0), pick(1, 0), 400, 300, 500, 300, 0, 0)),
        call("setupRevolute", pick(1, 0, OWN), pick(1, 0), GROUND, numbers(500, 250)),
        call("setLength", pick(0, 0), numbers(150)), call("getLength", pick(0, 0)),
        call("getAnchors", pick(1, 0)), call("copyJoint", pick(0, 0)),
        call("assignJoint", pick(2, 0), pick(0, 1)), call("drawJoint", pick(0, 1)), steps(4),
        call("destroyJoint", pick(0, 1)), call("dropJoint", pick(0, 0)),
        call("setupDistance", distance(3, pick(0, 0), GROUND, 400, 300, 400, 100, 2, 0.5)),
        steps(4), call("destroyShape", pick(0, 0)), steps(3),
    ],
    # The drag: its settings, a grab on a circle, a pull and a release, a grab at nothing.
    "drag": [
        init(), bounds(), dynamic(0), circle(0, 512, 384, 30),
        call("setDragSetting", pick(0), numbers(5)), call("setDragSetting", pick(1), numbers(0.9)),
        call("setDragSetting", pick(2), numbers(500)), call("grab", pick(0, OWN), numbers(0, 0)),
        call("moveTo", numbers(600, 300)), steps(4), call("release"),
        call("grab", pick(16, OWN), numbers(100, 100)), steps(2),
    ],
    # Contact events whose subscribers make, move and destroy shapes and joints from inside
    # the step.
    "contact_events": [
        init(), bounds(),
        subscribe(False, event_circle(3, 100, 100, 10),
                  event_call("destroyTouching", pick(0)),
                  event_call("setPosition", pick(1, 0), numbers(700, 100))),
        subscribe(True, event_call("setupDistance", distance(0, pick(0, 0), pick(1, 0),
                                                             500, 700, 520, 700, 0, 0))),
        dynamic(0), circle(0, 500, 740, 20), dynamic(1), circle(1, 510, 690, 20),
        steps(5), steps(5),
    ],
    # Values no body can take: NaN and infinite positions, sizes of 0.01 px and 1e-30 px,
    # huge forces and a rate of 0.
    "non_finite_and_tiny_values": [
        init(), bounds(), dynamic(0), circle(0, "nan", 300, 20), dynamic(4),
        call("setupRect", pick(0, 0, OWN), numbers(300, 300, 0.01, 0.01)),
        dynamic(1), circle(1, 400, 300, "1e-30"), call("setVelocity", pick(4, 0), numbers("inf", 0)),
        call("addForce", pick(1, 0), numbers("max", "max", "1e30")), call("setFps", numbers(0)),
        steps(2),
    ],
    # A destroy at the top level ends a contact, and the contact's end event destroys the
    # other body.
    "destroy_in_contact_end": [
        init(), bounds(), subscribe(True, event_call("destroyTouching", pick(1)),
                                    event_call("destroyTouching", pick(0))),
        dynamic(0), circle(0, 500, 740, 20), dynamic(1), circle(1, 540, 740, 20), steps(5),
        call("destroyShape", pick(0, 0)), steps(2),
    ],
    # Shapes in the other PhysicsWorld and in a bare b2World; joints and a grab across worlds
    # and in a world no PhysicsWorld made; both grounds, which cannot be destroyed.
    "across_worlds": [
        init(), dynamic(0), circle(0, 400, 300, 20), dynamic(1), circle(1, 500, 300, 20, OTHER),
        dynamic(2), circle(2, 600, 300, 20, BARE), circle(3, 700, 300, 20, NULL),
        call("setupDistance", distance(0, pick(0, 0), pick(1, 0), 400, 300, 500, 300, 0, 0)),
        call("setupDistance", distance(1, pick(1, 0), OTHER_GROUND, 500, 300, 500, 200, 0, 0,
                                       world=OTHER)),
        call("setupRevolute", pick(2, 0, BARE), pick(2, 0), GROUND, numbers(600, 300)),
        call("grab", pick(2, BARE), numbers(0, 0)), call("grab", pick(1, OTHER), numbers(0, 0)),
        call("destroyGround", pick(0)), call("destroyGround", pick(1)),
        call("destroyShape", pick(1, 0)), call("destroyShape", pick(2, 0)), steps(2),
    ],
    # A second init keeps the shapes, whose bodies went with the old world.
    "init_keeping_shapes": [
        init(), bounds(), dynamic(0), circle(0, 500, 300, 20), call("copyShape", pick(0, 0)),
        call("setAlive", pick(0, 1, 1)), init(keep_shapes=True), call("destroyShape", pick(0, 0)),
        circle(0, 500, 300, 20), steps(2),
    ],
}


def main():
    folder = HERE / "physics_corpus"
    folder.mkdir(exist_ok=True)
    for name, calls in SEEDS.items():
        (folder / name).write_bytes(b"".join(calls))


if __name__ == "__main__":
    main()
