/*
 * Exercises the registration, typed lookup, replacement and removal of proxies. A probe proxy logs
 * its hooks and announces itself from OnRegister, and a command registered in the fixture logs
 * that announcement, so the shared log shows both the order of the hooks and that the proxy could
 * already send when its hook ran.
 */
#include <gtest/gtest.h>

#include <any>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/mvc/Facade.h"
#include "engine/mvc/Proxy.h"
#include "engine/mvc/SimpleCommand.h"

namespace engine::mvc {
namespace {

std::vector<std::string> gLog;
using Log = std::vector<std::string>;

class ProbeProxy : public Proxy {
public:
    using Proxy::Proxy;
    void OnRegister() override {
        gLog.push_back(Tag() + ":register");
        // Sends while registration is still under way, so the proxy must have its facade before
        // this hook is called.
        SendNotification("ProxyReady", GetProxyName());
    }
    void OnRemove() override { gLog.push_back(Tag() + ":remove"); }

private:
    std::string Tag() const {
        // The pointer form of any_cast gives null instead of throwing when the data is no int.
        // Data 10 makes the tag "Scores/10", which tells apart proxies that share a name.
        const int* data = std::any_cast<int>(&GetData());
        return GetProxyName() + (data ? "/" + std::to_string(*data) : "");
    }
};

class ReadyCommand : public SimpleCommand {
public:
    void Execute(const INotification& n) override {
        // The body is dereferenced unchecked, so "ProxyReady" must carry a std::string, as the
        // probe's name does.
        gLog.push_back("ready:" + *n.GetBodyAs<std::string>());
    }
};

class ProxyTest : public ::testing::Test {
protected:
    void SetUp() override {
        gLog.clear();
        // Has to be in place before a test registers a proxy, since the announcement is sent
        // during registration.
        facade_->RegisterCommand<ReadyCommand>("ProxyReady");
    }
    std::unique_ptr<Facade> facade_ = Facade::Create();
};

TEST_F(ProxyTest, RegisterRetrieveRemoveWithHooksThroughTheOwningFacade) {
    auto proxy = std::make_shared<ProbeProxy>("Scores", 10);
    facade_->RegisterProxy(proxy);

    EXPECT_TRUE(facade_->HasProxy("Scores"));
    EXPECT_EQ(facade_->RetrieveProxy("Scores"), proxy);
    EXPECT_EQ(facade_->RetrieveProxyAs<ProbeProxy>("Scores"), proxy);
    EXPECT_EQ(facade_->RetrieveProxy("Scores")->GetDataAs<int>(), 10);

    EXPECT_EQ(facade_->RemoveProxy("Scores"), proxy);
    EXPECT_FALSE(facade_->HasProxy("Scores"));
    EXPECT_EQ(facade_->RetrieveProxy("Scores"), nullptr);
    EXPECT_EQ(facade_->RemoveProxy("Scores"), nullptr);
    EXPECT_EQ(gLog, (Log{"Scores/10:register", "ready:Scores", "Scores/10:remove"}));
}

TEST_F(ProxyTest, SecondProxyUnderANameReplacesTheFirstWhichIsReleased) {
    auto first = std::make_shared<ProbeProxy>("Scores", 1);
    auto second = std::make_shared<ProbeProxy>("Scores", 2);
    facade_->RegisterProxy(first);
    // Unlike a mediator, a later proxy takes over the name: the first gets OnRemove before the
    // second gets OnRegister.
    facade_->RegisterProxy(second);
    // Registering the proxy already held must call neither hook, so the log gains nothing from
    // this line.
    facade_->RegisterProxy(second);

    EXPECT_EQ(facade_->RetrieveProxy("Scores"), second);
    EXPECT_EQ(gLog, (Log{"Scores/1:register", "ready:Scores", "Scores/1:remove",
                         "Scores/2:register", "ready:Scores"}));
}

TEST_F(ProxyTest, NullProxyIsRejected) {
    EXPECT_THROW(facade_->RegisterProxy(nullptr), std::invalid_argument);
}

}  // namespace
}  // namespace engine::mvc
