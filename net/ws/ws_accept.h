// The server's side of a WebSocket session: answers an upgrade request already read from the stream.
#pragma once

#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/beast/http/string_body.hpp>
#include <boost/beast/ssl/ssl_stream.hpp>

#include "net/ws/ws_session.h"

namespace ps::ws {

using UpgradeRequest = boost::beast::http::request<boost::beast::http::string_body>;
using TlsStream = boost::beast::ssl_stream<boost::beast::tcp_stream>;

// Accepts the upgrade on `stream`, then reads until the end; `onOpen` hears the session when the handshake is done
// (a failed handshake ends quietly: the peer never joined).
void Accept(boost::beast::tcp_stream stream, const UpgradeRequest& request, const SessionOptions& options,
            SessionEvents events);
void Accept(TlsStream stream, const UpgradeRequest& request, const SessionOptions& options, SessionEvents events);

}  // namespace ps::ws
