/*
 * Owns the process-wide set of opened keyboard interfaces. Enumerate checks each interface the
 * backend reports against the catalogue and keeps vendor command interfaces in m_entries and
 * interface-3 ones as stream interfaces. SelectDeviceType then narrows which entries the lookup
 * methods see. The command interface is cached until the selection changes or everything is
 * closed. Every method takes the recursive lock, so a caller already holding Lock() across a
 * sequence of reports can still call them.
 */
#include "device/DeviceLink.h"

#include "platform/Clock.h"
#include "platform/HidBackend.h"

namespace {

constexpr uint16_t kVendorUsagePage = 0xFF01;
constexpr uint16_t kVendorUsage = 0x0001;
// Paths are kept in a fixed 1024-byte field by other tools of this keyboard;
// a longer one cannot be a real interface of ours and is skipped.
constexpr size_t kMaxPathLength = 1023;
constexpr char kStreamInterfaceMark[] = "&MI_03";

}  // namespace

DeviceLink& DeviceLink::Get() {
  static DeviceLink link;
  return link;
}

DeviceLink::DeviceLink() = default;

DeviceLink::~DeviceLink() {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  m_open = true;  // close the interfaces whatever state the link is in
  CloseAll();
}

void DeviceLink::SetBackend(platform::HidBackend* backend, platform::Clock* clock) {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  m_open = true;
  // CloseAll does nothing while m_open is false, hence the flag is set just before the call;
  // afterwards m_open is false again, so the link starts closed with the new backend.
  CloseAll();
  m_backend = backend;
  m_clock = clock;
}

std::unique_lock<std::recursive_mutex> DeviceLink::Lock() { return std::unique_lock<std::recursive_mutex>(m_lock); }

platform::Clock& DeviceLink::ProtocolClock() {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  // With no clock given, pauses run on the system clock.
  return m_clock ? *m_clock : platform::SystemClock();
}

void DeviceLink::AddCatalogueEntry(uint32_t vendorId, uint32_t productId, const std::string& productName,
                                   int deviceType, int connectionMode, const std::string& interfaceText) {
  m_catalogue.Add({vendorId, productId, productName, deviceType, connectionMode, interfaceText});
}

void DeviceLink::Enumerate() {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  // Without a backend nothing is opened, and the entries stay as the last CloseAll left them.
  if (!m_backend) return;
  for (const platform::HidInterfaceInfo& info : m_backend->Enumerate()) {
    // Product strings are never read, so only entries without a product
    // name can match.
    CatalogueEntry match;
    if (!m_catalogue.Match(info.vendorId, info.productId, std::string(), match)) continue;
    if (info.path.size() > kMaxPathLength) continue;
    const std::string identity = platform::CanonicalInterfaceIdentity(info);

    // The interface is opened before its usage is checked; the shared pointer survives only if it
    // is stored below.
    std::shared_ptr<platform::HidDevice> device = m_backend->Open(info.path);
    if (!device) continue;
    if (info.usagePage != kVendorUsagePage || info.usage != kVendorUsage) continue;  // closed on leaving scope
    // An interface carrying the interface-3 mark goes only to the stream list, tagged with its
    // model's device type, so it can never become the command interface.
    if (identity.find(kStreamInterfaceMark) != std::string::npos) {
      m_streamInterfaces.emplace_back(match.deviceType, device);
      continue;
    }
    DeviceEntry entry;
    // The index is the entry's position in m_entries; CloseAll clears the vector, so indices
    // restart at 0 on each enumeration.
    entry.index = static_cast<int>(m_entries.size());
    entry.vendorId = info.vendorId;
    entry.productId = info.productId;
    entry.path = info.path;
    entry.identity = identity;
    entry.device = device;
    entry.deviceType = match.deviceType;
    entry.connectionMode = match.connectionMode;
    m_entries.push_back(std::move(entry));
  }
}

void DeviceLink::CloseAll() {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  if (!m_open) return;
  m_open = false;
  // The cached pointer is dropped together with the entries whose devices it points into.
  m_commandInterface = nullptr;
  m_entries.clear();
  m_streamInterfaces.clear();
}

void DeviceLink::SetOpen(bool open) {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  m_open = open;
}

bool DeviceLink::IsOpen() const {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  return m_open;
}

void DeviceLink::SelectDeviceType(int deviceType) {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  m_selectedType = deviceType;
  // Dropping the cache makes the next GetCommandInterface search only among entries of the new
  // type.
  m_commandInterface = nullptr;
}

std::vector<const DeviceEntry*> DeviceLink::SelectedEntries() const {
  std::vector<const DeviceEntry*> selected;
  for (const DeviceEntry& entry : m_entries) {
    // A selected type of 0 lets every entry through.
    if (m_selectedType == 0 || entry.deviceType == m_selectedType) selected.push_back(&entry);
  }
  return selected;
}

platform::HidDevice* DeviceLink::GetCommandInterface() {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  if (m_commandInterface) return m_commandInterface;
  const auto selected = SelectedEntries();
  // Modes are tried in the order 0, 1, 2, and within a mode entries are tried in enumeration
  // order. Example: with entries in modes 2 and 1, mode 0 finds nothing and mode 1 returns the
  // mode-1 entry.
  for (int mode : {0, 1, 2}) {
    for (const DeviceEntry* entry : selected) {
      // The raw pointer stays valid while the entry holding its shared pointer exists; CloseAll
      // and SelectDeviceType clear the cache.
      if (entry->connectionMode == mode) return m_commandInterface = entry->device.get();
    }
  }
  return nullptr;
}

int DeviceLink::GetConnectionMode() {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  const auto selected = SelectedEntries();
  // Cable first, then the second receiver mode before the first: the order
  // in which the keyboard's own tools report them.
  for (int mode : {0, 2, 1}) {
    for (const DeviceEntry* entry : selected) {
      // Example: entries in modes 1 and 2 give 2, because mode 2 is tried before mode 1.
      if (entry->connectionMode == mode) return mode;
    }
  }
  return -1;
}

std::vector<DeviceEntry> DeviceLink::GetEntries() {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  std::vector<DeviceEntry> copy;
  // Copies are returned so the caller can use them after the lock is released.
  for (const DeviceEntry* entry : SelectedEntries()) copy.push_back(*entry);
  return copy;
}

int DeviceLink::FindEntry(uint32_t vendorId, uint32_t productId, const std::string& productName, int connectionMode) {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  for (const DeviceEntry& entry : m_entries) {
    if (entry.vendorId != vendorId || entry.productId != productId || entry.connectionMode != connectionMode) continue;
    // The first entry of these ids and mode decides.
    if (productName.empty() || entry.productString == productName) return entry.index;
    // Any later entry with the same ids and mode is not examined.
    return -1;
  }
  return -1;
}

bool DeviceLink::HasStreamInterface() {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  return SelectedStreamInterface() != nullptr;
}

platform::HidDevice* DeviceLink::SelectedStreamInterface() const {
  for (const auto& [deviceType, device] : m_streamInterfaces) {
    // The first stream interface of the selected type, in enumeration order, is used.
    if (m_selectedType == 0 || deviceType == m_selectedType) return device.get();
  }
  return nullptr;
}
