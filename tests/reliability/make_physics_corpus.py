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


def hear(slot, which, *calls):
    """A subscriber to the events of a shape slot's first copy (0 touch start, 1 touch end,
    2 hit) that makes `calls`, any of OPS, each time the shape hears one."""
    script = b"".join(calls)
    assert 1 <= len(script) <= 32
    return call("subscribeShape", pick(slot, 0, which, len(script) - 1), script)


def advance(seconds):
    return call("advance", numbers(seconds))


# The caps of STEP_CAPS, by their index there.
CAP_OF = {"min": 0, -1: 1, 0: 2, 1: 3, 2: 4, 3: 5, 5: 6, 8: 7, 32: 8, "max": 9}


def cap(steps):
    return call("setMaxStepsPerAdvance", pick(CAP_OF[steps]))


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


def joint(kind, joint_slot, a, b, *values, world=OWN):
    """A joint set-up of `kind` (setupPrismatic, ...) between ends a and b: anchors, axes and
    springs as `values`, in the order the set-up takes them."""
    return call(kind, pick(joint_slot, 0, world) + a + b + numbers(*values))


def on_joint(name, joint_slot, *values, flag=None):
    """A runtime call on a joint slot's first copy."""
    return call(name, pick(joint_slot, 0) + (pick(flag) if flag is not None else b"") +
                numbers(*values))


GROUND, OTHER_GROUND = pick(16), pick(17)


