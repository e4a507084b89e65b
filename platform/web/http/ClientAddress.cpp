/*
 * Turns a socket address into the key the per-address limits count by, and turns a key back into
 * text for messages.
 */
#include "platform/web/http/ClientAddress.h"

#include <algorithm>

namespace web {

namespace ip = boost::asio::ip;

ClientAddress ClientAddress::Of(const ip::address& address) {
  if (address.is_v4()) {
    const auto bytes = address.to_v4().to_bytes();
    return ClientAddress(std::string(bytes.begin(), bytes.end()));
  }
  const ip::address_v6 v6 = address.to_v6();
  // A mapped address is keyed as plain IPv4, so a client counts the same whichever way it
  // connects.
  if (v6.is_v4_mapped()) return Of(ip::make_address_v4(ip::v4_mapped, v6));
  const auto bytes = v6.to_bytes();
  return ClientAddress(std::string(bytes.begin(), bytes.begin() + 8));
}

std::string ClientAddress::ToString() const {
  if (key_.size() == 4) {
    ip::address_v4::bytes_type bytes{};
    std::copy(key_.begin(), key_.end(), bytes.begin());
    return ip::address_v4(bytes).to_string();
  }
  if (key_.size() == 8) {
    ip::address_v6::bytes_type bytes{};
    std::copy(key_.begin(), key_.end(), bytes.begin());
    // The dropped low 8 bytes come back as zeros, so 2001:db8:1:2:a:b:c:d prints as
    // 2001:db8:1:2::/64.
    return ip::address_v6(bytes).to_string() + "/64";
  }
  // Only the default-constructed address has an empty key.
  return "unknown";
}

}  // namespace web
