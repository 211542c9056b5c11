#pragma once

#include <QDialog>

#include <functional>
#include <memory>
#include <string>

#include "stepper/ManualTapTools.h"

class QComboBox;
class QRadioButton;
class QSpinBox;

namespace widgets {
class WidgetHost;
}

namespace stepper {

class CTapBitDriver;

// "Run-Test/Idle Options": clocks in Run-Test/Idle (Clock, the dialog stays)
// or a timed wait there (Strobe, the dialog closes). A RUNTEST statement
// being stepped presets the count and the width. The width and unit last
// used come back next time, until the program ends. The result is 1 once
// clocks were given, else 0.
class CRunTestIdleDlg : public QDialog {
    Q_OBJECT
public:
    using DriverMaker = std::function<std::unique_ptr<CTapBitDriver>()>;
    // `hasCable`: the wait is timed by the cable engine, else on the PC.
    CRunTestIdleDlg(widgets::WidgetHost& host, DriverMaker driver, bool hasCable, QWidget* parent = nullptr);
    ~CRunTestIdleDlg() override;

    void SetPresetLine(const std::string& line);
    int Result() const { return m_result; }
    // The wait itself; tests put their own here.
    std::function<void(float ms)> wait;

    void done(int r) override;

private:
    void AddWidth(long n);
    void Strobe();
    void Clock();
    WidthUnit Unit() const;

    widgets::WidgetHost& m_host;
    DriverMaker m_driver;
    QComboBox* m_width;
    QRadioButton *m_us, *m_ms, *m_seconds;
    QSpinBox* m_clocks;
    int m_result = 0;
};

} // namespace stepper
