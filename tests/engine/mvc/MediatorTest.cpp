/*
 * Exercises mediators from registration to removal, and the order in which one notification
 * reaches mediators and commands. Probe mediators and a logging command append to one global log,
 * so most tests compare the whole log and thereby check both what ran and in what order. Callbacks
 * set on a probe let a test change the registry in the middle of a pass. Each test has its own
 * facade and starts with an empty log.
 */
#include <gtest/gtest.h>

#include <any>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/mvc/Facade.h"
#include "engine/mvc/Mediator.h"
#include "engine/mvc/SimpleCommand.h"

namespace engine::mvc {
namespace {

std::vector<std::string> gLog;

class ProbeMediator : public Mediator {
public:
    ProbeMediator(std::string name, std::vector<std::string> interests, std::any view = {})
        : Mediator(std::move(name), std::move(view)), interests_(std::move(interests)) {}

    std::vector<std::string> ListNotificationInterests() const override {
        // Counts the calls, which lets tests prove that the list is read once at registration, or
        // not at all for a refused mediator.
        ++interestQueries;
        return interests_;
    }
    void HandleNotification(const INotification& n) override {
        // A null pointer here means there is no int body, and the value is then left out: "A" sent
        // with 1 logs "M:A=1", without a body "M:A".
        const int* body = n.GetBodyAs<int>();
        gLog.push_back(GetMediatorName() + ":" + n.GetName() +
                       (body ? "=" + std::to_string(*body) : ""));
        // Runs after the log entry, so whatever the callback causes is logged behind the call that
        // caused it.
        if (onHandle) onHandle(*this, n);
    }
    void OnRegister() override {
        gLog.push_back(GetMediatorName() + ":register");
        if (onRegister) onRegister(*this);
    }
    void OnRemove() override { gLog.push_back(GetMediatorName() + ":remove"); }

    // Lets a test reach the protected facade of the notifier it is acting as.
    Facade& Owner() { return GetFacade(); }

