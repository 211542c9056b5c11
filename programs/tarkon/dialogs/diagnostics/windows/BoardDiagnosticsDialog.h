#pragma once

#include <QDialog>
#include <QObject>
#include <QPointer>

#include <memory>

#include "programs/tarkon/dialogs/diagnostics/BoardDiagnosticsView.h"
#include "programs/tarkon/engine/ChainEngine.h"

class XcfProject;

namespace tarkon {
struct ShellContext;
}
namespace widgets {
class CDiagnostic;
}

// "Board Diagnostics": for every configured device the expected device and
// ID beside the one found on the board, with a question mark on each cable
// signal the diagnosis suspects. It owns the two projects it is given.
class CBoardDiagnosticsDlg : public QDialog {
    Q_OBJECT
public:
    CBoardDiagnosticsDlg(tarkon::ShellContext& context, std::unique_ptr<XcfProject> config,
                         std::unique_ptr<XcfProject> board, QWidget* parent = nullptr,
                         const dialogs::BoardDiagnosticsVariant& variant = {});
    ~CBoardDiagnosticsDlg() override;
    widgets::CDiagnostic* Grid() const { return m_grid; }

private:
    std::unique_ptr<XcfProject> m_pConfigProject;
    std::unique_ptr<XcfProject> m_pBoardProject;
    widgets::CDiagnostic* m_grid = nullptr;
};

namespace dialogwindows {

// The engine's diagnostics dialog as a Qt window, shown on the GUI thread
// while the engine's worker waits. Made on the GUI thread.
class QtDiagnosticsDialogs : public QObject, public engine::DiagnosticsDialogs {
    Q_OBJECT
public:
    QtDiagnosticsDialogs(QWidget* parent, tarkon::ShellContext& context) : m_parent(parent), m_context(context) {}
    void BoardDiagnostics(const XcfProject& project, const XcfProject& diagnosis) override;

private:
    QPointer<QWidget> m_parent;
    tarkon::ShellContext& m_context;
};

// For a chain window's ChainEngine (SetDiagnosticsDialogs); GUI thread.
std::unique_ptr<engine::DiagnosticsDialogs> MakeWindowDiagnosticsDialogs(QWidget* parent,
                                                                          tarkon::ShellContext& context);

} // namespace dialogwindows
