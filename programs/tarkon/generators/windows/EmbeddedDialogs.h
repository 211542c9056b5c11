#pragma once

#include <QDialog>

#include <array>
#include <string>

#include "programs/tarkon/generators/embedded/EmbeddedConverters.h"
#include "programs/tarkon/generators/embedded/GenerateCPUEmbedded.h"
#include "programs/tarkon/generators/embedded/I2CEmbeddedDlg.h"
#include "programs/tarkon/generators/sspi/RERIVorozaviDlg.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
class XcfProject;

namespace widgets {
class CExpandingDialog;
class CMultiColumnCombo;
} // namespace widgets

namespace generatorwindows {

// "Generate CPU Embedded Bitstream": one FPGA device's data file as an
// embedded bitstream in one of four formats, its configuration pins under
// "Advanced >>"; Generate on a worker under the wait window, the emulator
// on a Binary result or the viewer on a text one.
class CGenerateCPUEmbeddedDlg : public QDialog {
    Q_OBJECT
public:
    CGenerateCPUEmbeddedDlg(tarkon::ShellContext& context, DeviceInfo* device, const std::string& dataFile,
                            const std::string& maskFile, const std::string& operation, QWidget* parent = nullptr);
    ::CGenerateCPUEmbeddedDlg& Core() { return m_core; }

private:
    void Show();
    void Take();
    void OnGenerate();
    void OnEmulateOrView();

    tarkon::ShellContext& m_context;
    ::CGenerateCPUEmbeddedDlg m_core;
    widgets::CMultiColumnCombo* m_format;
    widgets::CMultiColumnCombo* m_version;
    widgets::CMultiColumnCombo* m_comment;
    QCheckBox* m_compress;
    QCheckBox* m_skipVerify;
    QLineEdit* m_output;
    QCheckBox* m_configMode;
    std::array<widgets::CMultiColumnCombo*, 4> m_cfg{};
    QCheckBox* m_bitMirror;
    QPushButton* m_emulate;
    QPushButton* m_viewEmulation;
    widgets::CExpandingDialog* m_expanding = nullptr;
    bool m_showing = false;
};

// The two embedded pair dialogs ("SSPI Embedded", "I2C Embedded"): the
// options, the version, the two output names; Generate on a worker under
// the wait window, Run and Emulation after it.
class EmbeddedPairWindow : public QDialog {
    Q_OBJECT
public:
    EmbeddedPairWindow(tarkon::ShellContext& context, tarkon::embedded::EmbeddedPairDialog& core, const char* title,
                       const char* product, const char* algoExt, const char* dataExt, QWidget* parent);
    // The opener's project (copied) and chain file, before exec.
    void SetProject(const XcfProject* project, const std::string& chainFile);
    void Initialise();
    int exec() override;

protected:
    virtual bool InitCore() = 0;
    virtual void VersionChanged() = 0;
    virtual std::vector<std::string> Versions() const = 0;
    virtual void Run() = 0;
    virtual void Emulate() = 0;
    void reject() override;
    void Show();
    void Take();

    tarkon::ShellContext& m_context;
    tarkon::embedded::EmbeddedPairDialog& m_pair;
    bool m_generated = false; // the last Generate wrote its files

private:
    void OnGenerate();

    const char* m_algoExt;
    const char* m_dataExt;
    QCheckBox* m_compress;
    QCheckBox* m_hex;
    QCheckBox* m_comments;
    widgets::CMultiColumnCombo* m_version;
    QLineEdit* m_algo;
    QLineEdit* m_data;
    QPushButton* m_browseData;
    QPushButton* m_generate;
    QPushButton* m_run;
    QPushButton* m_emulation;
    bool m_initialised = false;
    bool m_showing = false;
};

class CRERIVorozaviDlg : public EmbeddedPairWindow {
    Q_OBJECT
public:
    explicit CRERIVorozaviDlg(tarkon::ShellContext& context, QWidget* parent = nullptr);
    ::CRERIVorozaviDlg& Core() { return m_core; }

protected:
    bool InitCore() override { return m_core.OnInitDialog(); }
    void VersionChanged() override { m_core.OnVersionChange(); }
    std::vector<std::string> Versions() const override;
    void Run() override;
    void Emulate() override { m_core.OnEmulation(); }

private:
    ::CRERIVorozaviDlg m_core;
};

class CI2CEmbeddedDlg : public EmbeddedPairWindow {
    Q_OBJECT
public:
    explicit CI2CEmbeddedDlg(tarkon::ShellContext& context, QWidget* parent = nullptr);
    ::CI2CEmbeddedDlg& Core() { return m_core; }

protected:
    bool InitCore() override { return m_core.OnInitDialog(); }
    void VersionChanged() override { m_core.OnVersionChange(); }
    std::vector<std::string> Versions() const override { return {::CI2CEmbeddedDlg::kVersion}; }
    void Run() override;
    void Emulate() override { m_core.OnEmulation(); }

private:
    ::CI2CEmbeddedDlg m_core;
};

// "Convert Composite Files to Jedec Files": a composite read-back file as a
// JEDEC file with its checksum, or the checksum alone.
class CConvertCompositeDlg : public QDialog {
    Q_OBJECT
public:
    explicit CConvertCompositeDlg(tarkon::ShellContext& context, QWidget* parent = nullptr);

private:
    void OnConvert();

    tarkon::ShellContext& m_context;
    QLineEdit* m_composite;
    QLineEdit* m_jedec;
    QPushButton* m_browseJedec;
    QCheckBox* m_checksumOnly;
};

} // namespace generatorwindows
