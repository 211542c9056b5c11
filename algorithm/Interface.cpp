#include "algorithm/Interface.h"

#include <cstring>
#include <string>
#include <string_view>

#include "base/Blanks.h"

Interface::~Interface() = default;

void Interface::Initialize()
{
    m_pins.clear();
    m_protocol = JTAG_1149_1;
}

void Interface::SetProtocol(const char* name)
{
    if (name == nullptr)
        return;
    if (std::strcmp(name, "BrenvokZEV") == 0)
        m_protocol = ISP_PROTOCOL;
    else if (std::strcmp(name, "JTAG_1149.1") == 0)
        m_protocol = JTAG_1149_1;
}

void Interface::AddPin(const char* declaration)
{
    if (declaration == nullptr || *declaration == '\0')
        return;
    const std::string_view text = declaration;
    const std::size_t eq = text.find('=');
    Pin pin;
    const std::string name(eq == std::string_view::npos ? std::string_view() : bkit::Trim(text.substr(0, eq)));
    pin.name = GetEnumeratedPinName(name.c_str());

    std::string_view level;
    if (eq != std::string_view::npos) {
        const std::string_view rest = bkit::Trim(text.substr(eq + 1));
        if (const std::size_t semi = rest.find(';'); semi != std::string_view::npos)
            level = bkit::Trim(rest.substr(0, semi));
    }
    if (level == "HIGH")
        pin.level = HIGH;
    else if (level == "LOW")
        pin.level = LOW;
    else if (level == "X")
        pin.level = DONTCARE;
    else if (level == "Z")
        pin.level = kLevelZ;
    m_pins.push_back(pin);
}

ePinName Interface::GetEnumeratedPinName(const char* name)
{
    if (name == nullptr)
        return PIN_NONE;
    static const struct {
        const char* name;
        ePinName pin;
    } kNames[] = {
        {"TDI", PIN_TDI}, {"SDI", PIN_TDI}, {"TDO", PIN_TDO},       {"SDO", PIN_TDO},
        {"TRST", PIN_TRST}, {"TMS", PIN_TMS}, {"MODE", PIN_TMS},    {"TCK", PIN_TCK},
        {"QOREN", PIN_QOREN}, {"CABLE_EN", PIN_CABLE_EN},
    };
    for (const auto& n : kNames)
        if (std::strcmp(name, n.name) == 0)
            return n.pin;
    return PIN_NONE;
}

eSignal Interface::GetPinState(int index) const
{
    if (index < 0 || index >= GetPinCount())
        return DONTCARE;
    return static_cast<eSignal>(m_pins[static_cast<std::size_t>(index)].level);
}

ePinName Interface::GetPinName(int index) const
{
    if (index < 0 || index >= GetPinCount())
        return PIN_NONE;
    return m_pins[static_cast<std::size_t>(index)].name;
}

eSignal Interface::GetPinState(ePinName pin) const
{
    for (const Pin& p : m_pins)
        if (p.name == pin)
            return static_cast<eSignal>(p.level);
    return DONTCARE;
}
