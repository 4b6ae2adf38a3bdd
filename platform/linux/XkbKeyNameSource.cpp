#include "platform/linux/XkbKeyNameSource.h"

#include <xkbcommon/xkbcommon.h>

#include <array>

namespace platform {

namespace {

// evdev numbers keys from 0, XKB from 8 (the X11 heritage of its keycodes).
constexpr int kEvdevOffset = 8;

}  // namespace

std::unique_ptr<XkbKeyNameSource> XkbKeyNameSource::Create() { return Build(nullptr, nullptr); }

std::unique_ptr<XkbKeyNameSource> XkbKeyNameSource::Create(const std::string& layout, const std::string& variant) {
  return Build(layout.c_str(), variant.c_str());
}

std::unique_ptr<XkbKeyNameSource> XkbKeyNameSource::Build(const char* layout, const char* variant) {
  xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
  if (!context) return nullptr;
  // A missing layout is an ordinary outcome here (the caller falls back to
  // fixed names); keep the library from printing about it.
  xkb_context_set_log_level(context, XKB_LOG_LEVEL_CRITICAL);
  xkb_rule_names names{};
  names.layout = layout;
  names.variant = variant;
  xkb_keymap* keymap = xkb_keymap_new_from_names(context, &names, XKB_KEYMAP_COMPILE_NO_FLAGS);
  if (!keymap) {
    xkb_context_unref(context);
    return nullptr;
  }
  return std::unique_ptr<XkbKeyNameSource>(new XkbKeyNameSource(context, keymap));
}

XkbKeyNameSource::~XkbKeyNameSource() {
  xkb_keymap_unref(m_keymap);
  xkb_context_unref(m_context);
}

std::string XkbKeyNameSource::KeyName(int linuxKeyCode) const {
  if (linuxKeyCode < 0 || linuxKeyCode > 0xFFFF) return {};
  const xkb_keycode_t keycode = static_cast<xkb_keycode_t>(linuxKeyCode + kEvdevOffset);
  if (keycode < xkb_keymap_min_keycode(m_keymap) || keycode > xkb_keymap_max_keycode(m_keymap)) return {};
  const xkb_keysym_t* syms = nullptr;
  if (xkb_keymap_key_get_syms_by_level(m_keymap, keycode, 0, 0, &syms) < 1 || syms[0] == XKB_KEY_NoSymbol) return {};

  std::array<char, 64> name{};
  if (xkb_keysym_get_name(syms[0], name.data(), name.size()) < 0) name[0] = '\0';
  const std::string symbolName(name.data());
  if (symbolName.rfind("KP_", 0) == 0) return symbolName;

  const xkb_keysym_t upper = xkb_keysym_to_upper(syms[0]);
  const uint32_t character = xkb_keysym_to_utf32(upper);
  // Control characters and the space print nothing a user can read.
  if (character > 0x20 && character != 0x7F) {
    std::array<char, 8> text{};
    if (xkb_keysym_to_utf8(upper, text.data(), text.size()) > 1) return text.data();
  }
  return symbolName;
}

}  // namespace platform
