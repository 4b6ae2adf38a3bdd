#include "platform/linux/SdBusTrayIcon.h"

#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <systemd/sd-bus.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <functional>
#include <memory>
#include <utility>

#include "base/Utf8.h"

namespace platform {

namespace {

constexpr char kItemPath[] = "/StatusNotifierItem";
constexpr char kItemInterface[] = "org.kde.StatusNotifierItem";
constexpr char kMenuPath[] = "/MenuBar";
constexpr char kMenuInterface[] = "com.canonical.dbusmenu";
constexpr char kWatcherName[] = "org.kde.StatusNotifierWatcher";
constexpr char kWatcherPath[] = "/StatusNotifierWatcher";
constexpr char kWatcherInterface[] = "org.kde.StatusNotifierWatcher";
constexpr char kWatcherOwnerChanges[] =
    "type='signal',sender='org.freedesktop.DBus',path='/org/freedesktop/DBus',interface='org.freedesktop.DBus',"
    "member='NameOwnerChanged',arg0='org.kde.StatusNotifierWatcher'";
// A watcher that takes longer than this to say whether a host is there is
// as good as none until it says so again.
constexpr uint64_t kWatcherTimeoutUsec = 2'000'000;

// RequestName's answer when another connection has the name and we asked
// not to wait in line for it.
constexpr uint32_t kNameExists = 3;

// Items of one process are told apart by a number of their own.
std::atomic<unsigned> g_itemCount{0};
thread_local const SdBusTrayIcon* t_trayOfThisThread = nullptr;

struct MessageUnref {
  void operator()(sd_bus_message* message) const { sd_bus_message_unref(message); }
};
using Message = std::unique_ptr<sd_bus_message, MessageUnref>;

std::string Errno(int negative) { return std::strerror(-negative); }

// dbusmenu reads one underscore as the mark of the access key and two as a
// literal one; our texts carry no access keys.
std::string MenuLabel(const std::string& text) {
  std::string label;
  // D-Bus refuses a message with broken UTF-8 in a string.
  for (char c : Utf8Sanitize(text)) {
    if (c == '_') label += '_';
    label += c;
  }
  return label;
}

int PollTimeout(uint64_t untilUsec) {
  if (untilUsec == UINT64_MAX) return -1;
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  const uint64_t nowUsec = static_cast<uint64_t>(now.tv_sec) * 1'000'000 + static_cast<uint64_t>(now.tv_nsec) / 1000;
  if (untilUsec <= nowUsec) return 0;
  return static_cast<int>(std::min<uint64_t>((untilUsec - nowUsec + 999) / 1000, INT_MAX));
}

int ReadStrings(sd_bus_message* message, std::vector<std::string>& out) {
  int r = sd_bus_message_enter_container(message, 'a', "s");
  if (r < 0) return r;
  const char* text = nullptr;
  while ((r = sd_bus_message_read(message, "s", &text)) > 0) out.emplace_back(text);
  if (r < 0) return r;
  return sd_bus_message_exit_container(message);
}

int ReadIds(sd_bus_message* message, std::vector<int32_t>& out) {
  const void* data = nullptr;
  size_t bytes = 0;
  const int r = sd_bus_message_read_array(message, 'i', &data, &bytes);
  if (r < 0) return r;
  const auto* ids = static_cast<const int32_t*>(data);
  out.assign(ids, ids + bytes / sizeof(int32_t));
  return 0;
}

int AppendIds(sd_bus_message* message, const std::vector<int32_t>& ids) {
  return sd_bus_message_append_array(message, 'i', ids.data(), ids.size() * sizeof(int32_t));
}

// One property of a menu item: a text or a flag.
struct MenuItemProperty {
  const char* name;
  std::string text;
  bool isFlag = false;
  bool flag = false;
};

int AppendValue(sd_bus_message* message, const MenuItemProperty& property) {
  return property.isFlag ? sd_bus_message_append(message, "v", "b", static_cast<int>(property.flag))
                         : sd_bus_message_append(message, "v", "s", property.text.c_str());
}

}  // namespace

std::string ShortenToolTip(std::string_view text) {
  return Utf8Truncate(Utf8Sanitize(std::string(text)), SdBusTrayIcon::kToolTipCharacters);
}

struct SdBusTrayIcon::Callbacks {
  static SdBusTrayIcon* Self(void* userdata) { return static_cast<SdBusTrayIcon*>(userdata); }

  // --------------------------------------------------------------- the item

  static int AppendPixmap(sd_bus_message* reply, const SdBusTrayIcon& self) {
    int r = sd_bus_message_open_container(reply, 'a', "(iiay)");
    if (r < 0 || self.m_iconBytes.empty()) return r < 0 ? r : sd_bus_message_close_container(reply);
    if ((r = sd_bus_message_open_container(reply, 'r', "iiay")) < 0 ||
        (r = sd_bus_message_append(reply, "ii", self.m_iconWidth, self.m_iconHeight)) < 0 ||
        (r = sd_bus_message_append_array(reply, 'y', self.m_iconBytes.data(), self.m_iconBytes.size())) < 0 ||
        (r = sd_bus_message_close_container(reply)) < 0) {
      return r;
    }
    return sd_bus_message_close_container(reply);
  }

