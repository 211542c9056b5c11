// qoreditor: edits, colours, compares and hex-edits the suite's data files.
// One optional argument, a file to open; window mode needs a display,
// which is asked for before the toolkit starts.
#include <QApplication>
#include <QMessageBox>

#include <cstdio>
#include <string>

#include "platform/system/OutOfMemory.h"
#include "platform/system/DisplayCheck.h"
#include "platform/system/OwnPath.h"
#include "platform/system/Settings.h"
#include "programs/editor/EditorStart.h"
#include "programs/editor/windows/EditorHost.h"
#include "programs/editor/windows/MainFrame.h"
#include "widgets/QtText.h"

namespace {

int ProgramMain(int argc, char** argv)
{
    if (argc > 2) {
        std::fprintf(stderr, "qoreditor: one file at most\n");
        return editor::kExitFailed;
    }
    const std::string file = argc == 2 ? argv[1] : "";
    if (!platform::DisplayAvailable()) {
        std::fprintf(stderr, "qoreditor: no display to show the window on\n");
        return editor::kExitFailed;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("qorEditor"));
    const std::string self = platform::OwnExecutablePath();
    editor::EditorContext context;
    std::string message;
    if (!editor::PrepareEditor(context, platform::ProgramDirectory(self.empty() ? argv[0] : self), message)) {
        QMessageBox::information(nullptr, QStringLiteral("qorEditor"), widgets::ToQt(message));
        return editor::kExitFailed;
    }
    editor::EditorHost host(platform::Settings::UserFile(editor::kIniName));
    editor::CMainFrame frame(context, host);
    host.owner = &frame;
    // A file that cannot be opened is said, and the start ends.
    if (!frame.Start(file))
        return editor::kExitFailed;
    return app.exec();
}

} // namespace

// Running out of memory ends the run with a message and the failure code.
int main(int argc, char** argv)
{
    return platform::RunMain("qoreditor", editor::kExitFailed, [&] { return ProgramMain(argc, argv); });
}
