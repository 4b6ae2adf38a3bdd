#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "keyboard_model/KeyFunction.h"
#include "keys/KeyFilterClient.h"
#include "keys/VHidev.h"
#include "platform/Clock.h"
#include "platform/Shell.h"
#include "storage/Records.h"

// Performs the functions of remapped keys. It owns the key table of the
// current profile (each assignment by key code), loads the key filter with
// it, and performs each withheld key's function when the filter's monitor
// reports the key: another key, a media key or a mouse button on the
// virtual device, a shortcut chord, a macro queued for the device worker, a
// program started, a web page opened, a text typed, a profile switch asked
// for.
//
// Nothing it presses stays held: the virtual device is released whenever
// the table changes, on Shutdown, and after each shortcut and typed text.
//
// Threads: Open, ApplyKeyTable and Shutdown run on the main window thread or
// the device worker, one at a time; never on the monitor thread, which they
// stop and wait for (called there, they do nothing). ExecuteKeyFunction runs
// on the monitor thread. TakeQueuedMacro, IsInTable, LeftOutAssignments and
// MissingAccess may be called from any thread.
class KeyRemapper {
 public:
  // Macro presses beyond this many still waiting are dropped.
  static constexpr size_t kMacroQueueLimit = 256;
  // A type-text key types at most this many characters.
  static constexpr size_t kTypedTextLimit = 1024;

  // All four must outlive the remapper.
  KeyRemapper(KeyFilterClient& filter, VHidev& device, platform::Shell& shell, platform::Clock& clock);
  // Shutdown, and the filter forgets the remapper's callback.
  ~KeyRemapper();
  KeyRemapper(const KeyRemapper&) = delete;
  KeyRemapper& operator=(const KeyRemapper&) = delete;

  // Opens the virtual device (releasing whatever it held), registers
  // ExecuteKeyFunction as the filter's callback (once) and opens the filter.
  // False when either device is unreachable; MissingAccess then holds the
  // devices' texts, one a line.
  bool Open();
  // Empty when the last Open reached both devices.
  std::string MissingAccess() const;

  // Replaces the key table with a profile's assignments (layer 0, in
  // database order) and loads the filter with it; with no assignment the
  // filter's table stays empty and no monitor runs. `otherData` finds the
  // KeyOtherData row (by id) that a type 8–11 assignment names; it is asked
  // here, so the monitor thread never reaches the database.
  void ApplyKeyTable(const std::vector<KeyAssignment>& rows, std::function<bool(int id, KeyOtherData& out)> otherData);
  // Assignments the last ApplyKeyTable could not fit into the filter's 256
  // entries; those keys keep their own function.
  int LeftOutAssignments() const;

  // Stops the monitor, clears the filter's table, empties the key table and
  // releases everything held. Calling it again does nothing.
  void Shutdown();

  // The filter's callback: performs the function of `keyCode`. 0, and
  // nothing done, for a key not in the table; 1 otherwise (the key is taken
  // even when its function does nothing).
  int ExecuteKeyFunction(int kind, int keyCode, bool pressed);
  // Plays shortcut `n` (ShortcutSteps) on the virtual keyboard with 10 ms
  // between steps; every key it presses it also releases.
  void RunShortcutFunction(int n);

  // The oldest macro id queued by a macro key; false when none waits.
  bool TakeQueuedMacro(int& macroId);
  // Called on the monitor thread when a switch-profile key is pressed. It
  // must not apply the table itself (that waits for the monitor thread):
  // it hands the switch to its own thread. Set it before Open.
  void SetProfileSwitchHandler(std::function<void(int profileId)> handler);
  bool IsInTable(int keyCode) const;

 private:
  // One assignment with what performing it needs.
  struct TableEntry {
    KeyAssignment row;
    KeyAction action;
    // The KeyOtherData row of a type 8–11 assignment, when it exists and
    // belongs to a function of that type.
    bool hasOtherData = false;
    KeyOtherData other;
  };

  void Perform(const TableEntry& entry, bool pressed);
  void PerformOtherFunction(const TableEntry& entry);
  void TypeText(const std::string& text);

  KeyFilterClient& m_filter;
  VHidev& m_device;
  platform::Shell& m_shell;
  platform::Clock& m_clock;

  std::mutex m_applyLock;  // Open, ApplyKeyTable, Shutdown
  int m_callbackId = 0;
  bool m_active = false;  // something may be loaded or held

  mutable std::mutex m_tableLock;
  // Entries are shared so that the monitor can perform one after letting go
  // of the lock, while a new table replaces this one.
  std::map<int, std::shared_ptr<const TableEntry>> m_table;
  int m_leftOut = 0;
  std::string m_missingAccess;

  std::mutex m_queueLock;
  std::deque<int> m_macroQueue;

  std::mutex m_handlerLock;
  std::function<void(int)> m_profileSwitch;
};