  static int ItemProperty(sd_bus*, const char*, const char*, const char* property, sd_bus_message* reply,
                          void* userdata, sd_bus_error*) {
    const SdBusTrayIcon& self = *Self(userdata);
    const std::string_view name = property;
    if (name == "Category") return sd_bus_message_append(reply, "s", "ApplicationStatus");
    if (name == "Id") return sd_bus_message_append(reply, "s", "Clavio");
    if (name == "Title") return sd_bus_message_append(reply, "s", self.m_title.c_str());
    if (name == "Status") return sd_bus_message_append(reply, "s", "Active");
    if (name == "WindowId") return sd_bus_message_append(reply, "i", 0);
    if (name == "IconPixmap") return AppendPixmap(reply, self);
    if (name == "ItemIsMenu") return sd_bus_message_append(reply, "b", 0);
    if (name == "Menu") return sd_bus_message_append(reply, "o", kMenuPath);
    if (name == "ToolTip") {
      int r;
      if ((r = sd_bus_message_open_container(reply, 'r', "sa(iiay)ss")) < 0 ||
          (r = sd_bus_message_append(reply, "s", "")) < 0 || (r = AppendPixmap(reply, self)) < 0 ||
          (r = sd_bus_message_append(reply, "ss", self.m_title.c_str(), "")) < 0) {
        return r;
      }
      return sd_bus_message_close_container(reply);
    }
    return sd_bus_message_append(reply, "s", "");  // the icon names: the pixmap stands for them all
  }

  static int Activate(sd_bus_message* message, void* userdata, sd_bus_error*) {
    Self(userdata)->m_actions.push_back({true, 0});
    return sd_bus_reply_method_return(message, "");
  }

  // The context menu comes from the Menu object; scrolling means nothing here.
  static int Ignore(sd_bus_message* message, void*, sd_bus_error*) { return sd_bus_reply_method_return(message, ""); }

  static const sd_bus_vtable* ItemVtable() {
    static const sd_bus_vtable vtable[] = {
        SD_BUS_VTABLE_START(0),
        SD_BUS_PROPERTY("Category", "s", ItemProperty, 0, SD_BUS_VTABLE_PROPERTY_CONST),
        SD_BUS_PROPERTY("Id", "s", ItemProperty, 0, SD_BUS_VTABLE_PROPERTY_CONST),
        SD_BUS_PROPERTY("Title", "s", ItemProperty, 0, 0),
        SD_BUS_PROPERTY("Status", "s", ItemProperty, 0, 0),
        SD_BUS_PROPERTY("WindowId", "i", ItemProperty, 0, SD_BUS_VTABLE_PROPERTY_CONST),
        SD_BUS_PROPERTY("IconName", "s", ItemProperty, 0, 0),
        SD_BUS_PROPERTY("IconPixmap", "a(iiay)", ItemProperty, 0, 0),
        SD_BUS_PROPERTY("OverlayIconName", "s", ItemProperty, 0, 0),
        SD_BUS_PROPERTY("AttentionIconName", "s", ItemProperty, 0, 0),
        SD_BUS_PROPERTY("ToolTip", "(sa(iiay)ss)", ItemProperty, 0, 0),
        SD_BUS_PROPERTY("ItemIsMenu", "b", ItemProperty, 0, SD_BUS_VTABLE_PROPERTY_CONST),
        SD_BUS_PROPERTY("Menu", "o", ItemProperty, 0, SD_BUS_VTABLE_PROPERTY_CONST),
        SD_BUS_METHOD_WITH_ARGS("ContextMenu", SD_BUS_ARGS("i", x, "i", y), SD_BUS_NO_RESULT, Ignore,
                                SD_BUS_VTABLE_UNPRIVILEGED),
        SD_BUS_METHOD_WITH_ARGS("Activate", SD_BUS_ARGS("i", x, "i", y), SD_BUS_NO_RESULT, Activate,
                                SD_BUS_VTABLE_UNPRIVILEGED),
        SD_BUS_METHOD_WITH_ARGS("SecondaryActivate", SD_BUS_ARGS("i", x, "i", y), SD_BUS_NO_RESULT, Activate,
                                SD_BUS_VTABLE_UNPRIVILEGED),
        SD_BUS_METHOD_WITH_ARGS("Scroll", SD_BUS_ARGS("i", delta, "s", orientation), SD_BUS_NO_RESULT, Ignore,
                                SD_BUS_VTABLE_UNPRIVILEGED),
        SD_BUS_SIGNAL("NewTitle", "", 0),
        SD_BUS_SIGNAL("NewIcon", "", 0),
        SD_BUS_SIGNAL("NewAttentionIcon", "", 0),
        SD_BUS_SIGNAL("NewOverlayIcon", "", 0),
        SD_BUS_SIGNAL("NewToolTip", "", 0),
        SD_BUS_SIGNAL_WITH_ARGS("NewStatus", SD_BUS_ARGS("s", status), 0),
        SD_BUS_VTABLE_END,
    };
    return vtable;
  }

