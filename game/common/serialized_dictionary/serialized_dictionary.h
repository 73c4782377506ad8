#pragma once
// A map that scenes and assets store as two parallel lists, `keys` and `values`, and that the
// game uses as a map. Reading the lists rebuilds the map (a later pair wins for a repeated key;
// surplus entries of the longer list are ignored); writing rebuilds the lists from the map.
// The map keeps its entries in the order they were first added, which is its enumeration order.
//
// A concrete map (MusicById, StringById ...) registers itself with
//   static engine::TypeRegistration<StringById> t("StringById", DescribeSerializedDictionary<StringById>);

#include <stdexcept>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/reflect.h"

namespace game {

template <class TKey, class TValue>
class SerializedDictionary {
public:
    using Key = TKey;
    using Value = TValue;

    std::vector<TKey> keys;
    std::vector<TValue> values;

    size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    bool ContainsKey(const TKey& k) const { return index_.count(k) > 0; }
    // The value of a key; a missing key is an error (an exception the engine logs).
    const TValue& operator[](const TKey& k) const {
        auto it = index_.find(k);
        if (it == index_.end()) throw std::out_of_range("the map has no such key");
        return entries_[it->second].second;
    }
    const TValue* Find(const TKey& k) const {
        auto it = index_.find(k);
        return it == index_.end() ? nullptr : &entries_[it->second].second;
    }
    void Set(const TKey& k, TValue v) {
        auto it = index_.find(k);
        if (it != index_.end()) {
            entries_[it->second].second = std::move(v);
            return;
        }
        index_[k] = entries_.size();
        entries_.emplace_back(k, std::move(v));
    }
    void Clear() {
        entries_.clear();
        index_.clear();
    }
    auto begin() const { return entries_.begin(); }
    auto end() const { return entries_.end(); }

    // After the lists were read from data: rebuild the map from them.
    void OnAfterDeserialize() {
        Clear();
        for (size_t i = 0; i < keys.size() && i < values.size(); ++i) Set(keys[i], values[i]);
    }
    // Before the lists are written to data: rebuild them from the map.
    void OnBeforeSerialize() {
        keys.clear();
        values.clear();
        for (const auto& [k, v] : entries_) {
            keys.push_back(k);
            values.push_back(v);
        }
    }

private:
    std::vector<std::pair<TKey, TValue>> entries_;
    std::unordered_map<TKey, size_t> index_;
};

template <class D>
void DescribeSerializedDictionary(engine::TypeBuilder<D>& t) {
    t.Field("keys", &D::keys);
    t.Field("values", &D::values);
    t.AfterRead(&D::OnAfterDeserialize);
}

}  // namespace game
