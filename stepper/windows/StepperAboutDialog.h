#pragma once

#include <QDialog>

namespace stepper {

// About a stepper: the maker, the versions and the product's name in
// read-only fields, then OK.
class CStepperAboutDlg : public QDialog {
    Q_OBJECT
public:
    // `product` names the program in the title and its field; `legal` is
    // its legal notice.
    CStepperAboutDlg(const char* product, const char* version, const char* legal, QWidget* parent = nullptr);
};

} // namespace stepper