  // --------------------------------------------------------------- the menu
  // Item 0 is the menu itself; entry i of m_menu is item i + 1.

  static bool Exists(const SdBusTrayIcon& self, int32_t id) {
    return id >= 0 && static_cast<size_t>(id) <= self.m_menu.size();
  }

  static std::vector<MenuItemProperty> Properties(const SdBusTrayIcon& self, int32_t id) {
    if (id == 0) return {{"children-display", "submenu"}};
    return {{"label", MenuLabel(self.m_menu[static_cast<size_t>(id) - 1].text)},
            {"enabled", {}, true, true},
            {"visible", {}, true, true}};
  }

  // a{sv}: the item's properties, only those named when `names` is not empty.
  static int AppendProperties(sd_bus_message* reply, const SdBusTrayIcon& self, int32_t id,
                              const std::vector<std::string>& names) {
    int r = sd_bus_message_open_container(reply, 'a', "{sv}");
    for (const auto& property : Properties(self, id)) {
      if (r < 0) break;
      if (!names.empty() && std::find(names.begin(), names.end(), property.name) == names.end()) continue;
      if ((r = sd_bus_message_open_container(reply, 'e', "sv")) < 0 ||
          (r = sd_bus_message_append(reply, "s", property.name)) < 0 || (r = AppendValue(reply, property)) < 0) {
        break;
      }
      r = sd_bus_message_close_container(reply);
    }
    return r < 0 ? r : sd_bus_message_close_container(reply);
  }

  // (ia{sv}av): the item and, `depth` levels down (all when negative), its
  // children.
  static int AppendLayout(sd_bus_message* reply, const SdBusTrayIcon& self, int32_t id, int32_t depth,
                          const std::vector<std::string>& names) {
    int r;
    if ((r = sd_bus_message_open_container(reply, 'r', "ia{sv}av")) < 0 ||
        (r = sd_bus_message_append(reply, "i", id)) < 0 || (r = AppendProperties(reply, self, id, names)) < 0 ||
        (r = sd_bus_message_open_container(reply, 'a', "v")) < 0) {
      return r;
    }
    if (id == 0 && depth != 0) {
      for (size_t child = 1; child <= self.m_menu.size() && r >= 0; ++child) {
        if ((r = sd_bus_message_open_container(reply, 'v', "(ia{sv}av)")) < 0 ||
            (r = AppendLayout(reply, self, static_cast<int32_t>(child), depth - 1, names)) < 0) {
          break;
        }
        r = sd_bus_message_close_container(reply);
      }
      if (r < 0) return r;
    }
    if ((r = sd_bus_message_close_container(reply)) < 0) return r;
    return sd_bus_message_close_container(reply);
  }

  static int NoSuchItem(sd_bus_error* error, int32_t id) {
    return sd_bus_error_setf(error, SD_BUS_ERROR_INVALID_ARGS, "There is no menu item %d", id);
  }

  static int Reply(sd_bus_message* call, const std::function<int(sd_bus_message*)>& fill) {
    sd_bus_message* raw = nullptr;
    int r = sd_bus_message_new_method_return(call, &raw);
    if (r < 0) return r;
    Message reply(raw);
    if ((r = fill(raw)) < 0) return r;
    return sd_bus_send(nullptr, raw, nullptr);
  }

  static int GetLayout(sd_bus_message* message, void* userdata, sd_bus_error* error) {
    const SdBusTrayIcon& self = *Self(userdata);
    int32_t parent = 0, depth = 0;
    std::vector<std::string> names;
    int r = sd_bus_message_read(message, "ii", &parent, &depth);
    if (r < 0 || (r = ReadStrings(message, names)) < 0) return r;
    if (!Exists(self, parent)) return NoSuchItem(error, parent);
    return Reply(message, [&](sd_bus_message* reply) {
      const int r = sd_bus_message_append(reply, "u", self.m_revision);
      return r < 0 ? r : AppendLayout(reply, self, parent, depth, names);
    });
  }

  static int GetGroupProperties(sd_bus_message* message, void* userdata, sd_bus_error*) {
    const SdBusTrayIcon& self = *Self(userdata);
    std::vector<int32_t> ids;
    std::vector<std::string> names;
    int r = ReadIds(message, ids);
    if (r < 0 || (r = ReadStrings(message, names)) < 0) return r;
    // No ids asks for every item.
    if (ids.empty()) {
      for (size_t id = 0; id <= self.m_menu.size(); ++id) ids.push_back(static_cast<int32_t>(id));
    }
    return Reply(message, [&](sd_bus_message* reply) {
      int r = sd_bus_message_open_container(reply, 'a', "(ia{sv})");
      for (int32_t id : ids) {
        if (r < 0) return r;
        if (!Exists(self, id)) continue;
        if ((r = sd_bus_message_open_container(reply, 'r', "ia{sv}")) < 0 ||
            (r = sd_bus_message_append(reply, "i", id)) < 0 || (r = AppendProperties(reply, self, id, names)) < 0) {
          return r;
        }
        r = sd_bus_message_close_container(reply);
      }
      return r < 0 ? r : sd_bus_message_close_container(reply);
    });
  }

