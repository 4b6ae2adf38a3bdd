#pragma once

#include <SDL.h>

#include "MMessages.h"

namespace vela::backend {

// The virtual-key code of an SDL key; 0 when the key has none.
UINT VirtualKeyFromSdl(SDL_Keycode key);
// The SDL scancode of a virtual-key code; SDL_SCANCODE_UNKNOWN when none.
SDL_Scancode ScancodeFromVirtualKey(UINT virtualKey);

}  // namespace vela::backend
