#include "platform/web/http/HttpServer.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <exception>
#include <functional>
#include <utility>

#include <boost/asio/ip/v6_only.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/strand.hpp>

#include "platform/web/http/GuardedRun.h"

namespace web {

namespace net = boost::asio;
using tcp = net::ip::tcp;

namespace {

bool OutOfDescriptors(const boost::system::error_code& ec) {
  return ec.category() == boost::system::system_category() && (ec.value() == EMFILE || ec.value() == ENFILE);
}

}  // namespace

HttpServer::HttpServer(RequestHandler& handler, ConnectionSettings settings, std::size_t descriptorBudget)
    : handler_(handler),
      settings_(std::move(settings)),
      descriptorBudget_(descriptorBudget),
      descriptorReserve_(std::max<std::size_t>(1, descriptorBudget * settings_.limits.freeDescriptorsPercent / 100)),
      // One address may hold at most a quarter of the descriptors: the rest stay for everyone else.
      connections_(std::min(settings_.limits.maxConnectionsPerAddress, descriptorBudget / 4)),
      accepting_(1),
      acceptor_(net::make_strand(accepting_)),
      acceptPause_(acceptor_.get_executor()) {}

HttpServer::~HttpServer() { Stop(); }

void HttpServer::Listen(std::uint16_t port) {
  Bind(port);
  Listen();
}

void HttpServer::Bind(std::uint16_t port) {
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
}

void HttpServer::Listen() { acceptor_.listen(net::socket_base::max_listen_connections); }

void HttpServer::Start(unsigned threads) {
  for (unsigned i = 0; i < std::max(1u, threads); ++i) {
    contexts_.push_back(std::make_unique<net::io_context>(1));
    // A context makes its reactor (three descriptors) with its first socket: make it now, not at
    // the first accept, when descriptors may have run out.
    tcp::socket reactorNow(*contexts_.back());
  }
  // The contexts run while the server does, with or without connections.
  const auto run = [](net::io_context& context, const char* work) {
    auto guard = net::make_work_guard(context);
    RunGuarded(context, work);
  };
  for (auto& context : contexts_) pool_.emplace_back(run, std::ref(*context), "serving connections");
  pool_.emplace_back(run, std::ref(accepting_), "accepting connections");
  startAccept();
}

void HttpServer::StopAccepting() {
  if (pool_.empty() || std::exchange(stopping_, true)) return;
  // No new connection. Each live one decides on its own strand (Connection::Stop): one reading a
  // body or answering answers and closes; one waiting for a request, or part way through a header
  // block, closes now unless the client's bytes wait unread in its socket.
  // The acceptor's thread may be busy with a request: the table refuses what it still accepts.
  net::post(acceptor_.get_executor(), [this] {
    boost::system::error_code ec;
    acceptor_.close(ec);
    acceptPause_.cancel();
  });
  // Every connection is marked before any closes: a request answered while the idle ones close
  // is answered with "close" all the same.
  const auto open = connections_.Close();
  for (const auto& connection : open) connection->MarkStopping();
  for (const auto& connection : open) connection->Stop();
}

void HttpServer::Drain() {
  if (!pool_.empty()) connections_.WaitUntilEmpty(std::chrono::steady_clock::now() + settings_.limits.stopDrain);
  accepting_.stop();
  for (auto& context : contexts_) context->stop();
  for (auto& thread : pool_)
    if (thread.joinable()) thread.join();
  pool_.clear();
  boost::system::error_code ignored;
  acceptor_.close(ignored);
}

void HttpServer::Stop() {
  StopAccepting();
  Drain();
}

void HttpServer::startAccept() {
  net::io_context& context = *contexts_[nextContext_++ % contexts_.size()];
  acceptor_.async_accept(net::make_strand(context), [this](boost::system::error_code ec, tcp::socket socket) {
    onAccept(ec, std::move(socket));
  });
}

void HttpServer::acceptNext() {
  try {
    startAccept();
  } catch (...) {
    // Not even the next accept could be queued (no memory for it): it is tried again after a pause.
    acceptAfterPause();
    throw;
  }
}

void HttpServer::acceptAfterPause() {
  acceptPause_.expires_after(settings_.limits.failedAcceptPause);
  acceptPause_.async_wait([this](boost::system::error_code wait) {
    if (!wait && acceptor_.is_open()) acceptNext();
  });
}

void HttpServer::onAccept(boost::system::error_code ec, tcp::socket socket) {
  if (ec == net::error::operation_aborted || !acceptor_.is_open()) return;
  if (!ec) {
    acceptsAtLastSuccess_ = failedAccepts_;
    // Whatever taking the connection in throws (out of memory, say), the next accept is queued
    // first; the throw then goes on to the thread's last resort, which reports it. One connection
    // that fails never stops the acceptor.
    std::exception_ptr failed;
    try {
      admit(std::move(socket));
    } catch (...) {
      failed = std::current_exception();
    }
    acceptNext();
    if (failed) std::rethrow_exception(failed);
    return;
  }
  // The operator hears of the first failure of a stretch, not of every try.
  if (failedAccepts_++ == acceptsAtLastSuccess_) std::fprintf(stderr, "accept failed: %s; trying again\n", ec.message().c_str());
  // The failure lasts while its cause does (the process is out of file descriptors and the
  // connection waits in the backlog): trying again at once would spin a thread. Out of
  // descriptors, the oldest idle connections give theirs to the visitors waiting in the backlog.
  if (OutOfDescriptors(ec)) closeIdle(descriptorReserve_);
  acceptAfterPause();
}

void HttpServer::admit(tcp::socket socket) {
  boost::system::error_code peerError;
  const tcp::endpoint peer = socket.remote_endpoint(peerError);
  const ClientAddress client = peerError ? ClientAddress() : ClientAddress::Of(peer.address());
  // An address over its share is closed at once, before it costs a buffer.
  if (peerError || !connections_.Reserve(client)) {
    ++refusedConnections_;
    return;
  }
  std::shared_ptr<Connection> connection;
  try {
    // A new descriptor is the lowest one free, so every one below it is in use: when it lies in the
    // reserve at the top of the budget, the oldest idle connections make room before none is left.
    const auto inUse = static_cast<std::size_t>(socket.native_handle()) + 1;
    const std::size_t free = descriptorBudget_ - std::min(inUse, descriptorBudget_);
    if (free < descriptorReserve_) closeIdle(descriptorReserve_ - free);
    // Answers are small and go at once: no waiting for the peer's acknowledgement (Nagle).
    boost::system::error_code ignored;
    socket.set_option(tcp::no_delay(true), ignored);
    connection = std::make_shared<Connection>(std::move(socket), handler_, settings_, connections_, client);
  } catch (...) {
    // No connection holds the place yet: it is given back here.
    connections_.Release(client, nullptr);
    throw;
  }
  // From here the connection gives its place back when it goes, a throw of Start included.
  connection->Start();
}

void HttpServer::closeIdle(std::size_t count) {
  // Counted where the close happens: a connection whose request has begun meanwhile declines.
  for (const auto& connection : connections_.OldestIdle(count)) connection->CloseIfIdle([this] { ++closedForDescriptors_; });
}

}  // namespace web
