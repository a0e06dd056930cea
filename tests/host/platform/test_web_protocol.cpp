#include <set>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "host/core/GameConst.h"
#include "host/platform/CloudService.h"
#include "host/platform/PlatformTestSupport.h"
#include "host/platform/VANTOGAMESDK.h"
#include "host/util/Util.h"
#include "support/LogCapture.h"

namespace {

using host::Util;
using host::VANTOGAMESDK;
using platformtest::CloudService;
using platformtest::Message;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::StartsWith;
using Json = nlohmann::ordered_json;

class WebProtocol : public ::testing::Test {
protected:
    void SetUp() override {
        platformtest::ApplyCloudSettings();
        host::GameConst::APPGameID = "1001";
        sdk = VANTOGAMESDK::GetInstance();
    }

    // Runs one operation and gives the one message it ends with.
    template <class Start>
    Message Run(Start start) {
        host.ClearMessages();
        start();
        std::vector<Message> got = host.WaitForMessages(1);
        EXPECT_EQ(got.size(), 1u);
        return got.empty() ? Message{} : got[0];
    }

    std::string Device() { return sdk->GetDeviceId().value_or(""); }

    platformtest::Host host;
    CloudService service;
    VANTOGAMESDK* sdk = nullptr;
};

std::vector<std::string> Keys(const Json& object) {
    std::vector<std::string> keys;
    for (const auto& [key, value] : object.items()) keys.push_back(key);
    return keys;
}

TEST_F(WebProtocol, RegistrationSendsAnEncipheredSignedBody) {
    Message m = Run([&] { sdk->CloudRegister(service.Url("/register"), "a@b.c", "pw1"); });
    EXPECT_EQ(m, (Message{"CLOUD_REG_SUCCEED", R"({"errno":0,"uid":"u1"}#pw1)"}));

    auto seen = service.SeenAt("/register");
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_TRUE(seen[0].signatureOk);
    std::string body = R"({"device":")" + Device() + R"(","usrname":"a@b.c","passwd":")" +
                       Util::MD5("pw1") + "\"}";
    EXPECT_EQ(seen[0].body, body);
    // Whole blocks of fill: a length that is already a multiple of 8 gains a block.
    EXPECT_EQ(seen[0].data.size(), 2 * (body.size() / 8 + 1) * 8);
    EXPECT_EQ(seen[0].sign.size(), 40u);

    // The same inputs give the same request.
    Run([&] { sdk->CloudRegister(service.Url("/register"), "a@b.c", "pw1"); });
    seen = service.SeenAt("/register");
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].data, seen[0].data);
    EXPECT_EQ(seen[1].sign, seen[0].sign);
}

TEST_F(WebProtocol, RegistrationFailsOnAnyTransportOrStatusError) {
    EXPECT_EQ(Run([&] { sdk->CloudRegister(service.Url("/down"), "a@b.c", "pw1"); }),
              (Message{"CLOUD_NET_FAILED", ""}));
    EXPECT_EQ(Run([&] { sdk->CloudRegister("http://127.0.0.1:1/register", "a@b.c", "pw1"); }),
              (Message{"CLOUD_NET_FAILED", ""}));
}

TEST_F(WebProtocol, ANameOutsideAsciiIsSentWithQuestionMarksAndFailsTheSignature) {
    Message m = Run([&] { sdk->CloudRegister(service.Url("/register"), "zoë@b.c", "pw1"); });
    EXPECT_EQ(m, (Message{"CLOUD_NET_FAILED", ""}));
    auto seen = service.SeenAt("/register");
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_THAT(seen[0].body, HasSubstr(R"("usrname":"zo?@b.c")"));
    EXPECT_FALSE(seen[0].signatureOk);
}

TEST_F(WebProtocol, LoginTakesTheTicketThenSendsTheSaltedPassword) {
    for (const char* ticket : {R"({"errno":200,"keepalive":"K-1"})",
                               R"({"keepalive":"K-1","errno":"200","other":[1]})"}) {
        SCOPED_TRACE(ticket);
        service.SetTicketReply(ticket);
        Message m = Run([&] {
            sdk->CloudLogin(service.Url("/ticket"), service.Url("/login"), "a@b.c", "pw1", "gp");
        });
        EXPECT_EQ(m, (Message{"CLOUD_LOGIN_SUCCEED", R"({"errno":0,"token":"t1"}#a@b.c#pw1)"}));
    }
    auto seen = service.SeenAt("/login");
    ASSERT_EQ(seen.size(), 2u);
    Json body = Json::parse(seen[0].body);
    EXPECT_TRUE(seen[0].signatureOk);
    EXPECT_THAT(Keys(body), ElementsAre("salt", "passwd", "keepalive", "usrname", "device", "appid",
                                        "channel"));
    std::string salt = body["salt"];
    ASSERT_EQ(salt.size(), 8u);
    EXPECT_EQ(body["passwd"], Util::MD5(Util::MD5("pw1") + salt));
    EXPECT_EQ(body["keepalive"], "K-1");
    EXPECT_EQ(body["usrname"], "a@b.c");
    EXPECT_EQ(body["device"], Device());
    EXPECT_EQ(body["appid"], "1001");
    EXPECT_EQ(body["channel"], "gp");
    // A fresh salt every time: the same password never gives the same request twice.
    EXPECT_NE(seen[1].data, seen[0].data);
    EXPECT_NE(seen[1].sign, seen[0].sign);
}

