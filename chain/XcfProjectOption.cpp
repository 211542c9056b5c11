#include "chain/XcfProjectOption.h"

#include <cstdint>
#include <cstring>

XcfProjectOption::~XcfProjectOption() = default;

namespace {
bool IsPrintable(char c)
{
    const auto u = static_cast<unsigned char>(c);
    return u >= 33 && u <= 126;
}

void TrimLeft(std::string& s)
{
    size_t b = 0;
    while (b < s.size() && !IsPrintable(s[b]))
        ++b;
    s.erase(0, b);
}

void TrimRight(std::string& s)
{
    size_t e = s.size();
    while (e > 0 && !IsPrintable(s[e - 1]))
        --e;
    s.erase(e);
}
} // namespace

int XcfProjectOption::PinSetUp(const char* text)
{
    if (!text)
        return 1;
    m_pins.clear();
    std::string rest(text);
    TrimLeft(rest);
    TrimRight(rest);
    while (!rest.empty()) {
        const size_t semi = rest.find(';');
        if (semi == std::string::npos || semi == 0)
            return -1;
        std::string entry = rest.substr(0, semi);
        rest.erase(0, semi + 1);
        TrimRight(entry);
        TrimLeft(rest);
        const size_t gap = entry.find_first_of(" \t\n");
        if (gap == std::string::npos || gap == 0)
            return -1;
        const std::string name = entry.substr(0, gap);
        std::string word = entry.substr(gap + 1);
        TrimLeft(word);
        eSignal state = ABSENT;
        if (word == "LOW")
            state = LOW;
        else if (word == "HIGH")
            state = HIGH;
        AddPin(name.c_str(), state);
    }
    return 0;
}

int* XcfProjectOption::ConnectedFlag(const std::string& name)
{
    if (name == "QOREN")
        return &m_qorenConnected;
    if (name == "TRST")
        return &m_trstConnected;
    if (name == "PROG")
        return &m_progConnected;
    if (name == "DONE")
        return &m_doneConnected;
    if (name == "INIT")
        return &m_initConnected;
    return nullptr;
}

int XcfProjectOption::FindPin(const char* name) const
{
    if (!name)
        return -1;
    for (size_t i = 0; i < m_pins.size(); ++i)
        if (m_pins[i]->GetName() == name)
            return static_cast<int>(i);
    return -1;
}

unsigned long XcfProjectOption::AddPin(const char* name, eSignal state)
{
    if (!name)
        return 0;
    XcfPin* pin = chain::PinAt(m_pins, FindPin(name));
    if (pin) {
        pin->SetState(state);
    } else {
        m_pins.push_back(std::make_unique<XcfPin>(name, state));
        pin = m_pins.back().get();
    }
    if (state != ABSENT)
        if (int* flag = ConnectedFlag(pin->GetName()))
            *flag = 1;
    return static_cast<unsigned long>(reinterpret_cast<uintptr_t>(pin));
}

void XcfProjectOption::SetPin(int index, const char* name, eSignal state)
{
    chain::SetPinAt(m_pins, index, name, state);
}

const char* XcfProjectOption::GetPinName(int index) const
{
    return chain::PinNameAt(m_pins, index);
}

eSignal XcfProjectOption::GetPinState(int index) const
{
    return chain::PinStateAt(m_pins, index);
}

eSignal XcfProjectOption::GetPinState(const char* name) const
{
    return GetPinState(FindPin(name));
}

void XcfProjectOption::DeletePin(const char* name)
{
    DeletePin(FindPin(name));
}

void XcfProjectOption::DeletePin(int index)
{
    if (!chain::PinAt(m_pins, index))
        return;
    if (int* flag = ConnectedFlag(m_pins[static_cast<size_t>(index)]->GetName()))
        *flag = 0;
    m_pins.erase(m_pins.begin() + index);
}

void XcfProjectOption::DeleteAllPin()
{
    m_pins.clear();
    m_qorenConnected = m_trstConnected = m_progConnected = m_doneConnected = m_initConnected = 0;
}

XcfUSBOption::XcfUSBOption(const XcfUSBOption* source)
    : m_portName(source->GetPortName()),
      m_physicalPortName(source->GetPhysicalPortName()),
      m_done(source->IsDONEConnect()),
      m_prog(source->IsPROGConnect()),
      m_init(source->IsINITConnect())
{
}

XcfUSBOption::~XcfUSBOption() = default;
