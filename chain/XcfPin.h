#pragma once

#include <memory>
#include <string>
#include <vector>

#include "base/BObject.h"
#include "cable/eSignal.h"

// One pin of a pin list: its name and the level stored for it. Used inside
// the chain model only; holders reach pins through their own pin operations.
class XcfPin : public BObject {
public:
    XcfPin() = default;
    XcfPin(const char* name, eSignal state) : m_name(name ? name : ""), m_state(state) {}
    ~XcfPin() override = default;

    const std::string& GetName() const { return m_name; }
    void SetName(const char* name) { m_name = name ? name : ""; }
    eSignal GetState() const { return m_state; }
    void SetState(eSignal state) { m_state = state; }

private:
    std::string m_name;
    eSignal m_state = HIGH;
};

namespace chain {
// What pin getters return for a pin that does not exist.
constexpr eSignal kNoPin = static_cast<eSignal>(9);

using PinList = std::vector<std::unique_ptr<XcfPin>>;

inline XcfPin* PinAt(const PinList& pins, int index)
{
    if (index < 0 || index >= static_cast<int>(pins.size()))
        return nullptr;
    return pins[static_cast<size_t>(index)].get();
}

// The pin list accessors of the chain device and the project option: an
// index out of range is ignored (setter) or gives null / kNoPin.
inline void SetPinAt(const PinList& pins, int index, const char* name, eSignal state)
{
    XcfPin* pin = PinAt(pins, index);
    if (!pin)
        return;
    pin->SetState(state);
    if (name)
        pin->SetName(name);
}

inline const char* PinNameAt(const PinList& pins, int index)
{
    const XcfPin* pin = PinAt(pins, index);
    return pin ? pin->GetName().c_str() : nullptr;
}

inline eSignal PinStateAt(const PinList& pins, int index)
{
    const XcfPin* pin = PinAt(pins, index);
    return pin ? pin->GetState() : kNoPin;
}
} // namespace chain
