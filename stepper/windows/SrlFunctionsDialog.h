#pragma once

#include <functional>
#include <memory>
#include <string>

#include "stepper/TapBitDriver.h"
#include "stepper/windows/BitBufferDialog.h"

class QCheckBox;
class QLineEdit;
class QRadioButton;

namespace widgets {
class WidgetHost;
}

namespace stepper {

// "SRL FUNCTIONS": one instruction or data register shifted by hand from
// its Shift state, the bits read back on TDO shown beside the buffer, and a
// record of the shift in the log when asked. The statement being stepped
// presets the count and the data. The result says where the TAP was left:
// 1 still in the Shift state, 2 in its Exit1, 3 in EndState(). Closed with
// "Exits state" chosen but no shift that left the register, it is 1.
class CSrlFunctionsDlg : public CBitBufferDialog {
    Q_OBJECT
public:
    using DriverMaker = std::function<std::unique_ptr<CTapBitDriver>()>;
    struct Setup {
        widgets::WidgetHost* host = nullptr; // "TAP SRL Setting", boxes
        DriverMaker driver;
        bool continueOnError = false;                        // the STAPL options' flag, as last read
        std::function<void(const std::string& text)> logText; // the log file, no time stamps
        std::function<void()> viewLog;                         // View Log File
        bool numberedLog = false; // each record after its number in the program's run
    };

    CSrlFunctionsDlg(TapState registerMode, Setup setup, QWidget* parent = nullptr);

    void SetPresetLine(const std::string& line);
    TapState EndState() const { return m_mode; }
    int ExitMode() const { return m_exitMode; }
    std::string ReadBack() const { return m_readBack; }
    const std::string& ExpectedTdo() const { return m_expectedTdo; }
    const std::string& ExpectedMask() const { return m_expectedMask; }

    void done(int r) override;

protected:
    void showEvent(QShowEvent* event) override;
    void ShowWindowAt(int position) override;
    void ToBinary() override;
    void ToHex() override;

private:
    bool Instruction() const { return m_register == TapState::ShiftIR; }
    void Start();
    void SetExitMode(int mode);
    void Execute();
    void WriteShiftLog();
    void Resize();
    std::string Setting(const char* key) const;
    void Save(const char* key, const char* value);

    TapState m_register;
    TapState m_mode;
    Setup m_setup;
    std::string m_preset;
    std::string m_readBack;     // the last result in the display form
    std::string m_readBackText; // with 16 blanks on each side
    std::string m_expectedTdo, m_expectedMask;
    int m_exitMode = 3;
    bool m_started = false;
    bool m_leftShiftState = false; // a shift went on to Exit1 or the end state
    QLineEdit* m_bits;
    QLineEdit* m_readWindow;
    QRadioButton *m_ends, *m_exits, *m_noExit;
    QCheckBox* m_writeLog;
};

} // namespace stepper
