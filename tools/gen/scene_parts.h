// The drawn scenes of the generated cameras, each in two parts where it can: what
// stays the same from picture to picture (drawn once and copied) and what moves
// with the vehicle (drawn over that copy for every picture).
#ifndef ORX_GEN_SCENE_PARTS_H
#define ORX_GEN_SCENE_PARTS_H

#include "gen/canvas.h"

namespace recgen {

// A road camera: looking ahead from the windscreen over the bonnet, or back from
// the tailgate over the bumper.
struct RoadView {
    bool rear = false;
    double horizon = 0.45;      // of the height
    double focal = 0.8;         // focal length, of the width
    double cameraHeight = 1.3;  // metres above the road
};

void DrawRoadStill(const Canvas &canvas, const RoadView &view);
// The lane marks, lamp posts and the vehicle in front or behind, for the metres
// driven so far.
void DrawRoadMoving(const Canvas &canvas, const RoadView &view, double distanceMetres);

// The cabin seen from the windscreen: seats, the driver, the windows. Nothing moves.
void DrawCabin(const Canvas &canvas);

// The kerb seen from the right side of the vehicle: road, kerb, pavement and
// houses passing, the vehicle's flank at the left edge. All of it moves.
void DrawSide(const Canvas &canvas, double distanceMetres);

// A deterministic pseudo-random value in [0, 1) for an integer key.
double Hash01(unsigned key);

} // namespace recgen

#endif
