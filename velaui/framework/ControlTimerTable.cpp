/*
 * Keeps the id table its header describes. Set re-arms a killed entry under its old id, or takes a
 * new id from NextId. Kill stops the window timer but keeps the entry. Forget and Clear drop
 * entries and free their ids, then stop the window timers once the lock is released.
 */
#include "framework/ControlTimerTable.h"

#include <limits>

#include "backend/WindowSystem.h"

using vela::backend::WindowSystem;

ControlTimerTable::ControlTimerTable(std::initializer_list<UINT> reserved) : m_reserved(reserved) {}

ControlTimerTable::~ControlTimerTable() = default;

bool ControlTimerTable::IsFree(UINT id) const { return id != 0 && !m_reserved.count(id) && !m_taken.count(id); }

UINT ControlTimerTable::NextId() {
  for (UINT tried = 0; tried < kCycle; ++tried) {
    // The counter wraps before the check, so from 239 it becomes 0, which IsFree rejects, and the
    // next round tries 1.
    m_counter = (m_counter + 1) % kCycle;
    if (IsFree(m_counter)) return m_counter;
  }
  // Reached only when the whole cycle is taken; the result is 0 only if every id up to the maximum
  // is taken too.
  for (UINT id = kCycle; id < std::numeric_limits<UINT>::max(); ++id) {
    if (IsFree(id)) return id;
  }
  return 0;
}

int ControlTimerTable::Set(MControl* control, UINT key, UINT elapseMs) {
  if (!m_window) return 0;
  std::lock_guard<std::mutex> guard(m_lock);
  for (Entry& entry : m_entries) {
    if (entry.control == control && entry.key == key) {
      // A running timer is left as it is, so a second Set does not change its period.
      if (!entry.killed) return 0;
      if (!WindowSystem::Get().SetTimer(m_window, entry.id, elapseMs)) return 0;
      entry.killed = false;
      return 1;
    }
  }
  const UINT id = NextId();
  // The id is recorded only after the window accepts the timer, so a refused id stays free.
  if (id == 0 || !WindowSystem::Get().SetTimer(m_window, id, elapseMs)) return 0;
  m_entries.push_back({control, key, id, false});
  m_taken.insert(id);
  return 1;
}

void ControlTimerTable::Kill(MControl* control, UINT key) {
  std::lock_guard<std::mutex> guard(m_lock);
  for (Entry& entry : m_entries) {
    if (entry.control == control && entry.key == key && !entry.killed) {
      WindowSystem::Get().KillTimer(m_window, entry.id);
      entry.killed = true;
    }
  }
}

void ControlTimerTable::Forget(MControl* control) {
  std::vector<UINT> ids;
  {
    std::lock_guard<std::mutex> guard(m_lock);
    for (auto it = m_entries.begin(); it != m_entries.end();) {
      if (it->control == control) {
        ids.push_back(it->id);
        m_taken.erase(it->id);
        it = m_entries.erase(it);
      } else {
        ++it;
      }
    }
  }
  for (UINT id : ids) WindowSystem::Get().KillTimer(m_window, id);
}

void ControlTimerTable::Clear() {
  std::vector<Entry> entries;
  {
    std::lock_guard<std::mutex> guard(m_lock);
    entries.swap(m_entries);
    m_taken.clear();
  }
  for (const Entry& entry : entries) WindowSystem::Get().KillTimer(m_window, entry.id);
}

UINT ControlTimerTable::IdOf(MControl* control, UINT key) {
  std::lock_guard<std::mutex> guard(m_lock);
  for (const Entry& entry : m_entries) {
    if (entry.control == control && entry.key == key) return entry.id;
  }
  return 0;
}

MControl* ControlTimerTable::OwnerOf(UINT id) {
  std::lock_guard<std::mutex> guard(m_lock);
  for (const Entry& entry : m_entries) {
    if (entry.id == id && !entry.killed) return entry.control;
  }
  return nullptr;
}
