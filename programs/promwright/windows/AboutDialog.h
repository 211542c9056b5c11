#pragma once

#include <QDialog>

class PromwrightMainWindow;
class QLabel;

namespace promwright {

// About Promwright: the maker, the program's title and its picture; OK, and
// Device List for the loaded database.
class CAboutDlg : public QDialog {
    Q_OBJECT
public:
    CAboutDlg(PromwrightMainWindow& window, QWidget* parent = nullptr);

    // The title set and the dialog run; its result.
    int Run();
    void Prepare();
    // Device List: the database's dialog, modal and without parent.
    void OnDeviceList();

private:
    PromwrightMainWindow& m_window;
    QLabel* m_title;
};

} // namespace promwright
