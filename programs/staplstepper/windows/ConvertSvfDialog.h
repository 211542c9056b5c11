#pragma once

#include <QDialog>

#include <atomic>
#include <string>
#include <thread>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace widgets {
class WidgetHost;
}

namespace staplstepper {

// Convert SVF to STAPL File: the source, the output (proposed from the
// source) and the print statements option; Generate checks the names and
// runs the outside converter off the GUI thread, says how it went, and the
// dialog stays; Close ends it, and the caller opens the output.
class CConvertSVFtoSTAPLDlg : public QDialog {
    Q_OBJECT
public:
    CConvertSVFtoSTAPLDlg(widgets::WidgetHost& host, std::string programDirectory, QWidget* parent = nullptr);
    ~CConvertSVFtoSTAPLDlg() override;

    std::string SourceName() const;
    std::string OutputName() const;
    bool Running() const { return m_running; }
    // Whether the last conversion of this dialog failed: its output, if any,
    // is then an older one, not the result.
    bool LastConversionFailed() const { return m_failed; }

    void Generate();

signals:
    // A conversion ended; its message has been shown.
    void conversionDone();

protected:
    void reject() override;

private:
    void BrowseSource();
    void BrowseOutput();
    void Finished(const std::string& message, bool succeeded);

    widgets::WidgetHost& m_host;
    std::string m_programDirectory;
    QLineEdit *m_source, *m_output;
    QCheckBox* m_comments;
    QPushButton *m_generate, *m_close;
    std::thread m_worker;
    std::atomic<bool> m_running{false};
    bool m_failed = false;
};

} // namespace staplstepper
