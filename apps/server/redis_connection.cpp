/*
 * Opens a blocking hiredis connection and sends commands over it, handing replies back as owning
 * pointers. Open connects, sets the command timeout and selects the database before the caller
 * gets the object; Eval goes through Command. Failures stay in the shared context, so once it
 * breaks, later commands return null and a new connection is needed.
 */
#include "apps/server/redis_connection.h"

namespace ps::server {
namespace {

// 2500 ms becomes 2 s and 500000 µs.
timeval TimeOf(int ms) { return timeval{ms / 1000, (ms % 1000) * 1000}; }

}  // namespace

std::string ReplyText(const redisReply* reply) {
  if (reply == nullptr ||
      (reply->type != REDIS_REPLY_STRING && reply->type != REDIS_REPLY_STATUS && reply->type != REDIS_REPLY_ERROR))
    return {};
  return std::string(reply->str, reply->len);
}

std::string RedisUrlOf(const RedisAddress& address) {
  return "redis://" + address.host + ":" + std::to_string(address.port) + "/" + std::to_string(address.db);
}

std::vector<std::string> EvalCommand(const std::string& script, const std::vector<std::string>& keys,
                                     const std::vector<std::string>& args) {
  // The key count tells Redis where KEYS end and ARGV begins: two keys and one argument give EVAL,
  // script, 2, k1, k2, a1.
  std::vector<std::string> command{"EVAL", script, std::to_string(keys.size())};
  command.insert(command.end(), keys.begin(), keys.end());
  command.insert(command.end(), args.begin(), args.end());
  return command;
}

std::unique_ptr<RedisConnection> RedisConnection::Open(const RedisAddress& address, const RedisTimeouts& timeouts,
                                                       std::string& error) {
  redisContext* context = redisConnectWithTimeout(address.host.c_str(), address.port, TimeOf(timeouts.connectMs));
  if (context == nullptr || context->err != 0) {
    // The text is copied before redisFree destroys the context that holds it.
    error = context != nullptr ? context->errstr : "out of memory";
    if (context != nullptr) redisFree(context);
    return nullptr;
  }
  redisSetTimeout(context, TimeOf(timeouts.commandMs));
  // From here the destructor frees the context, also when SELECT fails below.
  auto connection = std::unique_ptr<RedisConnection>(new RedisConnection(context));
  // A new connection starts in database 0.
  if (address.db != 0) {
    const Reply reply = connection->Command({"SELECT", std::to_string(address.db)});
    if (!reply || reply->type == REDIS_REPLY_ERROR) {
      error = reply ? ReplyText(reply.get()) : "the connection broke";
      return nullptr;
    }
  }
  return connection;
}

RedisConnection::~RedisConnection() { redisFree(context_); }

Reply RedisConnection::Command(const std::vector<std::string>& args) {
  if (broken()) return nullptr;
  std::vector<const char*> argv;
  std::vector<std::size_t> lengths;
  for (const std::string& arg : args) {
    // Points into `args` without copying; explicit lengths let arguments contain zero bytes.
    argv.push_back(arg.data());
    lengths.push_back(arg.size());
  }
  return Reply(
      static_cast<redisReply*>(redisCommandArgv(context_, static_cast<int>(argv.size()), argv.data(), lengths.data())));
}

Reply RedisConnection::Eval(const std::string& script, const std::vector<std::string>& keys,
                            const std::vector<std::string>& args, std::string& error) {
  Reply reply = Command(EvalCommand(script, keys, args));
  // `error` stays untouched on success and on a broken connection, which only the null reply
  // shows.
  if (reply && reply->type == REDIS_REPLY_ERROR) error = ReplyText(reply.get());
  return reply;
}

}  // namespace ps::server
