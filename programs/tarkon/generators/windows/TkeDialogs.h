#pragma once

#include <QDialog>
#include <QWidget>

#include <memory>
#include <string>

#include "programs/tarkon/generators/embedded/EmbeddedConverters.h"
#include "programs/tarkon/generators/embedded/SlimTkePage.h"
#include "programs/tarkon/generators/tke/EmbeddedProcessor.h"
#include "programs/tarkon/generators/tke/GenerateTKE12Page.h"
#include "programs/tarkon/generators/tke/GenerateTKEPages.h"

class QCheckBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

namespace widgets {
class CMultiColumnCombo;
}

namespace generatorwindows {

// A page of the Generate TKE File sheet: the sheet's Generate, Run and
// TKE2HEX act on the page that shows.
class TkePage : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
    // Opening the page the first time loads its own copy of the chain.
    virtual void Initialise() = 0;
    virtual bool GenerateFiles() = 0;
    virtual void RunFile() = 0;
    virtual void ConvertToHex() = 0;
    // The Run button's state when the page is activated or left, from the
    // state it had; pages without a rule leave it.
    virtual bool RunButton(bool activated, bool enabled) { return (void)activated, enabled; }
    virtual bool HasTkeToHex() const { return true; }

protected:
    // What every page's form starts with: its name, its grid, and the
    // Options box with the mode and sequential labels and Compress.
    struct FormHead {
        QGridLayout* grid;
        QGroupBox* options;
        QGridLayout* rows;
    };
    FormHead StartForm(const QString& name);

    QLabel* m_mode = nullptr;
    QLabel* m_sequential = nullptr;
    QCheckBox* m_compress = nullptr;
};

// "Generate TKE": the TKE 12, 11, 10, 9, 8 and Slim TKE pages of the chain
// file, with Generate, Run, TKE2HEX and Close.
class CGenerateTKEPropSheet : public QDialog {
    Q_OBJECT
public:
    CGenerateTKEPropSheet(tarkon::ShellContext& context, const std::string& caption, const std::string& chainFile,
                          QWidget* parent = nullptr);

    QTabWidget* Tabs() const { return m_tabs; }
    TkePage* ActivePage() const;

private:
    void OnPageChanged(int index);

    QTabWidget* m_tabs;
    QPushButton* m_run;
    QPushButton* m_tkeToHex;
    int m_current = -1;
};

class CGenerateTKE12Page : public TkePage {
    Q_OBJECT
public:
    CGenerateTKE12Page(tarkon::ShellContext& context, const std::string& chainFile, QWidget* parent = nullptr);
    ::CGenerateTKE12Page& Core() { return m_core; }
    void Initialise() override;
    bool GenerateFiles() override;
    void RunFile() override;
    void ConvertToHex() override;
    bool RunButton(bool activated, bool enabled) override;

private:
    void Show();
    void Take();

    tarkon::ShellContext& m_context;
    ::CGenerateTKE12Page m_core;
    QCheckBox* m_turbo;
    QCheckBox* m_verify;
    QCheckBox* m_comments;
    QCheckBox* m_compact;
    QCheckBox* m_header;
    QCheckBox* m_fixedPulse;
    widgets::CMultiColumnCombo* m_rowMemory;
    widgets::CMultiColumnCombo* m_sourceType;
    QLineEdit* m_source;
    QLineEdit* m_output;
    bool m_initialised = false;
};

class CGenerateTKEVersionPage : public TkePage {
    Q_OBJECT
public:
    CGenerateTKEVersionPage(tarkon::ShellContext& context, int version, const std::string& chainFile,
                            QWidget* parent = nullptr);
    ::CGenerateTKEVersionPage& Core() { return m_core; }
    void Initialise() override;
    bool GenerateFiles() override;
    void RunFile() override;
    void ConvertToHex() override;

private:
    void Show();
    void Take();

    tarkon::ShellContext& m_context;
    ::CGenerateTKEVersionPage m_core;
    QCheckBox* m_turbo;
    QCheckBox* m_verify = nullptr;
    QCheckBox* m_loop = nullptr;
    QCheckBox* m_comment = nullptr;
    widgets::CMultiColumnCombo* m_sourceType;
    QLineEdit* m_source;
    QLineEdit* m_output;
    bool m_initialised = false;
};

class CGenerateSlimTKE1Page : public TkePage {
    Q_OBJECT
public:
    CGenerateSlimTKE1Page(tarkon::ShellContext& context, const std::string& chainFile, QWidget* parent = nullptr);
    tarkon::embedded::CGenerateSlimTKE1Page& Core() { return m_core; }
    void Initialise() override;
    bool GenerateFiles() override;
    void RunFile() override;
    void ConvertToHex() override {}
    bool RunButton(bool activated, bool enabled) override;
    bool HasTkeToHex() const override { return false; }

private:
    tarkon::embedded::SlimTkeForm Form() const;
    void ShowEnabled();

    tarkon::ShellContext& m_context;
    tarkon::embedded::CGenerateSlimTKE1Page m_core;
    QCheckBox* m_hex;
    QCheckBox* m_disableAlgo;
    QCheckBox* m_disableData;
    widgets::CMultiColumnCombo* m_version;
    QLineEdit* m_algo;
    QPushButton* m_browseAlgo;
    QLineEdit* m_data;
    QPushButton* m_browseData;
    bool m_initialised = false;
};

// "Convert TKE to HEX": a TKE file into its C source form by the console
// converter of its player version.
class CConvertTKEToHexDlg : public QDialog {
    Q_OBJECT
public:
    CConvertTKEToHexDlg(tarkon::ShellContext& context, const char* version, const char* tkeFile,
                        QWidget* parent = nullptr);

private:
    void OnGenerate();

    tarkon::ShellContext& m_context;
    widgets::CMultiColumnCombo* m_version;
    QLineEdit* m_tke;
    QLineEdit* m_hex;
};

// "Process TKE": the embedded player of a version on the generated files,
// its output and exit code in the pane.
class CEmbeddedProcessorDlg : public QDialog {
    Q_OBJECT
public:
    CEmbeddedProcessorDlg(tarkon::ShellContext& context, const char* version, const char* algorithmFile,
                          const char* dataFile, int fileCount, QWidget* parent = nullptr);
    ::CEmbeddedProcessorDlg& Core() { return m_core; }

private:
    void Show();
    void Take();
    void OnRun();

    ::CEmbeddedProcessorDlg m_core;
    widgets::CMultiColumnCombo* m_version;
    QLineEdit* m_file;
    QLineEdit* m_data;
    QPushButton* m_browseData;
    QSpinBox* m_files;
    QLineEdit* m_delay;
    QCheckBox* m_noCableCheck;
    QPlainTextEdit* m_pane;
};

} // namespace generatorwindows
