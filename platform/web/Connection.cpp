#include "platform/web/Connection.h"

#include <boost/asio/dispatch.hpp>
#include <boost/asio/post.hpp>

#include "platform/web/Limits.h"
#include "platform/web/Router.h"

namespace web {

namespace beast = boost::beast;
namespace http = beast::http;
namespace net = boost::asio;

namespace {

// The answer to a request that could not be read whole, or 0 for one that gets no answer (the peer
// went away or was too slow).
int StatusForReadError(beast::error_code ec) {
  if (ec == http::error::body_limit) return 413;
  if (ec == http::error::header_limit || ec == http::error::buffer_overflow) return 431;
  // Any other complaint of the HTTP parser: the request is malformed.
  if (ec.category() == http::make_error_code(http::error::bad_target).category()) return 400;
  return 0;
}

}  // namespace

Connection::Connection(net::ip::tcp::socket&& socket, Router& router)
    : stream_(std::move(socket)), buffer_(limits::kMaxHeaderBytes + limits::kMaxBodyBytes), router_(router) {}

void Connection::start() {
  net::dispatch(stream_.get_executor(), beast::bind_front_handler(&Connection::startRead, shared_from_this()));
}

void Connection::startRead() {
  parser_.emplace();
  parser_->header_limit(limits::kMaxHeaderBytes);
  parser_->body_limit(limits::kMaxBodyBytes);
  stream_.expires_after(limits::kReadTimeout);
  http::async_read(stream_, buffer_, *parser_, beast::bind_front_handler(&Connection::onRead, shared_from_this()));
}

void Connection::onRead(beast::error_code ec, std::size_t) {
  if (ec == http::error::end_of_stream || ec == beast::error::timeout || ec == net::error::operation_aborted)
    return close();
  if (ec) {
    // Malformed or oversized: a 4xx answer and the connection ends; nothing else happens.
    if (const int status = StatusForReadError(ec))
      return startWrite(HttpResponse::Text(status, "Bad request"), false);
    return close();
  }
  http::request<http::string_body> request = parser_->release();
  const bool keepAlive = request.keep_alive();
  HttpRequest plain{std::string(request.method_string()), std::string(request.target()), std::move(request.body())};
  router_.Handle(plain, [self = shared_from_this(), keepAlive](HttpResponse response) {
    // The answer may come from another session's thread; the write runs on this connection's strand.
    net::post(self->stream_.get_executor(), [self, keepAlive, response = std::move(response)]() mutable {
      self->startWrite(std::move(response), keepAlive);
    });
  });
}

void Connection::startWrite(HttpResponse response, bool keepAlive) {
  response_ = {};
  response_.version(11);
  response_.result(static_cast<http::status>(response.status));
  response_.set(http::field::server, "Tessaly");
  response_.set(http::field::content_type, response.contentType);
  response_.set("X-Content-Type-Options", "nosniff");
  bool cacheSet = false;
  for (const auto& [name, value] : response.headers) {
    response_.set(name, value);
    cacheSet = cacheSet || beast::iequals(name, "Cache-Control");
  }
  if (!cacheSet) response_.set(http::field::cache_control, "no-store");
  response_.body() = std::move(response.body);
  response_.keep_alive(keepAlive);
  response_.prepare_payload();
  stream_.expires_after(limits::kWriteTimeout);
  http::async_write(stream_, response_,
                    beast::bind_front_handler(&Connection::onWrite, shared_from_this(), response_.keep_alive()));
}

void Connection::onWrite(bool keepAlive, beast::error_code ec, std::size_t) {
  if (ec) return close();
  if (!keepAlive) return close();
  // An idle connection holds no answer (a new page's can be large); assigning an empty one would
  // keep the body's buffer.
  std::string().swap(response_.body());
  startRead();
}

void Connection::close() {
  beast::error_code ignored;
  stream_.socket().shutdown(net::ip::tcp::socket::shutdown_send, ignored);
  stream_.socket().close(ignored);
}

}  // namespace web
