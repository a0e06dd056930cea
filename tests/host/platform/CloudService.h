#pragma once

#include <openssl/evp.h>

#include <httplib.h>

#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "host/core/BuildSettings.h"
#include "host/util/Tea.h"

namespace platformtest {

inline constexpr char kCloudKey[] = "0123456789abcdef";
inline constexpr char kCloudSecret[] = "5ebe2294ecd0e0f08eab7690d2a6ee69";

// Build settings with the account service's key and secret.
inline void ApplyCloudSettings(bool withCloud = true) {
    nlohmann::json doc = {{"ConfigURI", "http://127.0.0.1:1/"},
                          {"PasswordKey", "abcdefghijklmnopqrstu12"},
                          {"AnalyticsKey", "0123456789ABCDEF0123456789ABCDEF"},
                          {"AesSalt", "0011223344556677"}};
    if (withCloud) {
        doc["CloudKey"] = kCloudKey;
        doc["CloudSecret"] = kCloudSecret;
    }
    host::BuildSettings::Parse(doc.dump(), "test build settings").Apply();
}

inline std::string Sha1Hex(const std::string& text) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    EVP_Digest(text.data(), text.size(), digest, &size, EVP_sha1(), nullptr);
    static const char* hex = "0123456789abcdef";
    std::string out;
    for (unsigned int i = 0; i < size; ++i) {
        out += hex[digest[i] >> 4];
        out += hex[digest[i] & 15];
    }
    return out;
}

inline std::vector<uint8_t> FromHex(const std::string& hex) {
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

// The form body's fields in the order they were sent.
inline std::vector<std::pair<std::string, std::string>> FormFields(const std::string& body) {
    std::vector<std::pair<std::string, std::string>> fields;
    size_t start = 0;
    while (start <= body.size() && !body.empty()) {
        size_t end = body.find('&', start);
        std::string pair = body.substr(start, end == std::string::npos ? end : end - start);
        size_t eq = pair.find('=');
        fields.emplace_back(httplib::detail::decode_url(pair.substr(0, eq), true),
                            httplib::detail::decode_url(pair.substr(eq + 1), true));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return fields;
}

// The account, order and verification services on a loopback port. Account requests
// (/register, /login) are deciphered and their signature checked as the real service does;
// a bad signature is refused with 403. Everything the service saw is kept for the test.
class CloudService {
public:
    struct Seen {
        std::string path;
        std::string data, sign;  // account requests as sent
        std::string body;        // the deciphered account body, or the raw form body
        bool signatureOk = false;
    };

    std::string ticketReply = R"({"errno":200,"keepalive":"K-1"})";
    std::string orderReply = "0,ORD-9,ignored";

    CloudService() {
        auto account = [this](const httplib::Request& req, httplib::Response& res) {
            Seen seen{req.path, req.get_param_value("data"), req.get_param_value("sign"), "",
                      false};
            host::Tea tea;
            tea.SetKey(std::span(reinterpret_cast<const uint8_t*>(kCloudKey), 16));
            std::vector<uint8_t> cipher = FromHex(seen.data);
            try {
                std::vector<uint8_t> plain = tea.Decode(cipher, 0, int(cipher.size()));
                seen.body.assign(plain.begin(), plain.end());
            } catch (const std::exception&) {
            }
            seen.signatureOk = Sha1Hex(seen.body + kCloudSecret) == seen.sign;
            Keep(seen);
            if (!seen.signatureOk) {
                res.status = 403;
                res.set_content("bad signature", "text/plain");
                return;
            }
            res.set_content(req.path == "/register" ? R"({"errno":0,"uid":"u1"})"
                                                    : R"({"errno":0,"token":"t1"})",
                            "application/json");
        };
        server_.Get("/register", account);
        server_.Get("/login", account);
        server_.Get("/ticket", [this](const httplib::Request& req, httplib::Response& res) {
            Keep({req.path, "", "", "", false});
            std::lock_guard lock(mutex_);
            res.set_content(ticketReply, "application/json");
        });
        auto form = [this](const std::string& reply) {
            return [this, reply](const httplib::Request& req, httplib::Response& res) {
                Keep({req.path, "", "", req.body, false});
                std::lock_guard lock(mutex_);
                res.set_content(reply.empty() ? orderReply : reply, "text/plain");
            };
        };
        server_.Post("/order", form(""));
        server_.Post("/form", form("form done"));
        server_.Post("/verify", form("verified"));
        auto down = [this](const httplib::Request& req, httplib::Response& res) {
            Keep({req.path, "", "", req.body, false});
            res.status = 500;
            res.set_content("down", "text/plain");
        };
        server_.Get("/down", down);
        server_.Post("/slow", [](const httplib::Request&, httplib::Response& res) {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            res.set_content("late", "text/plain");
        });
        server_.Post("/down", down);
        // One request a connection, so that stopping waits for no idle keep-alive.
        server_.set_keep_alive_max_count(1);
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        // A stop before the loop has started would go unnoticed and the join would hang.
        while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~CloudService() {
        server_.stop();
        thread_.join();
    }

    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }
    std::vector<Seen> SeenRequests() {
        std::lock_guard lock(mutex_);
        return seen_;
    }
    std::vector<Seen> SeenAt(const std::string& path) {
        std::vector<Seen> out;
        for (const Seen& s : SeenRequests())
            if (s.path == path) out.push_back(s);
        return out;
    }
    void SetTicketReply(const std::string& reply) {
        std::lock_guard lock(mutex_);
        ticketReply = reply;
    }
    void SetOrderReply(const std::string& reply) {
        std::lock_guard lock(mutex_);
        orderReply = reply;
    }

private:
    void Keep(const Seen& seen) {
        std::lock_guard lock(mutex_);
        seen_.push_back(seen);
    }

    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
    std::mutex mutex_;
    std::vector<Seen> seen_;
};

}  // namespace platformtest
