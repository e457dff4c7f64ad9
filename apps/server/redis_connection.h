// One blocking connection to Redis (hiredis) with its timeouts, and the helpers that read its replies.
#pragma once

#include <hiredis/hiredis.h>

#include <memory>
#include <string>
#include <vector>

#include "apps/server/server_options.h"

namespace ps::server {

struct ReplyFree {
  void operator()(redisReply* reply) const { freeReplyObject(reply); }
};
using Reply = std::unique_ptr<redisReply, ReplyFree>;

// The text of a string, status or error reply; empty for anything else.
std::string ReplyText(const redisReply* reply);
// The address as a redis:// URL, for the log.
std::string RedisUrlOf(const RedisAddress& address);
// The EVAL command that runs `script` on `keys` and `args`.
std::vector<std::string> EvalCommand(const std::string& script, const std::vector<std::string>& keys,
                                     const std::vector<std::string>& args);

struct RedisTimeouts {
  int connectMs = 1000;
  int commandMs = 2000;  // a reply slower than this breaks the connection
};

// Used by one thread at a time; once broken it is of no further use.
class RedisConnection {
 public:
  // Connected to `address` with its database selected; null with `error` set when that failed.
  static std::unique_ptr<RedisConnection> Open(const RedisAddress& address, const RedisTimeouts& timeouts,
                                               std::string& error);
  ~RedisConnection();
  RedisConnection(const RedisConnection&) = delete;
  RedisConnection& operator=(const RedisConnection&) = delete;

  // The reply; null when the connection broke.
  Reply Command(const std::vector<std::string>& args);
  // The reply of `script` run on `keys` and `args`; null when the connection broke; an error reply is kept in
  // `error`.
  Reply Eval(const std::string& script, const std::vector<std::string>& keys, const std::vector<std::string>& args,
             std::string& error);
  bool broken() const { return context_->err != 0; }
  // Why the connection broke; empty while it works.
  std::string brokenWhy() const { return broken() ? std::string(context_->errstr) : std::string(); }

 private:
  explicit RedisConnection(redisContext* context) : context_(context) {}
  redisContext* context_;
};

}  // namespace ps::server
