#pragma once

#include <QDialog>

namespace fleet {

// "About Tarkon_Fleet": the program's picture and version.
class CAboutDlg : public QDialog {
    Q_OBJECT
public:
    explicit CAboutDlg(QWidget* parent = nullptr);
};

} // namespace fleet
