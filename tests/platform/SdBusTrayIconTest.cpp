// The tray icon on a D-Bus session bus of the test's own (a dbus-daemon with
// its socket in a temporary folder), read and clicked the way a desktop's
// tray does it, with a StatusNotifierWatcher written here standing for the
// tray (and one that has hung); the tooltip's cutting; and the simulated
// tray.

#include <gtest/gtest.h>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/linux/SdBusTrayIcon.h"
#include "platform/sim/SimTrayIcon.h"
#include "support/ChildProcess.h"
#include "support/TempDir.h"

namespace {

using namespace test_process;
using platform::SdBusTrayIcon;
using platform::TrayIcon;

constexpr char kWatcherName[] = "org.kde.StatusNotifierWatcher";
constexpr char kWatcherPath[] = "/StatusNotifierWatcher";
constexpr char kWatcherInterface[] = "org.kde.StatusNotifierWatcher";
constexpr char kItemPath[] = "/StatusNotifierItem";
constexpr char kItemInterface[] = "org.kde.StatusNotifierItem";
constexpr char kMenuPath[] = "/MenuBar";
constexpr char kMenuInterface[] = "com.canonical.dbusmenu";

struct BusClose {
  void operator()(sd_bus* bus) const { sd_bus_flush_close_unref(bus); }
};
using Bus = std::unique_ptr<sd_bus, BusClose>;

struct MessageUnref {
  void operator()(sd_bus_message* message) const { sd_bus_message_unref(message); }
};
using Message = std::unique_ptr<sd_bus_message, MessageUnref>;

Bus Connect(const std::string& address) {
  sd_bus* bus = nullptr;
  if (sd_bus_new(&bus) < 0) return nullptr;
  Bus owned(bus);
  if (sd_bus_set_address(bus, address.c_str()) < 0 || sd_bus_set_bus_client(bus, 1) < 0 || sd_bus_start(bus) < 0) {
    return nullptr;
  }
  return owned;
}

// A session bus of the test's own, ended with the test (or by the kernel
// when the test dies first).
class PrivateBus {
 public:
  explicit PrivateBus(const TempDir& dir) : m_dir(dir.Path()) {}
  bool Start() {
    m_daemon =
        Child({"dbus-daemon", "--session", "--nofork", "--nosyslog", "--address=" + Address(), "--print-address=1"}, {},
              m_dir + "/dbus.log");
    return m_daemon.Started() &&
           WaitUntil([&] { return !m_daemon.Running() || !ReadWholeFile(m_dir + "/dbus.log").empty(); }) &&
           m_daemon.Running();
  }
  std::string Address() const { return "unix:path=" + m_dir + "/bus"; }
  std::string Log() const { return ReadWholeFile(m_dir + "/dbus.log"); }

 private:
  std::string m_dir;
  Child m_daemon;
};

// The desktop's tray as the item sees it: owns the watcher's name, keeps the
// names items register, and says whether a host shows them. Runs on a
// connection and a thread of its own.
class Watcher {
 public:
  Watcher(const std::string& address, bool hostRegistered) : m_hostRegistered(hostRegistered) {
    m_bus = Connect(address);
    m_wake = eventfd(0, EFD_CLOEXEC);
    if (!m_bus || m_wake < 0 ||
        sd_bus_add_object_vtable(m_bus.get(), nullptr, kWatcherPath, kWatcherInterface, Vtable(), this) < 0 ||
        sd_bus_request_name(m_bus.get(), kWatcherName, 0) < 0) {
      m_bus.reset();
      return;
    }
    m_thread = std::thread([this] { Run(); });
  }
  ~Watcher() {
    if (m_thread.joinable()) {
      m_stop = true;
      Wake();
      m_thread.join();
    }
    if (m_wake >= 0) close(m_wake);
  }
  bool Running() const { return m_thread.joinable(); }
  std::vector<std::string> Items() const {
    std::lock_guard lock(m_lock);
    return m_items;
  }
  bool Has(const std::string& item) const {
    const auto items = Items();
    return std::find(items.begin(), items.end(), item) != items.end();
  }
  // A host starts or ends, and the watcher says so.
  void SetHost(bool registered) {
    {
      std::lock_guard lock(m_busLock);
      m_hostRegistered = registered;
      sd_bus_emit_signal(m_bus.get(), kWatcherPath, kWatcherInterface,
                         registered ? "StatusNotifierHostRegistered" : "StatusNotifierHostUnregistered", "");
    }
    Wake();
  }

