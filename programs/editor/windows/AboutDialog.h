#pragma once

#include <QDialog>

namespace editor {

// About qorEditor: its title and version.
class CAboutDlg : public QDialog {
    Q_OBJECT
public:
    explicit CAboutDlg(QWidget* parent = nullptr);
};

} // namespace editor
