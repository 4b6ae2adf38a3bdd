#pragma once

#include <memory>
#include <string>

#include "platform/KeyNameSource.h"

struct xkb_context;
struct xkb_keymap;

namespace platform {

// Key names from an XKB keymap: the symbol a key types without modifiers in
// the first group of the layout, as its (upper-case) character where it
// prints one, else as the symbol's name ("Return", "Shift_L", "KP_Home").
// Keypad keys keep their symbol name so that they are not named like the
// main-block keys that type the same character.
class XkbKeyNameSource : public KeyNameSource {
 public:
  // The layout the session would get: rules, model, layout, variant and
  // options from the XKB_DEFAULT_* environment variables, else the built-in
  // defaults (a US layout). Null when no keymap can be built (no XKB data on
  // the system).
  static std::unique_ptr<XkbKeyNameSource> Create();
  // A chosen layout and variant ("de", "" …); null when it does not exist.
  static std::unique_ptr<XkbKeyNameSource> Create(const std::string& layout, const std::string& variant);

  ~XkbKeyNameSource() override;
  XkbKeyNameSource(const XkbKeyNameSource&) = delete;
  XkbKeyNameSource& operator=(const XkbKeyNameSource&) = delete;

  std::string KeyName(int linuxKeyCode) const override;

 private:
  XkbKeyNameSource(xkb_context* context, xkb_keymap* keymap) : m_context(context), m_keymap(keymap) {}
  static std::unique_ptr<XkbKeyNameSource> Build(const char* layout, const char* variant);

  xkb_context* m_context;
  xkb_keymap* m_keymap;
};

}  // namespace platform
