#pragma once

// The writers both steppers share, pointed by keys at a file: File > Save
// As, Configuration > Log File Options, the hex editor's Save and Print to
// a PDF file.

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>

#include <string>

#include "programs/tarkon/shell/windows/tests/QtTestHelpers.h"
#include "stepper/windows/StepperFrame.h"
#include "widgets/HexEditorDialog.h"
#include "widgets/tests/InUseWindows.h"

namespace steppertest {

// File > Save As..., the save box answered with target by the frame's
// chooseFile.
inline void SaveAsByKeys(stepper::CStepperFrame& frame, const std::string& target)
{
    frame.chooseFile = [target](bool, const std::string&, const std::string&) { return target; };
    EXPECT_TRUE(inusewin::MenuByKeys(&frame, Qt::Key_F, Qt::Key_A));
}

// Configuration > Log File Options..., the name typed over and Enter:
// whether the dialog stayed open (it is closed by Esc then).
inline bool LogOptionsByKeys(stepper::CStepperFrame& frame, const std::string& name)
{
    bool stayed = false;
    shellqt::AnswerNext<QDialog> options([&](QDialog& d) {
        shellqt::TypeIn(d, "fileName", name);
        QTest::keyClick(d.findChild<QLineEdit*>(QStringLiteral("fileName")), Qt::Key_Return);
        stayed = d.isVisible();
        if (stayed)
            QTest::keyClick(&d, Qt::Key_Escape);
    });
    EXPECT_TRUE(inusewin::MenuByKeys(&frame, Qt::Key_C, Qt::Key_L));
    EXPECT_TRUE(options.seen);
    EXPECT_EQ(options.title, "Log File Options");
    return stayed;
}

// The hex editor the menu item opened: a new file saved under target
// through its save box; the editor closed again.
inline void HexSaveByKeys(stepper::CStepperFrame& frame, Qt::Key menu, Qt::Key item, const std::string& target)
{
    ASSERT_TRUE(inusewin::MenuByKeys(&frame, menu, item));
    widgets::CHexEditorDlg* hex = nullptr;
    ASSERT_TRUE(inusewin::WaitFor([&] {
        for (widgets::CHexEditorDlg* d : frame.findChildren<widgets::CHexEditorDlg*>())
            if (d->isVisible())
                hex = d;
        return hex != nullptr;
    }));
    inusewin::Boxes boxes;
    widgetstest::FileDialogAnswer name(target);
    QTest::mouseClick(hex->findChild<QPushButton*>(QStringLiteral("save")), Qt::LeftButton);
    EXPECT_TRUE(name.seen && !name.stuck);
    EXPECT_TRUE(boxes.texts.empty()) << boxes.All();
    delete hex;
}

// File > Print... (or Print Preview's Print) of the window in front, its
// print dialog told to print to the PDF file target; the dialog's own
// question about an existing file answered Yes.
inline void PrintByKeys(stepper::CStepperFrame& frame, const std::string& target, bool preview)
{
    inusewin::Boxes yes;
    inusewin::PrintAnswer print(target, preview);
    EXPECT_TRUE(inusewin::MenuByKeys(&frame, Qt::Key_F, preview ? Qt::Key_V : Qt::Key_P));
    EXPECT_TRUE(print.seen);
}

} // namespace steppertest
