#pragma once

#include <QDialog>

class DeviceList;
class QTreeWidget;

namespace promwright {

// "Device List": the loaded device database as a tree of families, their
// devices and each device's packages with part numbers, headed by the
// database's version. The database is borrowed.
class CDeviceListDlg : public QDialog {
    Q_OBJECT
public:
    explicit CDeviceListDlg(const DeviceList& db, QWidget* parent = nullptr);

    // Fills the tree and runs the dialog; its result.
    int ShowDeviceList();
    // The tree filled, for a test or a picture without running the dialog.
    void Fill();
    QTreeWidget* Tree() const { return m_tree; }

private:
    const DeviceList& m_db;
    QTreeWidget* m_tree;
};

} // namespace promwright
