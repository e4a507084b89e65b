#pragma once
// ClientAddress: who a connection comes from, as the per-address limits count it. An IPv4 client
// (also one the IPv6 socket sees as IPv4-mapped) counts by its whole address; an IPv6 client by its
// /64, since one subscriber is given a whole /64 and can pick any address in it.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>

#include <boost/asio/ip/address.hpp>

namespace web {

class ClientAddress {
public:
  ClientAddress() = default;  // the unknown client (a test's request, say): counted as one
  static ClientAddress Of(const boost::asio::ip::address& address);

  bool operator==(const ClientAddress&) const = default;
  std::size_t Hash() const { return std::hash<std::string>{}(key_); }
  // "127.0.0.1", "2001:db8:1:2::/64" or "unknown", for messages.
  std::string ToString() const;

private:
  explicit ClientAddress(std::string key) : key_(std::move(key)) {}
  std::string key_;  // the 4 bytes of IPv4 or the 8 of an IPv6 prefix
};

struct ClientAddressHash {
  std::size_t operator()(const ClientAddress& address) const { return address.Hash(); }
};

}  // namespace web
