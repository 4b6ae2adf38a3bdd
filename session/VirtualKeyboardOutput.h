/*
 * Adapts a VHidev to the MacroOutput interface, so macro playback opens, presses, releases and
 * clears keys on the same virtual device that remapped keys use; each call is forwarded unchanged.
 */
#pragma once

#include "keys/VHidev.h"
#include "macros/MacroPlayer.h"

// Macros play on the same virtual keyboard as remapped keys.
class VirtualKeyboardOutput : public MacroOutput {
 public:
  explicit VirtualKeyboardOutput(VHidev& device) : m_device(device) {}
  bool Open() override { return m_device.OpenVirtualDevice(); }
  void KeyboardUsage(int usage, bool pressed) override { m_device.SendKeyboardUsage(usage, pressed); }
  void ConsumerUsage(int usage, bool pressed) override { m_device.SendConsumerUsage(usage, pressed); }
  void ReleaseAll() override { m_device.ReleaseAll(); }

 private:
  VHidev& m_device;
};
