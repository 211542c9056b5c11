#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QFileDialog>
#include <QListView>
#include <QMessageBox>
#include <QTimer>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "base/PrivateTempDir.h"
#include "widgets/QtText.h"
#include "widgets/tests/FileDialogAnswer.h"

namespace {

using widgetstest::FileDialogAnswer;

struct Folder {
    Folder()
    {
        for (const char* name : {"a.jed", "b.jed", "notes.txt"})
            std::ofstream(File(name)) << name;
    }
    std::string File(const std::string& name) const { return dir.Path() + "/" + name; }
    bkit::PrivateTempDir dir{"filedialoganswer"};
};

// A box as the programs open theirs: its folder, its mode, run modally.
struct Box {
    Box(const Folder& f, QFileDialog::AcceptMode mode, QFileDialog::FileMode files = QFileDialog::AnyFile)
        : dialog(nullptr, QStringLiteral("Choose"), widgets::PathToQt(f.dir.Path()), QStringLiteral("JEDEC (*.jed)"))
    {
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setAcceptMode(mode);
        dialog.setFileMode(files);
    }
    // The path chosen, empty when the box was cancelled.
    std::string Run()
    {
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return {};
        return widgets::PathFromQt(dialog.selectedFiles().front());
    }
    QFileDialog dialog;
};

TEST(FileDialogAnswer, TypesTheNameAndTheBoxTakesItAsAUserGivesIt)
{
    Folder f;
    struct Case {
        const char* what;
        QFileDialog::AcceptMode mode;
        QFileDialog::FileMode files;
        std::string given, chosen;
    };
    const Case cases[] = {
        {"a new file saved by its path", QFileDialog::AcceptSave, QFileDialog::AnyFile, f.File("new.jed"),
         f.File("new.jed")},
        {"a file opened by its name in the box's folder", QFileDialog::AcceptOpen, QFileDialog::ExistingFile, "b.jed",
         f.File("b.jed")},
        {"a file the filter hides, opened by its path", QFileDialog::AcceptOpen, QFileDialog::ExistingFile,
         f.File("notes.txt"), f.File("notes.txt")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Box box(f, c.mode, c.files);
        FileDialogAnswer answer(c.given);
        EXPECT_EQ(box.Run(), c.chosen);
        EXPECT_TRUE(answer.Answered());
        EXPECT_EQ(answer.title, "Choose");
        EXPECT_EQ(answer.folder, f.dir.Path());
        EXPECT_EQ(answer.filters, QStringList{QStringLiteral("JEDEC (*.jed)")});
        EXPECT_EQ(answer.typed, c.given);
    }
}

// The box's own question to replace a file is left to the test's answer.
TEST(FileDialogAnswer, AQuestionOfTheBoxIsTheTestsToAnswer)
{
    Folder f;
    for (const auto button : {QMessageBox::Yes, QMessageBox::No}) {
        Box box(f, QFileDialog::AcceptSave);
        FileDialogAnswer answer(f.File("a.jed"));
        QTimer yes;
        yes.setInterval(10);
        QObject::connect(&yes, &QTimer::timeout, [&] {
            auto* q = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (q && q->isVisible())
                q->button(button)->click();
            else if (button == QMessageBox::No && !answer.asked.empty() && box.dialog.isVisible())
                box.dialog.reject(); // as a user who then cancels
        });
        yes.start();
        EXPECT_EQ(box.Run(), button == QMessageBox::Yes ? f.File("a.jed") : std::string());
        EXPECT_NE(answer.asked.find("already exists"), std::string::npos) << answer.asked;
        EXPECT_TRUE(answer.Answered());
    }
}

// Two boxes in turn, each answered by the answerer made for it; a look sees
// the box's folder read, and no name cancels the box.
TEST(FileDialogAnswer, AnswerersAnswerInTheOrderMadeAndALookSeesTheFolderRead)
{
    Folder f;
    std::set<std::string> listed;
    FileDialogAnswer first(f.File("a.jed"));
    FileDialogAnswer second("", [&](QFileDialog& d) {
        auto* view = d.findChild<QListView*>(QStringLiteral("listView"));
        ASSERT_NE(view, nullptr);
        for (int r = 0; r < view->model()->rowCount(view->rootIndex()); ++r)
            listed.insert(widgets::FromQt(view->model()->index(r, 0, view->rootIndex()).data().toString()));
    });
    Box one(f, QFileDialog::AcceptOpen, QFileDialog::ExistingFile);
    EXPECT_EQ(one.Run(), f.File("a.jed"));
    Box two(f, QFileDialog::AcceptOpen, QFileDialog::ExistingFile);
    EXPECT_EQ(two.Run(), "");
    EXPECT_TRUE(first.Answered());
    EXPECT_TRUE(second.seen);
    EXPECT_EQ(listed, (std::set<std::string>{"a.jed", "b.jed"}));
}

// A name the box does not take fails the test within seconds, saying what
// the box showed, and the box is closed instead of left waiting.
TEST(FileDialogAnswer, ABoxThatDoesNotTakeTheNameFailsTheTestAndIsClosed)
{
    Folder f;
    Box box(f, QFileDialog::AcceptSave);
    std::string chosen = "not run";
    // A folder's name makes a save box go into that folder and stay.
    const std::string sub = f.File("sub");
    std::filesystem::create_directory(sub);
    FileDialogAnswer answer(sub);
    EXPECT_NONFATAL_FAILURE(chosen = box.Run(), "the file dialog did not take the name");
    EXPECT_EQ(chosen, "");
    EXPECT_TRUE(answer.stuck);
    EXPECT_FALSE(box.dialog.isVisible());
}

} // namespace
