/*
 * Builds the canonical identity text of a HID interface from its ids, its upper-cased path and its
 * transport.
 */
#include "platform/HidBackend.h"

#include <cctype>
#include <cstdio>

namespace platform {

std::string CanonicalInterfaceIdentity(const HidInterfaceInfo& info) {
  char ids[64];
  std::snprintf(ids, sizeof ids, "HID#VID_%04X&PID_%04X&MI_%02X#", info.vendorId, info.productId,
                info.interfaceNumber < 0 ? 0 : info.interfaceNumber & 0xFF);
  std::string identity = ids;
  for (char c : info.path) identity.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
  if (info.bluetooth) identity += std::string("#{") + kBluetoothLeHidService + "}";
  return identity;
}

}  // namespace platform
