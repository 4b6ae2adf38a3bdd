/*
 * Turns key events withheld by the key filter into actions on the virtual input device, the shell
 * or the program. Open creates the device, registers one filter callback and opens the filter.
 * ApplyKeyTable stops the monitor, rebuilds a map from key code to a shared TableEntry, swaps it
 * in and restarts the filter and the monitor. On the monitor thread, ExecuteKeyFunction copies an
 * entry out under m_tableLock and performs it unlocked. m_applyLock serialises Open, ApplyKeyTable
 * and Shutdown.
 */
#include "keys/KeyRemapper.h"

#include <climits>

#include "keys/KeyTable.h"
#include "keys/TextTyping.h"

namespace {

// Pause in milliseconds between consecutive shortcut steps.
constexpr int kShortcutStepPauseMs = 10;

// Only rows of these types make ApplyKeyTable call its otherData look-up.
bool CarriesOtherData(int type) {
  return type == kFunctionLaunch || type == kFunctionWebPage || type == kFunctionText || type == kFunctionProfile;
}

// A profile id written in decimal; anything else is no id.
bool ParseProfileId(const std::string& text, int& id) {
  // Examples: "12" gives 12, while "", "0", "-3" and "1a" give false. The check after each digit
  // keeps value small enough that the next step cannot overflow; "2147483648" fails on its last
  // digit.
  if (text.empty()) return false;
  long long value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
    if (value > INT_MAX) return false;
  }
  if (value == 0) return false;
  id = static_cast<int>(value);
  return true;
}

// Puts a newline between lines, but none while text is still empty, so leading empty lines vanish.
std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) {
    if (!text.empty()) text += '\n';
    text += line;
  }
  return text;
}

}  // namespace

KeyRemapper::KeyRemapper(KeyFilterClient& filter, VHidev& device, platform::Shell& shell, platform::Clock& clock)
    : m_filter(filter), m_device(device), m_shell(shell), m_clock(clock) {}

KeyRemapper::~KeyRemapper() {
  // When active, Shutdown stops the monitor first; RemoveKeyCallback then waits for any running
  // call, so the captured this is not used after destruction.
  Shutdown();
  if (m_callbackId != 0) m_filter.RemoveKeyCallback(m_callbackId);
}

bool KeyRemapper::Open() {
  // ApplyKeyTable holds m_applyLock while it waits for the monitor to end, so the monitor thread
  // taking that lock could deadlock.
  if (m_filter.IsMonitorThread()) return false;
  std::lock_guard<std::mutex> guard(m_applyLock);
  std::vector<std::string> missing;
  // A failed open is only recorded; the callback and the filter are still set up.
  if (m_device.OpenVirtualDevice()) {
    m_device.ReleaseAll();
  } else {
    const std::string why = m_device.LastError();
    missing.push_back(why.empty() ? "The virtual input device cannot be created." : why);
  }
  // The callback is added once and stays registered across Shutdown and later Open calls.
  if (m_callbackId == 0) {
    m_callbackId = m_filter.AddKeyCallback(
        [this](int kind, int keyCode, bool pressed) { return ExecuteKeyFunction(kind, keyCode, pressed); });
  }
  if (!m_filter.OpenFilter()) {
    const std::string why = m_filter.LastError();
    missing.push_back(why.empty() ? "The key filter cannot be opened." : why);
  }
  // Set even after a failure, so a later Shutdown still closes the filter and releases the device.
  m_active = true;
  std::lock_guard<std::mutex> tableGuard(m_tableLock);
  // Returns true only when both opened; each failure adds one line to the stored message.
  m_missingAccess = Joined(missing);
  return missing.empty();
}

std::string KeyRemapper::MissingAccess() const {
  std::lock_guard<std::mutex> guard(m_tableLock);
  return m_missingAccess;
}

