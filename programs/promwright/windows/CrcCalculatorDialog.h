#pragma once

#include <QDialog>

class QComboBox;
class QTextEdit;

namespace promwright {

// "CRC Calculator": the bitstreams' CRC of data typed as hexadecimal
// digits or ASCII binary; the steps are CalculateCrc's.
class CCRCCalculatorDlg : public QDialog {
    Q_OBJECT
public:
    explicit CCRCCalculatorDlg(QWidget* parent = nullptr);

private:
    QComboBox* m_format;
    QTextEdit* m_edit;
};

} // namespace promwright
