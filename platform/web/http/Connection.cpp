#include "platform/web/http/Connection.h"

#include <algorithm>
#include <cstdio>
#include <exception>

#include <boost/asio/dispatch.hpp>

#include "platform/web/http/ConnectionTable.h"
#include "platform/web/http/Gzip.h"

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

// A header that a server must refuse even though it parses, as such requests are read differently by
// the proxies in front of us (the shapes of request smuggling): a transfer coding not ending in
// chunked, which leaves the body's length unknown; both a transfer coding and a length; and an
// HTTP/1.1 request without exactly one Host.
bool IsAmbiguous(const http::request_parser<http::string_body>::value_type& header) {
  if (header.version() >= 11 && header.count(http::field::host) != 1) return true;
  if (header.count(http::field::transfer_encoding) == 0) return false;
  if (header.count(http::field::content_length) != 0) return true;
  beast::string_view last;
  const auto [first, end] = header.equal_range(http::field::transfer_encoding);
  for (auto field = first; field != end; ++field)
    for (const auto coding : http::token_list(field->value())) last = coding;
  return !beast::iequals(last, "chunked");
}

// What the first read of a waiting connection takes at most; a request is usually all of it.
constexpr std::size_t kFirstRead = 4096;

}  // namespace

Connection::Connection(net::ip::tcp::socket&& socket, RequestHandler& handler, const ConnectionSettings& settings,
                       ConnectionTable& table, ClientAddress client)
    : stream_(std::move(socket)),
      buffer_(settings.limits.maxHeaderBytes + settings.limits.maxBodyBytes),
      continue_(http::status::continue_, 11),
      handler_(handler),
      settings_(settings),
      table_(table),
      client_(std::move(client)) {}

Connection::~Connection() { table_.Release(client_, this); }

void Connection::Start() {
  if (!table_.Track(this, weak_from_this())) stopping_ = true;
  net::dispatch(stream_.get_executor(), beast::bind_front_handler(&Connection::startRead, shared_from_this()));
}

void Connection::Stop() {
  // Set at once: the strand may be busy with the very request whose answer must say "close".
  stopping_ = true;
  net::dispatch(stream_.get_executor(), [self = shared_from_this()] {
    // Bytes that arrived before the stop are a request the client has sent: it is read and answered.
    if ((self->phase_ == Phase::Waiting || self->phase_ == Phase::Header) && self->nothingUnread()) self->close();
  });
}

std::optional<std::chrono::steady_clock::time_point> Connection::IdleSince() const {
  const auto since = idleSince_.load(std::memory_order_relaxed);
  if (since == 0) return std::nullopt;
  return std::chrono::steady_clock::time_point(std::chrono::steady_clock::duration(since));
}

void Connection::CloseIfIdle(std::function<void()> closed) {
  // Taking the mark makes this the one close of the connection; the strand decides, as a request
  // may have begun meanwhile, or its bytes may wait in the socket unread.
  if (idleSince_.exchange(0) == 0) return;
  net::dispatch(stream_.get_executor(), [self = shared_from_this(), closed = std::move(closed)] {
    if (self->phase_ != Phase::Waiting || !self->nothingUnread()) return;
    self->close();
    if (closed) closed();
  });
}

bool Connection::nothingUnread() {
  beast::error_code ignored;
  return stream_.socket().available(ignored) == 0;
}

void Connection::startRead() {
  if (stopping_) return close();
  phase_ = Phase::Waiting;
  parser_.emplace();
  parser_->header_limit(settings_.limits.maxHeaderBytes);
  parser_->body_limit(settings_.limits.maxBodyBytes);
  // A pipelined request is already (partly) in the buffer.
  if (buffer_.size() > 0) return readHeader();
  // The keep-alive wait: an open page sends its next tick within it. A new connection has less.
  stream_.expires_after(heardFrom_ ? settings_.limits.readTimeout : settings_.limits.firstByteTimeout);
  // Never 0, the mark of a busy connection, whatever the clock's epoch.
  idleSince_ = std::max<std::chrono::steady_clock::rep>(1, std::chrono::steady_clock::now().time_since_epoch().count());
  const std::size_t room = std::min(kFirstRead, buffer_.max_size() - buffer_.size());
  stream_.async_read_some(buffer_.prepare(room), beast::bind_front_handler(&Connection::onFirstBytes, shared_from_this()));
}

void Connection::onFirstBytes(beast::error_code ec, std::size_t bytes) {
  idleSince_ = 0;
  buffer_.commit(bytes);
  if (ec) return close();
  heardFrom_ = true;
  readHeader();
}

void Connection::readHeader() {
  // The header block's own deadline runs from its first byte: trickling it cannot hold the
  // connection longer.
  phase_ = Phase::Header;
  stream_.expires_after(settings_.limits.headerTimeout);
  http::async_read_header(stream_, buffer_, *parser_, beast::bind_front_handler(&Connection::onHeader, shared_from_this()));
}

