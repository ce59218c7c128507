/*
 * Forwards a component's queries and timed calls to its object and, through that, to the engine.
 * Sequences and delayed calls go to the engine's scheduler with the component as owner, and the
 * enabled switch reports each change to the engine, which runs the matching hook. Apart from the
 * destroyed test, the type name and the enabled flag, these calls need the component to be
 * attached to an object already.
 */
#include "platform/core/Component.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

#include "platform/core/Engine.h"
#include "platform/core/TypeInfo.h"
#include "platform/time/Scheduler.h"

namespace eng {

Transform& Component::transform() const { return object_->transform(); }
Engine& Component::engine() const { return object_->engine(); }

bool Component::destroyed() const { return destroyed_ || !object_ || object_->destroyed(); }

bool Component::isActiveAndEnabled() const { return enabled_ && created_ && object_->activeInHierarchy(); }

std::string Component::typeName() const {
    if (type_) return type_->name();
    int status = 0;
    // The demangled name is a malloc buffer, so it is released with free; when demangling fails
    // the raw type name is returned.
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(typeid(*this).name(), nullptr, nullptr, &status),
                                                std::free);
    return status == 0 && name ? name.get() : typeid(*this).name();
}

void Component::setEnabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    // Without an object only the flag changes.
    if (object_) object_->engine().onComponentEnabled(*this, on);
}

void Component::startSequence(Sequence sequence) { engine().scheduler().start(*this, std::move(sequence)); }
void Component::invokeRepeating(std::string_view method, double delay, double period) {
    engine().scheduler().schedule(*this, method, delay, period);
}
void Component::invoke(std::string_view method, double delay) {
    engine().scheduler().schedule(*this, method, delay, -1);
}
void Component::cancelInvoke(std::string_view method) { engine().scheduler().cancel(*this, method); }
void Component::cancelInvoke() { engine().scheduler().cancelAll(*this); }
bool Component::isInvoking(std::string_view method) const { return engine().scheduler().isScheduled(*this, method); }

bool refIsDead(const Component& c) { return c.destroyed(); }
std::weak_ptr<Component> refWeak(Component* c) { return c->weak_from_this(); }

}  // namespace eng
