#include "game/common/extensions/transform_extensions.h"

namespace game::TransformExtensions {

void ChangeLocalPositionX(engine::Transform& transform, float x) {
    engine::Vec3 p = transform.LocalPosition();
    p.x = x;
    transform.SetLocalPosition(p);
}

void ChangeLocalPositionY(engine::Transform& transform, float y) {
    engine::Vec3 p = transform.LocalPosition();
    p.y = y;
    transform.SetLocalPosition(p);
}

}  // namespace game::TransformExtensions