TEST_F(WebProtocol, ANumericKeepaliveTravelsAsItsDigits) {
    service.SetTicketReply(R"({"errno":200,"keepalive":12345})");
    Run([&] { sdk->CloudLogin(service.Url("/ticket"), service.Url("/login"), "a", "p", "c"); });
    auto seen = service.SeenAt("/login");
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(Json::parse(seen[0].body)["keepalive"], "12345");
}

TEST_F(WebProtocol, EveryUnacceptableTicketEndsTheLogin) {
    struct Case {
        const char* ticketUrl;
        const char* reply;
    };
    const Case cases[] = {
        {"/ticket", R"({"errno":500,"keepalive":"K"})"},
        {"/ticket", R"({"errno":"201","keepalive":"K"})"},
        {"/ticket", R"({"keepalive":"K"})"},
        {"/ticket", R"({"errno":200})"},
        {"/ticket", R"({"errno":200,"keepalive":null})"},
        {"/ticket", "errno=200"},
        {"/ticket", "[200]"},
        {"/down", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        service.SetTicketReply(c.reply);
        EXPECT_EQ(Run([&] {
                      sdk->CloudLogin(service.Url(c.ticketUrl), service.Url("/login"), "a", "p",
                                      "c");
                  }),
                  (Message{"CLOUD_NET_FAILED", ""}));
    }
    EXPECT_TRUE(service.SeenAt("/login").empty());
    // An accepted ticket whose second step fails.
    service.SetTicketReply(R"({"errno":200,"keepalive":"K"})");
    EXPECT_EQ(
        Run([&] { sdk->CloudLogin(service.Url("/ticket"), service.Url("/down"), "a", "p", "c"); }),
        (Message{"CLOUD_NET_FAILED", ""}));
}

TEST_F(WebProtocol, AccountRequestsWithoutCloudSettingsFailWithoutSending) {
    platformtest::ApplyCloudSettings(false);
    testsupport::LogCapture log;
    EXPECT_EQ(Run([&] { sdk->CloudRegister(service.Url("/register"), "a", "p"); }),
              (Message{"CLOUD_NET_FAILED", ""}));
    EXPECT_TRUE(service.SeenAt("/register").empty());
    EXPECT_FALSE(log.Texts(engine::LogLevel::Error).empty());
}

TEST_F(WebProtocol, OrderRepliesAndFailures) {
    const std::string param = R"({"product_id":"prod-1","price":6})";
    struct Case {
        std::string reply;
        Message expected;
    };
    const Case cases[] = {
        {"0,ORD-9,ignored", {"REQUEST_ORDER_SUCCEED", "ORD-9,prod-1"}},
        {"0,ORD-9", {"REQUEST_ORDER_SUCCEED", "ORD-9,prod-1"}},
        {"3,ORD-9", {"REQUEST_ORDER_FAILED", "3,ORD-9"}},
        {",ORD-9", {"REQUEST_ORDER_FAILED", ",ORD-9"}},
        {"0", {"REQUEST_ORDER_FAILED", "0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        service.SetOrderReply(c.reply);
        EXPECT_EQ(Run([&] { sdk->RequestOrder(service.Url("/order"), param); }), c.expected);
    }
    EXPECT_EQ(Run([&] { sdk->RequestOrder(service.Url("/down"), param); }),
              (Message{"REQUEST_ORDER_FAILED", param}));
    EXPECT_EQ(Run([&] { sdk->RequestOrder(service.Url("/order"), "not json"); }),
              (Message{"REQUEST_ORDER_FAILED", "not json"}));
    // The form reached the service with the fields of the parameter.
    auto seen = service.SeenAt("/order");
    ASSERT_EQ(seen.size(), std::size(cases));
    EXPECT_EQ(seen[0].body, "product_id=prod-1&price=6");
}

TEST_F(WebProtocol, FormFieldsTakeTheTextFormOfEachMember) {
    Message m = Run([&] {
        sdk->UrlRequest(service.Url("/form"),
                        R"({"s":"a b&c=d é","i":42,"neg":-7,"f":3.25,"tiny":0.0001,)"
                        R"("t":true,"no":false,"n":{"x":1}})",
                        "mine");
    });
    EXPECT_EQ(m, (Message{"WEBREQUEST", "mine,1,form done"}));
    auto seen = service.SeenAt("/form");
    ASSERT_EQ(seen.size(), 1u);
    using Fields = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(platformtest::FormFields(seen[0].body), (Fields{{"s", "a b&c=d é"},
                                                              {"i", "42"},
                                                              {"neg", "-7"},
                                                              {"f", "3.25"},
                                                              {"tiny", "0.0001"},
                                                              {"t", "True"},
                                                              {"no", "False"},
                                                              {"n", R"({"x":1})"}}));
}

TEST_F(WebProtocol, FormRequestFailuresCarryTheReason) {
    Message down = Run([&] { sdk->UrlRequest(service.Url("/down"), "{}", "mine"); });
    EXPECT_EQ(down.first, "WEBREQUEST");
    EXPECT_THAT(down.second, StartsWith("mine,0,"));
    EXPECT_THAT(down.second, HasSubstr("500"));
    EXPECT_EQ(Run([&] { sdk->UrlRequest(service.Url("/form"), "[1,2]", "mine"); }),
              (Message{"WEBREQUEST", "mine,0,the parameter is not a JSON object"}));
    EXPECT_EQ(Run([&] { sdk->UrlRequest(service.Url("/form"), R"({"a":null})", "mine"); }),
              (Message{"WEBREQUEST", "mine,0,the parameter's member \"a\" is null"}));
    EXPECT_TRUE(service.SeenAt("/form").empty());
}

TEST_F(WebProtocol, PurchaseVerificationsReportOrderAndProduct) {
    const std::string param = R"({"orderid":"O1","product_id":"P1","receipt":"r"})";
    EXPECT_EQ(Run([&] { sdk->RequestApplePurchaseVerify(service.Url("/verify"), param); }),
              (Message{"APPLE_PURCHASE_VERIFY_SUCCEED", "O1,P1,verified"}));
    EXPECT_EQ(Run([&] { sdk->RequestGooglePurchaseVerify(service.Url("/verify"), param); }),
              (Message{"GOOGLE_PURCHASE_VERIFY_SUCCEED", "O1,P1,verified"}));
    EXPECT_EQ(Run([&] {
                  sdk->RequestGooglePurchaseVerify(service.Url("/verify"), R"({"product_id":7})");
              }),
              (Message{"GOOGLE_PURCHASE_VERIFY_SUCCEED", ",7,verified"}));

    Message failed = Run([&] { sdk->RequestApplePurchaseVerify(service.Url("/down"), param); });
    EXPECT_EQ(failed.first, "APPLE_PURCHASE_VERIFY_FAILED");
    EXPECT_THAT(failed.second, StartsWith("O1,P1,"));
    EXPECT_EQ(Run([&] { sdk->RequestGooglePurchaseVerify(service.Url("/verify"), "oops"); }),
              (Message{"GOOGLE_PURCHASE_VERIFY_FAILED", ",,the parameter is not a JSON object"}));
}

TEST_F(WebProtocol, ExchangesInFlightTogetherEachEndOnce) {
    host.ClearMessages();
    for (int i = 0; i < 4; ++i)
        sdk->UrlRequest(service.Url("/form"), "{}", "n" + std::to_string(i));
    std::vector<Message> got = host.WaitForMessages(4);
    for (int i = 0; i < 10; ++i) host.engine.Step(1.0f / 30);
    std::set<std::string> payloads;
    for (const Message& m : host.Messages()) payloads.insert(m.second);
    EXPECT_EQ(payloads, (std::set<std::string>{"n0,1,form done", "n1,1,form done", "n2,1,form done",
                                               "n3,1,form done"}));
    EXPECT_EQ(host.Messages().size(), 4u);
}

TEST_F(WebProtocol, AnExchangeStillInFlightEndsWithTheEngine) {
    host.ClearMessages();
    sdk->UrlRequest(service.Url("/slow"), "{}", "late");
    host.engine.Step(1.0f / 30);
    EXPECT_TRUE(host.Messages().empty());
    // The fixture's engine goes away now, with the exchange's frame task suspended.
}

}  // namespace
