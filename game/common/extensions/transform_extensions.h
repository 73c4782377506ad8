#pragma once
// Single-axis setters of a transform (one coordinate changes, the others keep their values), the
// world scale, and the destruction of an object's children.

#include "engine/core/math.h"
#include "engine/core/transform.h"

namespace game::TransformExtensions {

// World position.
void ChangePositionX(engine::Transform& transform, float x);
void ChangePositionY(engine::Transform& transform, float y);
void ChangePositionZ(engine::Transform& transform, float z);

// Position relative to the parent.
void ChangeLocalPositionX(engine::Transform& transform, float x);
void ChangeLocalPositionY(engine::Transform& transform, float y);
void ChangeLocalPositionZ(engine::Transform& transform, float z);

// World rotation as Euler angles in degrees: the current angles are read, one is replaced, and
// the rotation is set from the three.
void ChangeRotationX(engine::Transform& transform, float x);
void ChangeRotationY(engine::Transform& transform, float y);
void ChangeRotationZ(engine::Transform& transform, float z);

// Local scale.
void ChangeScaleX(engine::Transform& transform, float x);
void ChangeScaleY(engine::Transform& transform, float y);
void ChangeScaleZ(engine::Transform& transform, float z);

// Sets the local scale so that the world scale (the parents' scales times this one) becomes
// `scale`.
void ChangeGlobalScale(engine::Transform& transform, engine::Vec3 scale);

// Destroys the object of every child of `parent` at the end of the frame.
void DestroyChildren(engine::Transform& parent);
// Destroys the object of every child of `parent` at once.
void DestroyChildrenImmediate(engine::Transform& parent);

}  // namespace game::TransformExtensions
