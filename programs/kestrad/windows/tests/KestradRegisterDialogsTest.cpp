// Kestrad's control register editors in Qt: the forms without Write's
// drop-down, the register 1 grid clicked and programmed by a user, Browse of
// ISC files, and the engine's requests from a worker answered on the GUI
// thread (the other editors stay Tarkon's).

#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <atomic>
#include <optional>
#include <string>
#include <thread>

#include "programs/kestrad/windows/KestradRegisterDialogs.h"
#include "programs/tarkon/dialogs/registers/tests/EditorTestSupport.h"
#include "programs/tarkon/shell/windows/tests/QtTestHelpers.h"
#include "widgets/BitGridCtrl.h"

namespace {

using shellqt::AnswerNext;

// Finds the column by its title, not by its index, because a grid need not put bit n in column n.
// The ASSERT needs a void function, and when it fails it ends only this helper: the calling test
// goes on without the click.
void ClickBit(widgets::CBitGridCtrl* grid, int bit, int row)
{
    const int column = dialogs::ColumnTitled(grid->Model(), std::to_string(bit));
    ASSERT_GE(column, 0) << bit;
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->CellCentre(column, row));
}

// The engine's request, made on a worker while the GUI thread answers.
struct WorkerRequest {
    // Empty when the editor was cancelled, otherwise the register's value as hex text.
    std::optional<std::string> written;
    std::thread::id shownOn;
    // False when the wait ran out before the worker was done; the tests assert it before they look
    // at the value.
    bool finished = false;
};
// The worker stays inside EditRegister until its dialog is answered on the GUI thread, so the
// caller has to keep serving events in WaitFor. Joining straight away would block the thread that
// must show the dialog, and neither would end.
WorkerRequest RequestFromWorker(engine::StepDialogs& steps, const engine::RegisterEdit& request)
{
    WorkerRequest result;
    std::atomic<bool> done{false};
    std::thread worker([&] {
        result.written = steps.EditRegister(request);
        // Set after the result is stored, so a true flag means that the value is there.
        done = true;
    });
    result.finished = shellqt::WaitFor([&] { return done.load(); });
    worker.join();
    return result;
}

class KestradRegisterWindows : public ::testing::Test {
protected:
    dialogstest::EditorShell s;
    QWidget owner;
};

TEST_F(KestradRegisterWindows, AWorkersRegister1ProgramIsClickedAndAnsweredOnTheGuiThread)
{
    kestrad::KestradStepDialogs steps(&owner, s.shell.context);
    const std::thread::id gui = std::this_thread::get_id();
    std::thread::id shownOn;
    // Starts at the value the test rejects, so a handler that never ran cannot pass the check.
    bool dropDown = true;
    std::string firstColumn;
    // Must stand before the request is made, because the editor opens and is answered while the
    // GUI thread waits for the worker.
    AnswerNext<kestrad::CControlRegister1Dlg> answer([&](kestrad::CControlRegister1Dlg& d) {
        shownOn = std::this_thread::get_id();
        dropDown = d.findChild<QToolButton*>(QStringLiteral("writeMenu")) != nullptr;
        widgets::CBitGridCtrl* grid = d.Panel()->Grid();
        firstColumn = grid->Model().ColumnTitle(0);
        // Defaults give the clicks a known start, 0000C312. Bit 19 adds 00080000, which makes the
        // expected 0008C312; had bit 25 changed too, the result would be 0208C312.
        d.Row().defaults->click();
        ClickBit(grid, 19, kestrad::CControlRegister1Model::kValuesRow);
        ClickBit(grid, 25, kestrad::CControlRegister1Model::kValuesRow); // fixed: no change
        QTest::keyClick(&d, Qt::Key_Return);
    });
    // The answer to the overwrite question must be ready before Return in the editor raises it.
    s.Answer({1});
    engine::RegisterEdit request;
    request.editor = engine::RegisterEditor::kControlRegister1;
    request.device = "SF-256";
    const WorkerRequest r = RequestFromWorker(steps, request);
    ASSERT_TRUE(r.finished);
    EXPECT_TRUE(answer.seen);
    EXPECT_EQ(answer.title, "Control Register 1");
    EXPECT_EQ(shownOn, gui);
    EXPECT_FALSE(dropDown);
    EXPECT_EQ(firstColumn, "0");
    EXPECT_EQ(s.Questions().back(), "Overwrite the Control Register?\r\n");
    EXPECT_EQ(r.written, std::optional<std::string>("0008C312"));
}

