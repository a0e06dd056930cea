#pragma once

#include <vector>

#include "engine/core/Math.h"
#include "engine/tween/PathTween.h"
#include "engine/tween/Tweener.h"

namespace engine {

class Graphic;
class Node;
class RectTransform;

// How a rotation tween reaches its end angles: the shorter way round each axis, or exactly as
// given (so 360 is a whole turn).
enum class RotateMode { Fast = 0, FastBeyond360 = 1 };

// Tweens of the usual properties, made on the current engine's tween manager with the owner
// as their target (so Kill(owner) stops them, and destroying the owner kills them). Each
// returns the new tween, playing. Null owners give null.
Tweener* DOMove(Node* node, Vector3 to, float duration);  // world position
Tweener* DOMoveX(Node* node, float to, float duration);
Tweener* DOMoveY(Node* node, float to, float duration);
Tweener* DOMoveZ(Node* node, float to, float duration);
Tweener* DOLocalMove(Node* node, Vector3 to, float duration);
Tweener* DOLocalMoveX(Node* node, float to, float duration);
Tweener* DOLocalMoveY(Node* node, float to, float duration);
Tweener* DOScale(Node* node, Vector3 to, float duration);
Tweener* DOScale(Node* node, float to, float duration);
Tweener* DOScaleX(Node* node, float to, float duration);
Tweener* DOScaleY(Node* node, float to, float duration);
// Euler angles in degrees. The world form counts the parents' angles too.
Tweener* DORotate(Node* node, Vector3 to, float duration, RotateMode mode = RotateMode::Fast);
Tweener* DOLocalRotate(Node* node, Vector3 to, float duration,
                       RotateMode mode = RotateMode::Fast);
Tweener* DOAnchorPos(RectTransform* rect, Vector2 to, float duration);
Tweener* DOAnchorPosX(RectTransform* rect, float to, float duration);
Tweener* DOAnchorPosY(RectTransform* rect, float to, float duration);
Tweener* DOSizeDelta(RectTransform* rect, Vector2 to, float duration);
Tweener* DOColor(Graphic* graphic, Color to, float duration);
Tweener* DOFade(Graphic* graphic, float alpha, float duration);
// Along the points in world space or in the parent's space.
PathTween* DOPath(Node* node, std::vector<Vector3> points, float duration,
                  PathType type = PathType::Linear, PathMode mode = PathMode::Full3D);
PathTween* DOLocalPath(Node* node, std::vector<Vector3> points, float duration,
                       PathType type = PathType::Linear, PathMode mode = PathMode::Full3D);
// Turn the node (its local angles, the parents' turns not counted) as the path's mode says:
// to face along the path, `lookAhead` of the path ahead; or towards a point in the path's
// space; or towards another node, for as long as it lives.
PathTween* LookAlongPath(PathTween* path, Node* node, float lookAhead, Vector3 forward = {0, 0, 1},
                         Vector3 up = {0, 1, 0});
PathTween* LookAtPoint(PathTween* path, Node* node, Vector3 point, Vector3 forward = {0, 0, 1},
                       Vector3 up = {0, 1, 0});
PathTween* LookAtNode(PathTween* path, Node* node, Node* target, Vector3 forward = {0, 0, 1},
                      Vector3 up = {0, 1, 0});

// Kills the tweens whose target is `target`; returns how many.
int DOKill(Object* target, bool complete = false);

}  // namespace engine
