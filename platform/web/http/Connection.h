#pragma once
// Connection: one TCP connection. It waits for a request, reads it (its header block against its
// own deadline), has the request handler answer it, writes the answer, and waits again: at most one write at
// a time. It lives as long as its pending operation holds shared_from_this(), and holds its place in
// the connection table until then. The size limits and timeouts of the server's ServerLimits apply here.

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include "platform/web/http/ClientAddress.h"
#include "platform/web/http/Http.h"
#include "platform/web/Limits.h"
#include "platform/web/http/Reply.h"
#include "platform/web/http/RequestHandler.h"

namespace web {

class ConnectionTable;

// An answer's body as HttpResponse::parts: written as they are, one after another, none copied.
struct PartsBody {
  using value_type = std::vector<std::shared_ptr<const std::string>>;

  static std::uint64_t size(const value_type& parts) {
    std::uint64_t total = 0;
    for (const auto& part : parts) total += part->size();
    return total;
  }

  class writer {
  public:
    using const_buffers_type = std::vector<boost::asio::const_buffer>;
    template <bool isRequest, class Fields>
    writer(const boost::beast::http::header<isRequest, Fields>&, const value_type& parts) : parts_(parts) {}
    void init(boost::beast::error_code& ec) { ec = {}; }
    boost::optional<std::pair<const_buffers_type, bool>> get(boost::beast::error_code& ec) {
      ec = {};
      if (done_ || parts_.empty()) return boost::none;
      done_ = true;
      const_buffers_type buffers;
      buffers.reserve(parts_.size());
      for (const auto& part : parts_)
        if (!part->empty()) buffers.emplace_back(part->data(), part->size());
      return std::make_pair(std::move(buffers), false);
    }

  private:
    const value_type& parts_;
    bool done_ = false;
  };
};

// What every connection of a server shares.
struct ConnectionSettings {
  std::string serverName;  // the Server header; none when empty
  ServerLimits limits;
};

class Connection : public std::enable_shared_from_this<Connection> {
public:
  // The table's place for client must be reserved; the connection gives it back when destroyed.
  Connection(boost::asio::ip::tcp::socket&& socket, RequestHandler& handler, const ConnectionSettings& settings,
             ConnectionTable& table, ClientAddress client);
  ~Connection();
  void Start();
  // The server stops: a request already read is still answered, then the connection closes. One
  // that is waiting for a request, or part way through a header block, closes now, unless bytes
  // the client sent wait unread in its socket: they came before the stop and are read and answered.
  void Stop();
  // The server is about to stop: an answer written from now on says "close". Any thread.
  void MarkStopping() { stopping_ = true; }
  // Since when the connection has waited for a request (kept alive, or new and silent); none while
  // it reads or answers one. Any thread.
  std::optional<std::chrono::steady_clock::time_point> IdleSince() const;
  // Descriptors run short: closes the connection if it is still idle and no byte of a request
  // waits in its socket, and then calls closed (on the connection's strand). Any thread.
  void CloseIfIdle(std::function<void()> closed);

private:
  enum class Phase { Waiting, Header, Body, Answering };

  void startRead();
  void onFirstBytes(boost::beast::error_code ec, std::size_t bytes);
  void readHeader();
  void onHeader(boost::beast::error_code ec, std::size_t bytes);
  void readBody();
  void onRead(boost::beast::error_code ec, std::size_t bytes);
  void onReadError(boost::beast::error_code ec);
  // Writes the answer on this connection's strand, from whichever thread it comes; gzip: the client
  // accepts it.
  Reply replyOnStrand(bool keepAlive, bool headOnly, bool gzip);
  void startWrite(HttpResponse response, bool keepAlive, bool headOnly);
  void onWrite(bool keepAlive, boost::beast::error_code ec, std::size_t bytes);
  void close();
  // No byte the client sent waits in the socket; on the strand.
  bool nothingUnread();

  boost::beast::tcp_stream stream_;
  boost::beast::flat_buffer buffer_;
  std::optional<boost::beast::http::request_parser<boost::beast::http::string_body>> parser_;
  boost::beast::http::response<PartsBody> response_;
  boost::beast::http::response<boost::beast::http::empty_body> continue_;
  RequestHandler& handler_;
  const ConnectionSettings& settings_;
  ConnectionTable& table_;
  const ClientAddress client_;
  Phase phase_ = Phase::Waiting;  // used on the connection's strand only
  bool heardFrom_ = false;        // a byte has come in; used on the strand only
  std::atomic<bool> stopping_{false};
  // The steady clock's count when the wait for a request began; 0 while not waiting.
  std::atomic<std::chrono::steady_clock::rep> idleSince_{0};
};

}  // namespace web
