// Shows qorEditor's windows with fixture data and saves each as
// <folder>/QorEditor<window><suffix>.png. Run under a display (xvfb-run
// -a in the tests); QT_SCALE_FACTOR=2 gives the @2x pictures, exactly
// twice the @1x ones.
#include <QApplication>
#include <QLineEdit>
#include <QMdiSubWindow>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/PrivateTempDir.h"
#include "programs/editor/EditorCommands.h"
#include "programs/editor/EditorStart.h"
#include "programs/editor/windows/AboutDialog.h"
#include "programs/editor/windows/CompareDialog.h"
#include "programs/editor/windows/EditorView.h"
#include "programs/editor/windows/MainFrame.h"
#include "widgets/HexEditCtrl.h"
#include "widgets/HexEditorDialog.h"
#include "widgets/SplitChildFrame.h"
#include "widgets/TextDialogs.h"
#include "widgets/models/RecordingHost.h"
#include "widgets/tests/ScreenPictures.h"

namespace {

// A comparison report as the JEDEC compare writes it, and an ISC file.
const char* const kReport = "FILE NAME:   u3.out\r\n"
                            "CREATED BY:    Brenvok Tarkon(R) System\r\n"
                            "*\r\n"
                            "// N => Verify fuse data in a.jed against [b.jed]\r\n"
                            "//Key:\r\n"
                            "//\t'-' = read  LOW/0 value from a.jed, but b.jed specified a HIGH/1\r\n"
                            "QF256*\r\n"
                            "L00000000 \r\n"
                            "0000000100100011010001010110011110001001101010111100110111101111\r\n"
                            "00000000000000000000-0000000000111111111111111111011110101011011\r\n"
                            "0010110100101*\r\n"
                            "% Error count:  1*\r\n";
// The sample mixes quoted strings, a block comment that runs over two lines and end-of-line
// comments begun by both -- and !, so one picture covers these forms together.
const char* const kIsc = "HEADER;\r\n"
                         "  STD_VERSION \"STD_1532_2001\";\r\n"
                         "  CREATION_DATE \"Wed Dec 30 2026\";\r\n"
                         "ENTITY \"SF256\";\r\n"
                         "/* the fuse array\r\n"
                         "   row by row */\r\n"
                         "DATA \"array\" { 01011010 [0F] };\r\n"
                         "  IDCODE 3C7E2EFB; -- the device's code\r\n"
                         "USERCODE 00000000; ! none set\r\n";

void Write(const std::string& path, const char* text)
{
    // Binary mode keeps the fixtures' \r\n as written; a text-mode stream on Windows would turn
    // each \n into \r\n and leave \r\r\n in the file.
    if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fputs(text, f);
        std::fclose(f);
    }
}

} // namespace

// Returns 2 for missing arguments, 1 when there is no display or the editor cannot be prepared,
// and otherwise what the picture saver reports at the end.
int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: editor_screens <folder> <suffix>\n");
        return 2;
    }
    // Checked before QApplication is built, because Qt aborts the process when its platform plugin
    // finds no display, and this message would never be printed. A set QT_QPA_PLATFORM, such as
    // offscreen, passes without a display.
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY") && !std::getenv("QT_QPA_PLATFORM")) {
        std::fprintf(stderr, "editor_screens: no display to show windows on (run it under xvfb-run -a)\n");
        return 1;
    }
    QApplication app(argc, argv);
    widgets::test::ScreenPictures screens(QStringLiteral("editor_screens"), QString::fromLocal8Bit(argv[1]),
                                          QString::fromLocal8Bit(argv[2]), QStringLiteral("QorEditor"));
    bkit::PrivateTempDir dir("qorscreens");
    editor::EditorContext context;
    std::string message;
    // Must succeed before the main window is built, since the window keeps a reference to this
    // context and makes no copy.
    if (!editor::PrepareEditor(context, TARKON_BIN_DIR, message)) {
        std::fprintf(stderr, "editor_screens: %s", message.c_str());
        return 1;
    }
    widgets::RecordingHost host;
    host.answer = false;
    const std::string report = dir.Path() + "/u3.out";
    const std::string isc = dir.Path() + "/sf256.isc";
    Write(report, kReport);
    Write(isc, kIsc);
    {
        // The inner block destroys the window before the host and context it refers to, and before
        // the result is read.
        editor::CMainFrame frame(context, host);
        frame.resize(900, 600);
        frame.show();
        if (widgets::CSplitChildFrame* child = frame.OpenDataFile(isc)) {
            child->showMaximized();
            frame.ActiveView()->Editor().SelectChars(widgets::TextPos{2, 3}, 6);
            frame.UpdateCommands();
        }
        // Saved even when the ISC file did not open; the picture then shows the frame without that
        // document. The report's two pictures are skipped in that case.
        screens.Save(QStringLiteral("MainFrame"), frame);
        if (widgets::CSplitChildFrame* child = frame.OpenDataFile(report)) {
            child->showMaximized();
            // The report holds one mismatch, the '-' in its second fuse row: 64 fuses in the first
            // row and 20 before it make it fuse 84, in line with its error count of 1.
            frame.ActiveView()->GoToErrorLine(true);
            frame.UpdateCommands();
            screens.Save(QStringLiteral("Report"), frame);
            // Split only after the Report picture is saved, as both pictures use this same child
            // window.
            child->Split(2, 1);
            frame.UpdateCommands();
            screens.Save(QStringLiteral("SplitPanes"), frame);
        }
        // Declared after the frame, its parent, so it is destroyed first; a parent that went first
        // would try to delete this stack object.
        editor::CCompareDlg compare(context, host, &frame);
        // The name must match the field's object name, since findChild gives null otherwise and
        // the result is used at once. The paths are only shown, so these files need not exist.
        compare.findChild<QLineEdit*>(QStringLiteral("first"))->setText(QStringLiteral("/home/user/design/a.jed"));
        compare.findChild<QLineEdit*>(QStringLiteral("second"))->setText(QStringLiteral("/home/user/design/b.jed"));
        compare.findChild<QLineEdit*>(QStringLiteral("output"))->setText(QStringLiteral("/HOME/USER/DESIGN/A.out"));
        screens.Save(QStringLiteral("Compare"), compare);

        // The command has to return with the window still open, as the next line looks for it
        // among the frame's children.
        frame.OnCommand(editor::cmd::kHexEditor);
        if (auto* hex = frame.findChild<widgets::CHexEditorDlg*>()) {
            hex->Load(isc);
            hex->resize(640, 420);
            screens.Save(QStringLiteral("HexEditor"), *hex);
        }
        // The active view is normally the report's, opened last. Without a view these three
        // pictures are left out, since each dialog works on a view.
        if (editor::CTView* view = frame.ActiveView()) {
            widgets::CGoToLineDlg go(*view, &frame);
            screens.Save(QStringLiteral("GoTo"), go);
            widgets::CFindTextDlg find(*view, &frame);
            screens.Save(QStringLiteral("Find"), find);
            widgets::CReplaceTextDlg replace(*view, &frame);
            screens.Save(QStringLiteral("Replace"), replace);
        }
        editor::CAboutDlg about(&frame);
        screens.Save(QStringLiteral("About"), about);
    }
    return screens.Result();
}
