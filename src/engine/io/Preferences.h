#pragma once

#include <filesystem>
#include <string>

namespace engine {

// Persistent key/value preferences with int, float and string values, kept in SQLite.
// Every write is its own transaction, so a crash leaves the old value or the new one.
// Until Open is called the store lives in memory only.
class Preferences {
public:
    static void Open(const std::filesystem::path& file);
    static void Close();
    static std::filesystem::path File();

    static bool HasKey(const std::string& key);
    static int GetInt(const std::string& key, int def = 0);
    static float GetFloat(const std::string& key, float def = 0.0f);
    static std::string GetString(const std::string& key, const std::string& def = "");
    static void SetInt(const std::string& key, int value);
    static void SetFloat(const std::string& key, float value);
    static void SetString(const std::string& key, const std::string& value);
    static void DeleteKey(const std::string& key);
    static void DeleteAll();
    // Writes are durable when Set returns; Save exists for callers that expect it.
    static void Save() {}
};

}  // namespace engine