    mutable int interestQueries = 0;
    std::function<void(ProbeMediator&, const INotification&)> onHandle;
    std::function<void(ProbeMediator&)> onRegister;

private:
    std::vector<std::string> interests_;
};

class LogCommand : public SimpleCommand {
public:
    void Execute(const INotification& n) override { gLog.push_back("command:" + n.GetName()); }
};

using Log = std::vector<std::string>;

class MediatorTest : public ::testing::Test {
protected:
    void SetUp() override { gLog.clear(); }
    // Registers a probe and returns a shared reference to it. Registration already logs
    // "name:register", so tests that care only about later events clear the log after calling
    // this.
    std::shared_ptr<ProbeMediator> Add(std::string name, std::vector<std::string> interests) {
        auto mediator = std::make_shared<ProbeMediator>(std::move(name), std::move(interests));
        facade_->RegisterMediator(mediator);
        return mediator;
    }
    std::unique_ptr<Facade> facade_ = Facade::Create();
};

TEST_F(MediatorTest, InterestsAreAskedOnceAndOnlyThoseNamesReachTheHandler) {
    // "A" is listed twice and "C" not at all, so the four sends below must give three handler
    // calls.
    auto m = Add("M", {"A", "B", "A"});
    facade_->SendNotification("A", 1);
    facade_->SendNotification("C", 2);
    facade_->SendNotification("B");
    facade_->SendNotification("A", 3);

    EXPECT_EQ(m->interestQueries, 1);
    EXPECT_EQ(gLog, (Log{"M:register", "M:A=1", "M:B", "M:A=3"}))
        << "a name listed twice must still mean one call";
}

TEST_F(MediatorTest, SecondMediatorUnderATakenNameIsIgnored) {
    auto first = Add("M", {"A"});
    // Refused because the name is taken: its interests are never asked for, it logs no register
    // line, and the first mediator alone hears "A".
    auto second = Add("M", {"A"});

    EXPECT_EQ(facade_->RetrieveMediator("M"), first);
    EXPECT_EQ(second->interestQueries, 0);
    facade_->SendNotification("A");
    EXPECT_EQ(gLog, (Log{"M:register", "M:A"}));
}

TEST_F(MediatorTest, RemovedMediatorIsReturnedHearsNothingAndGetsOnRemove) {
    auto m = Add("M", {"A", "B"});
    gLog.clear();

    EXPECT_EQ(facade_->RemoveMediator("M"), m);
    EXPECT_FALSE(facade_->HasMediator("M"));
    EXPECT_EQ(facade_->RetrieveMediator("M"), nullptr);
    facade_->SendNotification("A");
    facade_->SendNotification("B");
    EXPECT_EQ(gLog, Log{"M:remove"});
    // Removing a name that is no longer registered returns null and must not call OnRemove again.
    EXPECT_EQ(facade_->RemoveMediator("M"), nullptr);
}

TEST_F(MediatorTest, HandlerMayRemoveItselfAndDropTheLastReference) {
    std::weak_ptr<ProbeMediator> watch;
    {
        // Not make_shared: the watching weak_ptr would keep the object's memory, and the
        // sanitizer build could no longer see a handler running on a destroyed mediator.
        std::shared_ptr<ProbeMediator> self(new ProbeMediator("Self", {"A"}));
        facade_->RegisterMediator(self);
        self->onHandle = [](ProbeMediator& m, const INotification&) {
            // Dropping the result leaves the registry's locked copy as the only owner.
            m.Owner().RemoveMediator(m.GetMediatorName());
            gLog.push_back("still alive:" + m.GetMediatorName());
        };
        // When the block ends the test's own reference goes, and the facade's registration is all
        // that keeps the mediator alive.
        watch = self;
    }
    Add("After", {"A"});
    gLog.clear();

    facade_->SendNotification("A");
    // The second send finds Self gone while After still listens, hence two "After:A" entries but
    // one "Self:A". The first pass must also go on to After although the list of listeners changed
    // during it.
    facade_->SendNotification("A");
    EXPECT_TRUE(watch.expired());
    EXPECT_EQ(gLog, (Log{"Self:A", "Self:remove", "still alive:Self", "After:A", "After:A"}));
}

TEST_F(MediatorTest, MediatorRemovedByAnEarlierHandlerIsSkippedInTheSamePass) {
    auto remover = Add("Remover", {"A"});
    // Still owned here, so only the view can keep it from hearing the rest of the pass.
    auto victim = Add("Victim", {"A"});
    // Remover was registered first, so it runs before Victim and removes it while Victim's own
    // call is still to come.
    remover->onHandle = [](ProbeMediator& m, const INotification&) {
        m.Owner().RemoveMediator("Victim");
    };
    gLog.clear();

    facade_->SendNotification("A");
    EXPECT_EQ(gLog, (Log{"Remover:A", "Victim:remove"}));
}

TEST_F(MediatorTest, MediatorRegisteredDuringAPassHearsFromTheNextOne) {
    auto registrar = Add("Registrar", {"A"});
    registrar->onHandle = [](ProbeMediator& m, const INotification&) {
        // This runs again on the second send, but by then the name "Late" is taken, so the new
        // object is ignored and no second "Late:register" appears.
        m.Owner().RegisterMediator(std::make_shared<ProbeMediator>("Late", Log{"A"}));
    };
    gLog.clear();

    facade_->SendNotification("A", 1);
    EXPECT_EQ(gLog, (Log{"Registrar:A=1", "Late:register"}));
    facade_->SendNotification("A", 2);
    EXPECT_EQ(gLog, (Log{"Registrar:A=1", "Late:register", "Registrar:A=2", "Late:A=2"}));
}

TEST_F(MediatorTest, OnRegisterAlreadySendsThroughTheRegisteringFacade) {
    auto other = Facade::Create();
    other->RegisterCommand<LogCommand>("Hello");
    // Both facades know "Hello", so the log cannot tell which one ran the command; the Owner check
    // at the end does that.
    facade_->RegisterCommand<LogCommand>("Hello");
    auto m = std::make_shared<ProbeMediator>("M", Log{});
    // Sends from within OnRegister, which works only if the facade has been attached to the
    // mediator before the hook is called.
    m->onRegister = [](ProbeMediator& self) { self.SendNotification("Hello"); };

    other->RegisterMediator(m);
    EXPECT_EQ(gLog, (Log{"M:register", "command:Hello"}));
    EXPECT_EQ(&m->Owner(), other.get());
}

TEST_F(MediatorTest, MediatorsAndCommandsOnOneNameRunInRegistrationOrder) {
    Add("First", {"A"});
    facade_->RegisterCommand<LogCommand>("A");
    // The command sits between two mediators, so running all mediators first or all commands first
    // would fail the check.
    Add("Last", {"A"});
    gLog.clear();

    facade_->SendNotification("A");
    EXPECT_EQ(gLog, (Log{"First:A", "command:A", "Last:A"}));
}

struct ScreenView {
    std::string title;
};

TEST_F(MediatorTest, ViewComponentAndTypedRetrieval) {
    ScreenView screen{"loading"};
    // The component is stored as a ScreenView pointer, and std::any gives it back only as exactly
    // that type, so asking for int throws. The mediator does not own the view, which lives on this
    // test's stack.
    auto m = std::make_shared<ProbeMediator>("Screen", Log{}, &screen);
    facade_->RegisterMediator(m);

    auto found = facade_->RetrieveMediatorAs<ProbeMediator>("Screen");
    ASSERT_EQ(found, m);
    EXPECT_EQ(found->GetViewComponentAs<ScreenView*>()->title, "loading");
    EXPECT_THROW(found->GetViewComponentAs<int>(), std::bad_any_cast);

    found->SetViewComponent(std::any{});
    EXPECT_FALSE(found->GetViewComponent().has_value());

    struct OtherMediator : Mediator {
        using Mediator::Mediator;
    };
    facade_->RegisterMediator(std::make_shared<OtherMediator>("Other"));
    // Typed retrieval gives null both for a mediator of another type and for an unknown name, so a
    // caller cannot tell the two apart by the result.
    EXPECT_EQ(facade_->RetrieveMediatorAs<ProbeMediator>("Other"), nullptr);
    EXPECT_EQ(facade_->RetrieveMediatorAs<ProbeMediator>("Missing"), nullptr);
}

TEST_F(MediatorTest, NullMediatorIsRejected) {
    EXPECT_THROW(facade_->RegisterMediator(nullptr), std::invalid_argument);
}

}  // namespace
}  // namespace engine::mvc
