#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

// One connection mode of one keyboard model of the configuration: how the
// keyboard is recognised when it is plugged in that way.
struct CatalogueEntry {
  uint32_t vendorId = 0;
  uint32_t productId = 0;
  std::string productName;  // empty matches any interface with these ids
  int deviceType = 0;
  int connectionMode = 0;
  std::string interfaceText;  // searched in the upper-case interface identity
};

// The keyboards the device link looks for, in configuration order. Filled
// once when the main window starts and never rebuilt; read afterwards from
// the device worker and the user-interface thread.
class DeviceCatalogue {
 public:
  void Add(const CatalogueEntry& entry);
  std::vector<CatalogueEntry> Entries() const;
  size_t Size() const;

  // The first entry with these ids whose product name is empty or equal to
  // `productName` (case counts). False when none matches.
  bool Match(uint32_t vendorId, uint32_t productId, const std::string& productName, CatalogueEntry& found) const;

 private:
  mutable std::mutex m_lock;
  std::vector<CatalogueEntry> m_entries;
};
