#pragma once

#include <cstdint>

#include "keyboard_model/KeyboardLayout.h"

class KeyboardCtrl;
class ModelView;

// Fills `control` with the keyboard picture and keys of the session's
// current model, copied into `layout`, when the model's page flags include
// `pageFlag`; otherwise, or when the model has no readable file, the control
// shows no picture and no keys. Shared by the pages that show the keyboard.
void ShowModelKeyboard(const ModelView& model, KeyboardCtrl& control, uint32_t pageFlag, KeyboardLayout& layout);

// The height a page keeps for the keyboard picture of `layout`: its own, or
// the usual one when the model file gives none.
inline int KeyboardPictureHeight(const KeyboardLayout& layout) { return layout.height > 0 ? layout.height : 330; }
