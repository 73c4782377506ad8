/*
 * Passes events straight to the EventStore while online, and otherwise queues them in waiting_,
 * which a key/value file mirrors. Read fills the queue once, at construction; Send appends to it,
 * and SetOnline empties it, noting in gone_ the numbers whose keys must leave the file. Neither of
 * those two touches the outbox file: Keep has to run afterwards to bring it in line. The mutex
 * covers the queue, so Send may run on another thread than the frame calls.
 */
#include "engine/services/outbox.h"

#include <cinttypes>
#include <cstdio>
#include <system_error>
#include <utility>

#include "engine/core/log.h"
#include "engine/services/event_store.h"
#include "engine/store/kv_store.h"

namespace engine::services {

namespace {

// Keys that sort in the order of their numbers.
std::string KeyOf(uint64_t number) {
    // Zero padding makes text order equal number order: 9 and 10 would otherwise sort as "10",
    // "9". 20 digits fit the largest uint64_t, and 24 bytes leave room for the terminator.
    char buf[24];
    std::snprintf(buf, sizeof buf, "%020" PRIu64, number);
    return buf;
}

}  // namespace

Outbox::Outbox(EventStore& events, std::filesystem::path file) : events_(events), file_(std::move(file)) { Read(); }

// Defined here because the header only forward-declares KeyValueStore, and unique_ptr needs the
// complete type to delete it.
Outbox::~Outbox() = default;

void Outbox::Read() {
    std::error_code ec;
    if (file_.empty() || !std::filesystem::exists(std::filesystem::symlink_status(file_, ec))) return;
    if (!OpenFile()) return;
    size_t unreadable = 0;
    for (const auto& [key, text] : store_->Entries()) {
        uint64_t number = 0;
        std::optional<nlohmann::ordered_json> j = ReadParameters(text);
        // Dereferences j, so it may only be called after the j test in the chain below; contains
        // comes first because [] would insert a missing field.
        auto has = [&](const char* field, auto is) { return j->contains(field) && ((*j)[field].*is)(); };
        bool ok = std::sscanf(key.c_str(), "%" SCNu64, &number) == 1 && j &&
                  has("time", &nlohmann::ordered_json::is_number_integer) &&
                  has("service", &nlohmann::ordered_json::is_string) && has("name", &nlohmann::ordered_json::is_string) &&
                  has("parameters", &nlohmann::ordered_json::is_object);
        if (!ok) {
            ++unreadable;
            store_->Delete(key);
            continue;
        }
        waiting_.push_back({number, (*j)["time"].get<int64_t>(), (*j)["service"].get<std::string>(),
                            (*j)["name"].get<std::string>(), std::move((*j)["parameters"]), true});
        // Numbering resumes past the highest stored key, so new events sort last and overwrite
        // none: keys 3 and 7 give 8.
        next_ = std::max(next_, number + 1);
    }
    if (unreadable > 0)
        log::Warning("Services: " + std::to_string(unreadable) + " events kept for want of a connection cannot be read (" +
                     file_.filename().string() + "); they are dropped");
    if (!waiting_.empty())
        log::Info("Services: " + std::to_string(waiting_.size()) +
                  " events of an earlier run wait for a connection; they are sent once there is one");
}

// A failed open is final for the run: fileFailed_ stops further tries, and the error is logged
// once.
bool Outbox::OpenFile() {
    if (store_) return true;
    if (fileFailed_ || file_.empty()) return false;
    std::string error;
    store_ = KeyValueStore::Open(file_, &error);
    if (!store_) {
        fileFailed_ = true;
        log::Error("Services: the events that wait for a connection cannot be kept on the device (" + error +
                   "); they wait in memory while the run lasts");
    }
    return store_ != nullptr;
}

void Outbox::Send(std::string_view service, std::string name, nlohmann::ordered_json parameters) {
    std::lock_guard lock(mutex_);
    if (online_) {
        events_.Record(service, std::move(name), std::move(parameters));
        return;
    }
    // Events restored from the file count towards the limit too.
    if (waiting_.size() >= kMostUnsentEvents) {
        if (dropped_++ == 0)
            log::Warning("Services: " + std::to_string(kMostUnsentEvents) +
                         " events wait for a connection; later ones are dropped until it is back");
        return;
    }
    // Redacted before queueing, since Keep writes these fields to the file as they are.
    waiting_.push_back({next_++, EventStore::NowMicros(), std::string(service), events_.Redacted(std::move(name)),
                        events_.RedactedParameters(std::move(parameters))});
}

void Outbox::SetOnline(bool online) {
    std::lock_guard lock(mutex_);
    online_ = online;
    if (!online || waiting_.empty()) return;
    log::Info("Services: " + std::to_string(waiting_.size()) + " events that waited for a connection are sent");
    // The lock is held throughout, so an event sent meanwhile from another thread is recorded
    // after the older ones.
    for (Unsent& u : waiting_) {
        if (u.kept) gone_.push_back(u.number);
        events_.Record(u.service, std::move(u.name), std::move(u.parameters), u.unixMicros);
    }
    waiting_.clear();
    if (dropped_ > 0)
        log::Warning("Services: " + std::to_string(dropped_) + " events were dropped while there was no connection");
    dropped_ = 0;
}

void Outbox::Keep() {
    std::lock_guard lock(mutex_);
    bool fresh = false;
    for (const Unsent& u : waiting_) fresh = fresh || !u.kept;
    if (!fresh && gone_.empty()) return;
    if (!OpenFile()) {
        gone_.clear();
        return;
    }
    for (uint64_t number : gone_) store_->Delete(KeyOf(number));
    for (Unsent& u : waiting_) {
        if (u.kept) continue;
        // Read drops entries that lack any of these fields or hold another type, so both must
        // change together.
        nlohmann::ordered_json j = {
            {"time", u.unixMicros}, {"service", u.service}, {"name", u.name}, {"parameters", u.parameters}};
        // With the default handler, dump throws on invalid UTF-8; replace substitutes the bad
        // bytes.
        store_->Set(KeyOf(u.number), j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
    }
    if (!store_->Save()) return;  // the store says why; the changes wait for the next try
    gone_.clear();
    for (Unsent& u : waiting_) u.kept = true;
}

size_t Outbox::Waiting() const {
    std::lock_guard lock(mutex_);
    return waiting_.size();
}

}  // namespace engine::services
