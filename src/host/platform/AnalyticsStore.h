#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace host {

// The analytics events not yet delivered, in SQLite under the data folder. Every event is on
// disk when Add returns, and leaves only when the service has taken it, so a crash or a kill
// loses nothing. Main thread only.
class AnalyticsStore {
public:
    static constexpr const char* kFileName = "analytics.sqlite3";

    struct Event {
        int64_t id = 0;
        // A random identifier sent with the event, by which the service drops a repeat.
        std::string uid;
        int64_t time = 0;  // milliseconds since the epoch
        std::string name;
        std::string data;  // a JSON object
    };

    // Creates the file when missing. Throws std::runtime_error naming the file when it cannot
    // be opened or is not an event store; the file is left as it is.
    explicit AnalyticsStore(const std::filesystem::path& file);
    ~AnalyticsStore();
    AnalyticsStore(const AnalyticsStore&) = delete;
    AnalyticsStore& operator=(const AnalyticsStore&) = delete;

    const std::filesystem::path& File() const { return file_; }

    void Add(const std::string& name, const std::string& data);
    // The oldest `limit` events, oldest first.
    std::vector<Event> Oldest(size_t limit);
    // Removes the events in one transaction.
    void Remove(const std::vector<int64_t>& ids);
    int64_t Count();

private:
    void Close();
    [[noreturn]] void Fail(const std::string& what) const;
    void Exec(const char* sql);
    sqlite3_stmt* Prepare(const char* sql);
    bool Step(sqlite3_stmt* statement, const char* what);

    std::filesystem::path file_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* insert_ = nullptr;
    sqlite3_stmt* oldest_ = nullptr;
    sqlite3_stmt* remove_ = nullptr;
    sqlite3_stmt* count_ = nullptr;
};

}  // namespace host
