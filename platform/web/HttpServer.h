#pragma once
// HttpServer: asynchronous HTTP/1.1 on Boost.Beast, run by a small pool of threads. It listens on
// every local address of its port and hands each request to the router. An idle keep-alive
// connection costs a socket and a buffer, no thread.

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>

namespace web {

class Router;
class SessionManager;

class HttpServer {
public:
  HttpServer(Router& router, SessionManager& sessions);
  ~HttpServer();

  // Binds and starts listening; throws boost::system::system_error when the port cannot be used.
  void Listen(std::uint16_t port);
  // The port listened on (the one the system chose for port 0).
  std::uint16_t LocalPort() const { return acceptor_.local_endpoint().port(); }
  // Starts the pool; the idle-session reaper runs on it too.
  void Start(unsigned threads);
  // Stops listening and serving; joins the pool. Open connections are closed.
  void Stop();
  // Accepts that failed since the start (each is followed by a pause before the next try).
  std::uint64_t FailedAccepts() const { return failedAccepts_; }

private:
  void startAccept();
  void onAccept(boost::system::error_code ec, boost::asio::ip::tcp::socket socket);
  void startReap();

  Router& router_;
  SessionManager& sessions_;
  boost::asio::io_context ioc_;
  boost::asio::ip::tcp::acceptor acceptor_;
  boost::asio::steady_timer reaper_;
  // Holds accepting back for a moment after a failed accept (no file descriptor left, say).
  boost::asio::steady_timer acceptPause_;
  std::atomic<std::uint64_t> failedAccepts_{0};
  std::uint64_t acceptsAtLastSuccess_ = 0;  // failedAccepts_ at the last accept that worked
  std::vector<std::thread> pool_;
};

}  // namespace web
