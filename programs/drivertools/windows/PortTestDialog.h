#pragma once

#include <QDialog>

#include <functional>
#include <map>
#include <memory>

class QLineEdit;
class QPushButton;
class QRadioButton;

namespace widgets {
class CLed;
}

namespace cablelink {
class CableWaitBox;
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
    ~CPortTestDlg() override;

    // The fields and lamps as the tester holds them; new messages in boxes.
    void Refresh();

private:
    QLineEdit* Field(int id, int widthChars = 10);
    widgets::CLed* Lamp(int id, const QString& name);
    QWidget* PcSettings();
    QWidget* Registers();
    QWidget* TestGroup();
    QWidget* DetectGroup();
    void ChoosePort(int index);
    // Runs a button's port work holding the cable lock, as every program
    // that drives the port does; the wait for another program's run shows
    // the wait box, and its Cancel (-63) drops the work.
    void OnCable(const std::function<void()>& work);

    PortTester& m_tester;
    std::map<int, QLineEdit*> m_fields;
    std::map<int, widgets::CLed*> m_lamps;
    QRadioButton* m_ports[4] = {};
    QLineEdit* m_custom = nullptr;
    size_t m_messagesShown = 0;
    std::unique_ptr<cablelink::CableWaitBox> m_waitBox;
    bool m_waiting = false;
};

} // namespace drivertools