  static int GetProperty(sd_bus_message* message, void* userdata, sd_bus_error* error) {
    const SdBusTrayIcon& self = *Self(userdata);
    int32_t id = 0;
    const char* name = nullptr;
    const int r = sd_bus_message_read(message, "is", &id, &name);
    if (r < 0) return r;
    if (!Exists(self, id)) return NoSuchItem(error, id);
    for (const auto& property : Properties(self, id)) {
      if (std::strcmp(property.name, name) != 0) continue;
      return Reply(message, [&](sd_bus_message* reply) { return AppendValue(reply, property); });
    }
    return sd_bus_error_setf(error, SD_BUS_ERROR_INVALID_ARGS, "Menu item %d has no property %s", id, name);
  }

  // Reads one (isvu) event and acts on it: 1, or 0 when its item does not
  // exist, or a negative errno when the message is malformed.
  static int ReadEvent(sd_bus_message* message, SdBusTrayIcon& self, int32_t& id) {
    const char* event = nullptr;
    uint32_t timestamp = 0;
    int r;
    if ((r = sd_bus_message_read(message, "is", &id, &event)) < 0 || (r = sd_bus_message_skip(message, "v")) < 0 ||
        (r = sd_bus_message_read(message, "u", &timestamp)) < 0) {
      return r;
    }
    if (!Exists(self, id)) return 0;
    if (id > 0 && std::strcmp(event, "clicked") == 0) {
      self.m_actions.push_back({false, self.m_menu[static_cast<size_t>(id) - 1].command});
    }
    return 1;
  }

  static int Event(sd_bus_message* message, void* userdata, sd_bus_error* error) {
    int32_t id = 0;
    const int r = ReadEvent(message, *Self(userdata), id);
    if (r < 0) return r;
    if (r == 0) return NoSuchItem(error, id);
    return sd_bus_reply_method_return(message, "");
  }

  static int EventGroup(sd_bus_message* message, void* userdata, sd_bus_error*) {
    std::vector<int32_t> missing;
    int r = sd_bus_message_enter_container(message, 'a', "(isvu)");
    while (r >= 0 && (r = sd_bus_message_enter_container(message, 'r', "isvu")) > 0) {
      int32_t id = 0;
      if ((r = ReadEvent(message, *Self(userdata), id)) < 0) break;
      if (r == 0) missing.push_back(id);
      r = sd_bus_message_exit_container(message);
    }
    if (r < 0 || (r = sd_bus_message_exit_container(message)) < 0) return r;
    return Reply(message, [&](sd_bus_message* reply) { return AppendIds(reply, missing); });
  }

  // The menu never changes on being opened.
  static int AboutToShow(sd_bus_message* message, void*, sd_bus_error*) {
    return sd_bus_reply_method_return(message, "b", 0);
  }

  static int AboutToShowGroup(sd_bus_message* message, void* userdata, sd_bus_error*) {
    const SdBusTrayIcon& self = *Self(userdata);
    std::vector<int32_t> ids, missing;
    const int r = ReadIds(message, ids);
    if (r < 0) return r;
    for (int32_t id : ids) {
      if (!Exists(self, id)) missing.push_back(id);
    }
    return Reply(message, [&](sd_bus_message* reply) {
      const int r = AppendIds(reply, {});
      return r < 0 ? r : AppendIds(reply, missing);
    });
  }

  static int MenuProperty(sd_bus*, const char*, const char*, const char* property, sd_bus_message* reply, void*,
                          sd_bus_error*) {
    const std::string_view name = property;
    if (name == "Version") return sd_bus_message_append(reply, "u", 3u);
    if (name == "TextDirection") return sd_bus_message_append(reply, "s", "ltr");
    if (name == "Status") return sd_bus_message_append(reply, "s", "normal");
    return sd_bus_message_append(reply, "as", 0);  // IconThemePath: no icons of our own
  }

