#pragma once
// ConnectionTable: the server's open connections, counted by client address. The acceptor reserves
// a place before it makes a connection, so one address can hold no more than its share; a stopping
// server reaches every live connection through it and waits for them to go. Thread-safe.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "platform/web/http/ClientAddress.h"

namespace web {

class Connection;

class ConnectionTable {
public:
  explicit ConnectionTable(std::size_t maxPerAddress) : maxPerAddress_(maxPerAddress) {}

  // A place for one more connection of that client; false when the client holds its share or the
  // table is closed.
  bool Reserve(const ClientAddress& client);
  // The connection that took the reserved place (so a stop can reach it); false when the table was
  // closed in between, and the connection is to close.
  bool Track(Connection* connection, std::weak_ptr<Connection> handle);
  // Gives the place back; the connection, if tracked, is forgotten.
  void Release(const ClientAddress& client, Connection* connection);

  // Up to n of the idle connections (see Connection::IdleSince), the longest idle first.
  std::vector<std::shared_ptr<Connection>> OldestIdle(std::size_t n) const;

  std::size_t Count() const;
  std::size_t CountOf(const ClientAddress& client) const;
  // Takes no more connections; returns those still alive.
  std::vector<std::shared_ptr<Connection>> Close();
  // Waits until every place is given back or the deadline passes; true when none is left.
  bool WaitUntilEmpty(std::chrono::steady_clock::time_point deadline);

private:
  friend struct ConnectionTableTestPeer;
  // The tests' way to make a step fail as it could (out of memory): called under the lock with the
  // step's name ("Reserve", "Track", "OldestIdle") as each begins; empty outside tests.
  void faultPoint(const char* step) const {
    if (fault_) fault_(step);
  }

  const std::size_t maxPerAddress_;
  mutable std::mutex mutex_;
  std::condition_variable emptied_;
  std::size_t count_ = 0;
  bool closed_ = false;
  std::unordered_map<ClientAddress, std::size_t, ClientAddressHash> perAddress_;
  std::unordered_map<Connection*, std::weak_ptr<Connection>> live_;
  std::function<void(const char* step)> fault_;
};

}  // namespace web