def on_shape(name, slot, *values, flag=None, raw=b""):
    """A call on a shape slot's first copy, with a flag, a raw field or numbers."""
    return call(name, pick(slot, 0) + (pick(flag) if flag is not None else b"") + raw +
                numbers(*values))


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
    # Every kind of joint, each with its limits, motor and spring, read as it moves; the runtime
    # calls on a kind without them, and on a joint gone with its body.
    "joint_kinds": [
        init(), bounds(), call("ground"),
        dynamic(4), call("setupRect", pick(0, 0, OWN), numbers(300, 300, 40, 20)),
        dynamic(5), call("setupRect", pick(1, 0, OWN), numbers(500, 300, 40, 20)),
        dynamic(0), circle(0, 700, 300, 15), dynamic(1), circle(1, 800, 300, 15),
        joint("setupPrismatic", 0, GROUND, pick(4, 0), 300, 300, 1, 0),
        on_joint("setLimits", 0, -50, 50), on_joint("setMotor", 0, 30, 100),
        joint("setupWheel", 1, pick(5, 0), pick(0, 0), 700, 300, 0, 1, 4, 0.7),
        on_joint("setMotor", 1, 90, 50), on_joint("setSpring", 1, 2, 0.5),
        joint("setupWeld", 2, pick(4, 0), pick(5, 0), 400, 300, 5, 0.2),
        joint("setupRope", 3, GROUND, pick(1, 0), 800, 100, 800, 300, 250),
        joint("setupPulley", 4, pick(0, 0), pick(1, 0), 700, 100, 800, 100, 700, 300, 800, 300,
              2),
        joint("setupRevolute", 5, GROUND, pick(5, 0), 500, 280),
        on_joint("setLimits", 5, -30, 30), on_joint("enableMotor", 5, flag=1),
        on_joint("setMotorSpeed", 5, 45), steps(4), on_joint("readJoint", 0),
        on_joint("readJoint", 1), on_joint("readJoint", 5), on_joint("enableLimits", 0, flag=0),
        on_joint("setLimits", 2, 0, 1), on_joint("setSpring", 3, 1, 1),
        on_joint("setMotor", 4, "nan", 1), on_joint("setLimits", 0, 10, -10),
        on_joint("setSpring", 2, "inf", 0), on_joint("readJoint", 4),
        on_joint("setLimits", 1, -20, 20), on_joint("setMotorSpeed", 1, -90),
        on_joint("setSpring", 0, 1, 1), on_joint("readJoint", 2), call("drawAll"),
        call("destroyShape", pick(4, 0)), on_joint("setMotor", 0, 1, 1),
        on_joint("readJoint", 0), steps(4),
    ],
    # Joints of every kind between bodies without mass: a kinematic circle, a static one and the
    # ground, with springs and limits far apart; then the kinematic body made dynamic again.
    "joints_without_mass": [
        init(), call("ground"), on_shape("setKinematic", 1, flag=1), circle(0, 400, 300, 16),
        dynamic(1), circle(1, 500, 300, 16), on_shape("setVelocity", 1, 1, 0),
        call("setupDistance", distance(0, pick(0, 0), pick(1, 0), 400, 300, 500, 300, 1, 0)),
        call("setupDistance", distance(1, GROUND, pick(1, 0), 500, 200, 500, 300, 2, 0.5)),
        joint("setupPrismatic", 2, pick(0, 0), pick(1, 0), 500, 300, 1, 0),
        on_joint("setLimits", 2, -1000, "1e30"),
        joint("setupWheel", 3, GROUND, pick(1, 0), 500, 300, 0, 1, 4, 0.7),
        on_joint("setLimits", 3, "-1e30", 1000), on_joint("setMotor", 3, 90, "max"),
        joint("setupWeld", 4, pick(0, 0), pick(1, 0), 450, 300, 5, 1),
        joint("setupPulley", 5, GROUND, pick(1, 0), 300, 100, 500, 100, 300, 300, 500, 300, 1),
        on_joint("setSpring", 1, 0, 0), steps(3), on_shape("setKinematic", 1, flag=0), steps(3),
    ],
    # The settings that act on a body now and on the bodies made later: on a body, on a shape
    # without one, and on a body that has gone; a body made kinematic and given back its kind.
    "shape_settings": [
        init(), bounds(), dynamic(0), circle(0, 400, 300, 20), circle(1, 500, 700, 30),
        on_shape("setRestitutionThreshold", 0, 0.5), on_shape("setSensor", 1, flag=1),
        on_shape("setCategories", 0, raw=field(2)), on_shape("setCollidesWith", 0, raw=field(1)),
        on_shape("setGroup", 0, raw=field(0xFFFF)), on_shape("setLinearDamping", 0, 0.5),
        on_shape("setAngularDamping", 0, 2), on_shape("setBullet", 0, flag=1),
        on_shape("setAngularVelocity", 0, 180), on_shape("setKinematic", 0, flag=1),
        on_shape("setVelocity", 0, 1, 0), steps(3), on_shape("readShape", 0),
        on_shape("setKinematic", 0, flag=0), on_shape("readShape", 0),
        on_shape("setKinematic", 2, flag=1), dynamic(2), circle(2, 600, 300, 10),
        call("compareShapes", pick(0, 0, 1, 0)), call("copyShape", pick(0, 0)),
        call("compareShapes", pick(0, 0, 0, 1)), on_shape("setAngularVelocity", 0, "inf"),
        on_shape("setLinearDamping", 0, -1), on_shape("setRestitutionThreshold", 0, "nan"),
        call("destroyShape", pick(0, 0)), on_shape("setKinematic", 0, flag=1),
        on_shape("setSensor", 0, flag=1), on_shape("readShape", 0), steps(3),
    ],
    # Real-time steps: frames of every length, caps from none to refused, drawing between
    # steps, and the world told to stop interpolating.
    "advance_and_interpolation": [
        init(), bounds(), dynamic(0), circle(0, 400, 300, 20), dynamic(4),
        call("setupRect", pick(0, 0, OWN), numbers(600, 300, 30, 30)),
        call("setInterpolate", pick(1)), advance(0.016), advance(0.03), call("drawAll"),
        on_shape("readShape", 0), advance(0.1), cap(1), advance(1), cap("max"), advance(0.2),
        cap(0), advance(0.1), cap(3), advance("1e30"), advance("nan"), advance(-1),
        advance("inf"), call("drawShape", pick(4, 0)), call("setInterpolate", pick(0)),
        on_shape("readShape", 4), advance(0.05), on_shape("readShape", 4), steps(2),
    ],
    # A shape's own events, delivered after the step: subscribers that make and destroy shapes,
    # change the kind of the one touched, and step the world again.
    "shape_events": [
        init(), bounds(),
        hear(0, 0, call("setupCircle", pick(1, 0, OWN), numbers(600, 100, 10)),
             call("kinematicTouching", pick(1, 1)), advance(0.05)),
        hear(0, 2, call("update", pick(0)), call("destroyTouching", pick(1))),
        hear(4, 1, call("setKinematic", pick(0, 0, 1)), init(keep_shapes=True)),
        dynamic(0), circle(0, 500, 740, 20), dynamic(4),
        call("setupRect", pick(0, 0, OWN), numbers(300, 740, 40, 40)), steps(5), steps(5),
        on_shape("setKinematic", 4, flag=1), steps(2),
    ],
    # A body's kind changed while it touches: its contacts end outside the step, and their end
    # events destroy the bodies and step the world.
    "kinematic_in_contact_end": [
        init(), bounds(), dynamic(0), circle(0, 500, 750, 20), dynamic(1),
        circle(1, 700, 750, 20), steps(5),
        subscribe(True, event_call("destroyTouching", pick(0)), event_call("update", pick(0)),
                  event_call("destroyTouching", pick(1))),
        on_shape("setKinematic", 0, flag=1), steps(2), on_shape("setKinematic", 1, flag=1),
        steps(2),
    ],
    # A sensor overlapping a circle, made solid from inside the step that begins their touch,
    # and the other settings of a shape changed there.
    "sensor_in_contact_events": [
        init(), bounds(),
        subscribe(False, event_call("setSensor", pick(0, 0, 0)),
                  event_call("setCollidesWith", pick(1, 0), field(0)),
                  event_call("setBullet", pick(1, 0, 1)),
                  event_call("setAngularVelocity", pick(1, 0), numbers(720))),
        dynamic(0), on_shape("setSensor", 0, flag=1), circle(0, 500, 300, 20),
        dynamic(1), circle(1, 510, 300, 20), steps(2), on_shape("setSensor", 0, flag=0),
        steps(2),
    ],
    # The queries over every kind of shape, a sensor among them: at a point, in a rectangle
    # given by either pair of corners, along rays long, short and of no length; a shape found
    # destroyed, the walls' body among those found; queries from inside a step.
    "queries": [
        init(), bounds(), dynamic(0), circle(0, 300, 300, 30), on_shape("setSensor", 1, flag=1),
        circle(1, 500, 300, 30), dynamic(4),
        call("setupRect", pick(0, 0, OWN), numbers(700, 300, 60, 40)),
        call("setupPolygon", pick(0, 0, OWN, 3), points([(300, 500), (360, 500), (330, 550)])),
        call("setupEdge", pick(0, 0, OWN, 0, 3), points([(100, 600), (400, 650), (700, 600)])),
        call("shapesAt", numbers(300, 300)), call("shapesAt", numbers(500, 300)),
        call("shapesIn", numbers(800, 700, 0, 0)), call("rayCast", numbers(0, 300, 1024, 300)),
        call("rayCastAll", numbers(0, 300, 1024, 300)),
        call("rayCastAll", numbers(-1000, 620, "1e30", 620)),
        call("rayCast", numbers(500, 300, 500, 300)), call("rayCast", numbers(0, 0, "1e-30", 0)),
        call("destroyFound", numbers(250, 250, 350, 350), pick(0)),
        call("destroyFound", numbers(0, 0, 1024, 768), pick(1)),
        subscribe(False, event_call("shapesIn", numbers(0, 0, 1024, 768)),
                  event_call("rayCastAll", numbers(0, 740, 1024, 740)),
                  event_call("destroyFound", numbers(0, 600, 1024, 768), pick(0))),
        dynamic(2), circle(2, 600, 750, 20), steps(4), call("shapesAt", numbers(600, 750)),
    ],
    # Inside a step: the new set-ups, init and the steps refused; the runtime calls taken.
    "joints_in_contact_events": [
        init(), bounds(), call("ground"), dynamic(0), circle(0, 500, 750, 20),
        call("setupRevolute", pick(0, 0, OWN), GROUND, pick(0, 0), numbers(500, 710)),
        subscribe(False, event_call("setupWeld", pick(1, 0, OWN), GROUND, pick(0, 0),
                                    numbers(500, 700, 0, 0)),
                  event_call("setMotor", pick(0, 0), numbers(90, 10)),
                  event_call("setLimits", pick(0, 0), numbers(-10, 10))),
        subscribe(False, event_call("advance", numbers(0.1)), event_call("init", pick(0)),
                  event_call("setKinematic", pick(0, 0, 1))),
        steps(5), on_joint("readJoint", 0), steps(2),
    ],
}


def main():
    folder = HERE / "physics_corpus"
    folder.mkdir(exist_ok=True)
    for name, calls in SEEDS.items():
        (folder / name).write_bytes(b"".join(calls))


if __name__ == "__main__":
    main()
