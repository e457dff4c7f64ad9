// The server's side of a WebSocket session: answers an upgrade request already read from the stream.
#pragma once

#include <boost/asio/io_context.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/beast/http/string_body.hpp>
#include <boost/beast/ssl/ssl_stream.hpp>

#include "net/ws/ws_session.h"

namespace ps::ws {

using UpgradeRequest = boost::beast::http::request<boost::beast::http::string_body>;
// Streams bound to the io_context's own executor: every operation copies it as it is, not a type-erased wrapper.
using Executor = boost::asio::io_context::executor_type;
using Socket = boost::asio::basic_stream_socket<boost::asio::ip::tcp, Executor>;
using PlainStream = boost::beast::basic_stream<boost::asio::ip::tcp, Executor>;
using TlsStream = boost::beast::ssl_stream<PlainStream>;

// Accepts the upgrade on `stream`, then reads until the end; `onOpen` hears the session when the handshake is done
// (a failed handshake ends quietly: the peer never joined).
void Accept(PlainStream stream, const UpgradeRequest& request, const SessionOptions& options, SessionEvents events);
void Accept(TlsStream stream, const UpgradeRequest& request, const SessionOptions& options, SessionEvents events);

}  // namespace ps::ws
