/*
 * Keeps the catalogue entries in the order they were added, behind one mutex that every method
 * takes. Entries hands back a copy, so callers can walk it without holding the lock, and Match
 * scans in insertion order, so the first fitting entry wins.
 */
#include "device/DeviceCatalogue.h"

void DeviceCatalogue::Add(const CatalogueEntry& entry) {
  std::lock_guard<std::mutex> guard(m_lock);
  m_entries.push_back(entry);
}

std::vector<CatalogueEntry> DeviceCatalogue::Entries() const {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_entries;
}

size_t DeviceCatalogue::Size() const {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_entries.size();
}

bool DeviceCatalogue::Match(uint32_t vendorId, uint32_t productId, const std::string& productName,
                            CatalogueEntry& found) const {
  std::lock_guard<std::mutex> guard(m_lock);
  for (const CatalogueEntry& entry : m_entries) {
    if (entry.vendorId == vendorId && entry.productId == productId &&
        (entry.productName.empty() || entry.productName == productName)) {
      found = entry;
      return true;
    }
  }
  return false;
}
