/*
 * Checks the window walker by giving it windows that are sound or spoiled in a known way and
 * comparing the lines it returns. An empty list means nothing to report; otherwise a line begins
 * with the title passed in, then names the control and what is wrong with it. The table of cases
 * starts each time from one sound form, spoils it, shows it, lets the event loop settle the layout
 * and walks it. Tabs, menus, key focus and clipping need windows of other shapes, so their tests
 * build their own.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <functional>

#include "widgets/DialogParts.h"
#include "widgets/WindowWalk.h"

// A control of the program's own that paints what it shows.
class Painting : public QWidget {
    Q_OBJECT
};

namespace {

using widgets::WalkWindow;

// Puts the findings one to a line as a std::string, which gtest can stream into a failure message.
// An empty list gives an empty string.
std::string Lines(const QStringList& found)
{
    return found.join(QLatin1Char('\n')).toStdString();
}

// Makes a plain icon in memory, so the tests need no image file. The fill matters because a new
// QPixmap has undefined content. A pixmap can be made only while the application object exists, so
// call this from within a test and not from a static initialiser.
QIcon Painted(Qt::GlobalColor colour)
{
    QPixmap p(32, 32);
    p.fill(colour);
    return QIcon(p);
}

// With keep set it swallows Esc, as a window that keeps itself open does.
class KeepingDialog : public QDialog {
public:
    bool keep = false;

protected:
    void keyPressEvent(QKeyEvent* e) override
    {
        // Returning before the base call is what keeps the dialog open, as QDialog turns Esc into
        // reject() there. Every other key still goes to the base class.
        if (keep && e->key() == Qt::Key_Escape)
            return e->accept();
        QDialog::keyPressEvent(e);
    }
};

// A small dialog that keeps every habit; each case spoils one part of it.
struct Form {
    // Held by value, while the controls below are raw pointers: once they are in its layout they
    // are its children and are deleted with it. None of the pointers may be used after the Form is
    // gone.
    KeepingDialog dialog;
    QLabel* label = new QLabel(QStringLiteral("&Name:"));
    QLineEdit* edit = new QLineEdit;
    QCheckBox* check = new QCheckBox(QStringLiteral("&Verify after programming"));
    QTreeWidget* tree = new QTreeWidget;
    // The button box makes and owns both buttons, so they are null until the constructor has
    // fetched them.
    QPushButton* ok = nullptr;
    QPushButton* cancel = nullptr;

    // Sound means here: N reaches the field through its label, V the check box, the tree has a
    // name because no label belongs to it, one button is the default, and Esc or Cancel closes the
    // dialog.
    Form()
    {
        dialog.setWindowTitle(QStringLiteral("Device"));
        auto* layout = new QVBoxLayout(&dialog);
        // The buddy does two things: it makes the label's ampersand a working shortcut to the
        // field, and it lets the label's text name the field for a screen reader. A case that
        // removes it has to name the field in another way or expect a finding.
        label->setBuddy(edit);
        layout->addWidget(label);
        layout->addWidget(edit);
        layout->addWidget(check);
        tree->setHeaderLabels({QStringLiteral("Device"), QStringLiteral("Status")});
        new QTreeWidgetItem(tree, {QStringLiteral("U1"), QStringLiteral("PASS")});
        tree->setAccessibleName(QStringLiteral("Devices"));
        layout->addWidget(tree);
        auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
        QObject::connect(box, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
        QObject::connect(box, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
        ok = box->button(QDialogButtonBox::Ok);
        cancel = box->button(QDialogButtonBox::Cancel);
        ok->setDefault(true);
        layout->addWidget(box);
        // Leaves room for every text, as the unspoiled form must give no finding.
        dialog.resize(360, 300);
    }
    // Layouts give the controls their final sizes only once the dialog is shown, and some of that
    // work is posted and posts more, hence several rounds of events before the walk. For a dialog
    // that a case has already shown, show() changes nothing, so what the case did after showing it
    // stays.
    QStringList Walk()
    {
        dialog.show();
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
        return WalkWindow(dialog, QStringLiteral("Device"));
    }
};

// Gives the program an icon for the length of each test. A window with no icon of its own reports
// the application's, so a plain form passes the icon check only while one is set. The former icon
// is put back so that other tests in the same run see no change.
class WindowWalk : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_before = QApplication::windowIcon();
        QApplication::setWindowIcon(Painted(Qt::darkBlue));
    }
    void TearDown() override { QApplication::setWindowIcon(m_before); }

private:
    QIcon m_before;
};

// The baseline for the table below: if the sound form gave a finding of its own, every count there
// would be off by it.
TEST_F(WindowWalk, CleanDialogPassesAndStaysOpen)
{
    Form form;
    const QStringList found = form.Walk();
    EXPECT_TRUE(found.isEmpty()) << Lines(found);
    // The Esc probe shows the dialog again for whatever the caller does next.
    EXPECT_TRUE(form.dialog.isVisible());
}

// One row of the table. The finding is only the start of the expected line, because what follows,
// such as a width after "needs", depends on the font and style in use.
struct Spoiled {
    const char* what;
    // Runs on a form that is built but not yet shown.
    std::function<void(Form&)> spoil;
    const char* finding; // nullptr: the mark makes it sound
};

// A row with a finding must give exactly one line, so a second, unwanted one fails it as much as a
// missing one. A row with nullptr must give none, which checks that a mark or another sound
// arrangement is accepted.
TEST_F(WindowWalk, EachBrokenHabitIsOneFinding)
{
    const Spoiled cases[] = {
        {"mnemonic clash", [](Form& f) { f.check->setText(QStringLiteral("&Normal mode")); },
         "Device: \"Name:\" and \"Normal mode\": share the mnemonic N"},
        {"doubled ampersand is no mnemonic", [](Form& f) { f.check->setText(QStringLiteral("&&Normal")); }, nullptr},
        {"label without buddy has no mnemonic",
         [](Form& f) {
             // A label without a buddy gives no shortcut for its ampersand, so N is free for the
             // check box. The field then needs a name set by hand, or the row would get a finding
             // for that instead.
             f.label->setBuddy(nullptr);
             f.edit->setAccessibleName(QStringLiteral("Name"));
             f.check->setText(QStringLiteral("&Normal"));
         },
         nullptr},
        {"cut label", [](Form& f) { f.label->setFixedWidth(8); }, "Device: QLabel \"Name:\": text needs"},
        {"cut label elided on purpose",
         [](Form& f) {
             // The same cut as in the row before; only the mark differs, so it alone accounts for
             // the empty result.
             f.label->setFixedWidth(8);
             widgets::MarkElided(f.label);
         },
         nullptr},
        {"cut check box", [](Form& f) { f.check->setFixedWidth(40); },
         "Device: QCheckBox \"Verify after programming\": text needs"},
        {"cut button",
         [](Form& f) {
             // A short "OK" might still fit into 40 pixels, so the button gets a long text first.
             f.ok->setText(QStringLiteral("Program every device"));
             f.ok->setFixedWidth(40);
         },
         "Device: QPushButton \"Program every device\": text needs"},
        {"cut column title", [](Form& f) { f.tree->setColumnWidth(0, 6); },
         "Device: QTreeWidget: column title \"Device\" needs"},
        {"no default button",
         [](Form& f) {
             // The button box makes its first accept button the default
             // as it shows; taken back afterwards.
             f.ok->setAutoDefault(false);
             // An auto default button can take over as default when it gets the focus, so both
             // buttons give that up. Walk() calls show() again, but on a visible dialog that does
             // not bring the default back.
             f.cancel->setAutoDefault(false);
             f.dialog.show();
             f.ok->setDefault(false);
         },
         "Device: dialog: no default button"},
        {"no default button on purpose",
         [](Form& f) {
             f.ok->setAutoDefault(false);
             f.cancel->setAutoDefault(false);
             f.dialog.show();
             f.ok->setDefault(false);
             // The form is in the state of the row before, so the mark is all that turns the
             // finding off.
             widgets::MarkNoDefault(&f.dialog);
         },
         nullptr},
        {"no buttons to default to",
         [](Form& f) {
             // A form with no button on view is sound as long as Esc closes it; the next row takes
             // Esc away as well.
             f.ok->hide();
             f.cancel->hide();
         },
         nullptr},
        {"no buttons and Esc kept",
         [](Form& f) {
             f.ok->hide();
             f.cancel->hide();
             f.dialog.keep = true;
         },
         "Device: dialog: Esc does not close it"},
        {"Esc kept", [](Form& f) { f.dialog.keep = true; }, "Device: dialog: Esc does not close it"},
        {"wait box kept on purpose",
         [](Form& f) {
             f.dialog.keep = true;
             f.ok->hide();
             f.cancel->hide();
             // Without this mark the form is that of "no buttons and Esc kept", which gives a
             // finding.
             widgets::MarkStays(&f.dialog);
         },
         nullptr},
        {"no icon", [](Form& f) { f.dialog.setWindowIcon(QIcon()); }, "Device: window: no icon"},
        {"another icon", [](Form& f) { f.dialog.setWindowIcon(Painted(Qt::red)); },
         "Device: window: not the program's icon"},
        {"no accessible name",
         [](Form& f) {
             // The label still stands right above the field, but without the buddy it no longer
             // names it. Unlike in the earlier row without a buddy, no name is set in its place.
             f.label->setBuddy(nullptr);
             f.label->setText(QStringLiteral("Name:"));
         },
         "Device: QLineEdit: no accessible name"},
        {"painted control without a role",
         [](Form& f) {
             auto* painted = new QWidget;
             painted->setObjectName(QStringLiteral("grid"));
             // Taking the focus is what sets this widget apart from a plain container such as a
             // tab page, which gives no finding. It has no accessible name either, yet one line is
             // expected, so the missing role is reported alone.
             painted->setFocusPolicy(Qt::StrongFocus);
             painted->setMinimumSize(40, 20);
             f.dialog.layout()->addWidget(painted);
         },
         "Device: QWidget 'grid': no accessible role"},
        // The focus never reaches a lamp, a picture or a value, but a
        // screen reader reads them with the rest.
        {"lamp without a name", [](Form& f) { f.dialog.layout()->addWidget(new widgets::CLed); },
         "Device: widgets::CLed: no accessible name"},
        {"lamp named as its caption",
         [](Form& f) {
             // The counterpart of the row before: the name alone makes the lamp sound.
             auto* lamp = new widgets::CLed;
             lamp->setAccessibleName(QStringLiteral("STATUS"));
             f.dialog.layout()->addWidget(lamp);
         },
         nullptr},
        {"picture without a name",
         [](Form& f) {
             // A label that shows a pixmap has no text to read out, so it needs a name, unlike the
             // text label in the next row.
             auto* picture = new QLabel;
             picture->setPixmap(Painted(Qt::darkGreen).pixmap(16, 16));
             f.dialog.layout()->addWidget(picture);
         },
         "Device: QLabel: no accessible name"},
        {"value shown in a label and a progress bar",
         [](Form& f) {
             // The label's own text serves as its name, so only the bar is given one. The row
             // after this leaves the bar's name out.
             f.dialog.layout()->addWidget(new QLabel(QStringLiteral("PASS")));
             auto* bar = new QProgressBar;
             bar->setAccessibleName(QStringLiteral("Progress"));
             f.dialog.layout()->addWidget(bar);
         },
         nullptr},
        {"progress bar without a name", [](Form& f) { f.dialog.layout()->addWidget(new QProgressBar); },
         "Device: QProgressBar: no accessible name"},
        {"painted control of the program's own without a role",
         [](Form& f) {
             // Takes no focus, unlike the grid above, and is reported all the same. Q_OBJECT gives
             // the class its own name at run time; without it the widget would report itself as a
             // QWidget and "Painting" could not appear in the line.
             auto* painted = new Painting;
             painted->setMinimumSize(40, 20);
             f.dialog.layout()->addWidget(painted);
         },
         "Device: Painting: no accessible role"},
    };
    for (const Spoiled& c : cases) {
        // Names the row in a failure message, as all rows fail on the same few lines below.
        SCOPED_TRACE(c.what);
        Form form;
        c.spoil(form);
        const QStringList found = form.Walk();
        if (!c.finding) {
            EXPECT_TRUE(found.isEmpty()) << Lines(found);
            continue;
        }
        // Ends the test before front() could be called on an empty list. The rows after a wrong
        // count are then not run.
        ASSERT_EQ(found.size(), 1) << Lines(found);
        EXPECT_TRUE(found.front().startsWith(QString::fromUtf8(c.finding))) << found.front().toStdString();
    }
}

// A tab widget's pages are scopes of their own; the dialog's buttons are
// in every one of them.
TEST_F(WindowWalk, TabPagesAreScopesOfTheirOwn)
{
    QDialog dialog;
    auto* layout = new QVBoxLayout(&dialog);
    auto* tabs = new QTabWidget;
    // The letters are E and P on the tabs, M on the check box of either page and C on the button.
    // Only M occurs twice, and its two uses are on different pages.
    for (const char* page : {"&Erase", "&Program"}) {
        auto* w = new QWidget;
        auto* inner = new QVBoxLayout(w);
        inner->addWidget(new QCheckBox(QStringLiteral("&Mode")));
        tabs->addTab(w, QString::fromLatin1(page));
    }
    layout->addWidget(tabs);
    auto* close = new QPushButton(QStringLiteral("&Close"));
    // A dialog with buttons is asked for a default one, so without this the clean walk would have
    // a finding.
    close->setDefault(true);
    QObject::connect(close, &QPushButton::clicked, &dialog, &QDialog::reject);
    layout->addWidget(close);
    dialog.show();
    QApplication::processEvents();
    const QStringList clean = WalkWindow(dialog, QStringLiteral("Tabs"));
    EXPECT_TRUE(clean.isEmpty()) << Lines(clean);

    // A control on the hidden page clashes with the dialog's button too.
    tabs->widget(1)->findChild<QCheckBox*>()->setText(QStringLiteral("&Clear"));
    const QStringList found = WalkWindow(dialog, QStringLiteral("Tabs"));
    // One line, not two: C on the second page pairs with the button, while M is left on the first
    // page alone.
    ASSERT_EQ(found.size(), 1) << Lines(found);
    EXPECT_TRUE(found.front().contains(QStringLiteral("share the mnemonic C"))) << found.front().toStdString();
}

// Esc is pressed in the dialog in front: a frame that was active before,
// with an Esc shortcut of its own (a run's Stop), does not take the key.
TEST_F(WindowWalk, EscReachesTheDialogAheadOfAFramesShortcut)
{
    QMainWindow frame;
    int stops = 0;
    auto* stop = new QAction(&frame);
    stop->setShortcut(QKeySequence(Qt::Key_Escape));
    stop->setShortcutContext(Qt::WindowShortcut);
    // A shortcut works through the widgets its action was added to; being the action's parent is
    // not enough.
    frame.addAction(stop);
    QObject::connect(stop, &QAction::triggered, [&stops] { ++stops; });
    frame.resize(300, 200);
    frame.show();
    Form form;
    form.dialog.show();
    // Comes after the dialog is shown, so that the dialog is not the active window when the walk
    // begins. Otherwise the key would reach it anyway and the test would prove nothing.
    frame.activateWindow();
    // Activation is asked of the window system and arrives later as an event. Ten rounds of up to
    // 20 ms wait roughly 200 ms at most, and the loop ends as soon as the frame is active.
    for (int i = 0; i < 10 && QApplication::activeWindow() != &frame; ++i)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_EQ(QApplication::activeWindow(), &frame);
    const QStringList found = WalkWindow(form.dialog, QStringLiteral("Device"));
    EXPECT_TRUE(found.isEmpty()) << Lines(found);
    // The empty list shows that Esc closed the dialog; the zero shows that the frame's action did
    // not run as well.
    EXPECT_EQ(stops, 0);
    EXPECT_TRUE(form.dialog.isVisible());
}

TEST_F(WindowWalk, MenuItemsShareNoLetterInTheirMenu)
{
    QMainWindow frame;
    // The letters are F and T on the bar, O, S and R in File, 1 and 2 in Recent, and S in Tools. S
    // occurs twice, but in two menus.
    QMenu* file = frame.menuBar()->addMenu(QStringLiteral("&File"));
    file->addAction(QStringLiteral("&Open..."));
    file->addAction(QStringLiteral("&Save"));
    QMenu* recent = file->addMenu(QStringLiteral("&Recent"));
    recent->addAction(QStringLiteral("&1 chain.xcf"));
    recent->addAction(QStringLiteral("&2 board.xcf"));
    frame.menuBar()->addMenu(QStringLiteral("&Tools"))->addAction(QStringLiteral("&Save Log"));
    frame.resize(300, 200);
    frame.show();
    QApplication::processEvents();
    // Items of different menus may share a letter.
    const QStringList clean = WalkWindow(frame, QStringLiteral("Frame"));
    EXPECT_TRUE(clean.isEmpty()) << Lines(clean);

    // Adds one clash in a submenu and one on the bar itself: 1 is now twice in Recent, and T is on
    // both Tools and Target.
    recent->addAction(QStringLiteral("&1 again.xcf"));
    frame.menuBar()->addMenu(QStringLiteral("&Target"));
    const QStringList found = WalkWindow(frame, QStringLiteral("Frame"));
    ASSERT_EQ(found.size(), 2) << Lines(found);
    // Whole lines are compared here, as nothing measured is part of them. Looking them up in the
    // list leaves their order open.
    EXPECT_TRUE(found.contains(QStringLiteral("Frame: menu bar: \"Tools\", \"Target\" share the mnemonic T")))
        << Lines(found);
    EXPECT_TRUE(found.contains(
        QStringLiteral("Frame: menu \"File\" > \"Recent\": \"1 chain.xcf\", \"1 again.xcf\" share the mnemonic 1")))
        << Lines(found);
}

// A panel placed by hand in its container, as a roll-up container places
// its panels: its list at the height it asks for, or cut off where the
// panel or the container ends, squeezed by the panel's layout, or lain over
// by the next panel.
TEST_F(WindowWalk, ControlsNotSeenWholeAreFindings)
{
    struct Panels {
        // Comes first because the widgets below take it, directly or through the container, as
        // their parent while they are made.
        QWidget window;
        QWidget* container = new QWidget(&window);
        QWidget* panel = new QWidget(container);
        // Made after the panel, so it is above it in the stacking order and hides it where the two
        // overlap.
        QWidget* next = new QWidget(container);
        QListWidget* list = new QListWidget;
        QPushButton* button = new QPushButton(QStringLiteral("&Browse"));
        QLabel* caption = new QLabel(QStringLiteral("Instruction Register Length:"));
        Panels()
        {
            auto* layout = new QVBoxLayout(panel);
            layout->addWidget(caption);
            list->setObjectName(QStringLiteral("actions"));
            list->setAccessibleName(QStringLiteral("Actions"));
            // More than the 60 and 70 pixels that cases below leave for it, so the list cannot be
            // seen whole there in any font.
            list->setMinimumHeight(120);
            list->addItem(QStringLiteral("PROGRAM"));
            layout->addWidget(list);
            layout->addWidget(button);
            window.resize(300, 400);
            container->setGeometry(0, 0, 300, 400);
            // Nothing overlaps at the start: with a size hint of 250, the panel takes rows 0 to
            // 249 and the next one 250 to 289, inside the container's 400. No layout manages the
            // container, so whatever a case moves or resizes afterwards stays where it was put.
            panel->setGeometry(0, 0, 300, panel->sizeHint().height());
            next->setGeometry(0, panel->sizeHint().height(), 300, 40);
            window.show();
            for (int i = 0; i < 5; ++i)
                QApplication::processEvents();
        }
        QStringList Walk() { return widgets::WalkClipped(window, QStringLiteral("Panels")); }
    };
    {
        Panels p;
        const QStringList clean = p.Walk();
        EXPECT_TRUE(clean.isEmpty()) << Lines(clean);
    }
    // Looks for one line among several, since a single squeeze can give findings for more than one
    // control. An empty list gives false.
    const auto has = [](const QStringList& found, const QString& start) {
        for (const QString& line : found)
            if (line.startsWith(start))
                return true;
        return false;
    };
    {
        // The panel keeps the height it had before the list grew.
        Panels p;
        p.panel->resize(300, 60);
        QApplication::processEvents();
        const QStringList found = p.Walk();
        // The layout keeps the list's minimum and lets the panel's end cut
        // it; the button it squeezes.
        EXPECT_TRUE(has(found, QStringLiteral("Panels: QListWidget 'actions': cut off: "))) << Lines(found);
        EXPECT_TRUE(has(found, QStringLiteral("Panels: QPushButton \"Browse\": squeezed to "))) << Lines(found);
    }
    {
        // A panel narrower than its caption cuts the caption's end.
        Panels p;
        p.panel->setMinimumWidth(0);
        // Half of what the caption asks for is too narrow whatever the font. The height is kept,
        // so only the width is short.
        p.panel->resize(p.caption->minimumSizeHint().width() / 2, p.panel->height());
        QApplication::processEvents();
        const QStringList found = p.Walk();
        EXPECT_TRUE(has(found, QStringLiteral("Panels: QLabel \"Instruction Register Length:\": squeezed to ")))
            << Lines(found);
        // A caption that wraps takes more lines instead.
        p.caption->setWordWrap(true);
        QApplication::processEvents();
        const QStringList wrapped = p.Walk();
        // Asks only about labels, as other controls in the narrow panel may still give lines of
        // their own.
        EXPECT_FALSE(has(wrapped, QStringLiteral("Panels: QLabel"))) << Lines(wrapped);
    }
    {
        // The panel's list reaches past the container's end.
        Panels p;
        // The panel keeps its height, but a child is drawn only inside its parent. The list is at
        // least 120 high, so it ends past row 70 wherever it starts.
        p.container->resize(300, 70);
        QApplication::processEvents();
        const QStringList found = p.Walk();
        EXPECT_TRUE(has(found, QStringLiteral("Panels: QListWidget 'actions': cut off: shows "))) << Lines(found);
    }
    {
        // The next panel starts inside this one.
        Panels p;
        // Being 40 high, it now hides rows 20 to 59 of the panel. Neither widget has an object
        // name, so the expected line gives just their classes.
        p.next->move(0, 20);
        QApplication::processEvents();
        const QStringList found = p.Walk();
        EXPECT_TRUE(has(found, QStringLiteral("Panels: QWidget: covered by QWidget"))) << Lines(found);
    }
}

} // namespace

#include "WindowWalkTest.moc"