void KeyRemapper::ApplyKeyTable(const std::vector<KeyAssignment>& rows,
                                std::function<bool(int id, KeyOtherData& out)> otherData) {
  // Stopping the monitor waits for it; on its own thread that would never end.
  if (m_filter.IsMonitorThread()) return;
  std::lock_guard<std::mutex> guard(m_applyLock);
  // The monitor ends before anything is released: a key it performed after
  // the release would stay held, as its release may mean something else (or
  // nothing) in the new table.
  m_filter.StopKeyMonitor();
  // Results are ignored: a device that failed in Open gets another try, and ReleaseAll runs either
  // way.
  m_device.OpenVirtualDevice();
  m_device.ReleaseAll();
  m_filter.ClearKeyTable();

  int leftOut = 0;
  std::map<int, std::shared_ptr<const TableEntry>> table;
  // KeyTableRows gives indexes into rows and counts the others into leftOut.
  for (size_t at : KeyTableRows(rows, &leftOut)) {
    auto entry = std::make_shared<TableEntry>();
    entry->row = rows[at];
    const KeyAssignment& row = entry->row;
    entry->action =
        DecideKeyAction({row.macro_type, row.macro_value, row.macro_value2, row.macro_value3, row.macro_desc});
    if (CarriesOtherData(row.macro_type) && otherData) {
      // An imported profile names rows of the database it came from: a row
      // of another function type is not this function's (a text must never
      // be started as a program).
      KeyOtherData other;
      // When the look-up fails or the record's type differs, hasOtherData stays false and the
      // other function never runs.
      entry->hasOtherData = otherData(row.macro_value, other) && other.type == row.macro_type;
      if (entry->hasOtherData) entry->other = std::move(other);
    }
    // emplace keeps the first entry for a key code; a later row with the same code does not
    // replace it.
    table.emplace(row.key_code, std::move(entry));
  }
  const bool loaded = !table.empty();
  {
    std::lock_guard<std::mutex> tableGuard(m_tableLock);
    // The old map lands in the local and is destroyed at return, outside the lock. An entry still
    // held elsewhere lives on through its shared_ptr.
    m_table.swap(table);
    m_leftOut = leftOut;
  }
  m_active = true;
  // With no rows, the filter stays cleared and the monitor stays stopped.
  if (!loaded) return;
  // Loads the table before both start requests, and the monitor starts only afterwards.
  m_filter.SetKeyTable(BuildKeyTable(rows));
  m_filter.SendFirstStart();
  m_filter.SendSecondStart();
  m_filter.StartKeyMonitor();
}

int KeyRemapper::LeftOutAssignments() const {
  std::lock_guard<std::mutex> guard(m_tableLock);
  return m_leftOut;
}

void KeyRemapper::Shutdown() {
  if (m_filter.IsMonitorThread()) return;
  std::lock_guard<std::mutex> guard(m_applyLock);
  // Nothing to undo unless Open or ApplyKeyTable ran since the last Shutdown.
  if (!m_active) return;
  // The monitor is stopped before the table is cleared and ReleaseAll runs, so no later event
  // leaves a key held.
  m_filter.CloseFilter();
  {
    std::lock_guard<std::mutex> tableGuard(m_tableLock);
    m_table.clear();
    m_leftOut = 0;
  }
  m_device.ReleaseAll();
  m_active = false;
}

int KeyRemapper::ExecuteKeyFunction(int kind, int keyCode, bool pressed) {
  (void)kind;  // every event of a key in the table is that key's
  // The lock is released before Perform, which may pause or type for long; the copy keeps the
  // entry alive if the map is swapped meanwhile.
  std::shared_ptr<const TableEntry> entry;
  {
    std::lock_guard<std::mutex> guard(m_tableLock);
    const auto found = m_table.find(keyCode);
    // Returning 0 passes the key on to later callbacks, while 1 takes it.
    if (found == m_table.end()) return 0;
    entry = found->second;
  }
  Perform(*entry, pressed);
  return 1;
}

