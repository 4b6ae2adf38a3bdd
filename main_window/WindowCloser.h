#pragma once

#include <initializer_list>
#include <string>

// Posts WM_CLOSE with `code` to every window of the program whose title is
// one of `titles`.
void CloseWindowsTitled(std::initializer_list<const char*> titles, unsigned code = 0);

// Before the device set changes or the close dialog opens: the program's
// small dialogs and menus close (a message box with the Cancel result), the
// key tip and a combo box's drop-down hide.
void CloseOtherWindows();
