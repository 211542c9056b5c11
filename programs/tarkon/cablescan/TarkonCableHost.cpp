/*
 * Answers the cable dialogs out of the shell: the overrides pass their arguments and the stored
 * shell context on to the settings, message and cable start-up functions. The host keeps nothing
 * but a reference to that context, so the context has to outlive it.
 */
#include "programs/tarkon/cablescan/TarkonCableHost.h"

#include "cable/CInterface.h"
#include "cable/ports/SerialPortList.h"
#include "programs/tarkon/cablescan/CableStartup.h"
#include "programs/tarkon/cablescan/PortCableSettings.h"
#include "programs/tarkon/shell/ShellContext.h"
#include "programs/tarkon/shell/output/MessageSinks.h"
#include "rules/ConverterRunner.h"

namespace dialogs {

std::string TarkonCableHost::ReadSetting(const std::string& key)
{
    return ReadPortCableSetting(m_context, key.c_str());
}

void TarkonCableHost::WriteSetting(const std::string& key, const std::string& value)
{
    WritePortCableSetting(m_context, key.c_str(), value);
}

void TarkonCableHost::WriteLog(const std::string& text)
{
    WriteLogMessage(m_context, text);
}

void TarkonCableHost::Message(const std::string& text)
{
    DisplayMessage(m_context, text);
}

void TarkonCableHost::Box(const std::string& text)
{
    DisplayMessageBox(m_context, text);
}

bool TarkonCableHost::Ask(const std::string& question)
{
    return DisplayYesNoBox(m_context, question);
}

std::string TarkonCableHost::ProgramDirectory()
{
    return m_context.g_strStartDir;
}

std::string TarkonCableHost::LogFileName()
{
    return m_context.g_strLogFileName;
}

int TarkonCableHost::StartSignalCable(std::unique_ptr<CInterface>& cable, const std::function<void(int)>& led)
{
    CableStart start = MakeCableStart(CableStartVariant::kSignalTest);
    start.led = led;
    const int r = StartCable(m_context, start);
    // Handed over whatever r says: a failed start replaces the caller's pointer too, so success
    // has to be read from r.
    cable = std::move(start.ownCable);
    return r;
}

std::vector<std::string> TarkonCableHost::SerialPorts()
{
    std::vector<std::string> names;
    EnumSerialPorts(
        [](void* context, SerialPortInfo* info) {
            // The callback captures nothing, so the vector reaches it through the context pointer.
            // A null port name becomes an empty entry, because a std::string cannot be built from
            // null.
            static_cast<std::vector<std::string>*>(context)->push_back(info->portName ? info->portName : "");
            return 1;
        },
        &names);
    return names;
}

bool TarkonCableHost::OpenTextFile(const std::string& path)
{
    // Results of zero and below count as not opened.
    return rules::StartProcess("xdg-open", {path}, std::string()) > 0;
}

} // namespace dialogs
