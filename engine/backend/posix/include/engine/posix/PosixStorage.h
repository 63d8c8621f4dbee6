// Storage on a POSIX file system. Only code outside the engine core includes this header.
#pragma once

#include <memory>

#include "engine/Storage.h"

namespace engine::posix {

/// Files by path on the local file system. A file is replaced through a temporary file beside it
/// (its name and ".tmp"), synced to the disk and renamed over the old one, so it is durable once
/// replaceFile returns and makeDurable has nothing left to do. What is not a regular file (a
/// folder, a pipe) is never read.
std::unique_ptr<Storage> createStorage();

}  // namespace engine::posix
