#pragma once

// Named events of the library: a registry from an event name to one event, which fires a
// callback with a parameter object. The falling-blocks game reports its changed cells
// through it. Used from the user-interface thread only; no locks.

#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>

class EventHandler {
  public:
    class EventBase {
      public:
        explicit EventBase(std::string name) : name_(std::move(name)) {}
        virtual ~EventBase() = default;
        // A bare event has nothing to call.
        virtual void Fire() { throw std::runtime_error("no calling event from eventbase"); }
        virtual std::unique_ptr<EventBase> Clone() const {
            return std::make_unique<EventBase>(*this);
        }
        // The object the event hands to its callback; null when it has none.
        virtual const void* GetTarget() const { return nullptr; }
        const std::string& GetName() const { return name_; }

      private:
        std::string name_;
    };

    // Calls the callback with the object pointed to; without a callback it does nothing.
    template <class Callback, class Param>
    class Event : public EventBase {
      public:
        using Object = std::remove_reference_t<Param>;
        Event(std::string name, Callback callback, Object* param)
            : EventBase(std::move(name)), callback_(callback), param_(param) {}
        void Fire() override {
            if (callback_ && param_) callback_(*param_);
        }
        std::unique_ptr<EventBase> Clone() const override { return std::make_unique<Event>(*this); }
        const void* GetTarget() const override { return param_; }

      private:
        Callback callback_;
        Object* param_;
    };

    EventHandler() = default;
    EventHandler(const EventHandler&) = delete;
    EventHandler& operator=(const EventHandler&) = delete;

    // Keeps a copy of the event unless its name is taken: the first registration stays.
    void Register(const EventBase& event);
    // Removes the event of that name only when it hands out the given object, so that an
    // owner never removes somebody else's registration.
    bool Unregister(const std::string& name, const void* target);
    // Fires the event of that name; an unknown name does nothing.
    void Fire(const std::string& name);
    bool IsRegistered(const std::string& name) const { return events_.count(name) != 0; }

  private:
    std::map<std::string, std::unique_ptr<EventBase>> events_;
};

// The registry of the library, built on first use and gone when the library is unloaded.
EventHandler& GetEventHandler();