  static const sd_bus_vtable* MenuVtable() {
    static const sd_bus_vtable vtable[] = {
        SD_BUS_VTABLE_START(0),
        SD_BUS_PROPERTY("Version", "u", MenuProperty, 0, SD_BUS_VTABLE_PROPERTY_CONST),
        SD_BUS_PROPERTY("TextDirection", "s", MenuProperty, 0, SD_BUS_VTABLE_PROPERTY_CONST),
        SD_BUS_PROPERTY("Status", "s", MenuProperty, 0, SD_BUS_VTABLE_PROPERTY_CONST),
        SD_BUS_PROPERTY("IconThemePath", "as", MenuProperty, 0, SD_BUS_VTABLE_PROPERTY_CONST),
        SD_BUS_METHOD_WITH_ARGS("GetLayout", SD_BUS_ARGS("i", parentId, "i", recursionDepth, "as", propertyNames),
                                SD_BUS_RESULT("u", revision, "(ia{sv}av)", layout), GetLayout,
                                SD_BUS_VTABLE_UNPRIVILEGED),
        SD_BUS_METHOD_WITH_ARGS("GetGroupProperties", SD_BUS_ARGS("ai", ids, "as", propertyNames),
                                SD_BUS_RESULT("a(ia{sv})", properties), GetGroupProperties, SD_BUS_VTABLE_UNPRIVILEGED),
        SD_BUS_METHOD_WITH_ARGS("GetProperty", SD_BUS_ARGS("i", id, "s", name), SD_BUS_RESULT("v", value), GetProperty,
                                SD_BUS_VTABLE_UNPRIVILEGED),
        SD_BUS_METHOD_WITH_ARGS("Event", SD_BUS_ARGS("i", id, "s", eventId, "v", data, "u", timestamp),
                                SD_BUS_NO_RESULT, Event, SD_BUS_VTABLE_UNPRIVILEGED),
        SD_BUS_METHOD_WITH_ARGS("EventGroup", SD_BUS_ARGS("a(isvu)", events), SD_BUS_RESULT("ai", idErrors), EventGroup,
                                SD_BUS_VTABLE_UNPRIVILEGED),
        SD_BUS_METHOD_WITH_ARGS("AboutToShow", SD_BUS_ARGS("i", id), SD_BUS_RESULT("b", needUpdate), AboutToShow,
                                SD_BUS_VTABLE_UNPRIVILEGED),
        SD_BUS_METHOD_WITH_ARGS("AboutToShowGroup", SD_BUS_ARGS("ai", ids),
                                SD_BUS_RESULT("ai", updatesNeeded, "ai", idErrors), AboutToShowGroup,
                                SD_BUS_VTABLE_UNPRIVILEGED),
        SD_BUS_SIGNAL_WITH_ARGS("ItemsPropertiesUpdated",
                                SD_BUS_ARGS("a(ia{sv})", updatedProps, "a(ias)", removedProps), 0),
        SD_BUS_SIGNAL_WITH_ARGS("LayoutUpdated", SD_BUS_ARGS("u", revision, "i", parent), 0),
        SD_BUS_SIGNAL_WITH_ARGS("ItemActivationRequested", SD_BUS_ARGS("i", id, "u", timestamp), 0),
        SD_BUS_VTABLE_END,
    };
    return vtable;
  }

  // ------------------------------------------------------------ the watcher

  static int WatcherOwnerChanged(sd_bus_message* message, void* userdata, sd_bus_error*) {
    SdBusTrayIcon& self = *Self(userdata);
    const char *name = nullptr, *oldOwner = nullptr, *newOwner = nullptr;
    if (sd_bus_message_read(message, "sss", &name, &oldOwner, &newOwner) < 0) return 0;
    self.WatcherChanged(*newOwner != '\0');
    // A watcher that starts (or restarts) knows of no item yet.
    if (*newOwner && self.m_shown) self.RegisterWithWatcher();
    return 0;
  }

  static int WatcherOwned(sd_bus_message* reply, void* userdata, sd_bus_error*) {
    SdBusTrayIcon& self = *Self(userdata);
    if (const sd_bus_error* error = sd_bus_message_get_error(reply)) {
      self.SetError(std::string("cannot ask the session bus for the tray: ") +
                    (error->message ? error->message : error->name));
      return 0;
    }
    int owned = 0;
    if (sd_bus_message_read(reply, "b", &owned) < 0) return 0;
    // Its arrival, signalled before this answer, may have been heard already.
    if ((owned != 0) != self.m_watcherPresent) self.WatcherChanged(owned != 0);
    return 0;
  }

  static int HostsChanged(sd_bus_message*, void* userdata, sd_bus_error*) {
    // The watcher may still have another host when one leaves.
    Self(userdata)->AskForHost();
    return 0;
  }

  static int HostAnswered(sd_bus_message* reply, void* userdata, sd_bus_error*) {
    SdBusTrayIcon& self = *Self(userdata);
    if (const sd_bus_error* error = sd_bus_message_get_error(reply)) {
      // Gone, or silent for too long: as good as none. A watcher that cannot
      // tell (an older one) is taken at its word that it is there.
      self.m_hostRegistered = !sd_bus_error_has_names(error, SD_BUS_ERROR_SERVICE_UNKNOWN,
                                                      SD_BUS_ERROR_NAME_HAS_NO_OWNER, SD_BUS_ERROR_NO_REPLY,
                                                      SD_BUS_ERROR_TIMEOUT, SD_BUS_ERROR_DISCONNECTED);
      return 0;
    }
    int registered = 0;
    self.m_hostRegistered = sd_bus_message_read(reply, "v", "b", &registered) >= 0 && registered != 0;
    return 0;
  }

  // The bus daemon's answer to a request of ours that nothing waits for.
  static int Refused(sd_bus_message* reply, const char* what, SdBusTrayIcon& self) {
    if (const sd_bus_error* error = sd_bus_message_get_error(reply)) {
      self.SetError(std::string(what) + ": " + (error->message ? error->message : error->name));
    }
    return 0;
  }

