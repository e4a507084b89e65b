#pragma once
// The last resort of the server's threads: a handler that throws on one of them is reported to the
// operator and the thread goes on with the rest of its work. Whatever the handler held (its
// connection, its request) goes with it; nothing else does.

#include <boost/asio/io_context.hpp>

namespace web {

// Runs the context on the calling thread until it runs out of work or is stopped. work names what
// the thread does, for the operator ("serving connections", "reaping idle sessions").
void RunGuarded(boost::asio::io_context& context, const char* work);

}  // namespace web
