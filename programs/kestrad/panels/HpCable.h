#pragma once

#include <cstdint>
#include <string>

#include "programs/kestrad/engine/PanelView.h"

class CInterface;

namespace tarkon {
struct ShellContext;
}

namespace kestrad {

class HpHandler;
struct HpView;

// The HP test's own cable: its cable and port lists (the Hardware Setting
// panel's entries, stored in the same settings), its port pair and cable
// name, and the handlers of the lists and of Auto-Detect. They ask for the
// part handler rather than the programmer unit, and every failure ends in
// the "Connection Error" display.
class HpCableSetup {
public:
    HpCableSetup(tarkon::ShellContext& context, CInterface& cable, HpHandler& handler, HpView& view);

    // The lists from the settings, the cable's pins at rest, every field
    // "NA".
    void OnInitDialog();
    // 1 ready (the handler asked, the lamp flashing), 0 or the USB error
    // (-78, -6) on failure. The USB errors are told without messages too.
    int InitCable(bool showMessages);
    // True when the handler is READY and the program may go on.
    bool CheckHandler();
    void ShowConnectionError();
    // Before a run: an open USB cable started again, without messages.
    void PrepareRun();
    // After the test: the cable started again without messages (the last
    // result kept), an open USB cable tri-stated and closed.
    void Release();
    // Cancel: an open USB cable closed, its outputs left as they are.
    void CloseUsb();

    void OnAutoDetect();
    void OnSelChangePort(int index);
    // Only stores the choice.
    void OnSelChangeCable(int index);
    // The accepted cable gets its port list.
    void OnSelEndOkCable(int index);
    void SaveCableSettings();

    const ListState& CableList() const { return m_cables; }
    const ListState& PortList() const { return m_ports; }
    uint16_t OutputPort() const { return m_nOutPort; }
    const std::string& CableName() const { return m_strCable; }

private:
    void Report(const std::string& text);
    void Both(const std::string& text);
    void TakeSelectedPort();
    void SelectPortOf(uint16_t output);
    // After a detection: the handler asked, the fields back to "NA" and the
    // Status lamp flashing.
    void Ready();

    tarkon::ShellContext& m_context;
    CInterface& m_cable;
    HpHandler& m_handler;
    HpView& m_view;
    ListState m_cables;
    ListState m_ports;
    uint16_t m_nOutPort = 0x0378;
    uint16_t m_nInPort = 0x0379;
    std::string m_strCable = "BRENVOK";
};

} // namespace kestrad
