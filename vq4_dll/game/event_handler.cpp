/*
 * Keeps one event per name in a map and fires, adds or removes it by that name.
 */
#include "game/event_handler.h"

void EventHandler::Register(const EventBase& event) {
    if (events_.count(event.GetName()) != 0) return;
    // The clone belongs to the map, so the caller's event may be temporary, but its target object
    // must outlive the registration.
    events_.emplace(event.GetName(), event.Clone());
}

bool EventHandler::Unregister(const std::string& name, const void* target) {
    auto it = events_.find(name);
    if (it == events_.end() || it->second->GetTarget() != target) return false;
    events_.erase(it);
    return true;
}

void EventHandler::Fire(const std::string& name) {
    auto it = events_.find(name);
    if (it != events_.end()) it->second->Fire();
}

EventHandler& GetEventHandler() {
    // Never destroyed: a game object that goes at exit still unregisters (foundation/msc_exit.h).
    static EventHandler& handler = *new EventHandler;
    return handler;
}
