// A least-recently-used cache with a cap on entries and on total cost, for textures and fonts.
#pragma once

#include <cstddef>
#include <list>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace ps {

template <class Value>
class LruCache {
 public:
  // Holds at most `maxEntries` values (2 at least) and at most `maxCost` of their summed costs; the two most
  // recently used always stay, so a texture a batch still draws survives the lookup of the next one.
  explicit LruCache(std::size_t maxEntries, std::size_t maxCost = static_cast<std::size_t>(-1))
      : maxEntries_(maxEntries < 2 ? 2 : maxEntries), maxCost_(maxCost) {}

  // The value under `key`, now the most recently used; null when absent. Valid until the next Put.
  Value* Find(std::string_view key) {
    auto it = index_.find(std::string(key));
    if (it == index_.end()) return nullptr;
    entries_.splice(entries_.begin(), entries_, it->second);
    return &it->second->value;
  }

  // Stores `value` under `key` (replacing an old one), evicting the least recently used beyond the caps.
  Value& Put(std::string key, Value value, std::size_t cost = 1) {
    Erase(key);
    entries_.push_front(Entry{key, std::move(value), cost});
    index_.emplace(std::move(key), entries_.begin());
    totalCost_ += cost;
    while (entries_.size() > 2 && (entries_.size() > maxEntries_ || totalCost_ > maxCost_)) {
      const std::string victim = entries_.back().key;
      Erase(victim);
    }
    return entries_.front().value;
  }

  // Drops the value under `key`, if any.
  void Erase(const std::string& key) {
    auto it = index_.find(key);
    if (it == index_.end()) return;
    totalCost_ -= it->second->cost;
    entries_.erase(it->second);
    index_.erase(it);
  }

  // Drops every value.
  void Clear() {
    index_.clear();
    entries_.clear();
    totalCost_ = 0;
  }
  // How many values and how much of their cost are held now.
  std::size_t size() const { return entries_.size(); }
  std::size_t totalCost() const { return totalCost_; }

 private:
  struct Entry {
    std::string key;
    Value value;
    std::size_t cost;
  };
  std::size_t maxEntries_;
  std::size_t maxCost_;
  std::size_t totalCost_ = 0;
  std::list<Entry> entries_;
  std::unordered_map<std::string, typename std::list<Entry>::iterator> index_;
};

}  // namespace ps
