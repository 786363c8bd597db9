// What the icon shows, drawn on the current canvas.
#pragma once

/// The sandbox's black window as a rounded square, with a circle resting on its floor (drawn
/// paler, as resting circles are), one awake beside it and one falling, each drawn by
/// PhysicsCircle itself. Fills size x size window pixels.
void drawIcon(int size);
