#pragma once

#include <QDialog>

#include <map>

class QLineEdit;
class QPushButton;
class QRadioButton;

namespace widgets {
class CLed;
}

namespace drivertools {

class PortTester;

// qorPORT's one window (dialog 102): the PC settings and active ports, the
// port registers, the port test with its cable read-back, the mode buttons
// and the search of the cable on every active port, over the port tester.
// Each button runs its test to its end, then the window shows the
// tester's fields, lamps and messages.
class CPortTestDlg : public QDialog {
    Q_OBJECT
public:
    // The tester has run its start-up.
    explicit CPortTestDlg(PortTester& tester, QWidget* parent = nullptr);

    // The fields and lamps as the tester holds them; new messages in boxes.
    void Refresh();

private:
    QLineEdit* Field(int id, int widthChars = 10);
    widgets::CLed* Lamp(int id);
    QWidget* PcSettings();
    QWidget* Registers();
    QWidget* TestGroup();
    QWidget* DetectGroup();
    void ChoosePort(int index);

    PortTester& m_tester;
    std::map<int, QLineEdit*> m_fields;
    std::map<int, widgets::CLed*> m_lamps;
    QRadioButton* m_ports[4] = {};
    QLineEdit* m_custom = nullptr;
    size_t m_messagesShown = 0;
};

} // namespace drivertools
