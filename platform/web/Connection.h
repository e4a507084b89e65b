#pragma once
// Connection: one TCP connection. It reads a request, has the router answer it, writes the answer,
// and reads again: at most one write at a time. It lives as long as its pending operation holds
// shared_from_this(). The size limits and timeouts of Limits.h apply here.

#include <memory>
#include <optional>

#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include "platform/web/Http.h"

namespace web {

class Router;

class Connection : public std::enable_shared_from_this<Connection> {
public:
  Connection(boost::asio::ip::tcp::socket&& socket, Router& router);
  void start();

private:
  void startRead();
  void onRead(boost::beast::error_code ec, std::size_t bytes);
  void startWrite(HttpResponse response, bool keepAlive);
  void onWrite(bool keepAlive, boost::beast::error_code ec, std::size_t bytes);
  void close();

  boost::beast::tcp_stream stream_;
  boost::beast::flat_buffer buffer_;
  std::optional<boost::beast::http::request_parser<boost::beast::http::string_body>> parser_;
  boost::beast::http::response<boost::beast::http::string_body> response_;
  Router& router_;
};

}  // namespace web
