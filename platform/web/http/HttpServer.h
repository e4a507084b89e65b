#pragma once
// HttpServer: asynchronous HTTP/1.1 on Boost.Beast, run by a pool of threads. It listens on every
// local address of its port and hands each request to its request handler. Each thread runs an I/O
// context of its own and the connections are dealt out among them: a thread waits on its own
// sockets, and a request wakes no thread but the one that serves it. An idle keep-alive connection
// costs a socket and a buffer, no thread.

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>

#include "platform/web/http/Connection.h"
#include "platform/web/http/ConnectionTable.h"
#include "platform/web/http/RequestHandler.h"

namespace web {

class HttpServer {
public:
  // descriptorBudget: the descriptors the process may hold (its open-file limit), which the
  // per-address cap and the closing of idle connections under pressure are measured against.
  HttpServer(RequestHandler& handler, ConnectionSettings settings, std::size_t descriptorBudget);
  ~HttpServer();

  // Binds and listens; throws boost::system::system_error when the port cannot be used.
  void Listen(std::uint16_t port);
  // The same in two steps: the port is taken (port 0: the system picks one, LocalPort tells which)
  // before anyone can connect to it.
  void Bind(std::uint16_t port);
  void Listen();
  // The port bound (the one the system chose for port 0).
  std::uint16_t LocalPort() const { return acceptor_.local_endpoint().port(); }
  // Starts the pool (at least one thread) and the acceptor's thread.
  void Start(unsigned threads);
  // The stop's first step, which returns at once: no new connection. A connection reading a body
  // or answering goes on, answers and then closes; one waiting for a request, or part way through
  // a header block, closes now unless bytes the client sent wait unread in its socket (they came
  // before the stop and are read and answered).
  void StopAccepting();
  // The stop's last step: waits for the connections to close (for at most the drain time), then
  // stops and joins the pool.
  void Drain();
  // Both steps.
  void Stop();
  // Accepts that failed since the start (each is followed by a pause before the next try).
  std::uint64_t FailedAccepts() const { return failedAccepts_; }
  // Connections closed at once because their address held its share.
  std::uint64_t RefusedConnections() const { return refusedConnections_; }
  // Idle connections closed because descriptors ran short.
  std::uint64_t ClosedForDescriptors() const { return closedForDescriptors_; }
  const ConnectionTable& Connections() const { return connections_; }

private:
  void startAccept();
  void onAccept(boost::system::error_code ec, boost::asio::ip::tcp::socket socket);
  // startAccept, or when even that throws, a try again after the pause (and the throw goes on).
  void acceptNext();
  void acceptAfterPause();
  // Takes an accepted socket in: its address's place, room among the descriptors, its connection.
  // A throw leaves no place taken.
  void admit(boost::asio::ip::tcp::socket socket);
  // Closes up to `count` idle connections, the longest idle first.
  void closeIdle(std::size_t count);

  RequestHandler& handler_;
  const ConnectionSettings settings_;
  const std::size_t descriptorBudget_;
  // Descriptors kept free for new visitors (a share of the budget, at least one).
  const std::size_t descriptorReserve_;
  // Its per-address cap is what the descriptor budget allows; it outlives the connections.
  ConnectionTable connections_;
  // The pool's contexts, one per thread, made by Start; they outlive the acceptor, whose pending
  // accept holds a socket of one of them.
  std::vector<std::unique_ptr<boost::asio::io_context>> contexts_;
  std::size_t nextContext_ = 0;  // used by the acceptor only
  std::vector<std::thread> pool_;
  // Accepting runs on a thread of its own: a burst of connections holds up no request.
  boost::asio::io_context accepting_;
  boost::asio::ip::tcp::acceptor acceptor_;
  // Holds accepting back for a moment after a failed accept (no file descriptor left, say).
  boost::asio::steady_timer acceptPause_;
  std::atomic<std::uint64_t> failedAccepts_{0};
  std::atomic<std::uint64_t> refusedConnections_{0};
  std::atomic<std::uint64_t> closedForDescriptors_{0};
  std::uint64_t acceptsAtLastSuccess_ = 0;  // failedAccepts_ at the last accept that worked
  bool stopping_ = false;  // StopAccepting has run; used by the thread that stops
};

}  // namespace web