TEST_F(KestradRegisterWindows, Register0IsTarkonsEditorOnKestradsFormAndOtherEditorsStayTarkons)
{
    kestrad::KestradStepDialogs steps(&owner, s.shell.context);
    bool kestrads = false, dropDown = true;
    std::string writeText;
    // Waits for Tarkon's base class, so either program's form would be caught; the cast inside
    // then tells whether it is Kestrad's.
    AnswerNext<dialogwindows::CControlRegister0Dlg> cr0([&](dialogwindows::CControlRegister0Dlg& d) {
        kestrads = qobject_cast<kestrad::CControlRegister0Dlg*>(&d) != nullptr;
        dropDown = d.findChild<QToolButton*>(QStringLiteral("writeMenu")) != nullptr;
        writeText = d.Row().write->text().toStdString();
        QTest::keyClick(&d, Qt::Key_Escape);
    });
    engine::RegisterEdit request;
    request.editor = engine::RegisterEditor::kControlRegister0;
    request.device = "SF-256";
    request.value = "80000002";
    WorkerRequest r = RequestFromWorker(steps, request);
    ASSERT_TRUE(r.finished);
    EXPECT_TRUE(kestrads);
    EXPECT_FALSE(dropDown);
    EXPECT_EQ(writeText, "Program");
    EXPECT_EQ(r.written, std::nullopt) << "Cancel programs nothing";

    AnswerNext<dialogwindows::CISCConfigRegisterDlg> config([](dialogwindows::CISCConfigRegisterDlg& d) {
        // Bit 2 set in 00 gives 04, returned without the 0x that the request carried.
        ClickBit(d.Panel()->Grid(), 2, 1);
        d.Row().write->click();
    });
    request.editor = engine::RegisterEditor::kConfigRegister;
    request.value = "0x00";
    r = RequestFromWorker(steps, request);
    ASSERT_TRUE(r.finished);
    EXPECT_TRUE(config.seen);
    EXPECT_EQ(r.written, std::optional<std::string>("04"));
}

TEST_F(KestradRegisterWindows, Register1BrowseOffersIscFilesAndAViewShowsOnlyClose)
{
    kestrad::CControlRegister1Dlg dialog(s.shell.context);
    std::string title, filter;
    // Stands in for the file chooser and records what Browse asks of it.
    dialog.choose = [&](const std::string& t, const std::string& f, bool) {
        title = t, filter = f;
        return std::string();
    };
    dialog.Initialise();
    dialog.show();
    EXPECT_EQ(dialog.Row().write->text(), QStringLiteral("&Write"));
    dialog.Row().browse->click();
    EXPECT_EQ(title, "Open  ISC  File");
    EXPECT_EQ(filter, "Data File (*.isc)");

    kestrad::CControlRegister1Dlg view(s.shell.context);
    // The mode, device and value go into the model before Initialise, which sets the form up from
    // them.
    view.Model().m_nMode = 1;
    view.Model().m_strDeviceName = "SF-256";
    view.Model().m_strValue = "0000C312";
    view.Initialise();
    view.show();
    // A child of a hidden window is never visible, so these checks mean something only after
    // show(); the visible Close button below confirms it.
    for (QPushButton* b : {view.Row().write, view.Row().read, view.Row().browse, view.Row().defaults})
        EXPECT_FALSE(b->isVisible()) << b->objectName().toStdString();
    EXPECT_TRUE(view.Row().close->isVisible());
    EXPECT_EQ(dialogstest::CellOfBit(view.Panel()->Grid()->Model(), 14, 0), "1");
    // Bit 14 (4000) is set in C312, so a click that still edited the grid would turn the cell to
    // 0.
    ClickBit(view.Panel()->Grid(), 14, 0);
    EXPECT_EQ(dialogstest::CellOfBit(view.Panel()->Grid()->Model(), 14, 0), "1");
}

} // namespace