void KeyRemapper::Perform(const TableEntry& entry, bool pressed) {
  const KeyAction& action = entry.action;
  // Press-only actions ignore the release event.
  if (action.pressOnly && !pressed) return;
  switch (action.kind) {
    // The device is reopened on demand, and the event is dropped when it cannot be opened.
    case KeyAction::kKeyboardUsage:
      if (m_device.OpenVirtualDevice()) m_device.SendKeyboardUsage(action.value, pressed);
      return;
    case KeyAction::kConsumerUsage:
      if (m_device.OpenVirtualDevice()) m_device.SendConsumerUsage(action.value, pressed);
      return;
    case KeyAction::kMouseButton:
      if (m_device.OpenVirtualDevice()) m_device.SendMouseButton(action.value, pressed);
      return;
    case KeyAction::kShortcut:
      if (!m_device.OpenVirtualDevice()) return;
      // The whole shortcut runs on the monitor thread, pauses included; ReleaseAll then leaves no
      // step held.
      RunShortcutFunction(action.value);
      m_device.ReleaseAll();
      return;
    case KeyAction::kQueueMacro: {
      std::lock_guard<std::mutex> guard(m_queueLock);
      // Once kMacroQueueLimit ids are waiting, further ones are dropped.
      if (m_macroQueue.size() < kMacroQueueLimit) m_macroQueue.push_back(action.value);
      return;
    }
    case KeyAction::kNone:
      break;
  }
  // Only kNone reaches this line, and only its press runs the other function.
  if (pressed && entry.hasOtherData) PerformOtherFunction(entry);
}

void KeyRemapper::PerformOtherFunction(const TableEntry& entry) {
  switch (entry.row.macro_type) {
    case kFunctionLaunch:
      m_shell.Start(entry.other.param);
      break;
    case kFunctionWebPage:
      m_shell.Open(entry.other.macro_desc);
      break;
    case kFunctionText:
      TypeText(entry.other.macro_desc);
      break;
    case kFunctionProfile: {
      int profileId = 0;
      // An id that is not a positive decimal int is ignored.
      if (!ParseProfileId(entry.other.param, profileId)) break;
      std::function<void(int)> handler;
      {
        std::lock_guard<std::mutex> guard(m_handlerLock);
        // Copied under the lock and called outside it, so the handler may itself call
        // SetProfileSwitchHandler without deadlocking.
        handler = m_profileSwitch;
      }
      if (handler) handler(profileId);
      break;
    }
    default:
      break;
  }
}

void KeyRemapper::TypeText(const std::string& text) {
  if (!m_device.OpenVirtualDevice()) return;
  // No pauses: each report carries the whole keyboard state, so the system
  // sees every press and release in order however fast they come.
  for (const KeyStep& step : keys::detail::TextSteps(text, kTypedTextLimit)) {
    m_device.SendKeyboardUsage(step.usage, step.pressed);
  }
  // Clears anything the steps left pressed.
  m_device.ReleaseAll();
}

void KeyRemapper::RunShortcutFunction(int n) {
  const std::vector<KeyStep> steps = ShortcutSteps(n);
  for (size_t i = 0; i < steps.size(); ++i) {
    // Example: four steps get three pauses, 30 ms in all. The caller has already opened the
    // device.
    if (i > 0) m_clock.PauseMilliseconds(kShortcutStepPauseMs);
    m_device.SendKeyboardUsage(steps[i].usage, steps[i].pressed);
  }
}

bool KeyRemapper::TakeQueuedMacro(int& macroId) {
  std::lock_guard<std::mutex> guard(m_queueLock);
  // Returns false with macroId untouched when the queue is empty; otherwise the oldest id comes
  // out first.
  if (m_macroQueue.empty()) return false;
  macroId = m_macroQueue.front();
  m_macroQueue.pop_front();
  return true;
}

void KeyRemapper::SetProfileSwitchHandler(std::function<void(int profileId)> handler) {
  std::lock_guard<std::mutex> guard(m_handlerLock);
  m_profileSwitch = std::move(handler);
}

bool KeyRemapper::IsInTable(int keyCode) const {
  std::lock_guard<std::mutex> guard(m_tableLock);
  return m_table.count(keyCode) != 0;
}
