#pragma once

class DeviceLink;
class UpdateChannel;
namespace platform {
class AccessSetup;
class AudioLoopback;
class Clock;
class HotplugMonitor;
class KeyFilterDevice;
class KeyboardRecorder;
class Shell;
class VirtualHidDevice;
}  // namespace platform

// What a session works with; owned by the entry point (or a test) and alive
// for the session's whole life.
struct SessionServices {
  DeviceLink& link;
  platform::HotplugMonitor& hotplug;
  platform::Shell& shell;
  // Remapped keys: the filter that withholds them, the device that performs
  // their functions, and the setup that gives the user access to both.
  platform::KeyFilterDevice& filter;
  platform::VirtualHidDevice& virtualDevice;
  platform::AccessSetup& accessSetup;
  // The keyboards while a macro records.
  platform::KeyboardRecorder& recorder;
  platform::Clock& clock;
  // False: the worker runs only when asked (Settle), for a still picture and
  // for tests that step it themselves.
  bool runWorkerThread = true;
  // What the computer plays, for the music effect; null: it shows nothing.
  platform::AudioLoopback* sound = nullptr;
  // Where update checks and downloads go; null: no update is looked for.
  UpdateChannel* updates = nullptr;
};
