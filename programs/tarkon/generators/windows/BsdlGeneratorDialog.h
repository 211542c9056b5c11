#pragma once

#include <QDialog>

#include <functional>
#include <memory>
#include <string>

#include "programs/tarkon/generators/bsdl/AppBsdlGenerator.h"

class QLineEdit;
class QPushButton;
class QRadioButton;

namespace tarkon {
struct ShellContext;
}

// "Application Specific BSDL File Generator": the design's data file, the
// device's generic BSDL file, the output file and the bidirectional pins'
// option; Generate writes the file, View opens it. It ends only by Close.
class CBSDLGeneratorDlg : public QDialog {
    Q_OBJECT
public:
    explicit CBSDLGeneratorDlg(tarkon::ShellContext& context, QWidget* parent = nullptr);

    appbsdl::AppBsdlGenerator& Model() { return m_model; }
    // The file chooser of the three Browse buttons: the path, empty for
    // Cancel. 0 data file, 1 BSDL file, 2 output file.
    std::function<std::string(int which)> chooseFile;

    // The dialog's start (exec does it).
    void Start();
    int exec() override;
    void reject() override;

private:
    void Refresh();
    void Browse(int which);

    appbsdl::AppBsdlGenerator m_model;
    QLineEdit* m_data = nullptr;
    QLineEdit* m_bsdl = nullptr;
    QLineEdit* m_output = nullptr;
    QPushButton* m_bsdlBrowse = nullptr;
    QPushButton* m_outputBrowse = nullptr;
    QPushButton* m_generate = nullptr;
    QPushButton* m_view = nullptr;
    QRadioButton* m_keep = nullptr;
    QRadioButton* m_convert = nullptr;
};

namespace generatorwindows {

// The generator run modally over parent, preset with a data file (empty:
// none, a file that fails its check: the dialog is not shown); the output
// file the user kept, empty for none.
std::string RunBsdlGenerator(tarkon::ShellContext& context, QWidget* parent, const std::string& dataFile = {});

} // namespace generatorwindows