  static int MatchAdded(sd_bus_message* reply, void* userdata, sd_bus_error*) {
    return Refused(reply, "cannot follow the tray", *Self(userdata));
  }

  static int NameRequested(sd_bus_message* reply, void* userdata, sd_bus_error*) {
    SdBusTrayIcon& self = *Self(userdata);
    uint32_t result = 0;
    if (!sd_bus_message_is_method_error(reply, nullptr) && sd_bus_message_read(reply, "u", &result) >= 0 &&
        result == kNameExists) {
      self.SetError("cannot offer the tray icon: " + self.m_name + " belongs to another program");
    }
    return Refused(reply, "cannot offer the tray icon under its name", self);
  }

  static int Registered(sd_bus_message* reply, void* userdata, sd_bus_error*) {
    const sd_bus_error* error = sd_bus_message_get_error(reply);
    // No watcher yet: its arrival registers the item.
    if (!error || sd_bus_error_has_names(error, SD_BUS_ERROR_SERVICE_UNKNOWN, SD_BUS_ERROR_NAME_HAS_NO_OWNER)) {
      return 0;
    }
    Self(userdata)->SetError(std::string("the tray refused the icon: ") +
                             (error->message ? error->message : error->name));
    return 0;
  }
};

SdBusTrayIcon::SdBusTrayIcon(std::string busAddress)
    : m_address(std::move(busAddress)), m_wakeFd(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

SdBusTrayIcon::~SdBusTrayIcon() {
  Remove();
  if (m_wakeFd >= 0) close(m_wakeFd);
}

bool SdBusTrayIcon::Show(const Image& icon, const std::string& tooltip, const std::vector<MenuEntry>& menu,
                         Handlers handlers) {
  if (icon.width < 0 || icon.height < 0 ||
      icon.argb.size() != static_cast<size_t>(icon.width) * static_cast<size_t>(icon.height)) {
    SetError("an icon of " + std::to_string(icon.width) + " x " + std::to_string(icon.height) + " cannot have " +
             std::to_string(icon.argb.size()) + " pixels");
    return false;
  }
  if (OnTrayThread()) {
    // A handler cannot wait for its own thread to end, so it can only change
    // an icon that is still there.
    std::lock_guard lock(m_lock);
    if (!m_shown || m_stopping) {
      SetError("a removed tray icon cannot be shown again from its own handler");
      return false;
    }
    Update(icon, tooltip, menu, std::move(handlers));
    EmitChanged(true);
    return true;
  }
  std::lock_guard control(m_control);
  {
    std::lock_guard lock(m_lock);
    if (m_shown && !m_stopping && m_bus && sd_bus_is_open(m_bus) > 0) {
      Update(icon, tooltip, menu, std::move(handlers));
      EmitChanged(true);
      Wake();
      return true;
    }
  }
  // A connection HostPresent opened is kept.
  if (!Start()) return false;
  std::lock_guard lock(m_lock);
  Update(icon, tooltip, menu, std::move(handlers));
  if (!Export()) {
    Unexport();
    return false;
  }
  m_shown = true;
  RegisterWithWatcher();
  Wake();
  return true;
}

void SdBusTrayIcon::SetMenu(const std::vector<MenuEntry>& menu) {
  std::lock_guard lock(m_lock);
  m_menu = menu;
  ++m_revision;
  if (!m_shown || m_stopping || !m_bus) return;
  EmitChanged(false);
  Wake();
}

void SdBusTrayIcon::Remove() {
  if (OnTrayThread()) {
    // The thread ends once the handler returns; whoever shows the icon
    // again, or destroys this object, waits for it.
    std::lock_guard lock(m_lock);
    m_stopping = true;
    Teardown();
    return;
  }
  std::lock_guard control(m_control);
  Stop();
}

bool SdBusTrayIcon::HostPresent() {
  if (!OnTrayThread()) {
    std::lock_guard control(m_control);
    if (!Start()) return false;
  }
  std::lock_guard lock(m_lock);
  return m_watcherPresent && m_hostRegistered;
}

std::string SdBusTrayIcon::LastError() const {
  std::lock_guard lock(m_errorLock);
  return m_error;
}

std::string SdBusTrayIcon::BusName() const {
  std::lock_guard lock(m_lock);
  return m_shown && !m_stopping ? m_name : std::string();
}

bool SdBusTrayIcon::Start() {
  {
    std::lock_guard lock(m_lock);
    if (m_thread.joinable() && !m_stopping && m_bus && sd_bus_is_open(m_bus) > 0) return true;
  }
  // Removed from a handler, or the bus went away: start again.
  if (m_thread.joinable()) Stop();
  std::lock_guard lock(m_lock);
  if (m_wakeFd < 0) {
    SetError("cannot reach the tray: no event descriptor to wake its thread");
    return false;
  }
  if (!Connect() || !Follow()) {
    Teardown();
    return false;
  }
  m_thread = std::thread([this] { Run(); });
  return true;
}

bool SdBusTrayIcon::Connect() {
  if (m_bus && sd_bus_is_open(m_bus) > 0) return true;
  m_bus = sd_bus_flush_close_unref(m_bus);
  sd_bus* bus = nullptr;
  int r;
  // Starting a connection only begins it: the greeting and the bus's
  // answer are read on the thread.
  if (m_address.empty()) {
    r = sd_bus_open_user_with_description(&bus, "Clavio tray");
  } else if ((r = sd_bus_new(&bus)) >= 0) {
    if ((r = sd_bus_set_address(bus, m_address.c_str())) >= 0 && (r = sd_bus_set_bus_client(bus, 1)) >= 0) {
      r = sd_bus_start(bus);
    }
  }
  if (r < 0) {
    sd_bus_close_unref(bus);
    SetError("no session bus: " + Errno(r));
    return false;
  }
  m_bus = bus;
  return true;
}

bool SdBusTrayIcon::Follow() {
  m_watcherPresent = false;
  m_hostRegistered = false;
  const auto fail = [&](int r) {
    SetError("cannot follow the tray: " + Errno(r));
    return false;
  };
  // The bus handles one connection's messages in order: the watches are in
  // place before the question is answered, so no change between is missed.
  int r = sd_bus_add_match_async(m_bus, &m_watcherSlot, kWatcherOwnerChanges, Callbacks::WatcherOwnerChanged,
                                 Callbacks::MatchAdded, this);
  if (r < 0) return fail(r);
  const char* hostSignals[2] = {"StatusNotifierHostRegistered", "StatusNotifierHostUnregistered"};
  for (int i = 0; i < 2; ++i) {
    r = sd_bus_match_signal_async(m_bus, &m_hostSlots[i], kWatcherName, kWatcherPath, kWatcherInterface,
                                  hostSignals[i], Callbacks::HostsChanged, Callbacks::MatchAdded, this);
    if (r < 0) return fail(r);
  }
  r = sd_bus_call_method_async(m_bus, &m_ownerQuerySlot, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                               "org.freedesktop.DBus", "NameHasOwner", Callbacks::WatcherOwned, this, "s",
                               kWatcherName);
  return r < 0 ? fail(r) : true;
}

void SdBusTrayIcon::WatcherChanged(bool present) {
  m_watcherPresent = present;
  m_hostRegistered = false;
  m_hostQuerySlot = sd_bus_slot_unref(m_hostQuerySlot);
  if (present) AskForHost();
}

void SdBusTrayIcon::AskForHost() {
  // Only the newest answer counts.
  m_hostQuerySlot = sd_bus_slot_unref(m_hostQuerySlot);
  sd_bus_message* raw = nullptr;
  int r = sd_bus_message_new_method_call(m_bus, &raw, kWatcherName, kWatcherPath, "org.freedesktop.DBus.Properties",
                                         "Get");
  Message call(raw);
  if (r >= 0) r = sd_bus_message_append(raw, "ss", kWatcherInterface, "IsStatusNotifierHostRegistered");
  if (r >= 0) r = sd_bus_call_async(m_bus, &m_hostQuerySlot, raw, Callbacks::HostAnswered, this, kWatcherTimeoutUsec);
  if (r < 0) SetError("cannot ask the tray for its host: " + Errno(r));
}

bool SdBusTrayIcon::Export() {
  m_name = "org.kde.StatusNotifierItem-" + std::to_string(getpid()) + "-" + std::to_string(++g_itemCount);
  const auto fail = [&](const char* what, int r) {
    SetError(std::string("cannot offer the tray icon: ") + what + ": " + Errno(r));
    return false;
  };
  int r;
  if ((r = sd_bus_add_object_vtable(m_bus, &m_itemSlot, kItemPath, kItemInterface, Callbacks::ItemVtable(), this)) <
      0) {
    return fail("the item", r);
  }
  if ((r = sd_bus_add_object_vtable(m_bus, &m_menuSlot, kMenuPath, kMenuInterface, Callbacks::MenuVtable(), this)) <
      0) {
    return fail("the menu", r);
  }
  // The objects are there before the name, for whoever reacts to it; the
  // bus takes the name before it passes on the registration sent after.
  if ((r = sd_bus_request_name_async(m_bus, &m_nameSlot, m_name.c_str(), 0, Callbacks::NameRequested, this)) < 0) {
    return fail(m_name.c_str(), r);
  }
  return true;
}

void SdBusTrayIcon::Unexport() {
  m_registerSlot = sd_bus_slot_unref(m_registerSlot);
  m_nameSlot = sd_bus_slot_unref(m_nameSlot);
  m_itemSlot = sd_bus_slot_unref(m_itemSlot);
  m_menuSlot = sd_bus_slot_unref(m_menuSlot);
}

void SdBusTrayIcon::RegisterWithWatcher() {
  m_registerSlot = sd_bus_slot_unref(m_registerSlot);
  const int r =
      sd_bus_call_method_async(m_bus, &m_registerSlot, kWatcherName, kWatcherPath, kWatcherInterface,
                               "RegisterStatusNotifierItem", Callbacks::Registered, this, "s", m_name.c_str());
  if (r < 0) SetError("cannot register the tray icon: " + Errno(r));
}

void SdBusTrayIcon::Update(const Image& icon, const std::string& tooltip, const std::vector<MenuEntry>& menu,
                           Handlers handlers) {
  m_iconWidth = icon.width;
  m_iconHeight = icon.height;
  m_iconBytes.clear();
  m_iconBytes.reserve(icon.argb.size() * 4);
  for (uint32_t pixel : icon.argb) {
    for (int shift = 24; shift >= 0; shift -= 8) m_iconBytes.push_back(static_cast<uint8_t>(pixel >> shift));
  }
  m_title = ShortenToolTip(tooltip);
  m_menu = menu;
  m_handlers = std::move(handlers);
  ++m_revision;
}

void SdBusTrayIcon::EmitChanged(bool everything) {
  int r = 0;
  if (everything) {
    for (const char* signal : {"NewIcon", "NewTitle", "NewToolTip"}) {
      if (r >= 0) r = sd_bus_emit_signal(m_bus, kItemPath, kItemInterface, signal, "");
    }
  }
  if (r >= 0) r = sd_bus_emit_signal(m_bus, kMenuPath, kMenuInterface, "LayoutUpdated", "ui", m_revision, 0);
  if (r < 0) SetError("cannot tell the tray of the change: " + Errno(r));
}

void SdBusTrayIcon::Teardown() {
  Unexport();
  m_watcherSlot = sd_bus_slot_unref(m_watcherSlot);
  for (sd_bus_slot*& slot : m_hostSlots) slot = sd_bus_slot_unref(slot);
  m_ownerQuerySlot = sd_bus_slot_unref(m_ownerQuerySlot);
  m_hostQuerySlot = sd_bus_slot_unref(m_hostQuerySlot);
  // Closing the connection would drop the name too; releasing it first tells
  // the tray at once, before the connection's end is noticed. The request
  // goes out with the flush below.
  if (m_shown && m_bus && sd_bus_is_open(m_bus) > 0) {
    sd_bus_release_name_async(m_bus, nullptr, m_name.c_str(), nullptr, nullptr);
  }
  m_bus = sd_bus_flush_close_unref(m_bus);
  m_shown = false;
  m_watcherPresent = false;
  m_hostRegistered = false;
  m_name.clear();
  m_handlers = {};
  m_actions.clear();
}

void SdBusTrayIcon::SetError(std::string text) {
  std::lock_guard lock(m_errorLock);
  m_error = std::move(text);
}

void SdBusTrayIcon::Wake() const {
  const uint64_t one = 1;
  [[maybe_unused]] ssize_t ignored = write(m_wakeFd, &one, sizeof one);
}

bool SdBusTrayIcon::OnTrayThread() const { return t_trayOfThisThread == this; }

void SdBusTrayIcon::Stop() {
  {
    std::lock_guard lock(m_lock);
    m_stopping = true;
  }
  Wake();
  if (m_thread.joinable()) m_thread.join();
  std::lock_guard lock(m_lock);
  Teardown();
  m_stopping = false;
}

void SdBusTrayIcon::Run() {
  pthread_setname_np(pthread_self(), "Tray");
  t_trayOfThisThread = this;
  std::vector<Action> actions;
  for (;;) {
    pollfd fds[2] = {{-1, 0, 0}, {m_wakeFd, POLLIN, 0}};
    int timeout = -1;
    int processed = 0;
    {
      std::lock_guard lock(m_lock);
      if (m_stopping || !m_bus) return;
      processed = sd_bus_process(m_bus, nullptr);
      if (processed < 0 || sd_bus_is_open(m_bus) <= 0) {
        // Nothing to read any more; Show starts again on a new connection.
        SetError("lost the session bus: " + Errno(processed < 0 ? processed : -ECONNRESET));
        return;
      }
      actions.swap(m_actions);
      if (processed == 0) {
        uint64_t until = UINT64_MAX;
        fds[0].fd = sd_bus_get_fd(m_bus);
        fds[0].events = static_cast<short>(sd_bus_get_events(m_bus));
        if (sd_bus_get_timeout(m_bus, &until) >= 0) timeout = PollTimeout(until);
      }
    }
    if (!actions.empty()) {
      Dispatch(actions);
      actions.clear();
    }
    if (processed > 0) continue;
    if (poll(fds, 2, timeout) < 0 && errno != EINTR) {
      SetError("the tray's thread cannot wait for the bus: " + Errno(-errno));
      return;
    }
    if (fds[1].revents) {
      uint64_t count;
      [[maybe_unused]] ssize_t ignored = read(m_wakeFd, &count, sizeof count);
    }
  }
}

void SdBusTrayIcon::Dispatch(const std::vector<Action>& actions) {
  for (const Action& action : actions) {
    std::function<void()> activate;
    std::function<void(int)> menu;
    {
      std::lock_guard lock(m_lock);
      if (m_stopping || !m_shown) return;
      if (action.activate) {
        activate = m_handlers.activate;
      } else {
        menu = m_handlers.menu;
      }
    }
    if (activate) activate();
    if (menu) menu(action.command);
  }
}

}  // namespace platform
