#include "engine/io/Preferences.h"

#include <sqlite3.h>

#include <cmath>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <system_error>

namespace engine {

namespace {

enum class Kind : int { Int = 0, Float = 1, String = 2 };

struct StatementDeleter {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementDeleter>;

struct DatabaseDeleter {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using Database = std::unique_ptr<sqlite3, DatabaseDeleter>;

// One open database with its prepared statements. The name shown in errors is the file, or
// "memory" before the preferences have a file.
class Store {
public:
    explicit Store(std::filesystem::path file) : file_(std::move(file)) {
        sqlite3* db = nullptr;
        std::string name = file_.empty() ? ":memory:" : file_.string();
        int rc = sqlite3_open_v2(name.c_str(), &db,
                                 SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                                 nullptr);
        db_.reset(db);
        if (rc != SQLITE_OK) Fail("cannot open");
        // A file we may only read would fail at the first Set; better to say so at Open.
        if (sqlite3_db_readonly(db_.get(), "main") == 1)
            throw std::runtime_error("cannot open preferences '" + Name() + "': file is read-only");
        // Every write is a transaction of its own and is on disk before Set returns.
        Exec("PRAGMA journal_mode=WAL");
        Exec("PRAGMA synchronous=FULL");
        Exec(
            "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL,"
            " kind INTEGER NOT NULL, value)");
        select_ = Prepare("SELECT kind, value FROM prefs WHERE key = ?1");
        upsert_ = Prepare("INSERT OR REPLACE INTO prefs (key, kind, value) VALUES (?1, ?2, ?3)");
        delete_ = Prepare("DELETE FROM prefs WHERE key = ?1");
        deleteAll_ = Prepare("DELETE FROM prefs");
    }

    const std::filesystem::path& File() const { return file_; }

    template <typename Bind>
    void Set(const std::string& key, Kind kind, Bind bindValue) {
        Reset guard{upsert_.get()};
        BindKey(upsert_.get(), key);
        sqlite3_bind_int(upsert_.get(), 2, static_cast<int>(kind));
        bindValue(upsert_.get(), 3);
        Step(upsert_.get(), "cannot write '" + key + "' to");
    }

    // Calls `read` with the value column when `key` is stored with `kind`.
    template <typename T, typename Read>
    std::optional<T> Get(const std::string& key, Kind kind, Read read) {
        Reset guard{select_.get()};
        BindKey(select_.get(), key);
        if (!Step(select_.get(), "cannot read '" + key + "' from")) return std::nullopt;
        if (sqlite3_column_int(select_.get(), 0) != static_cast<int>(kind)) return std::nullopt;
        return read(select_.get(), 1);
    }

    bool Has(const std::string& key) {
        Reset guard{select_.get()};
        BindKey(select_.get(), key);
        return Step(select_.get(), "cannot read '" + key + "' from");
    }

    void Delete(const std::string& key) {
        Reset guard{delete_.get()};
        BindKey(delete_.get(), key);
        Step(delete_.get(), "cannot delete '" + key + "' from");
    }

    void DeleteAll() {
        Reset guard{deleteAll_.get()};
        Step(deleteAll_.get(), "cannot clear");
    }

private:
    // Leaves a statement ready for the next call however this one ends.
    struct Reset {
        sqlite3_stmt* statement;
        ~Reset() {
            sqlite3_reset(statement);
            sqlite3_clear_bindings(statement);
        }
    };

    std::string Name() const { return file_.empty() ? "memory" : file_.string(); }

    [[noreturn]] void Fail(const std::string& what) const {
        std::string reason = db_ ? sqlite3_errmsg(db_.get()) : "out of memory";
        throw std::runtime_error(what + " preferences '" + Name() + "': " + reason);
    }

    void Exec(const char* sql) {
        if (sqlite3_exec(db_.get(), sql, nullptr, nullptr, nullptr) != SQLITE_OK)
            Fail("cannot open");
    }

    Statement Prepare(const char* sql) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v3(db_.get(), sql, -1, SQLITE_PREPARE_PERSISTENT, &statement,
                               nullptr) != SQLITE_OK)
            Fail("cannot open");
        return Statement(statement);
    }

