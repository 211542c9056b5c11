#pragma once

#include <QDialog>

#include <atomic>
#include <memory>
#include <thread>

class CDeviceSetupPanel;
class CInterface;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTimer;

namespace tarkon {
struct ShellContext;
}

namespace widgets {
class CDigitDisplay;
class CLed;
}

namespace kestrad {

class CableHpHandler;
class HpCableSetup;
class HpCharacterization;

// "HP Characterization Test": the HP file that maps pattern indices to data
// files, the cable and port the part handler is reached through (its own,
// stored as the Hardware Setting panel's), the handler's, the program's and
// the result's lamps and fields, the pattern index and the last and current
// data files. "Run Test" runs the test loop on a worker; Esc asks whether to
// abort it.
class CHPCharacterizationDlg : public QDialog {
    Q_OBJECT
public:
    CHPCharacterizationDlg(tarkon::ShellContext& context, CDeviceSetupPanel* panel, QWidget* parent = nullptr);
    ~CHPCharacterizationDlg() override;

    bool Running() const { return m_running; }
    // The cable object the part handler is reached through.
    CInterface& Cable() { return *m_cable; }
    HpCableSetup& CableSetup() { return *m_setup; }
    // Blocks, serving the GUI, until a test on the worker has ended.
    void WaitForTest();
    // The pattern index display: eight digits with leading zeros.
    const widgets::CDigitDisplay& PatternIndex() const { return *m_index; }

signals:
    void testEnded();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void reject() override;

private:
    void Show();
    void RunTest();
    void Browse();
    void Edit();
    // A handler of the cable controls, then the dialog drawn again.
    template <class F>
    void Handle(F&& handler);
    void Tick();

    tarkon::ShellContext& m_context;
    std::unique_ptr<CInterface> m_cable;
    std::unique_ptr<CableHpHandler> m_handler;
    std::unique_ptr<HpCharacterization> m_test;
    std::unique_ptr<HpCableSetup> m_setup;
    QComboBox* m_ports;
    QComboBox* m_cables;
    QPushButton* m_autoDetect;
    QTimer* m_timer;
    bool m_refreshing = false;
    QLineEdit* m_source;
    QPushButton* m_edit;
    QPushButton* m_run;
    QLineEdit* m_hp;
    QLineEdit* m_pc;
    QLineEdit* m_result;
    widgets::CLed* m_hpLed;
    widgets::CLed* m_pcLed;
    widgets::CLed* m_resultLed;
    widgets::CDigitDisplay* m_index;
    QLineEdit* m_lastFile;
    QLineEdit* m_currentFile;
    std::thread m_worker;
    std::atomic<bool> m_running{false};
    std::atomic<bool> m_escape{false};
};

} // namespace kestrad