 private:
  void Wake() {
    const uint64_t one = 1;
    [[maybe_unused]] ssize_t ignored = write(m_wake, &one, sizeof one);
  }
  void Run() {
    while (!m_stop) {
      pollfd fds[2] = {{-1, 0, 0}, {m_wake, POLLIN, 0}};
      {
        std::lock_guard lock(m_busLock);
        const int r = sd_bus_process(m_bus.get(), nullptr);
        if (r < 0) return;
        if (r > 0) continue;
        fds[0] = {sd_bus_get_fd(m_bus.get()), static_cast<short>(sd_bus_get_events(m_bus.get())), 0};
      }
      poll(fds, 2, -1);
      if (fds[1].revents) {
        uint64_t count;
        [[maybe_unused]] ssize_t ignored = read(m_wake, &count, sizeof count);
      }
    }
  }

  static int Register(sd_bus_message* message, void* userdata, sd_bus_error*) {
    auto* self = static_cast<Watcher*>(userdata);
    const char* service = nullptr;
    const int r = sd_bus_message_read(message, "s", &service);
    if (r < 0) return r;
    {
      std::lock_guard lock(self->m_lock);
      self->m_items.push_back(service);
    }
    return sd_bus_reply_method_return(message, "");
  }
  static int Property(sd_bus*, const char*, const char*, const char* property, sd_bus_message* reply, void* userdata,
                      sd_bus_error*) {
    auto* self = static_cast<Watcher*>(userdata);
    const std::string name = property;
    if (name == "IsStatusNotifierHostRegistered") return sd_bus_message_append(reply, "b", self->m_hostRegistered);
    if (name == "ProtocolVersion") return sd_bus_message_append(reply, "i", 0);
    int r = sd_bus_message_open_container(reply, 'a', "s");
    for (const auto& item : self->Items()) {
      if (r >= 0) r = sd_bus_message_append(reply, "s", item.c_str());
    }
    return r < 0 ? r : sd_bus_message_close_container(reply);
  }
  static const sd_bus_vtable* Vtable() {
    static const sd_bus_vtable vtable[] = {
        SD_BUS_VTABLE_START(0),
        SD_BUS_METHOD("RegisterStatusNotifierItem", "s", "", Register, SD_BUS_VTABLE_UNPRIVILEGED),
        SD_BUS_PROPERTY("IsStatusNotifierHostRegistered", "b", Property, 0, 0),
        SD_BUS_PROPERTY("RegisteredStatusNotifierItems", "as", Property, 0, 0),
        SD_BUS_PROPERTY("ProtocolVersion", "i", Property, 0, SD_BUS_VTABLE_PROPERTY_CONST),
        SD_BUS_SIGNAL("StatusNotifierHostRegistered", "", 0),
        SD_BUS_SIGNAL("StatusNotifierHostUnregistered", "", 0),
        SD_BUS_VTABLE_END,
    };
    return vtable;
  }

  std::mutex m_busLock;  // the bus, and the host flag its answers read
  int m_hostRegistered;
  Bus m_bus;
  int m_wake = -1;
  std::atomic<bool> m_stop{false};
  std::thread m_thread;
  mutable std::mutex m_lock;
  std::vector<std::string> m_items;
};

// A watcher that has hung: it owns the name and never reads its connection,
// so every call to it waits until the caller gives up.
class HangingWatcher {
 public:
  explicit HangingWatcher(const std::string& address) : m_bus(Connect(address)) {
    if (m_bus && sd_bus_request_name(m_bus.get(), kWatcherName, 0) < 0) m_bus.reset();
  }
  bool Running() const { return m_bus != nullptr; }

