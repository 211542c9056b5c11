#pragma once

#include <QDialog>

#include "widgets/models/Background.h"

class QCheckBox;
class QLineEdit;
class QRadioButton;
class QSpinBox;

namespace widgets {
class CMDIClientWnd;
}

namespace tarkon {

// The main window's background, edited live on the MDI client: each choice
// shows at once behind the dialog; OK keeps it, Cancel puts back everything
// the client had when the dialog opened.
class CBackgroundDlg : public QDialog {
    Q_OBJECT
public:
    // autoSave: the client's auto-save flag as its owner keeps it.
    CBackgroundDlg(widgets::CMDIClientWnd& client, bool& autoSave, QWidget* parent = nullptr);

    // The built-in picture, tiled, without the dialog (start-up).
    static void SetDefaultBackground(widgets::CMDIClientWnd& client);

    void accept() override;
    void reject() override;

private:
    void ShowMembers();
    void OnBrowse();
    void OnBackColor();
    void OnClear();
    void OnDefault();
    void OnDisplayMode(int mode);
    void OnChangeOrigin();
    void TakeOver();

    widgets::CMDIClientWnd& m_client;
    bool& m_autoSave;
    widgets::BackgroundSettings m_original;
    bool m_originalAutoSave;
    QLineEdit* m_fileName;
    QRadioButton* m_modes[4];
    QSpinBox* m_x;
    QSpinBox* m_y;
    QCheckBox* m_autoSaveBox;
    bool m_showing = false;
};

} // namespace tarkon
