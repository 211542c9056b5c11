#pragma once

#include <QDialog>
#include <QTimer>

#include <atomic>
#include <memory>

#include "cable/SignalTestModel.h"

class QLineEdit;
class QPushButton;
class QSpinBox;

namespace widgets {
class CBitGridCtrl;
class CLed;
class DialogWorker;
} // namespace widgets

// "Cable Signal Tests": the cable's signals against four actions in a bit
// grid; Apply runs the ticked actions once, Loop again and again until Esc
// or Close, both on a worker; Power Check starts the cable and lights the
// VCC indicator; View Log opens the log file.
class CCableSignalTestDlg : public QDialog {
    Q_OBJECT
public:
    CCableSignalTestDlg(cablelink::CableSetupHost& host, const std::string& cableType, bool progConnected,
                        bool doneConnected, bool initConnected, QWidget* parent = nullptr);
    ~CCableSignalTestDlg() override;

    cablelink::SignalTestModel& Model() { return m_model; }
    widgets::CBitGridCtrl* Grid() const { return m_grid; }
    widgets::CLed* Led() const { return m_led; }
    bool Working() const;
    // Asks a running Loop to stop after its cycle.
    void StopLoop() { m_stop = true; }

    // The model's cells into the grid.
    void ShowCells();

    void reject() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void FillGrid();
    void SetIndicator(int state);
    void Run(bool loop);
    cablelink::SignalTestModel::Led LedSink();

    cablelink::SignalTestModel m_model;
    widgets::CBitGridCtrl* m_grid = nullptr;
    widgets::CLed* m_led = nullptr;
    QSpinBox* m_delay = nullptr;
    QSpinBox* m_clocks = nullptr;
    QPushButton* m_loop = nullptr;
    QPushButton* m_close = nullptr;
    QTimer m_flash;
    widgets::DialogWorker* m_worker = nullptr;
    std::atomic<bool> m_stop{false};
    bool m_closeAfterLoop = false;
};
