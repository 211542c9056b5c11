#pragma once

#include <QDialog>

#include <memory>
#include <string>
#include <vector>

#include "programs/fleet/BoardSetupForm.h"

class QLineEdit;
class QTreeWidget;

namespace widgets {
class CMultiColumnCombo;
class WidgetHost;
} // namespace widgets

namespace fleet {

// "Board Setup": one board's description, chain file, and the USB cable
// and port that program it. OK proves the cable by opening it.
class CBoardSetupDlg : public QDialog {
    Q_OBJECT
public:
    CBoardSetupDlg(BoardSetupForm& form, widgets::WidgetHost& host, QWidget* parent = nullptr);

    // The setup after OK.
    const BoardSetup& Fields() const { return m_form.fields; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void ShowBoxes();
    void Browse();
    void AutoDetect();
    void Ok();

    BoardSetupForm& m_form;
    widgets::WidgetHost& m_host;
    widgets::CMultiColumnCombo* m_cableType = nullptr;
    widgets::CMultiColumnCombo* m_port = nullptr;
    QLineEdit* m_file = nullptr;
    QLineEdit* m_description = nullptr;
};

// "BVK qorDOWNLOAD cable detected list": the cables Auto Detect found, the
// first chosen. OK with a row chosen closes it.
class CCableDetectedListDlg : public QDialog {
    Q_OBJECT
public:
    CCableDetectedListDlg(const std::vector<DetectedCable>& cables, QWidget* parent = nullptr);
    // The chosen row, -1 for none.
    int Chosen() const;

private:
    QTreeWidget* m_list = nullptr;
};

} // namespace fleet
