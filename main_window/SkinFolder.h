#pragma once

// Points the UI library at the skin of the program folder. Built, the skin
// sits beside the program file, where the library looks by default;
// installed, it is in the program folder under share/. A program folder
// without a skin (tests point it at bare data folders) changes nothing.
void UseProgramFolderSkin();