 private:
  Bus m_bus;
};

// What the handlers saw, from the tray's thread.
struct Recorder {
  mutable std::mutex lock;
  std::vector<int> commands;
  int activations = 0;
  std::vector<std::string> threads;

  TrayIcon::Handlers Handlers() {
    return {[this] { Note(-1); }, [this](int command) { Note(command); }};
  }
  void Note(int command) {
    char name[16] = {};
    pthread_getname_np(pthread_self(), name, sizeof name);
    std::lock_guard guard(lock);
    threads.push_back(name);
    if (command < 0) {
      ++activations;
    } else {
      commands.push_back(command);
    }
  }
  std::vector<int> Commands() const {
    std::lock_guard guard(lock);
    return commands;
  }
  int Activations() const {
    std::lock_guard guard(lock);
    return activations;
  }
};

struct Pixmap {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> bytes;
};

// a(iiay), the first image only.
Pixmap ReadPixmap(sd_bus_message* message) {
  Pixmap pixmap;
  if (sd_bus_message_enter_container(message, 'a', "(iiay)") <= 0) return pixmap;
  if (sd_bus_message_enter_container(message, 'r', "iiay") > 0) {
    const void* data = nullptr;
    size_t size = 0;
    if (sd_bus_message_read(message, "ii", &pixmap.width, &pixmap.height) >= 0 &&
        sd_bus_message_read_array(message, 'y', &data, &size) >= 0) {
      const auto* bytes = static_cast<const uint8_t*>(data);
      pixmap.bytes.assign(bytes, bytes + size);
    }
    sd_bus_message_exit_container(message);
  }
  sd_bus_message_exit_container(message);
  return pixmap;
}

struct MenuItem {
  int id = -1;
  std::map<std::string, std::string> properties;  // flags as "true" / "false"
  std::vector<MenuItem> children;
};

// (ia{sv}av)
MenuItem ReadMenuItem(sd_bus_message* message) {
  MenuItem item;
  if (sd_bus_message_enter_container(message, 'r', "ia{sv}av") <= 0) return item;
  sd_bus_message_read(message, "i", &item.id);
  sd_bus_message_enter_container(message, 'a', "{sv}");
  while (sd_bus_message_enter_container(message, 'e', "sv") > 0) {
    const char* name = nullptr;
    const char* contents = nullptr;
    sd_bus_message_read(message, "s", &name);
    sd_bus_message_peek_type(message, nullptr, &contents);
    std::string value;
    if (std::string(contents) == "b") {
      int flag = 0;
      sd_bus_message_read(message, "v", "b", &flag);
      value = flag ? "true" : "false";
    } else {
      const char* text = nullptr;
      sd_bus_message_read(message, "v", "s", &text);
      value = text ? text : "";
    }
    item.properties[name] = value;
    sd_bus_message_exit_container(message);
  }
  sd_bus_message_exit_container(message);
  sd_bus_message_enter_container(message, 'a', "v");
  while (sd_bus_message_enter_container(message, 'v', "(ia{sv}av)") > 0) {
    item.children.push_back(ReadMenuItem(message));
    sd_bus_message_exit_container(message);
  }
  sd_bus_message_exit_container(message);
  sd_bus_message_exit_container(message);
  return item;
}

TrayIcon::Image TwoByOneIcon() { return {2, 1, {0x80FF2010u, 0xFF0000FFu}}; }

const std::vector<TrayIcon::MenuEntry> kMenu = {{10, "Show window"}, {20, "Exit"}};

class SdBusTrayIconTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (FindProgram("dbus-daemon").empty()) GTEST_SKIP() << "dbus-daemon is not installed";
    ASSERT_TRUE(m_bus.Start()) << m_bus.Log();
    m_client = Connect(m_bus.Address());
    ASSERT_TRUE(m_client);
  }

  // Shows the icon with kMenu and waits until the watcher has it.
  void ShowAndRegister(SdBusTrayIcon& tray, Watcher& watcher, const std::string& tooltip = "Clavio") {
    ASSERT_TRUE(watcher.Running());
    ASSERT_TRUE(tray.Show(TwoByOneIcon(), tooltip, kMenu, m_recorder.Handlers())) << tray.LastError();
    ASSERT_TRUE(WaitUntil([&] { return watcher.Has(tray.BusName()); })) << tray.BusName();
  }

  std::string StringProperty(const std::string& service, const char* property) {
    char* value = nullptr;
    sd_bus_error error = SD_BUS_ERROR_NULL;
    const int r = sd_bus_get_property_string(m_client.get(), service.c_str(), kItemPath, kItemInterface, property,
                                             &error, &value);
    sd_bus_error_free(&error);
    std::string text = r >= 0 && value ? value : "<" + std::string(property) + " unreadable>";
    free(value);
    return text;
  }

  // The reply, entered into the property's variant.
  Message Property(const std::string& service, const char* property, const char* type) {
    sd_bus_message* reply = nullptr;
    sd_bus_error error = SD_BUS_ERROR_NULL;
    sd_bus_get_property(m_client.get(), service.c_str(), kItemPath, kItemInterface, property, &error, &reply, type);
    sd_bus_error_free(&error);
    return Message(reply);
  }

  // The revision and the whole menu.
  std::pair<uint32_t, MenuItem> Layout(const std::string& service) {
    sd_bus_message* raw = nullptr;
    sd_bus_error error = SD_BUS_ERROR_NULL;
    const int r = sd_bus_call_method(m_client.get(), service.c_str(), kMenuPath, kMenuInterface, "GetLayout", &error,
                                     &raw, "iias", 0, -1, 0);
    EXPECT_GE(r, 0) << (error.message ? error.message : "");
    sd_bus_error_free(&error);
    Message reply(raw);
    uint32_t revision = 0;
    if (r < 0 || sd_bus_message_read(raw, "u", &revision) < 0) return {};
    return {revision, ReadMenuItem(raw)};
  }

  // Calls a method of the item or its menu; its error's name, empty on
  // success.
  template <typename... Args>
  std::string Call(const std::string& service, const char* path, const char* interface, const char* method,
                   const char* types, Args... args) {
    sd_bus_error error = SD_BUS_ERROR_NULL;
    const int r =
        sd_bus_call_method(m_client.get(), service.c_str(), path, interface, method, &error, nullptr, types, args...);
    std::string name = r < 0 ? (error.name ? error.name : "failed") : "";
    sd_bus_error_free(&error);
    return name;
  }

  std::string Click(const std::string& service, int id) {
    return Call(service, kMenuPath, kMenuInterface, "Event", "isvu", id, "clicked", "s", "", 0u);
  }

  bool NameHasOwner(const std::string& name) {
    sd_bus_message* raw = nullptr;
    int owned = 0;
    if (sd_bus_call_method(m_client.get(), "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                           "NameHasOwner", nullptr, &raw, "s", name.c_str()) >= 0) {
      sd_bus_message_read(raw, "b", &owned);
    }
    sd_bus_message_unref(raw);
    return owned != 0;
  }

  TempDir m_dir;
  PrivateBus m_bus{m_dir};
  Bus m_client;
  Recorder m_recorder;
};

