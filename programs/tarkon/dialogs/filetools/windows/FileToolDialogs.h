#pragma once

#include <QDialog>

#include <cstdint>
#include <string>

#include "programs/tarkon/dialogs/filetools/DataFrameEditor.h"
#include "programs/tarkon/dialogs/filetools/IscConverter.h"
#include "programs/tarkon/dialogs/filetools/SecurityFields.h"
#include "programs/tarkon/dialogs/filetools/UesEditor.h"
#include "programs/tarkon/shell/windows/TarkonWidgetHost.h"

class QCheckBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;

namespace widgets {
class CBitGridCtrl;
class CCellEditListCtrl;
class CMenuButton;
class CMultiColumnCombo;
} // namespace widgets

namespace tarkon {
struct ShellContext;
class CUESInputEdit;
} // namespace tarkon

namespace dialogwindows {

// The file tools the main window's Tools menu opens: the ISC data file
// converter, the JEDEC comparison, the data frame editor, the security and
// persistent fields editor and the USERCODE/UES editor.
bool ServesFileTool(std::uint32_t id);
void OpenFileTool(tarkon::ShellContext& context, QWidget* parent, std::uint32_t id);

// "ISC Data File Converter": the device (Select...), its data file and the
// ISC data file it becomes; OK converts on a worker and stays open.
class CISCDeviceInfoDlg : public QDialog {
    Q_OBJECT
public:
    // texts: a program's own words where they differ from Tarkon's.
    CISCDeviceInfoDlg(tarkon::ShellContext& context, QWidget* parent = nullptr, dialogs::FileToolTexts texts = {});
    ::CISCDeviceInfoDlg& Core() { return m_core; }

private:
    void Show();
    void Take();
    void OnSelect();
    void OnConvert();

    tarkon::ShellContext& m_context;
    ::CISCDeviceInfoDlg m_core;
    QLineEdit* m_device;
    QLineEdit* m_entity;
    QLineEdit* m_dataFile;
    QLineEdit* m_iscFile;
    QCheckBox* m_overwrite;
};

// "Jedec Files Comparison": two JEDEC files and the report; View opens it.
class CJedecCompareDlg : public QDialog {
    Q_OBJECT
public:
    CJedecCompareDlg(tarkon::ShellContext& context, QWidget* parent = nullptr, dialogs::FileToolTexts texts = {});
    ::CJedecCompareDlg& Core() { return m_core; }

private:
    void Take();

    ::CJedecCompareDlg m_core;
    QLineEdit* m_first;
    QLineEdit* m_second;
    QLineEdit* m_output;
    QPushButton* m_view;
};

// "Data Frame Editor": positions (frame, bit) of a bitstream read, edited
// in the list and written with "Write" (Overwrite, Save As...).
class CDataFrameEditorDlg : public QDialog {
    Q_OBJECT
public:
    CDataFrameEditorDlg(tarkon::ShellContext& context, QWidget* parent = nullptr);
    ::CDataFrameEditorDlg& Core() { return m_core; }
    widgets::CCellEditListCtrl* List() const { return m_list; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Show();
    void Take();
    void OnWrite(bool saveAs);

    ::CDataFrameEditorDlg m_core;
    widgets::CCellEditListCtrl* m_list;
    widgets::CMultiColumnCombo* m_device;
    widgets::CMenuButton* m_write;
};

// "Security and Persistent Fields Editor": the security setting and the
// persistent fuses of a data file as ON/OFF cells; a click toggles one.
class CSecurityFieldsDlg : public QDialog {
    Q_OBJECT
public:
    CSecurityFieldsDlg(tarkon::ShellContext& context, QWidget* parent = nullptr);
    ::CSecurityFieldsDlg& Core() { return m_core; }
    widgets::CBitGridCtrl* Grid() const { return m_grid; }

private:
    void Show();
    void OnWrite(bool saveAs);

    ::CSecurityFieldsDlg m_core;
    widgets::CBitGridCtrl* m_grid;
    widgets::CMultiColumnCombo* m_device;
    QPushButton* m_read;
    widgets::CMenuButton* m_write;
};

// "UES/USERCODE Editor": Browse a data file, pick its device, Read the UES
// into the overwrite-only value field, Write it back into the file.
class CUESEditorDlg : public QDialog {
    Q_OBJECT
public:
    CUESEditorDlg(tarkon::ShellContext& context, QWidget* parent = nullptr);
    ::CUESEditorDlg& Core() { return m_core; }
    tarkon::CUESInputEdit* Value() const { return m_value; }
    // Browse's answer: the data file chosen.
    void OnBrowsed(const std::string& path);

private:
    void Show();

    tarkon::TarkonWidgetHost m_host;
    ::CUESEditorDlg m_core;
    widgets::CMultiColumnCombo* m_device;
    QLabel* m_fieldLabel;
    QLabel* m_counter;
    QLineEdit* m_position;
    tarkon::CUESInputEdit* m_value;
};

} // namespace dialogwindows
