#pragma once

#include <QDialog>
#include <QPixmap>

#include "programs/tarkon/chainview/ProjectSettings.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QSpinBox;

// "Project Setting" of a project that programs through a serial, slave SPI
// or I2C port: the TCK low pulse width delay (1 to 10), the comment (at most
// 200 characters), "Continue Download Even on Error", and the pinout of the
// connector for that port.
class CSerialModeDlg : public QDialog {
    Q_OBJECT
public:
    explicit CSerialModeDlg(const chainview::SerialModeFields& fields, QWidget* parent = nullptr);
    chainview::SerialModeFields Fields() const { return m_fields; }

    void accept() override;

private:
    chainview::SerialModeFields m_fields;
    QSpinBox* m_delay = nullptr;
    QLineEdit* m_comment = nullptr;
    QCheckBox* m_continue = nullptr;
    QLabel* m_pinout = nullptr;
};

namespace dialogwindows {

// The connector pinout of a mode: "SERIAL", "Slave SPI" or "I2C", "Juvo2
// Slave SPI", any other the JTAG connector with its serial part.
QPixmap ConnectorPinout(const std::string& mode, qreal ratio = 0);

} // namespace dialogwindows
