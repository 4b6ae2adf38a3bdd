/*
 * Runs the evdev key filter: Open checks uinput, starts listening for udev input events, collects
 * the present event nodes whose HID parent's vendor and product ids are catalogued, checks that
 * each opens read-write, resets the shared state and starts the thread. The thread drives
 * UdevEventLoop through four handlers: which descriptors to poll, a wake-up that applies the
 * latest table or stops, ready descriptors, and hotplug. Request and CancelReads talk to it only
 * through m_lock, m_changed and Wake; table requests carry a version that ApplyTable echoes back.
 */
#include "platform/linux/EvdevKeyFilter.h"

#include <fcntl.h>
#include <libudev.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/linux/EvdevKeyboardNode.h"
#include "platform/linux/UdevHotplugMonitor.h"
#include "platform/linux/UinputAccess.h"

namespace platform {

namespace {

constexpr char kEventNodePrefix[] = "/dev/input/event";

// The length excludes the terminator, so only the prefix is compared: "/dev/input/event3" matches,
// "/dev/input/mouse0" does not.
bool IsEventNode(udev_device* device) {
  const char* node = udev_device_get_devnode(device);
  return node && std::strncmp(node, kEventNodePrefix, sizeof kEventNodePrefix - 1) == 0;
}

}  // namespace

EvdevKeyFilter::EvdevKeyFilter(std::vector<InputCode> codes, DeviceIds keyboards)
    : m_codes(std::move(codes)), m_nextKeyboards(std::move(keyboards)) {}

EvdevKeyFilter::~EvdevKeyFilter() { Close(); }

void EvdevKeyFilter::SetKeyboards(const DeviceIds& keyboards) {
  std::lock_guard<std::mutex> lifetime(m_lifetime);
  m_nextKeyboards = keyboards;
}

// The bus parsed from HID_ID is not compared; a keyboard matches on vendor and product id alone,
// against the ids Open adopted.
bool EvdevKeyFilter::IsCatalogued(udev_device* device) const {
  if (!IsEventNode(device)) return false;
  // Clones and other uinput devices have no HID parent.
  udev_device* hid = udev_device_get_parent_with_subsystem_devtype(device, "hid", nullptr);
  const char* id = hid ? udev_device_get_property_value(hid, "HID_ID") : nullptr;
  unsigned bus = 0;
  uint16_t vendorId = 0, productId = 0;
  if (!id || !ParseHidId(id, bus, vendorId, productId)) return false;
  return std::find(m_keyboards.begin(), m_keyboards.end(), std::pair(vendorId, productId)) != m_keyboards.end();
}

bool EvdevKeyFilter::Open() {
  std::lock_guard<std::mutex> lifetime(m_lifetime);
  // A running filter keeps its keyboards; ids from SetKeyboards are adopted only by an Open after
  // Close.
  if (m_thread.joinable()) return true;
  m_keyboards = m_nextKeyboards;
  // The thread has not started, so the nodes and the loop are still Open's own to tear down.
  const auto fail = [this](const std::string& error) {
    m_nodes.clear();
    m_loop.Close();
    SetError(error);
    return false;
  };
  if (std::string problem = UinputAccessProblem(); !problem.empty()) return fail(problem);

  // Listening starts before the look at what is present, so that nothing
  // plugged in between is missed.
  switch (m_loop.Open("input")) {
    case UdevEventLoop::Failure::kNone:
      break;
    case UdevEventLoop::Failure::kUdev:
      return fail("cannot watch for keyboards: udev is not available");
    case UdevEventLoop::Failure::kMonitor:
      return fail("cannot watch for keyboards: the udev monitor does not start");
    case UdevEventLoop::Failure::kWakeUp:
      return fail(std::string("cannot start the key filter: ") + std::strerror(errno));
  }
  // When enumeration cannot start, Open goes on with no nodes, which is no error.
  if (udev_enumerate* present = udev_enumerate_new(m_loop.Udev())) {
    udev_enumerate_add_match_subsystem(present, "input");
    udev_enumerate_scan_devices(present);
    udev_list_entry* entry;
    udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(present)) {
      if (udev_device* device = udev_device_new_from_syspath(m_loop.Udev(), udev_list_entry_get_name(entry))) {
        if (IsCatalogued(device)) AddNode(device);
        udev_device_unref(device);
      }
    }
    udev_enumerate_unref(present);
  }
  // Nodes are opened only when a table needs them; a node that cannot be
  // opened now would leave the filter without effect then.
  for (const auto& node : m_nodes) {
    const int fd = open(node->DevNode().c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return fail(DescribeKeyboardNodeError(node->DevNode(), errno));
    close(fd);
  }
  {
    std::lock_guard<std::mutex> guard(m_lock);
    m_open = true;
    m_stopping = false;
    m_error.clear();
    m_table.clear();
    m_tableVersion = m_appliedVersion = 0;
    m_queue.clear();
    m_dropped = 0;
  }
  // Without a table, nodes found now or plugged in later are not armed.
  m_nodeTable.clear();
  m_thread = std::thread([this] { Run(); });
  return true;
}

void EvdevKeyFilter::Close() {
  std::lock_guard<std::mutex> lifetime(m_lifetime);
  {
    // Requests stop here, before the thread and the wake-up descriptor go.
    std::lock_guard<std::mutex> guard(m_lock);
    m_open = false;
    m_stopping = true;
    m_table.clear();
    m_queue.clear();
  }
  m_changed.notify_all();
  if (m_thread.joinable()) {
    m_loop.Wake();
    m_thread.join();
  }
  // Nodes are destroyed only after the join, since until then they belong to the thread.
  m_nodes.clear();
  m_nodeTable.clear();
  m_loop.Close();
}

bool EvdevKeyFilter::IsOpen() const {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_open;
}

std::string EvdevKeyFilter::LastError() const {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_error;
}

void EvdevKeyFilter::SetError(const std::string& error) {
  std::lock_guard<std::mutex> guard(m_lock);
  m_error = error;
}

size_t EvdevKeyFilter::DroppedEvents() const {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_dropped;
}

// A table load with m_tableVersion at 3 takes version 4 and waits, with m_lock released, until
// ApplyTable records 4 or more; a stop first makes it return false.
bool EvdevKeyFilter::Request(uint32_t code, std::span<const uint8_t> input, std::span<uint8_t> output) {
  std::unique_lock<std::mutex> lock(m_lock);
  if (!m_open || m_stopping) return false;
  switch (code) {
    case kFilterLoadTable: {
      if (input.size() != kKeyTableBytes && input.size() != kClearTableBytes) return false;
      m_table = KeyTableCodes(input);
      const uint64_t version = ++m_tableVersion;
      m_loop.Wake();
      m_changed.wait(lock, [&] { return m_appliedVersion >= version || m_stopping; });
      return m_appliedVersion >= version;
    }
    // The start codes are accepted and do nothing here.
    case kFilterFirstStart:
    case kFilterSecondStart:
      return true;
    case kFilterReadKeyEvent: {
      if (output.size() != kKeyEventBytes) return false;
      // While CancelReads(true) is in force every read returns false at once, queued events stay
      // for later.
      m_changed.wait(lock, [this] { return !m_open || m_stopping || m_cancelled || !m_queue.empty(); });
      if (!m_open || m_stopping || m_cancelled) return false;
      const auto bytes = EncodeKeyEvent(m_queue.front());
      m_queue.pop_front();
      std::copy(bytes.begin(), bytes.end(), output.begin());
      return true;
    }
    default:
      return false;
  }
}

void EvdevKeyFilter::CancelReads(bool cancelled) {
  {
    std::lock_guard<std::mutex> guard(m_lock);
    m_cancelled = cancelled;
  }
  m_changed.notify_all();
}

// With 4095 queued and three events arriving, the first is queued and two are counted in
// m_dropped.
void EvdevKeyFilter::Queue(const std::vector<FilterKeyEvent>& events) {
  if (events.empty()) return;
  {
    std::lock_guard<std::mutex> guard(m_lock);
    for (const FilterKeyEvent& event : events) {
      // The newest go: what is queued already is a consistent history.
      if (m_queue.size() >= kQueueLimit) {
        ++m_dropped;
      } else {
        m_queue.push_back(event);
      }
    }
  }
  m_changed.notify_all();
}

void EvdevKeyFilter::Run() {
  UdevEventLoop::Handlers handlers;
  // Only armed nodes are polled, each as the node's descriptor followed by its clone's; ReadNodes
  // relies on that pairing.
  handlers.fds = [this](std::vector<pollfd>& fds) {
    for (const auto& node : m_nodes) {
      if (!node->Armed()) continue;
      fds.push_back({node->Fd(), POLLIN, 0});
      fds.push_back({node->CloneFd(), POLLIN, 0});
    }
  };
  // Returning false ends the loop; otherwise each wake-up applies whatever table is newest, so
  // several loads between wake-ups apply once.
  handlers.woken = [this] {
    {
      std::lock_guard<std::mutex> guard(m_lock);
      if (m_stopping) return false;
    }
    ApplyTable();
    return true;
  };
  handlers.ready = [this](std::span<const pollfd> fds) { ReadNodes(fds); };
  handlers.device = [this](udev_device* device) { HandleUdevEvent(device); };
  // A loop that fails records errno and sets m_stopping, so waiting and later requests fail.
  if (m_loop.Run(handlers)) return;
  {
    std::lock_guard<std::mutex> guard(m_lock);
    m_error = std::string("the key filter stopped: ") + std::strerror(errno);
    m_stopping = true;
  }
  m_changed.notify_all();
}

void EvdevKeyFilter::ReadNodes(std::span<const pollfd> fds) {
  // Pairs of a node's and its clone's descriptors, as listed before the
  // wait, each matched to the node that owns it by its descriptor.
  std::vector<FilterKeyEvent> keys;
  std::vector<std::string> gone;
  for (size_t i = 0; i + 1 < fds.size(); i += 2) {
    const auto node = std::find_if(m_nodes.begin(), m_nodes.end(), [&](const auto& n) { return n->Fd() == fds[i].fd; });
    if (node == m_nodes.end()) continue;
    // The clone's descriptor is handled before the keyboard's own events in the same pass.
    if (fds[i + 1].revents & POLLIN) (*node)->ForwardLights();
    // Gone nodes are removed after the pass, so the lookups by descriptor above see the list
    // unchanged and keys already read are queued first.
    if (fds[i].revents && !(*node)->ReadKeyboard(keys)) gone.push_back((*node)->SysPath());
  }
  Queue(keys);
  for (const std::string& sysPath : gone) RemoveNode(sysPath);
}

void EvdevKeyFilter::ApplyTable() {
  uint64_t version;
  {
    std::lock_guard<std::mutex> guard(m_lock);
    // The table is copied so nodes are armed without m_lock, leaving Requests and reads free
    // meanwhile.
    m_nodeTable = m_table;
    version = m_tableVersion;
  }
  std::string error;
  for (const auto& node : m_nodes) {
    node->SetTable(m_nodeTable);
    // An empty table only sets it on each node; armed nodes keep their grab and clone.
    if (!m_nodeTable.empty()) node->Arm(m_codes, m_nodeTable, error);
  }
  {
    std::lock_guard<std::mutex> guard(m_lock);
    // An arming error only updates LastError; the version is still marked applied, so the request
    // returns true.
    if (!error.empty()) m_error = error;
    m_appliedVersion = version;
  }
  m_changed.notify_all();
}

void EvdevKeyFilter::HandleUdevEvent(udev_device* device) {
  const char* action = udev_device_get_action(device);
  if (action && std::strcmp(action, "add") == 0 && IsCatalogued(device)) {
    AddNode(device);
  } else if (action && std::strcmp(action, "remove") == 0) {
    // A remove for a device never added matches nothing and changes nothing.
    RemoveNode(udev_device_get_syspath(device));
  }
}

void EvdevKeyFilter::AddNode(udev_device* device) {
  const std::string sysPath = udev_device_get_syspath(device);
  // A keyboard plugged in during Open can be seen by both the enumeration and the monitor; the
  // second sighting is ignored.
  for (const auto& node : m_nodes) {
    if (node->SysPath() == sysPath) return;
  }
  auto node = std::make_unique<EvdevKeyboardNode>(udev_device_get_devnode(device), sysPath);
  std::string error;
  // A keyboard plugged in while a table is in force is filtered at once.
  if (!m_nodeTable.empty() && !node->Arm(m_codes, m_nodeTable, error)) SetError(error);
  m_nodes.push_back(std::move(node));
}

void EvdevKeyFilter::RemoveNode(const std::string& sysPath) {
  std::erase_if(m_nodes, [&](const auto& node) { return node->SysPath() == sysPath; });
}

}  // namespace platform
