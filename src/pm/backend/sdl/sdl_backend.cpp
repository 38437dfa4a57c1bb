#include "pm/backend/sdl/sdl_backend.h"

namespace korvane::pm {

std::unique_ptr<Backend> CreateSdlBackend(std::string* why) {
  if (why != nullptr) *why = "the sdl backend is not built yet";
  return nullptr;
}

}  // namespace korvane::pm