TEST_F(SdBusTrayIconTest, Show_OffersTitleTooltipIconAndMenuToTheWatcher) {
  Watcher watcher(m_bus.Address(), true);
  SdBusTrayIcon tray(m_bus.Address());
  std::string longName;
  while (longName.size() < 200) longName += "Keyboard " + std::to_string(longName.size()) + " ";
  longName.resize(200);
  ShowAndRegister(tray, watcher, longName);
  const std::string item = tray.BusName();
  EXPECT_EQ(item.rfind("org.kde.StatusNotifierItem-" + std::to_string(getpid()) + "-", 0), 0u) << item;

  EXPECT_EQ(StringProperty(item, "Title"), longName.substr(0, 127));
  EXPECT_EQ(StringProperty(item, "Category"), "ApplicationStatus");
  EXPECT_EQ(StringProperty(item, "Status"), "Active");
  Message menu = Property(item, "Menu", "o");
  const char* menuPath = nullptr;
  ASSERT_TRUE(menu);
  ASSERT_GE(sd_bus_message_read(menu.get(), "o", &menuPath), 0);
  EXPECT_STREQ(menuPath, "/MenuBar");

  // 0x80FF2010 goes out as 80 FF 20 10, whatever this machine's byte order.
  const std::vector<uint8_t> bytes = {0x80, 0xFF, 0x20, 0x10, 0xFF, 0x00, 0x00, 0xFF};
  Message icon = Property(item, "IconPixmap", "a(iiay)");
  ASSERT_TRUE(icon);
  const Pixmap pixmap = ReadPixmap(icon.get());
  EXPECT_EQ(pixmap.width, 2);
  EXPECT_EQ(pixmap.height, 1);
  EXPECT_EQ(pixmap.bytes, bytes);

  Message tooltip = Property(item, "ToolTip", "(sa(iiay)ss)");
  ASSERT_TRUE(tooltip);
  const char *iconName = nullptr, *title = nullptr, *description = nullptr;
  ASSERT_GT(sd_bus_message_enter_container(tooltip.get(), 'r', "sa(iiay)ss"), 0);
  ASSERT_GE(sd_bus_message_read(tooltip.get(), "s", &iconName), 0);
  EXPECT_EQ(ReadPixmap(tooltip.get()).bytes, bytes);
  ASSERT_GE(sd_bus_message_read(tooltip.get(), "ss", &title, &description), 0);
  EXPECT_EQ(title, longName.substr(0, 127));

  const auto [revision, root] = Layout(item);
  EXPECT_EQ(root.id, 0);
  EXPECT_EQ(root.properties.at("children-display"), "submenu");
  ASSERT_EQ(root.children.size(), 2u);
  EXPECT_EQ(root.children[0].id, 1);
  EXPECT_EQ(root.children[0].properties.at("label"), "Show window");
  EXPECT_EQ(root.children[0].properties.at("enabled"), "true");
  EXPECT_EQ(root.children[1].id, 2);
  EXPECT_EQ(root.children[1].properties.at("label"), "Exit");
}

