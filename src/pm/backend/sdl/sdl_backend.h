// The SDL2 backend: each top-level window is a borderless native window, driven from one
// display thread of its own.
#pragma once

#include <memory>
#include <string>

#include "pm/backend/backend.h"

namespace korvane::pm {

// Starts SDL's video on a display thread of its own. nullptr, with the reason in *why, when
// there is no display to talk to.
std::unique_ptr<Backend> CreateSdlBackend(std::string* why);

}  // namespace korvane::pm