    static void BindKey(sqlite3_stmt* statement, const std::string& key) {
        sqlite3_bind_text(statement, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    }

    // True when a row came back.
    bool Step(sqlite3_stmt* statement, const std::string& what) {
        int rc = sqlite3_step(statement);
        if (rc == SQLITE_ROW) return true;
        if (rc != SQLITE_DONE) Fail(what);
        return false;
    }

    std::filesystem::path file_;
    Database db_;
    Statement select_, upsert_, delete_, deleteAll_;
};

std::mutex& StoreMutex() {
    static std::mutex mutex;
    return mutex;
}

std::unique_ptr<Store>& CurrentStore() {
    static std::unique_ptr<Store> store = std::make_unique<Store>(std::filesystem::path());
    return store;
}

template <typename F>
auto WithStore(F f) {
    std::lock_guard lock(StoreMutex());
    return f(*CurrentStore());
}

}  // namespace

void Preferences::Open(const std::filesystem::path& file) {
    if (file.has_parent_path()) {
        std::error_code ec;
        std::filesystem::create_directories(file.parent_path(), ec);
        if (ec)
            throw std::runtime_error("cannot open preferences '" + file.string() +
                                     "': " + ec.message());
    }
    // Built before the swap, so a file that fails to open leaves the current store in use.
    auto store = std::make_unique<Store>(file);
    std::lock_guard lock(StoreMutex());
    CurrentStore() = std::move(store);
}

void Preferences::Close() {
    auto store = std::make_unique<Store>(std::filesystem::path());
    std::lock_guard lock(StoreMutex());
    CurrentStore() = std::move(store);
}

std::filesystem::path Preferences::File() {
    return WithStore([](Store& store) { return store.File(); });
}

bool Preferences::HasKey(const std::string& key) {
    return WithStore([&](Store& store) { return store.Has(key); });
}

int Preferences::GetInt(const std::string& key, int def) {
    return WithStore([&](Store& store) {
        return store
            .Get<int>(key, Kind::Int,
                      [](sqlite3_stmt* s, int column) { return sqlite3_column_int(s, column); })
            .value_or(def);
    });
}

float Preferences::GetFloat(const std::string& key, float def) {
    return WithStore([&](Store& store) {
        return store
            .Get<float>(key, Kind::Float,
                        [](sqlite3_stmt* s, int column) {
                            // SQLite keeps NaN as NULL; the kind column says it was a float.
                            if (sqlite3_column_type(s, column) == SQLITE_NULL)
                                return std::numeric_limits<float>::quiet_NaN();
                            return static_cast<float>(sqlite3_column_double(s, column));
                        })
            .value_or(def);
    });
}

std::string Preferences::GetString(const std::string& key, const std::string& def) {
    return WithStore([&](Store& store) {
        return store
            .Get<std::string>(key, Kind::String,
                              [](sqlite3_stmt* s, int column) {
                                  auto text = sqlite3_column_blob(s, column);
                                  auto size = sqlite3_column_bytes(s, column);
                                  return text ? std::string(static_cast<const char*>(text), size)
                                              : std::string();
                              })
            .value_or(def);
    });
}

void Preferences::SetInt(const std::string& key, int value) {
    WithStore([&](Store& store) {
        store.Set(key, Kind::Int, [&](sqlite3_stmt* s, int i) { sqlite3_bind_int(s, i, value); });
    });
}

void Preferences::SetFloat(const std::string& key, float value) {
    WithStore([&](Store& store) {
        store.Set(key, Kind::Float,
                  [&](sqlite3_stmt* s, int i) { sqlite3_bind_double(s, i, value); });
    });
}

void Preferences::SetString(const std::string& key, const std::string& value) {
    WithStore([&](Store& store) {
        // Stored as a blob so that any bytes, NUL included, come back unchanged.
        store.Set(key, Kind::String, [&](sqlite3_stmt* s, int i) {
            sqlite3_bind_blob(s, i, value.data(), static_cast<int>(value.size()), SQLITE_STATIC);
        });
    });
}

void Preferences::DeleteKey(const std::string& key) {
    WithStore([&](Store& store) { store.Delete(key); });
}

void Preferences::DeleteAll() {
    WithStore([](Store& store) { store.DeleteAll(); });
}

}  // namespace engine
