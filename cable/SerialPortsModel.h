#pragma once

#include <memory>
#include <string>

#include "cable/CableSetupModel.h"

class BS_JTAG;

namespace cablelink {

class CableSetupHost;

// The rules of the "Serial Ports Setting" dialog of the NARV serial cable
// without its window: the system's serial ports, the cable type box (a
// parallel type closes the dialog so that the caller opens the setup dialog
// with it), the baud rates, the cable's handshake tried on each port (Auto
// Detect) or on the chosen one (OK), and the settings stored at OK.
class SerialPortsModel {
public:
    explicit SerialPortsModel(CableSetupHost& host);
    ~SerialPortsModel();
    SerialPortsModel(const SerialPortsModel&) = delete;
    SerialPortsModel& operator=(const SerialPortsModel&) = delete;

    void Init();
    // True when the choice ends the dialog as Cancel (a parallel cable type).
    bool CableTypeChosen(int index);
    void BaudRateChosen(int index);
    void PortChosen(int index) { portBox.Select(index); }
    void AutoDetect();
    // True: the settings are stored and the dialog ends with OK.
    bool Ok();
    // The serial cable object goes, however the dialog ends.
    void Close();

    ChoiceBox portBox, cableBox, baudBox;
    std::string cableType = "NARV Serial";
    std::string baudRate = "115200";

    static const std::vector<std::string>& BaudRates();

private:
    int Baud() const;

    CableSetupHost& m_host;
    std::unique_ptr<BS_JTAG> m_cable;
};

} // namespace cablelink
