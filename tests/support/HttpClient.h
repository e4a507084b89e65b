#pragma once
// The HTTP client of the tests and the load tools, for a real server on this machine: one way to
// write a request and to speak to a page (its session, its numbered events, the server's own time
// for one). Client blocks, for a test's steps; Page is a coroutine, for the many pages of a load.

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/json.hpp>

#include <cstddef>
#include <cstdint>
#include <regex>
#include <stdexcept>
#include <string>
#include <utility>

namespace testhttp {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = net::ip::tcp;

// HTTP/1.1 with a Host; a body is JSON, as the browser runtime sends its events.
inline http::request<http::string_body> MakeRequest(http::verb method, const std::string& target, std::string body) {
  http::request<http::string_body> request(method, target, 11);
  request.set(http::field::host, "localhost");
  if (!body.empty()) request.set(http::field::content_type, "application/json");
  request.body() = std::move(body);
  request.prepare_payload();
  return request;
}

// The session id that a new page carries, or "" when it holds none.
inline std::string SessionOf(const std::string& page) {
  std::smatch match;
  return std::regex_search(page, match, std::regex("\"session\":\"([0-9a-f]{32})\"")) ? match[1].str() : std::string();
}

// An event's body as the browser runtime sends it.
inline std::string EventBody(const std::string& session, std::int64_t seq, const std::string& control,
                             const std::string& event, boost::json::object values = {}) {
  const boost::json::object body{{"session", session}, {"seq", seq}, {"control", control}, {"event", event},
                                 {"values", std::move(values)}};
  return boost::json::serialize(body);
}

// The server's own time for a request from its Server-Timing header, in ms; -1 without one.
inline double ServerTimeMs(const http::fields& headers) {
  const std::string timing(headers["Server-Timing"]);
  const auto at = timing.find("dur=");
  return at == std::string::npos ? -1 : std::stod(timing.substr(at + 4));
}

// Binds the socket to a loopback source address (any of 127.0.0.0/8 works on Linux), so that the
// server counts it as that client; "" leaves the choice to the system.
inline void BindSource(tcp::socket& socket, const std::string& source) {
  if (source.empty()) return;
  socket.open(tcp::v4());
  socket.bind(tcp::endpoint(net::ip::make_address(source), 0));
}

inline tcp::endpoint Loopback(std::uint16_t port) { return {net::ip::make_address("127.0.0.1"), port}; }

// The descriptor budget a server under test is given: far more than any test opens, every one free.
inline constexpr std::size_t kRoomyDescriptorBudget = 1 << 16;

struct Reply {
  int status = 0;
  std::string contentType;
  std::string body;
  http::fields headers;
};

// One blocking connection that stays open between requests (keep-alive).
class Client {
public:
  explicit Client(std::uint16_t port, const char* source = "127.0.0.1") : socket_(ioc_) {
    BindSource(socket_, source);
    socket_.connect(Loopback(port));
  }

  Reply Send(http::verb method, const std::string& target, const std::string& body = {}) {
    http::write(socket_, MakeRequest(method, target, body));
    return Read(method == http::verb::head);
  }
  Reply Get(const std::string& target) { return Send(http::verb::get, target); }
  Reply Post(const std::string& target, const std::string& body) { return Send(http::verb::post, target, body); }

  // Writes raw bytes (a malformed request) and reads the answer.
  Reply Raw(const std::string& bytes, bool headOnly = false) {
    net::write(socket_, net::buffer(bytes));
    return Read(headOnly);
  }

  tcp::socket& Socket() { return socket_; }

  // Reads one answer; headOnly: the answer to HEAD, which has no body whatever its length says.
  Reply Read(bool headOnly = false) {
    http::response_parser<http::string_body> parser;
    parser.body_limit(16 * 1024 * 1024);
    parser.skip(headOnly);
    http::read(socket_, buffer_, parser);
    auto& response = parser.get();
    return Reply{static_cast<int>(response.result_int()), std::string(response[http::field::content_type]), response.body(),
                 response.base()};
  }

private:
  net::io_context ioc_;
  tcp::socket socket_;
  beast::flat_buffer buffer_;
};

// One browser page on a coroutine: its kept-alive connection, its session and its event numbers.
// Any answer but 200 throws.
class Page {
public:
  using Response = http::response<http::string_body>;

  Page(net::any_io_executor executor, unsigned short port, std::string source = {})
      : stream_(executor), port_(port), source_(std::move(source)) {}

  // The connection alone, for a client that fetches without a session (a static file server, say).
  net::awaitable<void> Connect() {
    BindSource(stream_.socket(), source_);
    co_await stream_.async_connect(Loopback(port_), net::use_awaitable);
    stream_.socket().set_option(tcp::no_delay(true));
  }

  net::awaitable<void> Open() {
    co_await Connect();
    const Response response = co_await Request(http::verb::get, "/", {});
    session_ = SessionOf(response.body());
    if (session_.empty()) throw std::runtime_error("no session");
  }

  // The event's answer and the server's own time for it, in ms.
  net::awaitable<std::pair<Response, double>> Event(const std::string& control, const std::string& event,
                                                    boost::json::object values = {}) {
    Response response = co_await Request(http::verb::post, "/event", EventBody(session_, ++seq_, control, event, std::move(values)));
    const double server = ServerTimeMs(response.base());
    co_return std::pair{std::move(response), server};
  }

  net::awaitable<Response> Request(http::verb method, const std::string& target, std::string body) {
    co_await http::async_write(stream_, MakeRequest(method, target, std::move(body)), net::use_awaitable);
    Response response;
    co_await http::async_read(stream_, buffer_, response, net::use_awaitable);
    if (response.result_int() != 200) throw std::runtime_error("status " + std::to_string(response.result_int()));
    co_return response;
  }

private:
  beast::tcp_stream stream_;
  beast::flat_buffer buffer_;
  unsigned short port_;
  std::string source_;
  std::string session_;
  std::int64_t seq_ = 0;
};

}  // namespace testhttp
