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
};

// One connection that stays open between requests (keep-alive).
class Client {
public:
  explicit Client(std::uint16_t port) : socket_(ioc_) { socket_.connect(tcp::endpoint(net::ip::make_address("127.0.0.1"), port)); }

  Reply Send(http::verb method, const std::string& target, const std::string& body = {}) {
    http::request<http::string_body> request(method, target, 11);
    request.set(http::field::host, "localhost");
    if (!body.empty()) request.set(http::field::content_type, "application/json");
    request.body() = body;
    request.prepare_payload();
    http::write(socket_, request);
    return Read();
  }
  Reply Get(const std::string& target) { return Send(http::verb::get, target); }
  Reply Post(const std::string& target, const std::string& body) { return Send(http::verb::post, target, body); }

  // Writes raw bytes (a malformed request) and reads the answer.
  Reply Raw(const std::string& bytes) {
    net::write(socket_, net::buffer(bytes));
    return Read();
  }

  tcp::socket& Socket() { return socket_; }

private:
  Reply Read() {
    http::response_parser<http::string_body> parser;
    parser.body_limit(16 * 1024 * 1024);
    http::read(socket_, buffer_, parser);
    auto& response = parser.get();
    return Reply{static_cast<int>(response.result_int()), std::string(response[http::field::content_type]), response.body()};
  }

  net::io_context ioc_;
  tcp::socket socket_;
  beast::flat_buffer buffer_;
};

}  // namespace testhttp
