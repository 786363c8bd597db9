// The drop world of bench/scene.cpp (dropLayout, dropScene) built and stepped with planck.js,
// the JavaScript engine a web developer would take instead of ballpit: the same box and
// walls, the same circles at the same places in the same order (radius 20 r px, density r,
// friction 1, restitution 0.9), gravity (0, 10) m/s², 30 px a metre, sleeping allowed,
// restitution below 6 m/s off, and steps of 1/30 s with 40 velocity and 20 position
// iterations, as SandboxApp and PhysicsWorld make and step it. web_bench.py hands it the layout
// that ballpit_bench_web_step printed.
"use strict";

(() => {
  const PIXELS_PER_METRE = 30;
  const PX_PER_R = 20;
  const TIME_STEP_S = 1 / 30;
  const VELOCITY_ITERATIONS = 40;
  const POSITION_ITERATIONS = 20;
  const metres = (px) => px / PIXELS_PER_METRE;

  function buildWorld(layout) {
    const pl = window.planck;
    // RESTITUTION_THRESHOLD_M_PER_S, which every fixture of the app's world has; planck.js
    // keeps one threshold for the whole engine.
    pl.Settings.velocityThreshold = 6;
    const world = new pl.World({ gravity: { x: 0, y: 10 }, allowSleep: true });

    // PhysicsWorld::createBounds: one static body at the origin, four two-sided edges (right,
    // left, top, bottom) with Box2D's default fixture (friction 0.2, no restitution).
    const ground = world.createBody();
    const right = metres(layout.box[0]);
    const bottom = metres(layout.box[1]);
    const sides = [
      [[right, 0], [right, bottom]],
      [[0, 0], [0, bottom]],
      [[0, 0], [right, 0]],
      [[0, bottom], [right, bottom]],
    ];
    for (const [a, b] of sides) {
      const edge = new pl.Edge({ x: a[0], y: a[1] }, { x: b[0], y: b[1] });
      ground.createFixture(edge, { density: 0, friction: 0.2, restitution: 0 });
    }

    // SandboxApp::addCircle: PhysicsCircle with setPhysics(r, 0.9, 1) at the pointer.
    for (const [xPx, yPx, r] of layout.circles) {
      const body = world.createBody({ type: "dynamic", position: { x: metres(xPx), y: metres(yPx) } });
      body.createFixture(new pl.Circle(metres(PX_PER_R * r)), { density: r, friction: 1, restitution: 0.9 });
    }
    return world;
  }

  function touchingContacts(world) {
    let touching = 0;
    for (let c = world.getContactList(); c; c = c.getNext()) {
      if (c.isTouching()) touching += 1;
    }
    return touching;
  }

  function awakeBodies(world) {
    let awake = 0;
    for (let b = world.getBodyList(); b; b = b.getNext()) {
      if (b.isDynamic() && b.isAwake()) awake += 1;
    }
    return awake;
  }

  // As ballpit_bench_web_step: each run builds the world afresh and steps it `steps` times,
  // timed in four blocks with the touching contacts counted between them, outside the time;
  // the first `warmups` runs are not timed. Wall time per step of each timed run and of each
  // of its blocks, in ms.
  const BLOCKS = 4;
  window.runPlanck = (layout, steps, warmups, repetitions) => {
    const msPerStep = [];
    const blockMsPerStep = [];
    let world = null;
    let blockTouching = [];
    for (let run = 0; run < warmups + repetitions; run += 1) {
      world = buildWorld(layout);
      const blocks = [];
      blockTouching = [];
      let total = 0;
      for (let block = 0; block < BLOCKS; block += 1) {
        const first = Math.floor(block * steps / BLOCKS);
        const end = Math.floor((block + 1) * steps / BLOCKS);
        const start = performance.now();
        for (let i = first; i < end; i += 1) {
          world.step(TIME_STEP_S, VELOCITY_ITERATIONS, POSITION_ITERATIONS);
        }
        const ms = performance.now() - start;
        total += ms;
        blocks.push(end > first ? ms / (end - first) : 0);
        blockTouching.push(touchingContacts(world));
      }
      if (run >= warmups) {
        msPerStep.push(total / steps);
        blockMsPerStep.push(blocks);
      }
    }
    return { engine: "planck.js", circles: layout.circles.length, steps, warmups,
             awake: awakeBodies(world), contacts: world.getContactCount(),
             touching: blockTouching[BLOCKS - 1], block_touching: blockTouching,
             ms_per_step: msPerStep, block_ms_per_step: blockMsPerStep };
  };
  window.benchReady = typeof window.planck === "object";
})();
