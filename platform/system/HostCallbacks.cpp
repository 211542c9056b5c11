#include "platform/system/HostCallbacks.h"

#include <map>
#include <mutex>
#include <string>
#include <variant>

namespace platform {

namespace {

using Entry = std::variant<HostTextCallback, HostValueCallback>;

struct Registry {
    std::mutex mutex;
    std::map<std::string, Entry> callbacks;
};

Registry& TheRegistry()
{
    static Registry registry;
    return registry;
}

template <typename F>
void Register(const char* name, F callback)
{
    if (!name)
        return;
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> lock(r.mutex);
    if (callback)
        r.callbacks[name] = callback;
    else
        r.callbacks.erase(name);
}

template <typename F>
F Find(const char* name)
{
    if (!name)
        return nullptr;
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> lock(r.mutex);
    auto it = r.callbacks.find(name);
    if (it == r.callbacks.end())
        return nullptr;
    const F* f = std::get_if<F>(&it->second);
    return f ? *f : nullptr;
}

} // namespace

void RegisterHostCallback(const char* name, HostTextCallback callback) { Register(name, callback); }
void RegisterHostCallback(const char* name, HostValueCallback callback) { Register(name, callback); }

void UnregisterHostCallback(const char* name)
{
    if (!name)
        return;
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> lock(r.mutex);
    r.callbacks.erase(name);
}

void ClearHostCallbacks()
{
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> lock(r.mutex);
    r.callbacks.clear();
}

HostTextCallback FindHostTextCallback(const char* name) { return Find<HostTextCallback>(name); }
HostValueCallback FindHostValueCallback(const char* name) { return Find<HostValueCallback>(name); }

// The callback runs outside the registry's lock, so it may register others.
bool CallHostCallback(const char* name, char* text)
{
    HostTextCallback f = FindHostTextCallback(name);
    if (!f)
        return false;
    // A host ignores a null text; not every host callback checks for one.
    if (text)
        f(text);
    return true;
}

bool CallHostCallback(const char* name, int value)
{
    HostValueCallback f = FindHostValueCallback(name);
    if (!f)
        return false;
    f(value);
    return true;
}

} // namespace platform
