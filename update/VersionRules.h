#pragma once

#include <string>

// When the update server's version texts call for an update.

// Version texts from the server are taken only when 1 to 10 characters
// long; anything else (an empty answer, an error page) is ignored.
bool IsAcceptedVersionText(const std::string& text);

// Whether `offered` (the server's text) replaces `current`: both split at
// "."; a different number of parts always calls for the update, otherwise
// the parts are compared in order by their leading decimal digits and the
// first that differs decides. False when `offered` is not an accepted text.
bool SoftwareUpdateDue(const std::string& current, const std::string& offered);

// The keyboard's firmware version (16 bits) as the server numbers it: its
// hexadecimal digits read back as a decimal number, a hexadecimal letter
// ending it (0x105 -> 105, 0x10A -> 10). -1 for a negative version (none
// could be read).
int FirmwareVersionAsDecimal(int deviceVersion);

// Whether the server's firmware version is newer than the keyboard's.
// False when the device version is negative or `offered` is not accepted.
bool FirmwareUpdateDue(int deviceVersion, const std::string& offered);
