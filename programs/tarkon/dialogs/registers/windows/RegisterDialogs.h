#pragma once

#include <QDialog>
#include <QPoint>

#include <functional>
#include <string>
#include <vector>

#include "programs/tarkon/dialogs/registers/RegisterEditors.h"
#include "programs/tarkon/dialogs/registers/windows/RegisterPanel.h"

namespace tarkon {
struct ShellContext;
}

namespace dialogwindows {

// What a program changes of the data-file register editors' form.
struct RegisterFormVariant {
    bool writeMenu = true; // "&Overwrite" and "&Save As..." under Write
    const char* browseTitle = "Open  Data  File";
    const char* browseFilter = "Data File (*.isc *.rbt *.bit)";
};

// The register editors that read from and write into data files: the
// register grid under the picture of its fields, the device, and the Write
// button with its drop-down. Enter is Write.
class DataFileRegisterDlg : public QDialog {
    Q_OBJECT
public:
    // The model's initialisation and what it shows; call before exec().
    void Initialise();
    RegisterPanel* Panel() const { return m_panel; }
    const EditorRow& Row() const { return m_row; }
    FileChooser choose;

protected:
    DataFileRegisterDlg(dialogs::DataFileRegisterModel& model, const char* name, const char* caption,
                        const std::string& gridTitle, QWidget* parent, const RegisterFormVariant& variant = {});
    void keyPressEvent(QKeyEvent* event) override;
    void Show();
    virtual std::vector<dialogs::FieldSpan> Fields() const = 0;

private:
    void Menu(int command);

    dialogs::DataFileRegisterModel& m_model;
    QString m_caption;
    RegisterPanel* m_panel = nullptr;
    widgets::CMultiColumnCombo* m_device = nullptr;
    EditorRow m_row;
};

// "Control Register 0".
class CControlRegister0Dlg : public DataFileRegisterDlg {
    Q_OBJECT
public:
    CControlRegister0Dlg(tarkon::ShellContext& context, QWidget* parent = nullptr,
                         const RegisterFormVariant& variant = {});
    dialogs::CControlRegister0Model& Model() { return m_model; }
    // The frequency menu at a point of the screen: the index chosen, -1 when
    // dismissed (tests put their own in its place).
    std::function<int(const std::vector<std::string>&, QPoint)> chooseFrequency;

private:
    std::vector<dialogs::FieldSpan> Fields() const override;
    dialogs::CControlRegister0Model m_model;
};

// "Control Register 1".
class CControlRegister1Dlg : public DataFileRegisterDlg {
    Q_OBJECT
public:
    CControlRegister1Dlg(tarkon::ShellContext& context, QWidget* parent = nullptr);
    dialogs::CControlRegister1Model& Model() { return m_model; }

private:
    std::vector<dialogs::FieldSpan> Fields() const override;
    dialogs::CControlRegister1Model m_model;
};

// A register the engine hands in and takes back: the grid, the device, and
// "Program" with "Cancel" (mode 2), or only "&Close" (mode 1).
class HandBackRegisterDlg : public QDialog {
    Q_OBJECT
public:
    void Initialise();
    RegisterPanel* Panel() const { return m_panel; }
    const EditorRow& Row() const { return m_row; }

protected:
    HandBackRegisterDlg(const char* name, const char* caption, const std::string& gridTitle, bool withDefault,
                        QWidget* parent);
    void keyPressEvent(QKeyEvent* event) override;
    void Show();
    virtual void Init() = 0;
    virtual bool Ok() = 0;
    virtual void Click(int column, int row) = 0;
    virtual void Default() {}
    virtual dialogs::RegisterForm& Form() = 0;
    virtual std::vector<dialogs::FieldSpan> Fields() const = 0;
    widgets::BitGridModel& GridModel();

private:
    RegisterPanel* m_panel = nullptr;
    widgets::CMultiColumnCombo* m_device = nullptr;
    EditorRow m_row;
};

// "ISC CONFIG Register": bits 1 to 3 choose the target array.
class CISCConfigRegisterDlg : public HandBackRegisterDlg {
    Q_OBJECT
public:
    CISCConfigRegisterDlg(tarkon::ShellContext& context, QWidget* parent = nullptr);
    dialogs::CISCConfigRegisterModel& Model() { return m_model; }

private:
    void Init() override { m_model.OnInitDialog(); }
    bool Ok() override { return m_model.OnOK(); }
    void Click(int column, int row) override { m_model.OnCellClick(column, row); }
    dialogs::RegisterForm& Form() override { return m_model.form; }
    std::vector<dialogs::FieldSpan> Fields() const override;
    dialogs::CISCConfigRegisterModel m_model;
};

// "Manufacturing Register" of the families other than the Juvo2 ones.
class CMfgRegisterEditDlg : public HandBackRegisterDlg {
    Q_OBJECT
public:
    CMfgRegisterEditDlg(tarkon::ShellContext& context, QWidget* parent = nullptr);
    dialogs::CMfgRegisterEditModel& Model() { return m_model; }

private:
    void Init() override { m_model.OnInitDialog(); }
    bool Ok() override { return m_model.OnOK(); }
    void Click(int column, int row) override { m_model.OnCellClick(column, row); }
    void Default() override { m_model.SetDefault(); }
    dialogs::RegisterForm& Form() override { return m_model.form; }
    std::vector<dialogs::FieldSpan> Fields() const override { return dialogs::CMfgRegisterEditModel::Fields(); }
    dialogs::CMfgRegisterEditModel m_model;
};

// "Status Register": a value read from a device, its family's picture
// (kind 0 to 3) above it. View only, without buttons: Esc or the close box
// end it.
class CStatusRegisterDlg : public QDialog {
    Q_OBJECT
public:
    CStatusRegisterDlg(const std::string& value, int picture, QWidget* parent = nullptr);
    RegisterPanel* Panel() const { return m_panel; }

private:
    RegisterPanel* m_panel;
};

// "MES Fuses": the 64 bits of the MES register. View only.
class CMESFusesDlg : public QDialog {
    Q_OBJECT
public:
    CMESFusesDlg(const std::string& value, QWidget* parent = nullptr);
    RegisterPanel* Panel() const { return m_panel; }

private:
    RegisterPanel* m_panel;
};

// "Device Programming Status": the status pins of a device in one row, a
// picture of them in the corner. Without buttons, as the status register.
class CDeviceStatusDlg : public QDialog {
    Q_OBJECT
public:
    CDeviceStatusDlg(tarkon::ShellContext& context, const std::string& device, const std::string& bits,
                     QWidget* parent = nullptr);
    dialogs::CDeviceStatusModel& Model() { return m_model; }
    // The model's fill (its message when it fails); call before exec().
    bool Initialise();
    RegisterPanel* Panel() const { return m_panel; }

private:
    RegisterPanel* m_panel;
    dialogs::CDeviceStatusModel m_model;
};

} // namespace dialogwindows