TEST_F(SdBusTrayIconTest, MenuClicksAndActivation_RunTheHandlersOnTheTrayThread) {
  Watcher watcher(m_bus.Address(), true);
  SdBusTrayIcon tray(m_bus.Address());
  ShowAndRegister(tray, watcher);
  const std::string item = tray.BusName();

  EXPECT_EQ(Click(item, 2), "");
  EXPECT_EQ(Click(item, 1), "");
  // Not a command: the menu itself, an event other than a click.
  EXPECT_EQ(Click(item, 0), "");
  EXPECT_EQ(Call(item, kMenuPath, kMenuInterface, "Event", "isvu", 1, "hovered", "s", "", 0u), "");
  EXPECT_EQ(Click(item, 3), SD_BUS_ERROR_INVALID_ARGS);
  EXPECT_EQ(Call(item, kItemPath, kItemInterface, "Activate", "ii", 5, 5), "");
  EXPECT_EQ(Call(item, kItemPath, kItemInterface, "SecondaryActivate", "ii", 5, 5), "");
  EXPECT_EQ(Call(item, kItemPath, kItemInterface, "Scroll", "is", 1, "vertical"), "");

  ASSERT_TRUE(WaitUntil([&] { return m_recorder.Commands().size() >= 2 && m_recorder.Activations() >= 2; }));
  // Everything above was answered before this call is, so it has been
  // handed to the handlers too once they have run.
  EXPECT_EQ(Call(item, kItemPath, kItemInterface, "ContextMenu", "ii", 0, 0), "");
  EXPECT_EQ(m_recorder.Commands(), (std::vector<int>{20, 10}));
  EXPECT_EQ(m_recorder.Activations(), 2);
  std::lock_guard guard(m_recorder.lock);
  for (const auto& thread : m_recorder.threads) EXPECT_EQ(thread, "Tray");
}

