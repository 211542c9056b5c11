#pragma once

#include <QDialog>

#include <functional>

namespace tarkon {

struct ShellContext;

// Which program, device database and computer the user runs; the maker's
// web site as a link. The update check shows only in engineering and test
// builds.

class CTarkonAboutDlg : public QDialog {
    Q_OBJECT
public:
    // devicesList: opens the device support list (none: the button is greyed).
    explicit CTarkonAboutDlg(ShellContext& context, QWidget* parent = nullptr,
                             std::function<void(QWidget*)> devicesList = {});
};

} // namespace tarkon