void Connection::onHeader(beast::error_code ec, std::size_t) {
  if (ec) return onReadError(ec);
  if (IsAmbiguous(parser_->get())) {
    // Where it ends, or whom it is for, is read otherwise by others: nothing after it on the
    // connection can be trusted to start a request.
    phase_ = Phase::Answering;
    return startWrite(HttpResponse::Text(400, "Bad request"), false, false);
  }
  phase_ = Phase::Body;
  if (parser_->is_done()) return onRead({}, 0);
  // A client that asked may wait for the go-ahead before it sends the body.
  if (beast::iequals(parser_->get()[http::field::expect], "100-continue")) {
    stream_.expires_after(settings_.limits.writeTimeout);
    return http::async_write(stream_, continue_, [self = shared_from_this()](beast::error_code written, std::size_t) {
      if (written) return self->close();
      self->readBody();
    });
  }
  readBody();
}

void Connection::readBody() {
  stream_.expires_after(settings_.limits.readTimeout);
  http::async_read(stream_, buffer_, *parser_, beast::bind_front_handler(&Connection::onRead, shared_from_this()));
}

void Connection::onReadError(beast::error_code ec) {
  if (ec == http::error::end_of_stream || ec == beast::error::timeout || ec == net::error::operation_aborted)
    return close();
  // Malformed or oversized: a 4xx answer and the connection ends. A request whose request line was
  // read goes to the handler, which may still give it its place (an event its number in its
  // session), answered with the refusal.
  if (const int status = StatusForReadError(ec)) {
    phase_ = Phase::Answering;
    HttpResponse refusal = HttpResponse::Text(status, "Bad request");
    const auto& header = parser_->get();
    if (header.target().empty()) return startWrite(std::move(refusal), false, false);
    const HttpRequest request{std::string(header.method_string()), std::string(header.target()), {}, client_, {}, {}};
    return handler_.Refuse(request, std::move(refusal), replyOnStrand(false, false, false));
  }
  close();
}

void Connection::onRead(beast::error_code ec, std::size_t) {
  if (ec) return onReadError(ec);
  phase_ = Phase::Answering;
  http::request<http::string_body> request = parser_->release();
  const bool keepAlive = request.keep_alive();
  const bool headOnly = request.method() == http::verb::head;
  HttpRequest plain{std::string(request.method_string()), std::string(request.target()), std::move(request.body()), client_,
                    std::string(request[http::field::accept_encoding]), std::string(request[http::field::if_none_match])};
  handler_.Handle(plain, replyOnStrand(keepAlive, headOnly, AcceptsGzip(plain.acceptEncoding)));
}

Reply Connection::replyOnStrand(bool keepAlive, bool headOnly, bool gzip) {
  auto send = [self = shared_from_this(), keepAlive, headOnly, gzip](HttpResponse response) {
    // An answer not compressed where it was made (an event's) is compressed here, on the thread
    // that gave it. One that cannot be is this request's failure alone.
    try {
      response = CompressedIfWorth(std::move(response), gzip);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "an answer could not be compressed: %s\n", e.what());
      response = HttpResponse::Text(500, "Internal error");
    }
    // Most answers come at once, on this connection's strand, and are written straight away; one
    // that waited for its session's earlier event comes from another thread and moves over.
    net::dispatch(self->stream_.get_executor(), [self, keepAlive, headOnly, response = std::move(response)]() mutable {
      self->startWrite(std::move(response), keepAlive, headOnly);
    });
  };
  return Reply(std::move(send), settings_.limits.retryAfter);
}

void Connection::startWrite(HttpResponse response, bool keepAlive, bool headOnly) {
  response_ = {};
  response_.version(11);
  response_.result(static_cast<http::status>(response.status));
  if (!settings_.serverName.empty()) response_.set(http::field::server, settings_.serverName);
  response_.set(http::field::content_type, response.contentType);
  response_.set("X-Content-Type-Options", "nosniff");
  bool cacheSet = false;
  for (const auto& [name, value] : response.headers) {
    response_.set(name, value);
    cacheSet = cacheSet || beast::iequals(name, "Cache-Control");
  }
  if (!cacheSet) response_.set(http::field::cache_control, "no-store");
  if (response.parts.empty()) {
    if (!response.body.empty()) response_.body().push_back(std::make_shared<const std::string>(std::move(response.body)));
  } else {
    response_.body() = std::move(response.parts);
  }
  response_.keep_alive(keepAlive && !stopping_);
  response_.prepare_payload();
  // A 304 stands for the answer the client holds: no length of its own.
  if (response.status == 304) response_.erase(http::field::content_length);
  // HEAD: the same header, Content-Length included, and no body. An empty answer to HEAD stands for
  // a body that was not made (a page would make a session): its length is not known.
  if (headOnly && response_.body().empty()) response_.erase(http::field::content_length);
  if (headOnly) response_.body().clear();
  stream_.expires_after(settings_.limits.writeTimeout);
  http::async_write(stream_, response_,
                    beast::bind_front_handler(&Connection::onWrite, shared_from_this(), response_.keep_alive()));
}

void Connection::onWrite(bool keepAlive, beast::error_code ec, std::size_t) {
  if (ec || !keepAlive || stopping_) return close();
  // An idle connection holds no answer (a new page's can be large); assigning an empty one would
  // keep the body's buffer.
  PartsBody::value_type().swap(response_.body());
  startRead();
}

void Connection::close() {
  beast::error_code ignored;
  stream_.socket().shutdown(net::ip::tcp::socket::shutdown_send, ignored);
  stream_.socket().close(ignored);
}

}  // namespace web
