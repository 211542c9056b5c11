/*
 * Holds the state and decisions of the serial port dialog, while the host supplies the port list,
 * settings storage, messages and boxes. Init fills the three choice boxes from the host and
 * creates the cable object; the choice handlers then keep the selections and the baud rate
 * current. AutoDetect and Ok try the cable with that rate and recreate the object if Close has
 * released it. Ok alone writes the settings.
 */
#include "cable/SerialPortsModel.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "base/TextFormat.h"
#include "cable/CableSetupHost.h"
#include "platform/system/SettingsCheck.h"
#include "cable/ports/NarVDriver.h"

namespace cablelink {

namespace {

std::string Trim(const std::string& text)
{
    // Text of nothing but blanks must be caught here, because substr throws when it starts at
    // npos.
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

std::string Lower(std::string text)
{
    // The unsigned char parameter matters: tolower is undefined for negative values, which a plain
    // char can hold.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

} // namespace

SerialPortsModel::SerialPortsModel(CableSetupHost& host) : m_host(host) {}

// Defined here rather than in the header, which only declares BS_JTAG: unique_ptr needs the
// complete type to delete it.
SerialPortsModel::~SerialPortsModel() = default;

// The order matters to Init, which falls back to index 5, "115200". New rates placed before it
// would shift that default.
const std::vector<std::string>& SerialPortsModel::BaudRates()
{
    static const std::vector<std::string> rates = {"1200", "9600", "19200", "38400", "57600", "115200"};
    return rates;
}

void SerialPortsModel::Init()
{
    portBox.Reset();
    for (const std::string& name : m_host.SerialPorts())
        if (portBox.items.empty() || portBox.items.back() != name)
            portBox.Add(name);
    portBox.Select(0);
    const std::string port = m_host.ReadSetting(kSetupKeyPort);
    // A stored port that is no longer listed is passed over, and the first entry stays selected.
    if (!port.empty() && portBox.Find(port) >= 0)
        portBox.Select(portBox.Find(port));

    cableBox.Reset();
    // CableTypeChosen relies on this order: indexes 0 and 1 are the types that end the dialog, and
    // 2 is the serial cable selected below.
    for (const char* type : {kTypeBrenvok, kTypePelmor, kTypeNarvSerial})
        cableBox.Add(type);
    cableBox.Select(2);

    baudBox.Reset();
    for (const std::string& rate : BaudRates())
        baudBox.Add(rate);
    const std::string stored = m_host.ReadSetting(kSetupKeyBaudRate);
    const int found = stored.empty() ? -1 : baudBox.Find(stored);
    baudBox.Select(found >= 0 ? found : 5);
    baudRate = baudBox.text;
    m_cable = std::make_unique<BS_JTAG>();
}

bool SerialPortsModel::CableTypeChosen(int index)
{
    cableBox.Select(index);
    if (index == 0 || index == 1) {
        // Left in the public field for the caller to read after the dialog ends; any other index
        // leaves it unchanged.
        cableType = index == 0 ? kTypeBrenvok : kTypePelmor;
        Close();
        return true;
    }
    return false;
}

void SerialPortsModel::BaudRateChosen(int index)
{
    baudBox.Select(index);
    // With nothing selected the previous rate is kept, so Baud does not turn an empty text into 0.
    if (baudBox.selection >= 0)
        baudRate = Trim(baudBox.text);
}

int SerialPortsModel::Baud() const
{
    return std::atoi(baudRate.c_str());
}

void SerialPortsModel::AutoDetect()
{
    if (!m_cable)
        m_cable = std::make_unique<BS_JTAG>();
    for (int i = 0; i < static_cast<int>(portBox.items.size()); ++i) {
        const std::string& name = portBox.items[static_cast<std::size_t>(i)];
        // A negative result means no cable on this port. The first port that answers ends the
        // search, and later ones are not tried.
        if (m_cable->init_cable(Lower(name).c_str(), Baud()) < 0)
            continue;
        if (*m_cable->message() != '\0') {
            const std::string text =
                base::FormatText("%s\r\nSetting baudrate to %d on %s.\r\n", m_cable->message(), Baud(), name.c_str());
            m_host.Message(text);
            m_host.Box(text);
        }
        portBox.Select(i);
        return;
    }
    // Reached only when no port answered; the earlier port selection is left as it was.
    const char* none = "\r\nNo NARV Download cable connected to any of the Serial Ports.\r\n";
    m_host.Box(none);
    m_host.Message(none);
}

// A failed handshake is reported if the cable gives a message, but does not stop the settings from
// being stored. Only an empty port name or a failed store returns false and keeps the cable
// object.
bool SerialPortsModel::Ok()
{
    const std::string port = Trim(portBox.text);
    // No port name goes into the settings: a run would find no cable there.
    if (port.empty()) {
        const char* text = "No serial port is chosen: the system lists none the serial cable can use.\r\n";
        m_host.Box(text);
        m_host.Message(text);
        return false;
    }
    if (!m_cable)
        m_cable = std::make_unique<BS_JTAG>();
    const int r = m_cable->init_cable(Lower(port).c_str(), Baud());
    if (*m_cable->message() != '\0') {
        if (r < 0) {
            const std::string text = base::FormatText("Download cable failed to communicate on %s\r\n%s\r\n",
                                                      port.c_str(), m_cable->message());
            m_host.Message(text);
            m_host.Box(text);
        } else {
            m_host.Message(
                base::FormatText("%s\r\nSetting baudrate to %d on %s.\r\n", m_cable->message(), Baud(), port.c_str()));
        }
    }
    // Created before the writes and asked after them, so one check covers all three settings; keep
    // the writes between the two.
    const platform::SettingsCheck stored;
    m_host.WriteSetting(kSetupKeyPort, port);
    m_host.WriteSetting(kSetupKeyCable, Trim(cableBox.text));
    baudRate = Trim(baudBox.text);
    m_host.WriteSetting(kSetupKeyBaudRate, baudRate);
    if (!stored.Stored()) {
        m_host.Message(stored.Message() + "\r\n");
        m_host.Box(stored.Message() + "\r\n");
        return false;
    }
    Close();
    return true;
}

// May be called repeatedly, since resetting an empty pointer does nothing.
void SerialPortsModel::Close()
{
    m_cable.reset();
}

} // namespace cablelink
