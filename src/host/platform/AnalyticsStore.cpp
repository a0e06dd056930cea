#include "host/platform/AnalyticsStore.h"

#include <sqlite3.h>

#include <stdexcept>

#include "host/util/Util.h"

namespace host {
namespace {

// Resets a statement however the step that used it ends.
struct Reset {
    sqlite3_stmt* statement;
    ~Reset() {
        sqlite3_reset(statement);
        sqlite3_clear_bindings(statement);
    }
};

void BindText(sqlite3_stmt* statement, int index, const std::string& text) {
    sqlite3_bind_text(statement, index, text.data(), static_cast<int>(text.size()),
                      SQLITE_TRANSIENT);
}

std::string ColumnText(sqlite3_stmt* statement, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    return text ? std::string(text, static_cast<size_t>(sqlite3_column_bytes(statement, column)))
                : std::string();
}

}  // namespace

AnalyticsStore::AnalyticsStore(const std::filesystem::path& file) : file_(file) {
    int rc =
        sqlite3_open_v2(file_.string().c_str(), &db_,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        std::string message = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
        sqlite3_close_v2(db_);
        db_ = nullptr;
        throw std::runtime_error("cannot open the analytics store " + file_.string() + ": " +
                                 message);
    }
    try {
        // Each event is a transaction of its own, on disk before Add returns.
        Exec("PRAGMA journal_mode=WAL");
        Exec("PRAGMA synchronous=FULL");
        Exec(
            "CREATE TABLE IF NOT EXISTS events (id INTEGER PRIMARY KEY AUTOINCREMENT,"
            " uid TEXT NOT NULL, time INTEGER NOT NULL, name TEXT NOT NULL,"
            " data TEXT NOT NULL)");
        insert_ = Prepare("INSERT INTO events (uid, time, name, data) VALUES (?1, ?2, ?3, ?4)");
        oldest_ = Prepare("SELECT id, uid, time, name, data FROM events ORDER BY id LIMIT ?1");
        remove_ = Prepare("DELETE FROM events WHERE id = ?1");
        count_ = Prepare("SELECT count(*) FROM events");
    } catch (...) {
        Close();
        throw;
    }
}

AnalyticsStore::~AnalyticsStore() {
    Close();
}

void AnalyticsStore::Close() {
    for (sqlite3_stmt** s : {&insert_, &oldest_, &remove_, &count_}) {
        sqlite3_finalize(*s);
        *s = nullptr;
    }
    sqlite3_close_v2(db_);
    db_ = nullptr;
}

void AnalyticsStore::Fail(const std::string& what) const {
    throw std::runtime_error(what + " the analytics store " + file_.string() + ": " +
                             sqlite3_errmsg(db_));
}

void AnalyticsStore::Exec(const char* sql) {
    if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK) Fail("cannot prepare");
}

sqlite3_stmt* AnalyticsStore::Prepare(const char* sql) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db_, sql, -1, &statement, nullptr) != SQLITE_OK) Fail("cannot read");
    return statement;
}

bool AnalyticsStore::Step(sqlite3_stmt* statement, const char* what) {
    int rc = sqlite3_step(statement);
    if (rc == SQLITE_ROW) return true;
    if (rc != SQLITE_DONE) Fail(what);
    return false;
}

void AnalyticsStore::Add(const std::string& name, const std::string& data) {
    Reset guard{insert_};
    BindText(insert_, 1, Util::NewGuid());
    sqlite3_bind_int64(insert_, 2, Util::GetTime());
    BindText(insert_, 3, name);
    BindText(insert_, 4, data);
    Step(insert_, "cannot write to");
}

std::vector<AnalyticsStore::Event> AnalyticsStore::Oldest(size_t limit) {
    Reset guard{oldest_};
    sqlite3_bind_int64(oldest_, 1, static_cast<sqlite3_int64>(limit));
    std::vector<Event> events;
    while (Step(oldest_, "cannot read"))
        events.push_back(Event{sqlite3_column_int64(oldest_, 0), ColumnText(oldest_, 1),
                               sqlite3_column_int64(oldest_, 2), ColumnText(oldest_, 3),
                               ColumnText(oldest_, 4)});
    return events;
}

void AnalyticsStore::Remove(const std::vector<int64_t>& ids) {
    Exec("BEGIN IMMEDIATE");
    try {
        for (int64_t id : ids) {
            Reset guard{remove_};
            sqlite3_bind_int64(remove_, 1, id);
            Step(remove_, "cannot remove delivered events from");
        }
        Exec("COMMIT");
    } catch (...) {
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

int64_t AnalyticsStore::Count() {
    Reset guard{count_};
    Step(count_, "cannot read");
    return sqlite3_column_int64(count_, 0);
}

}  // namespace host
