#include "app/GameServer.h"

#include <algorithm>
#include <chrono>
#include <deque>
#include <optional>

namespace app {
namespace {

// A body that holds one buffer string and nothing else: the little-endian count, the text.
std::optional<std::string> Command(const std::vector<uint8_t>& body) {
    if (body.size() < 2) return std::nullopt;
    size_t count = body[0] | (body[1] << 8);
    if (body.size() != 2 + count) return std::nullopt;
    return std::string(body.begin() + 2, body.end());
}

std::vector<uint8_t> StringBody(const std::string& text) {
    std::vector<uint8_t> out(2 + text.size());
    out[0] = static_cast<uint8_t>(text.size() & 0xFF);
    out[1] = static_cast<uint8_t>(text.size() >> 8);
    std::copy(text.begin(), text.end(), out.begin() + 2);
    return out;
}

}  // namespace

class GameServer::Session : public std::enable_shared_from_this<Session> {
public:
    Session(GameServer& server, asio::ip::tcp::socket socket, int number)
        : server_(server), socket_(std::move(socket)), number_(number) {}

    void Start() {
        std::error_code ignored;
        socket_.set_option(asio::ip::tcp::no_delay(true), ignored);
        ReadHeader();
    }

private:
    void ReadHeader() {
        asio::async_read(
            socket_, asio::buffer(header_),
            [self = shared_from_this()](std::error_code ec, size_t) {
                if (ec) return self->End(ec);
                self->body_.resize(static_cast<size_t>(self->header_[0] << 8 | self->header_[1]));
                self->ReadBody();
            });
    }
    void ReadBody() {
        asio::async_read(socket_, asio::buffer(body_),
                         [self = shared_from_this()](std::error_code ec, size_t) {
                             if (ec) return self->End(ec);
                             Reply reply = self->server_.Answer(self->body_);
                             self->Send(std::move(reply));
                             if (!self->closing_) self->ReadHeader();
                         });
    }
    void Send(Reply reply) {
        std::vector<uint8_t> frame(2 + reply.body.size());
        frame[0] = static_cast<uint8_t>(reply.body.size() >> 8);
        frame[1] = static_cast<uint8_t>(reply.body.size() & 0xFF);
        std::copy(reply.body.begin(), reply.body.end(), frame.begin() + 2);
        closing_ = reply.close;
        writes_.push_back(std::move(frame));
        if (writes_.size() == 1) WriteNext();
    }
    void WriteNext() {
        asio::async_write(socket_, asio::buffer(writes_.front()),
                          [self = shared_from_this()](std::error_code ec, size_t) {
                              if (ec) return self->End(ec);
                              self->writes_.pop_front();
                              if (!self->writes_.empty()) return self->WriteNext();
                              if (self->closing_) self->End({});
                          });
    }
    void End(std::error_code ec) {
        if (ended_) return;
        ended_ = true;
        server_.log_("gameserver: connection " + std::to_string(number_) + " ended" +
                     (ec && ec != asio::error::eof ? ": " + ec.message() : ""));
        std::error_code ignored;
        socket_.shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
        socket_.close(ignored);
    }

    GameServer& server_;
    asio::ip::tcp::socket socket_;
    int number_;
    uint8_t header_[2] = {};
    std::vector<uint8_t> body_;
    std::deque<std::vector<uint8_t>> writes_;
    bool closing_ = false;
    bool ended_ = false;
};

GameServer::GameServer(asio::io_context& io, const std::string& host, uint16_t port, LogFn log)
    : acceptor_(io, asio::ip::tcp::endpoint(asio::ip::make_address(host), port)),
      log_(std::move(log)) {
    Accept();
}

void GameServer::Stop() {
    std::error_code ignored;
    acceptor_.close(ignored);
}

void GameServer::Accept() {
    acceptor_.async_accept([this](std::error_code ec, asio::ip::tcp::socket socket) {
        if (ec) return;  // closed by Stop
        int number = ++connections_;
        std::error_code peerError;
        auto peer = socket.remote_endpoint(peerError);
        log_("gameserver: connection " + std::to_string(number) + " from " +
             (peerError ? std::string("?")
                        : peer.address().to_string() + ":" + std::to_string(peer.port())));
        std::make_shared<Session>(*this, std::move(socket), number)->Start();
        Accept();
    });
}

GameServer::Reply GameServer::Answer(const std::vector<uint8_t>& body) {
    std::optional<std::string> command = Command(body);
    if (command == "ping") return {StringBody("pong")};
    if (command == "hello") return {StringBody("welcome " + std::to_string(connections_))};
    if (command == "time") {
        auto now = std::chrono::system_clock::now().time_since_epoch();
        auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now).count();
        return {StringBody(std::to_string(ms))};
    }
    if (command == "bye") return {StringBody("bye"), true};
    return {body};
}

}  // namespace app
