// The account, order and purchase-verification exchanges of the SDK bridge.
#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/core/Text.h"
#include "host/core/GameConst.h"
#include "host/platform/CloudCipher.h"
#include "host/platform/VANTOGAMESDK.h"
#include "host/platform/WebForm.h"
#include "host/util/Util.h"

namespace host {
namespace {

using Json = nlohmann::ordered_json;

// Account bodies: compact, every member a string, in the order the service reads them.
std::string Body(std::initializer_list<std::pair<const char*, std::string>> members) {
    Json body = Json::object();
    for (const auto& [name, value] : members) body[name] = value;
    return body.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// The text form of a member, for the numbers and strings the ticket step answers with.
std::optional<std::string> MemberText(const Json& object, const char* name) {
    auto it = object.find(name);
    if (it == object.end() || it->is_null()) return std::nullopt;
    return WebForm::TextForm(*it);
}

using engine::Split;

}  // namespace

engine::Task VANTOGAMESDK::Exchange(std::shared_ptr<engine::WebRequest> request,
                                    Callback callback) {
    co_await request;
    if (request->IsError()) {
        std::string error = request->Error();
        Util::LogWarning("Web Request Failed: " + error);
        callback(false, error);
    } else {
        std::string body = request->Text();
        Util::Log("Web Request Result: " + body);
        callback(true, body);
    }
}

void VANTOGAMESDK::Start(std::shared_ptr<engine::WebRequest> request, Callback callback) {
    GetEngine().Tasks().Start(Exchange(std::move(request), std::move(callback)),
                              "VANTOGAMESDK web request", this);
}

void VANTOGAMESDK::WebRequest(const std::string& url, const engine::WebRequest::Form& dict,
                              Callback callback) {
    Start(engine::WebRequest::PostForm(url, dict), std::move(callback));
}

void VANTOGAMESDK::WebRequest(const std::string& url, Callback callback) {
    Start(engine::WebRequest::Get(url), std::move(callback));
}

void VANTOGAMESDK::CloudRequest(const std::string& url, const std::string& data,
                                Callback callback) {
    std::string key = CLOUD_KEY();
    std::string secret = CLOUD_SECRET();
    if (key.empty() || secret.empty()) {
        // Neither value may appear here: only which one is missing.
        std::string error = std::string("the build settings have no ") +
                            (key.empty() ? "CloudKey" : "CloudSecret") + " for " + url;
        Util::LogError(error);
        callback(false, error);
        return;
    }
    WebRequest(url + "?" + CloudCipher::Query(data, key, secret), std::move(callback));
}

void VANTOGAMESDK::CloudRegister(const std::string& url, const std::string& email,
                                 const std::string& password) {
    std::string body = Body({{"device", GetDeviceId().value_or("")},
                             {"usrname", email},
                             {"passwd", Util::MD5(password)}});
    CloudRequest(url, body, [this, password](bool ok, const std::string& reply) {
        OnMessage(ok ? "CLOUD_REG_SUCCEED|" + reply + "#" + password : "CLOUD_NET_FAILED");
    });
}

void VANTOGAMESDK::CloudLogin(const std::string& url1, const std::string& url2,
                              const std::string& email, const std::string& password,
                              const std::string& channel) {
    WebRequest(url1, [=, this](bool ok, const std::string& reply) {
        if (!ok) {
            OnMessage("CLOUD_NET_FAILED");
            return;
        }
        ContinueLogin(reply, url2, email, password, channel);
    });
}

void VANTOGAMESDK::ContinueLogin(const std::string& reply, const std::string& url2,
                                 const std::string& email, const std::string& password,
                                 const std::string& channel) {
    Json ticket = Json::parse(reply, nullptr, false);
    std::optional<std::string> errorCode, keepalive;
    if (!ticket.is_discarded() && ticket.is_object()) {
        errorCode = MemberText(ticket, "errno");
        keepalive = MemberText(ticket, "keepalive");
    }
    if (errorCode != "200" || !keepalive) {
        Util::LogWarning("CloudLogin: the login ticket is not acceptable: " + reply);
        OnMessage("CLOUD_NET_FAILED");
        return;
    }
    RawCloudLogin(url2, email, password, *keepalive, channel);
}

void VANTOGAMESDK::RawCloudLogin(const std::string& url, const std::string& email,
                                 const std::string& password, const std::string& keepalive,
                                 const std::string& channel) {
    std::string salt = Util::RandomString(8);
    std::string body = Body({{"salt", salt},
                             {"passwd", Util::MD5(Util::MD5(password) + salt)},
                             {"keepalive", keepalive},
                             {"usrname", email},
                             {"device", GetDeviceId().value_or("")},
                             {"appid", GameConst::APPGameID},
                             {"channel", channel}});
    CloudRequest(url, body, [this, email, password](bool ok, const std::string& reply) {
        OnMessage(ok ? "CLOUD_LOGIN_SUCCEED|" + reply + "#" + email + "#" + password
                     : "CLOUD_NET_FAILED");
    });
}

void VANTOGAMESDK::RequestOrder(const std::string& url, const std::string& param) {
    Util::Log("Request Order: " + url + " \ndata:" + param);
    engine::WebRequest::Form form;
    try {
        form = WebForm::Parse(param);
    } catch (const std::invalid_argument& e) {
        Util::LogError("RequestOrder " + url + ": " + e.what());
        OnMessage("REQUEST_ORDER_FAILED|" + param);
        return;
    }
    WebRequest(url, form, [this, param](bool ok, const std::string& reply) {
        if (!ok) {
            OnMessage("REQUEST_ORDER_FAILED|" + param);
            return;
        }
        std::vector<std::string> fields = Split(reply, ',');
        // An accepted order without its number is of no use to the scripts.
        if (fields[0] == "0" && fields.size() >= 2)
            OnMessage("REQUEST_ORDER_SUCCEED|" + fields[1] + "," +
                      WebForm::Member(param, "product_id"));
        else
            OnMessage("REQUEST_ORDER_FAILED|" + reply);
    });
}

void VANTOGAMESDK::UrlRequest(const std::string& url, const std::string& param,
                              const std::string& msgname) {
    Util::Log("UrlRequest: " + url + " \nmsgname:" + msgname);
    auto report = [this, msgname](bool ok, const std::string& text) {
        OnMessage("WEBREQUEST|" + msgname + (ok ? ",1," : ",0,") + text);
    };
    try {
        WebRequest(url, WebForm::Parse(param), report);
    } catch (const std::invalid_argument& e) {
        Util::LogError("UrlRequest " + url + ": " + e.what());
        report(false, e.what());
    }
}

void VANTOGAMESDK::PurchaseVerify(const std::string& store, const std::string& url,
                                  const std::string& param) {
    Util::Log("验证Purchase:" + url);
    std::string ids =
        WebForm::Member(param, "orderid") + "," + WebForm::Member(param, "product_id") + ",";
    auto report = [this, store, ids](bool ok, const std::string& text) {
        OnMessage(store + (ok ? "_PURCHASE_VERIFY_SUCCEED|" : "_PURCHASE_VERIFY_FAILED|") + ids +
                  text);
    };
    try {
        WebRequest(url, WebForm::Parse(param), report);
    } catch (const std::invalid_argument& e) {
        Util::LogError(store + " purchase verification " + url + ": " + e.what());
        report(false, e.what());
    }
}

void VANTOGAMESDK::RequestApplePurchaseVerify(const std::string& url, const std::string& param) {
    PurchaseVerify("APPLE", url, param);
}

void VANTOGAMESDK::RequestGooglePurchaseVerify(const std::string& url, const std::string& param) {
    PurchaseVerify("GOOGLE", url, param);
}

}  // namespace host
