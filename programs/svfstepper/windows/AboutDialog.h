#pragma once

#include <QDialog>

namespace svfstepper {

// About SvfStepper: the maker, the versions and the product's name in
// read-only fields; OK and Cancel close it.
class CAboutDlg : public QDialog {
    Q_OBJECT
public:
    explicit CAboutDlg(QWidget* parent = nullptr);
};

} // namespace svfstepper
