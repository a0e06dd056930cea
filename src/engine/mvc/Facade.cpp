/*
 * Keeps at most one process-wide facade and forwards registrations, lookups and notifications to
 * its model, view and controller. The instance pointer is read without the lock first and checked
 * again under it, and both publishing and clearing it happen while the lock is held. Sends go
 * straight to the view's observer lists.
 */
#include "engine/mvc/Facade.h"

#include <atomic>
#include <mutex>
#include <utility>

#include "engine/mvc/Notification.h"

namespace engine::mvc {

namespace {

std::atomic<Facade*> gInstance{nullptr};
std::mutex gInstanceMutex;
// Per thread, so another thread that asks in the meantime waits on the mutex instead of being
// refused.
thread_local bool tMakingInstance = false;

}  // namespace

// The cores store these references without using them yet. The controller takes view_, which must
// therefore stay declared before it.
Facade::Facade() : model_(*this), view_(*this), controller_(*this, view_) {}

Facade* Facade::Instance() {
    return InstanceAs<Facade>();
}

Facade* Facade::InstanceOrCreate(Maker make) {
    if (Facade* existing = gInstance.load(std::memory_order_acquire)) return existing;
    // Tested before locking: this thread already holds the mutex then, and a std::mutex cannot be
    // locked twice by one thread.
    if (tMakingInstance) {
        throw std::logic_error("the facade instance was asked for while it is being made");
    }
    std::lock_guard lock(gInstanceMutex);
    if (Facade* existing = gInstance.load(std::memory_order_relaxed)) return existing;
    tMakingInstance = true;
    // Clears the mark on a throw as well, so a failed attempt can be repeated.
    struct Unmark {
        ~Unmark() { tMakingInstance = false; }
    } unmark;
    // Published only once initialised, so no thread sees a facade whose hooks have not run.
    Facade* made = make().release();
    gInstance.store(made, std::memory_order_release);
    return made;
}

void Facade::ResetInstance() {
    Facade* old = nullptr;
    {
        std::lock_guard lock(gInstanceMutex);
        old = gInstance.exchange(nullptr, std::memory_order_acq_rel);
    }
    // Outside the lock, so that a mediator's or proxy's destructor that reaches for the
    // instance cannot deadlock.
    delete old;
}

// Model first, then commands, then views, so that a mediator registered in the last hook can use
// what the earlier two set up.
void Facade::InitializeFacade() {
    InitializeModel();
    InitializeController();
    InitializeView();
}

void Facade::RegisterCommand(const std::string& name, CommandFactory factory) {
    controller_.RegisterCommand(name, std::move(factory));
}

void Facade::RemoveCommand(const std::string& name) {
    controller_.RemoveCommand(name);
}

bool Facade::HasCommand(const std::string& name) const {
    return controller_.HasCommand(name);
}

void Facade::RegisterProxy(std::shared_ptr<Proxy> proxy) {
    model_.RegisterProxy(std::move(proxy));
}

std::shared_ptr<Proxy> Facade::RetrieveProxy(const std::string& name) const {
    return model_.RetrieveProxy(name);
}

std::shared_ptr<Proxy> Facade::RemoveProxy(const std::string& name) {
    return model_.RemoveProxy(name);
}

bool Facade::HasProxy(const std::string& name) const {
    return model_.HasProxy(name);
}

void Facade::RegisterMediator(std::shared_ptr<Mediator> mediator) {
    view_.RegisterMediator(std::move(mediator));
}

std::shared_ptr<Mediator> Facade::RetrieveMediator(const std::string& name) const {
    return view_.RetrieveMediator(name);
}

std::shared_ptr<Mediator> Facade::RemoveMediator(const std::string& name) {
    return view_.RemoveMediator(name);
}

bool Facade::HasMediator(const std::string& name) const {
    return view_.HasMediator(name);
}

void Facade::NotifyObservers(const INotification& notification) {
    view_.NotifyObservers(notification);
}

void Facade::SendNotification(const std::string& name, std::any body, const std::string& type) {
    // The temporary lives until the last observer returns, which is long enough because delivery
    // is synchronous.
    NotifyObservers(Notification(name, std::move(body), type));
}

}  // namespace engine::mvc
