#include "platform/web/HttpServer.h"

#include <cstdio>

#include <boost/asio/ip/v6_only.hpp>
#include <boost/asio/strand.hpp>

#include "platform/web/Connection.h"
#include "platform/web/Limits.h"
#include "platform/web/SessionManager.h"

namespace web {

namespace net = boost::asio;
using tcp = net::ip::tcp;

HttpServer::HttpServer(Router& router, SessionManager& sessions)
    : router_(router), sessions_(sessions), acceptor_(net::make_strand(ioc_)), reaper_(ioc_),
      acceptPause_(acceptor_.get_executor()) {}

HttpServer::~HttpServer() { Stop(); }

void HttpServer::Listen(std::uint16_t port) {
  // One IPv6 socket that also takes IPv4 serves every local address; a machine without IPv6 gets
  // an IPv4 socket.
  boost::system::error_code ec;
  acceptor_.open(tcp::v6(), ec);
  if (!ec) acceptor_.set_option(net::ip::v6_only(false), ec);
  tcp::endpoint endpoint(tcp::v6(), port);
  if (ec) {
    if (acceptor_.is_open()) acceptor_.close();
    endpoint = tcp::endpoint(tcp::v4(), port);
    acceptor_.open(tcp::v4());
  }
  acceptor_.set_option(net::socket_base::reuse_address(true));
  acceptor_.bind(endpoint);
  acceptor_.listen(net::socket_base::max_listen_connections);
  startAccept();
  startReap();
}

void HttpServer::Start(unsigned threads) {
  for (unsigned i = 0; i < threads; ++i) pool_.emplace_back([this] { ioc_.run(); });
}

void HttpServer::Stop() {
  boost::system::error_code ignored;
  net::post(acceptor_.get_executor(), [this] {
    boost::system::error_code ec;
    acceptor_.close(ec);
  });
  ioc_.stop();
  for (auto& thread : pool_)
    if (thread.joinable()) thread.join();
  pool_.clear();
  acceptor_.close(ignored);
}

void HttpServer::startAccept() {
  acceptor_.async_accept(net::make_strand(ioc_), [this](boost::system::error_code ec, tcp::socket socket) {
    onAccept(ec, std::move(socket));
  });
}

void HttpServer::onAccept(boost::system::error_code ec, tcp::socket socket) {
  if (ec == net::error::operation_aborted || !acceptor_.is_open()) return;
  if (!ec) {
    // Answers are small and go at once: no waiting for the peer's acknowledgement (Nagle).
    boost::system::error_code ignored;
    socket.set_option(tcp::no_delay(true), ignored);
    std::make_shared<Connection>(std::move(socket), router_)->start();
    acceptsAtLastSuccess_ = failedAccepts_;
    return startAccept();
  }
  // The operator hears of the first failure of a stretch, not of every try.
  if (failedAccepts_++ == acceptsAtLastSuccess_) std::fprintf(stderr, "accept failed: %s; trying again\n", ec.message().c_str());
  // The failure lasts while its cause does (the process is out of file descriptors and the
  // connection waits in the backlog): trying again at once would spin a thread.
  acceptPause_.expires_after(std::chrono::milliseconds(100));
  acceptPause_.async_wait([this](boost::system::error_code wait) {
    if (!wait && acceptor_.is_open()) startAccept();
  });
}

void HttpServer::startReap() {
  reaper_.expires_after(limits::kReapInterval);
  reaper_.async_wait([this](boost::system::error_code ec) {
    if (ec) return;
    sessions_.ReapIdle();
    startReap();
  });
}

}  // namespace web
