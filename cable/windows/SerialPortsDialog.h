#pragma once

#include <QDialog>

#include "cable/SerialPortsModel.h"

namespace widgets {
class CMultiColumnCombo;
class DialogWorker;
} // namespace widgets

// "Serial Ports Setting": the NARV serial cable's port and baud rate over
// SerialPortsModel; a parallel cable type chosen in its box ends it as
// Cancel with that type, for the caller to open the setup dialog with.
// Auto Detect and OK try the cable on a worker.
class CSerialPortsDlg : public QDialog {
    Q_OBJECT
public:
    explicit CSerialPortsDlg(cablelink::CableSetupHost& host, QWidget* parent = nullptr);
    ~CSerialPortsDlg() override;

    cablelink::SerialPortsModel& Model() { return m_model; }
    // The cable type at the end: "NARV Serial", or the parallel type chosen.
    const std::string& CableType() const { return m_model.cableType; }
    bool Working() const;

    void reject() override;

private:
    void Refresh();

    cablelink::SerialPortsModel m_model;
    widgets::CMultiColumnCombo* m_ports = nullptr;
    widgets::CMultiColumnCombo* m_cable = nullptr;
    widgets::CMultiColumnCombo* m_baud = nullptr;
    widgets::DialogWorker* m_worker = nullptr;
};
