/*
 * Delivers notifications to observers by name and registers mediators as observers of the names
 * they list. A mediator's address is the context of its observers, which is how RemoveMediator
 * finds them again. Handlers may register and remove while a pass runs: the pass walks a copied
 * list of shared registrations and reads the removed flag that RemoveObserver sets.
 */
#include "engine/mvc/View.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace engine::mvc {

void View::RegisterObserver(const std::string& name, Observer observer) {
    observers_[name].push_back(std::make_shared<Registration>(std::move(observer)));
}

void View::RemoveObserver(const std::string& name, const void* context) {
    auto it = observers_.find(name);
    if (it == observers_.end()) return;
    std::erase_if(it->second, [context](const std::shared_ptr<Registration>& registration) {
        if (!registration->observer.CompareNotifyContext(context)) return false;
        // A running pass still holds this registration in its snapshot, so erasing it from the
        // list alone would not silence it.
        registration->removed = true;
        return true;
    });
    if (it->second.empty()) observers_.erase(it);
}

void View::NotifyObservers(const INotification& notification) {
    auto it = observers_.find(notification.GetName());
    if (it == observers_.end()) return;
    // Copies the pointers, since a handler that adds or removes observers can reallocate or erase
    // the stored list.
    const std::vector<std::shared_ptr<Registration>> snapshot = it->second;
    for (const std::shared_ptr<Registration>& registration : snapshot) {
        if (!registration->removed) registration->observer.NotifyObserver(notification);
    }
}

void View::RegisterMediator(std::shared_ptr<Mediator> mediator) {
    if (!mediator) throw std::invalid_argument("RegisterMediator: null mediator");
    const std::string& name = mediator->GetMediatorName();
    if (mediators_.contains(name)) return;
    mediator->InitializeNotifier(facade_);

    MediatorEntry entry{mediator, {}};
    for (std::string& interest : mediator->ListNotificationInterests()) {
        // A name listed twice still means one call per notification.
        if (std::ranges::find(entry.interests, interest) == entry.interests.end()) {
            entry.interests.push_back(std::move(interest));
        }
    }
    // Weak, so the mediator's lifetime stays with the registry; locking for the call keeps a
    // mediator alive while its own handler removes it.
    std::weak_ptr<Mediator> weak = mediator;
    auto deliver = [weak](const INotification& notification) {
        if (auto target = weak.lock()) target->HandleNotification(notification);
    };
    for (const std::string& interest : entry.interests) {
        RegisterObserver(interest, Observer(deliver, mediator.get()));
    }
    // Entered before OnRegister runs, so the hook can already retrieve or remove its own mediator
    // by name.
    mediators_.emplace(name, std::move(entry));
    mediator->OnRegister();
}

std::shared_ptr<Mediator> View::RetrieveMediator(const std::string& name) const {
    auto it = mediators_.find(name);
    return it == mediators_.end() ? nullptr : it->second.mediator;
}

std::shared_ptr<Mediator> View::RemoveMediator(const std::string& name) {
    auto it = mediators_.find(name);
    if (it == mediators_.end()) return nullptr;
    // Taken out of both tables before OnRemove runs, so a lookup from that hook finds nothing and
    // the name can be taken again.
    MediatorEntry entry = std::move(it->second);
    mediators_.erase(it);
    for (const std::string& interest : entry.interests) {
        RemoveObserver(interest, entry.mediator.get());
    }
    entry.mediator->OnRemove();
    return entry.mediator;
}

}  // namespace engine::mvc
