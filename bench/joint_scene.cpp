// The joint scene, made through the layer and again with Box2D's own calls in the same order.
#include "joint_scene.h"

#include <algorithm>
#include <array>

#include "ballpit/physics/pixels.h"
#include "ballpit/platform/geometry.h"

namespace bench {
namespace {

using platform::Vec2f;

// Builds one physics scene twice, so that the layer can be set against plain Box2D:
// LayerJointScene through the layer's calls in pixels and degrees, BareJointScene with Box2D's own
// after converting to metres and radians. Both read the constants here and create the floor,
// boxes, anchor body and jointed parts in the same order, which matters because Box2D's results
// depend on creation order. A change to one constructor needs its twin in the other.
// touchingContacts() counts the contacts of a given world.
constexpr int BOXES = 500;
constexpr float BOX_PX = 18;
constexpr float FLOOR_Y_PX = 740;
constexpr std::array<Vec2f, 2> FLOOR_PX{{{0, FLOOR_Y_PX}, {1024, FLOOR_Y_PX}}};
constexpr float GRAVITY = 10;

// Ten rows of 50, each resting on the one below.
Vec2f boxCentre(int i) {
  // Columns are 20 pixels apart, leaving 2 between boxes, while rows are 18 apart and so touch.
  // Box 0 is centred at (30, 731), its lower edge on the floor at 740; box 499, column 49 of row
  // 9, at (1010, 569).
  return {30 + static_cast<float>(i % 50) * (BOX_PX + 2),
          FLOOR_Y_PX - BOX_PX / 2 - static_cast<float>(i / 50) * BOX_PX};
}

// The parts above the pile: balls on a rod and a rope, an arm with a weight, a slider with its
// wheel, and the two boxes of a pulley. Radii and sizes in pixels.
struct Ball {
  Vec2f at;
  float radius;
};
// The position is the centre, as it is for Ball; width and height are full sizes.
struct Part {
  Vec2f at;
  float width, height;
};
constexpr Ball ROD_BALL{{100, 300}, 10};
constexpr Ball ROPE_BALL{{160, 300}, 10};
constexpr Part ARM{{260, 200}, 100, 10};
constexpr Part WEIGHT{{320, 200}, 20, 20};
constexpr Part SLIDER{{450, 200}, 40, 20};
constexpr Ball WHEEL{{450, 240}, 15};
constexpr Part LEFT_LOAD{{600, 300}, 30, 30};
constexpr Part RIGHT_LOAD{{700, 320}, 30, 30};

constexpr Vec2f ROD_TOP{100, 150};
constexpr Vec2f ROPE_TOP{160, 150};
// The ball starts 150 pixels below ROPE_TOP, so the rope has 10 pixels of slack.
constexpr float ROPE_PX = 160;
constexpr Vec2f ARM_PIN{220, 200};
// Where the two parts meet: the arm's right end, 260 + 50, and the weight's left edge, 320 - 10.
constexpr Vec2f WELD_AT{310, 200};
constexpr Vec2f SLIDE_AXIS{1, 0};
constexpr Vec2f WHEEL_AXIS{0, 1};
constexpr Vec2f LEFT_PULLEY{600, 150};
constexpr Vec2f RIGHT_PULLEY{700, 150};
constexpr float ARM_LIMIT_DEG = 45;
constexpr float ARM_SPEED_DEG = 90;
constexpr float ARM_TORQUE = 50;
constexpr float SLIDE_LIMIT_PX = 50;
constexpr float SLIDE_SPEED_PX = 60;
constexpr float SLIDE_FORCE = 100;
constexpr float WHEEL_HZ = 4;
constexpr float WHEEL_DAMPING = 0.7f;
constexpr float WHEEL_SPEED_DEG = 180;
constexpr float WHEEL_TORQUE = 20;

b2Vec2 metres(Vec2f px) { return pixelsToMetres(px); }

}  // namespace

LayerJointScene::LayerJointScene() {
  world.init();
  world.setGravity(0, GRAVITY);
  world.setFps(30);
  // A pile at rest would otherwise fall asleep and drop out of the solver's work.
  world.getWorld()->SetAllowSleeping(false);
  floor.setPhysics(0, 0, 0.6f);
  floor.setup(world, FLOOR_PX);
  boxes.resize(BOXES);
  for (int i = 0; i < BOXES; ++i) {
    PhysicsRect& box = boxes[static_cast<std::size_t>(i)];
    box.setPhysics(1, 0.1f, 0.6f);
    const Vec2f at = boxCentre(i);
    box.setup(world, at.x, at.y, BOX_PX, BOX_PX);
  }

  const PhysicsShape ground = world.ground();
  const auto ball = [this](const Ball& b) -> PhysicsCircle& {
    PhysicsCircle& made = balls.emplace_back();
    made.setPhysics(1, 0.2f, 0.5f);
    made.setup(world.getWorld(), b.at.x, b.at.y, b.radius);
    return made;
  };
  const auto part = [this](const Part& p) -> PhysicsRect& {
    PhysicsRect& made = parts.emplace_back();
    made.setPhysics(1, 0.2f, 0.5f);
    made.setup(world, p.at.x, p.at.y, p.width, p.height);
    return made;
  };
  // The lambdas return references into these containers, and arm, slider and left are still used
  // after another part is added. Reserving the final sizes, 3 balls and 5 parts, keeps
  // emplace_back from moving the elements; raise them when adding more.
  balls.reserve(3);
  parts.reserve(5);
  joints.resize(7);

  joints[0].setupDistance(world, ground, ball(ROD_BALL), ROD_TOP, ROD_BALL.at);
  joints[1].setupRope(world, ground, ball(ROPE_BALL), ROPE_TOP, ROPE_BALL.at, ROPE_PX);
  const PhysicsRect& arm = part(ARM);
  joints[2].setupRevolute(world, ground, arm, ARM_PIN);
  joints[2].setLimits(-ARM_LIMIT_DEG, ARM_LIMIT_DEG);
  joints[2].setMotor(ARM_SPEED_DEG, ARM_TORQUE);
  joints[3].setupWeld(world, arm, part(WEIGHT), WELD_AT);
  const PhysicsRect& slider = part(SLIDER);
  joints[4].setupPrismatic(world, ground, slider, SLIDER.at, SLIDE_AXIS);
  joints[4].setLimits(-SLIDE_LIMIT_PX, SLIDE_LIMIT_PX);
  joints[4].setMotor(SLIDE_SPEED_PX, SLIDE_FORCE);
  joints[5].setupWheel(world, slider, ball(WHEEL), WHEEL.at, WHEEL_AXIS, WHEEL_HZ, WHEEL_DAMPING);
  joints[5].setMotor(WHEEL_SPEED_DEG, WHEEL_TORQUE);
  const PhysicsRect& left = part(LEFT_LOAD);
  joints[6].setupPulley(world, left, part(RIGHT_LOAD), LEFT_PULLEY, RIGHT_PULLEY, LEFT_LOAD.at,
                        RIGHT_LOAD.at);
}

// The world starts with gravity 5 and sleeping on, then gets gravity 10 and no sleeping before it
// has a body.
BareJointScene::BareJointScene() : world(b2Vec2(0, 5)) {
  world.SetAllowSleeping(true);
  world.SetGravity(b2Vec2(0, GRAVITY));
  world.SetAllowSleeping(false);

  const b2BodyDef atOrigin;
  b2Body* floor = world.CreateBody(&atOrigin);
  std::array<b2Vec2, 2> line{metres(FLOOR_PX[0]), metres(FLOOR_PX[1])};
  // A chain collides on one side only, so the second pass adds the same line reversed for the
  // other side.
  for (int way = 0; way < 2; ++way) {
    b2ChainShape chain;
    // The last two arguments are ghost vertices that carry the line straight on, so that its ends
    // don't act as corners: in pixels, (-1024, 740) and (2048, 740) on the first pass.
    chain.CreateChain(line.data(), 2, 2 * line[0] - line[1], 2 * line[1] - line[0]);
    b2FixtureDef def;
    def.shape = &chain;
    def.friction = 0.6f;
    floor->CreateFixture(&def);
    std::reverse(line.begin(), line.end());
  }
  const auto body = [this](Vec2f at, const b2Shape& shape) {
    b2BodyDef def;
    def.type = b2_dynamicBody;
    def.position = metres(at);
    b2Body* made = world.CreateBody(&def);
    b2FixtureDef fixture;
    fixture.shape = &shape;
    fixture.density = 1;
    fixture.friction = 0.5f;
    fixture.restitution = 0.2f;
    // CreateFixture clones the shape and works out the body's mass from the density, so the
    // callers' local shapes may go out of scope.
    made->CreateFixture(&fixture);
    return made;
  };
  const auto ball = [&](const Ball& b) {
    b2CircleShape circle;
    circle.m_radius = pixelsToMetres(b.radius);
    return body(b.at, circle);
  };
  const auto part = [&](const Part& p) {
    b2PolygonShape box;
    // SetAsBox takes half sizes: the arm's 100 by 10 pixels go in as 50 by 5, in metres.
    box.SetAsBox(pixelsToMetres(p.width) / 2, pixelsToMetres(p.height) / 2);
    return body(p.at, box);
  };
  // These don't go through body() because their friction and restitution differ: 0.6 and 0.1
  // against 0.5 and 0.2.
  for (int i = 0; i < BOXES; ++i) {
    b2BodyDef def;
    def.type = b2_dynamicBody;
    def.position = metres(boxCentre(i));
    b2PolygonShape box;
    box.SetAsBox(pixelsToMetres(BOX_PX) / 2, pixelsToMetres(BOX_PX) / 2);
    b2FixtureDef fixture;
    fixture.shape = &box;
    fixture.density = 1;
    fixture.friction = 0.6f;
    fixture.restitution = 0.1f;
    world.CreateBody(&def)->CreateFixture(&fixture);
  }

  // A static body without fixtures: it collides with nothing and only gives the joints a fixed
  // end.
  b2Body* ground = world.CreateBody(&atOrigin);

  b2DistanceJointDef rod;
  b2Body* rodBall = ball(ROD_BALL);
  // Initialize sets both the shortest and the longest length to the distance between the anchors,
  // 150 pixels, which makes the rod rigid.
  rod.Initialize(ground, rodBall, metres(ROD_TOP), metres(ROD_BALL.at));
  world.CreateJoint(&rod);

  b2DistanceJointDef rope;
  b2Body* ropeBall = ball(ROPE_BALL);
  rope.Initialize(ground, ropeBall, metres(ROPE_TOP), metres(ROPE_BALL.at));
  // A range from 0 to the rope's length turns the distance joint into a rope: it pulls only when
  // stretched to 160 pixels and lets the ball come closer freely.
  rope.minLength = 0;
  rope.maxLength = pixelsToMetres(ROPE_PX);
  rope.length = rope.maxLength;
  world.CreateJoint(&rope);

  b2Body* arm = part(ARM);
  b2RevoluteJointDef pin;
  pin.Initialize(ground, arm, metres(ARM_PIN));
  auto* armJoint = static_cast<b2RevoluteJoint*>(world.CreateJoint(&pin));
  armJoint->SetLimits(platform::degToRad(-ARM_LIMIT_DEG), platform::degToRad(ARM_LIMIT_DEG));
  armJoint->EnableLimit(true);
  armJoint->SetMotorSpeed(platform::degToRad(ARM_SPEED_DEG));
  armJoint->SetMaxMotorTorque(ARM_TORQUE);
  armJoint->EnableMotor(true);

  b2WeldJointDef weld;
  weld.Initialize(arm, part(WEIGHT), metres(WELD_AT));
  world.CreateJoint(&weld);

  b2Body* slider = part(SLIDER);
  b2PrismaticJointDef slide;
  // The axis is a direction, not a length, so it is passed on without conversion to metres.
  slide.Initialize(ground, slider, metres(SLIDER.at), b2Vec2(SLIDE_AXIS.x, SLIDE_AXIS.y));
  auto* slideJoint = static_cast<b2PrismaticJoint*>(world.CreateJoint(&slide));
  slideJoint->SetLimits(pixelsToMetres(-SLIDE_LIMIT_PX), pixelsToMetres(SLIDE_LIMIT_PX));
  slideJoint->EnableLimit(true);
  slideJoint->SetMotorSpeed(pixelsToMetres(SLIDE_SPEED_PX));
  slideJoint->SetMaxMotorForce(SLIDE_FORCE);
  slideJoint->EnableMotor(true);

  b2Body* wheel = ball(WHEEL);
  b2WheelJointDef axle;
  axle.Initialize(slider, wheel, metres(WHEEL.at), b2Vec2(WHEEL_AXIS.x, WHEEL_AXIS.y));
  // Turns frequency and damping ratio into stiffness and damping using the masses of both bodies,
  // so their fixtures must be attached first.
  b2LinearStiffness(axle.stiffness, axle.damping, WHEEL_HZ, WHEEL_DAMPING, slider, wheel);
  auto* wheelJoint = static_cast<b2WheelJoint*>(world.CreateJoint(&axle));
  wheelJoint->SetMotorSpeed(platform::degToRad(WHEEL_SPEED_DEG));
  wheelJoint->SetMaxMotorTorque(WHEEL_TORQUE);
  wheelJoint->EnableMotor(true);

  b2Body* left = part(LEFT_LOAD);
  b2PulleyJointDef pulley;
  // With ratio 1 the two rope lengths keep their starting sum, 150 + 170 = 320 pixels: one load
  // rises as far as the other sinks.
  pulley.Initialize(left, part(RIGHT_LOAD), metres(LEFT_PULLEY), metres(RIGHT_PULLEY),
                    metres(LEFT_LOAD.at), metres(RIGHT_LOAD.at), 1);
  // A pulley definition, unlike the other joints here, starts with this set to true.
  pulley.collideConnected = false;
  world.CreateJoint(&pulley);
}

int touchingContacts(b2World& world) {
  int count = 0;
  for (b2Contact* c = world.GetContactList(); c != nullptr; c = c->GetNext()) {
    // The list also holds pairs whose bounding boxes overlap without the shapes meeting; those are
    // left out.
    if (c->IsTouching()) ++count;
  }
  return count;
}

}  // namespace bench
