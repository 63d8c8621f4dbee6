// The scene dump: a node tree as JSON, for replay scripts and bug reports.
#pragma once

#include <string>

namespace engine {

class Node;

/// `root` and everything under it as JSON, one object per node with exactly the keys "type"
/// (class name without namespace), "picture" (file name or null), "x", "y" (position in the
/// parent's space), "scaleX", "scaleY", "rotation" (degrees), "opacity" (0-255), "visible", "z",
/// "actions" (running count) and "children" (in draw order). Numbers in their shortest form;
/// `null` for no root.
std::string dumpScene(const Node* root);

/// What the stage shows, as dumpScene writes it: the running scene, and while an overlay is
/// shown, the overlay as the scene's last child (it is drawn above them all).
std::string dumpStage();

}  // namespace engine