TEST_F(SdBusTrayIconTest, SetMenu_EmitsLayoutUpdated_AndTheLayoutShowsTheNewTexts) {
  Watcher watcher(m_bus.Address(), true);
  SdBusTrayIcon tray(m_bus.Address());
  ShowAndRegister(tray, watcher);
  const std::string item = tray.BusName();
  const uint32_t before = Layout(item).first;

  std::atomic<uint32_t> announced{0};
  sd_bus_slot* slot = nullptr;
  ASSERT_GE(sd_bus_match_signal(
                m_client.get(), &slot, nullptr, kMenuPath, kMenuInterface, "LayoutUpdated",
                [](sd_bus_message* message, void* userdata, sd_bus_error*) {
                  uint32_t revision = 0;
                  if (sd_bus_message_read(message, "u", &revision) >= 0) {
                    static_cast<std::atomic<uint32_t>*>(userdata)->store(revision);
                  }
                  return 0;
                },
                &announced),
            0);
  tray.SetMenu({{10, "Fenster zeigen"}, {20, "Profile_2"}});
  ASSERT_TRUE(WaitUntil([&] {
    while (sd_bus_process(m_client.get(), nullptr) > 0) {
    }
    if (announced == 0) sd_bus_wait(m_client.get(), 50'000);
    return announced != 0;
  }));
  sd_bus_slot_unref(slot);

  const auto [revision, root] = Layout(item);
  EXPECT_GT(announced, before);
  EXPECT_EQ(revision, announced);
  ASSERT_EQ(root.children.size(), 2u);
  EXPECT_EQ(root.children[0].properties.at("label"), "Fenster zeigen");
  // One underscore would mark the next letter as the access key.
  EXPECT_EQ(root.children[1].properties.at("label"), "Profile__2");
  EXPECT_EQ(Click(item, 2), "");
  ASSERT_TRUE(WaitUntil([&] { return !m_recorder.Commands().empty(); }));
  EXPECT_EQ(m_recorder.Commands(), std::vector<int>{20});
}

TEST_F(SdBusTrayIconTest, WatcherStartedAfterShow_GetsTheRegistration) {
  SdBusTrayIcon tray(m_bus.Address());
  ASSERT_TRUE(tray.Show(TwoByOneIcon(), "Clavio", kMenu, m_recorder.Handlers())) << tray.LastError();
  EXPECT_FALSE(tray.HostPresent());
  Watcher watcher(m_bus.Address(), true);
  ASSERT_TRUE(watcher.Running());
  EXPECT_TRUE(WaitUntil([&] { return watcher.Has(tray.BusName()); }));
  EXPECT_TRUE(WaitUntil([&] { return tray.HostPresent(); }));
}

TEST_F(SdBusTrayIconTest, HostPresent_FollowsTheWatcherAndItsHost) {
  // Asked before the icon is shown, the tray follows the bus all the same.
  for (const bool shown : {false, true}) {
    SCOPED_TRACE(shown ? "shown" : "not shown");
    SdBusTrayIcon tray(m_bus.Address());
    if (shown) {
      ASSERT_TRUE(tray.Show(TwoByOneIcon(), "Clavio", kMenu, {})) << tray.LastError();
    }
    EXPECT_FALSE(tray.HostPresent()) << "no watcher";
    {
      Watcher watcher(m_bus.Address(), true);
      ASSERT_TRUE(watcher.Running());
      EXPECT_TRUE(WaitUntil([&] { return tray.HostPresent(); })) << "a watcher with a host";
      // The watcher stays; only what it says of its host changes.
      watcher.SetHost(false);
      EXPECT_TRUE(WaitUntil([&] { return !tray.HostPresent(); })) << "the host ended";
      watcher.SetHost(true);
      EXPECT_TRUE(WaitUntil([&] { return tray.HostPresent(); })) << "a host again";
    }
    EXPECT_TRUE(WaitUntil([&] { return !tray.HostPresent(); })) << "the watcher ended";
    EXPECT_EQ(tray.LastError(), "");
  }
}

TEST_F(SdBusTrayIconTest, WatcherThatNeverAnswers_HoldsUpNoCallOfTheCaller) {
  const auto start = std::chrono::steady_clock::now();
  HangingWatcher watcher(m_bus.Address());
  ASSERT_TRUE(watcher.Running());
  SdBusTrayIcon tray(m_bus.Address());
  const bool shown = tray.Show(TwoByOneIcon(), "Clavio", kMenu, {});
  tray.SetMenu({{10, "Fenster zeigen"}, {20, "Exit"}});
  tray.HostPresent();
  // sd-bus waits 25 s for an answer unless told otherwise.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
  ASSERT_TRUE(shown) << tray.LastError();

  // The bus daemon answered the tray's question for the watcher before it
  // took the item's name, and so before it passes on this call: answered,
  // it shows the tray's thread has heard the watcher is there, and serves
  // the bus while the watcher hangs.
  ASSERT_TRUE(WaitUntil([&] { return NameHasOwner(tray.BusName()); }));
  const auto [revision, root] = Layout(tray.BusName());
  ASSERT_EQ(root.children.size(), 2u);
  EXPECT_EQ(root.children[0].properties.at("label"), "Fenster zeigen");
  EXPECT_FALSE(tray.HostPresent());
}

TEST(SdBusTrayIconNoBusTest, NoBusAtTheAddress_ShowFailsWithAReason) {
  TempDir dir;
  SdBusTrayIcon tray("unix:path=" + dir.File("no-bus-here"));
  EXPECT_FALSE(tray.HostPresent());
  EXPECT_FALSE(tray.Show(TwoByOneIcon(), "Clavio", kMenu, {}));
  EXPECT_EQ(tray.LastError().rfind("no session bus: ", 0), 0u) << tray.LastError();
  EXPECT_EQ(tray.BusName(), "");
  tray.Remove();
}

TEST_F(SdBusTrayIconTest, Remove_ReleasesTheName_AndNoHandlerRunsAfterItReturns) {
  Watcher watcher(m_bus.Address(), true);
  SdBusTrayIcon tray(m_bus.Address());
  std::atomic<bool> removing{false}, removed{false}, entered{false};
  std::atomic<int> calls{0}, late{0};
  // The first click holds the tray's thread until Remove has begun; the
  // ones queued behind it must then never reach the handler.
  TrayIcon::Handlers handlers;
  handlers.activate = [&] {
    if (removed) ++late;
    if (++calls == 1) {
      entered = true;
      WaitUntil([&] { return removing.load(); });
    }
  };
  ASSERT_TRUE(tray.Show(TwoByOneIcon(), "Clavio", kMenu, handlers)) << tray.LastError();
  ASSERT_TRUE(WaitUntil([&] { return watcher.Has(tray.BusName()); }));
  const std::string item = tray.BusName();
  for (int i = 0; i < 5; ++i) {
    ASSERT_GE(sd_bus_call_method_async(m_client.get(), nullptr, item.c_str(), kItemPath, kItemInterface, "Activate",
                                       nullptr, nullptr, "ii", 0, 0),
              0);
  }
  ASSERT_GE(sd_bus_flush(m_client.get()), 0);
  ASSERT_TRUE(WaitUntil([&] { return entered.load(); }));

  removing = true;
  tray.Remove();
  removed = true;
  const int callsAtRemove = calls;

  EXPECT_FALSE(NameHasOwner(item));
  EXPECT_EQ(tray.BusName(), "");
  EXPECT_EQ(Call(item, kItemPath, kItemInterface, "Activate", "ii", 0, 0), SD_BUS_ERROR_SERVICE_UNKNOWN);
  tray.Remove();
  EXPECT_EQ(late, 0);
  EXPECT_EQ(calls, callsAtRemove);

  // Shown again, it comes back under a new name.
  ASSERT_TRUE(tray.Show(TwoByOneIcon(), "Clavio", kMenu, {})) << tray.LastError();
  EXPECT_NE(tray.BusName(), item);
  EXPECT_TRUE(WaitUntil([&] { return watcher.Has(tray.BusName()); }));
}

TEST_F(SdBusTrayIconTest, RemoveFromItsOwnMenuHandler_TakesTheIconAway) {
  Watcher watcher(m_bus.Address(), true);
  SdBusTrayIcon tray(m_bus.Address());
  TrayIcon::Handlers handlers;
  handlers.menu = [&](int) { tray.Remove(); };
  ASSERT_TRUE(tray.Show(TwoByOneIcon(), "Clavio", kMenu, handlers)) << tray.LastError();
  ASSERT_TRUE(WaitUntil([&] { return watcher.Has(tray.BusName()); }));
  const std::string item = tray.BusName();

  EXPECT_EQ(Click(item, 2), "");
  EXPECT_TRUE(WaitUntil([&] { return !NameHasOwner(item); }));
  ASSERT_TRUE(tray.Show(TwoByOneIcon(), "Clavio", kMenu, {})) << tray.LastError();
  EXPECT_TRUE(WaitUntil([&] { return watcher.Has(tray.BusName()); }));
}

TEST(TrayToolTipTest, ShortenToolTip_KeepsWholeCharactersOfValidUtf8) {
  const std::string e = "\xC3\xA9";              // é
  const std::string smile = "\xF0\x9F\x98\x80";  // four bytes
  std::string manyE;
  for (int i = 0; i < 200; ++i) manyE += e;
  struct Case {
    std::string text;
    std::string expected;
  };
  const Case cases[] = {
      {std::string(200, 'k'), std::string(127, 'k')},
      {manyE, manyE.substr(0, 127 * e.size())},
      {std::string(126, 'a') + smile + "b", std::string(126, 'a') + smile},
      {std::string("ab\xFF") + "cd", std::string("ab\xEF\xBF\xBD") + "cd"},
      {"cut \xE2\x82", "cut \xEF\xBF\xBD\xEF\xBF\xBD"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(platform::ShortenToolTip(c.text), c.expected) << c.text;
}

TEST(SimTrayIconTest, RecordsWhatIsShown_AndPlaysTheUser) {
  platform::sim::SimTrayIcon tray;
  Recorder recorder;
  EXPECT_FALSE(tray.Click());
  ASSERT_TRUE(tray.Show(TwoByOneIcon(), "Clavio", kMenu, recorder.Handlers()));
  EXPECT_TRUE(tray.IsShown());
  EXPECT_EQ(tray.IconWidth(), 2);
  EXPECT_EQ(tray.ToolTip(), "Clavio");

  EXPECT_TRUE(tray.Click());
  EXPECT_TRUE(tray.Choose(20));
  EXPECT_FALSE(tray.Choose(30));
  EXPECT_EQ(recorder.Activations(), 1);
  EXPECT_EQ(recorder.Commands(), std::vector<int>{20});

  tray.SetMenu({{30, "Other"}});
  EXPECT_EQ(tray.MenuUpdates(), 1);
  EXPECT_TRUE(tray.Choose(30));
  tray.SetHostPresent(false);
  EXPECT_FALSE(tray.HostPresent());
  tray.Remove();
  EXPECT_FALSE(tray.IsShown());
  EXPECT_FALSE(tray.Choose(30));

  tray.SetUnavailable("no session bus: test");
  EXPECT_FALSE(tray.Show(TwoByOneIcon(), "Clavio", kMenu, {}));
  EXPECT_EQ(tray.LastError(), "no session bus: test");
}

}  // namespace
