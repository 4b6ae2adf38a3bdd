/*
 * Converts between SDL keycodes and Win32 virtual-key codes. Letters, digits, function keys and
 * keypad digits go by range arithmetic, and every other key goes through one shared table searched
 * in either direction.
 */
#include "VirtualKeys.h"

namespace vela::backend {

namespace {

struct KeyPair {
  SDL_Keycode sdl;
  UINT vk;
};

// Several SDL keys share one virtual key (both Enter keys, left and right Shift, Ctrl and Alt), so
// the reverse search takes the first pair listed: VK_SHIFT maps back to SDLK_LSHIFT and VK_RETURN
// to SDLK_RETURN.
constexpr KeyPair kKeys[] = {
    {SDLK_BACKSPACE, VK_BACK},   {SDLK_TAB, VK_TAB},           {SDLK_RETURN, VK_RETURN},
    {SDLK_KP_ENTER, VK_RETURN},  {SDLK_PAUSE, VK_PAUSE},       {SDLK_CAPSLOCK, VK_CAPITAL},
    {SDLK_ESCAPE, VK_ESCAPE},    {SDLK_SPACE, VK_SPACE},       {SDLK_PAGEUP, VK_PRIOR},
    {SDLK_PAGEDOWN, VK_NEXT},    {SDLK_END, VK_END},           {SDLK_HOME, VK_HOME},
    {SDLK_LEFT, VK_LEFT},        {SDLK_UP, VK_UP},             {SDLK_RIGHT, VK_RIGHT},
    {SDLK_DOWN, VK_DOWN},        {SDLK_PRINTSCREEN, VK_SNAPSHOT}, {SDLK_INSERT, VK_INSERT},
    {SDLK_DELETE, VK_DELETE},    {SDLK_LGUI, VK_LWIN},         {SDLK_RGUI, VK_RWIN},
    {SDLK_APPLICATION, VK_APPS}, {SDLK_KP_MULTIPLY, VK_MULTIPLY}, {SDLK_KP_PLUS, VK_ADD},
    {SDLK_KP_MINUS, VK_SUBTRACT}, {SDLK_KP_PERIOD, VK_DECIMAL}, {SDLK_KP_DIVIDE, VK_DIVIDE},
    {SDLK_NUMLOCKCLEAR, VK_NUMLOCK}, {SDLK_SCROLLLOCK, VK_SCROLL}, {SDLK_LSHIFT, VK_SHIFT},
    {SDLK_RSHIFT, VK_SHIFT},     {SDLK_LCTRL, VK_CONTROL},     {SDLK_RCTRL, VK_CONTROL},
    {SDLK_LALT, VK_MENU},        {SDLK_RALT, VK_MENU},         {SDLK_SEMICOLON, VK_OEM_1},
    {SDLK_EQUALS, VK_OEM_PLUS},  {SDLK_COMMA, VK_OEM_COMMA},   {SDLK_MINUS, VK_OEM_MINUS},
    {SDLK_PERIOD, VK_OEM_PERIOD}, {SDLK_SLASH, VK_OEM_2},      {SDLK_BACKQUOTE, VK_OEM_3},
    {SDLK_LEFTBRACKET, VK_OEM_4}, {SDLK_BACKSLASH, VK_OEM_5},  {SDLK_RIGHTBRACKET, VK_OEM_6},
    {SDLK_QUOTE, VK_OEM_7},
};

}  // namespace

UINT VirtualKeyFromSdl(SDL_Keycode key) {
  // Letters give upper-case ASCII: SDLK_c gives 'A' + 2, that is 'C'.
  if (key >= SDLK_a && key <= SDLK_z) return 'A' + (key - SDLK_a);
  if (key >= SDLK_0 && key <= SDLK_9) return '0' + (key - SDLK_0);
  if (key >= SDLK_F1 && key <= SDLK_F12) return VK_F1 + (key - SDLK_F1);
  // Example: SDLK_KP_5 gives VK_NUMPAD0 + 1 + 4, which is VK_NUMPAD5. SDL numbers keypad 0 after
  // keypad 9, so it needs its own case.
  if (key >= SDLK_KP_1 && key <= SDLK_KP_9) return VK_NUMPAD0 + 1 + (key - SDLK_KP_1);
  if (key == SDLK_KP_0) return VK_NUMPAD0;
  for (const KeyPair& pair : kKeys) {
    if (pair.sdl == key) return pair.vk;
  }
  return 0;
}

// Finds the SDL keycode for the virtual key, then lets SDL find the scancode for the current
// layout. Codes that neither the ranges nor the table cover give SDL_SCANCODE_UNKNOWN.
SDL_Scancode ScancodeFromVirtualKey(UINT vk) {
  SDL_Keycode key = SDLK_UNKNOWN;
  if (vk >= 'A' && vk <= 'Z') key = SDLK_a + static_cast<SDL_Keycode>(vk - 'A');
  else if (vk >= '0' && vk <= '9') key = SDLK_0 + static_cast<SDL_Keycode>(vk - '0');
  else if (vk >= VK_F1 && vk <= VK_F12) key = SDLK_F1 + static_cast<SDL_Keycode>(vk - VK_F1);
  else {
    for (const KeyPair& pair : kKeys) {
      if (pair.vk == vk) {
        key = pair.sdl;
        break;
      }
    }
  }
  return key == SDLK_UNKNOWN ? SDL_SCANCODE_UNKNOWN : SDL_GetScancodeFromKey(key);
}

}  // namespace vela::backend
