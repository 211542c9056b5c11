#pragma once

#include "cable/CableSetupHost.h"

namespace tarkon {
struct ShellContext;
}

namespace dialogs {

// The cable dialogs' host in Tarkon: "Port and Cable Setting" through the
// shell's settings store, the shell's message sinks, the program folder and
// log file, Tarkon's cable start-up for the signal tests, the serial ports
// of this machine, and xdg-open for the log file.
class TarkonCableHost : public cablelink::CableSetupHost {
public:
    explicit TarkonCableHost(tarkon::ShellContext& context) : m_context(context) {}

    std::string ReadSetting(const std::string& key) override;
    void WriteSetting(const std::string& key, const std::string& value) override;
    void WriteLog(const std::string& text) override;
    void Message(const std::string& text) override;
    void Box(const std::string& text) override;
    bool Ask(const std::string& question) override;
    std::string ProgramDirectory() override;
    std::string LogFileName() override;
    int StartSignalCable(std::unique_ptr<CInterface>& cable, const std::function<void(int)>& led) override;
    std::vector<std::string> SerialPorts() override;
    bool OpenTextFile(const std::string& path) override;

private:
    tarkon::ShellContext& m_context;
};

} // namespace dialogs
