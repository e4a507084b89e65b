#pragma once
// A blocking HTTP client for the tests that talk to a real server on this machine.

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <cstdint>
#include <string>

namespace testhttp {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = net::ip::tcp;

struct Reply {
  int status = 0;
  std::string contentType;
  std::string body;
  http::fields headers;
};

// One connection that stays open between requests (keep-alive).
class Client {
public:
  // source: the loopback address the connection comes from (any of 127.0.0.0/8 works on Linux).
  explicit Client(std::uint16_t port, const char* source = "127.0.0.1") : socket_(ioc_) {
    socket_.open(tcp::v4());
    socket_.bind(tcp::endpoint(net::ip::make_address(source), 0));
    socket_.connect(tcp::endpoint(net::ip::make_address("127.0.0.1"), port));
  }

  Reply Send(http::verb method, const std::string& target, const std::string& body = {}) {
    http::request<http::string_body> request(method, target, 11);
    request.set(http::field::host, "localhost");
    if (!body.empty()) request.set(http::field::content_type, "application/json");
    request.body() = body;
    request.prepare_payload();
    http::write(socket_, request);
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

}  // namespace testhttp
