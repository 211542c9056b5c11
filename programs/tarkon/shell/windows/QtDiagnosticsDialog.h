#pragma once

#include <QDialog>
#include <QObject>
#include <QPointer>

#include <memory>

#include "programs/tarkon/engine/ChainEngine.h"

class QTreeWidget;
class XcfProject;

// "Board Diagnostics": the chain as the project expects it beside what the
// board's diagnosis found, device by device, with the pins the diagnosis
// carries. View only.
class CBoardDiagnosticsDlg : public QDialog {
    Q_OBJECT
public:
    CBoardDiagnosticsDlg(const XcfProject& project, const XcfProject& diagnosis, QWidget* parent = nullptr);
    QTreeWidget* Devices() const { return m_devices; }

private:
    QTreeWidget* m_devices = nullptr;
};

namespace tarkon {

// The engine's diagnostics dialog as a Qt window, shown on the GUI thread
// while the engine's worker waits. Made on the GUI thread.
class QtDiagnosticsDialogs : public QObject, public engine::DiagnosticsDialogs {
    Q_OBJECT
public:
    explicit QtDiagnosticsDialogs(QWidget* parent) : m_parent(parent) {}
    void BoardDiagnostics(const XcfProject& project, const XcfProject& diagnosis) override;

private:
    QPointer<QWidget> m_parent;
};

// For a chain window's ChainEngine (SetDiagnosticsDialogs); GUI thread.
std::unique_ptr<engine::DiagnosticsDialogs> MakeWindowDiagnosticsDialogs(QWidget* parent);

} // namespace tarkon
