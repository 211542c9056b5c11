/*
 * Builds the project settings dialog and keeps its widgets in step with a model that holds the
 * values and the rules. Each widget is bound to a control id in a table, and the table's callbacks
 * write what the user types, picks or clicks into the model under that id. After a pick, a click
 * or a refused OK the model's controls are shown on the widgets again, so a click on one control
 * can change how others look. The constructor must create the table before it binds widgets to it.
 * The dialog closes as accepted only when the model agrees.
 */
#include "programs/kestrad/windows/KestradProjectSettingsDialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "programs/tarkon/dialogs/windows/ControlTable.h"
#include "programs/tarkon/dialogs/windows/FormParts.h"
#include "widgets/CheckMark.h"
#include "widgets/DialogButtons.h"
#include "widgets/DialogParts.h"
#include "widgets/FormHelpers.h"
#include "widgets/RangeSpinBox.h"

namespace kestrad {

namespace {

// The text keeps its '&', which marks the shortcut letter, while the accessible name is made from
// a copy without it: "&Avoid Test" is announced as "Avoid Test". The removal takes out every '&',
// so a doubled one, meant to show a real ampersand, would vanish from the accessible name too.
template <typename Button>
Button* NewButton(QWidget* parent, const char* text, const char* name)
{
    auto* b = new Button(QString::fromLatin1(text), parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAccessibleName(b->text().remove(QLatin1Char('&')));
    return b;
}

} // namespace

CProjectSettingsDlg::CProjectSettingsDlg(tarkon::ShellContext& context, ProjectSettings& fields, QWidget* parent)
    : dialogwindows::CModelDialog(parent), m_model(context, fields)
{
    using dialogwindows::Buddy;
    setObjectName(QStringLiteral("KestradProjectSettingsDlg"));
    setWindowTitle(QStringLiteral("Project Settings"));
    m_table = new dialogwindows::ControlTable(this);
    auto* layout = new QVBoxLayout(this);

    // The dialog is built in two containers, this one and the advanced one below, because the
    // toggle works on whole containers. A new control belongs to the part whose widget is its
    // parent.
    auto* compact = new QWidget(this);
    auto* top = new QGridLayout(compact);
    top->setContentsMargins(0, 0, 0, 0);
    // The shortcut letters are unique across both halves of the dialog. With a letter used twice,
    // Qt only moves the focus between the two controls and activates neither.
    auto* avoid = NewButton<QCheckBox>(compact, "&Avoid Test Logic Reset State", "avoidTlr");
    auto* continueOnError = NewButton<QCheckBox>(compact, "&Continue Download Even on Error", "continueOnError");
    auto* reinitialize =
        NewButton<QCheckBox>(compact, "&Re-initialize Device on Programming Failure", "reinitialize");
    auto* disableCheck = NewButton<QCheckBox>(compact, "Disable &JTAG Header Connection Tests", "disableCheck");
    top->addWidget(avoid, 0, 0, 1, 2);
    top->addWidget(continueOnError, 1, 0, 1, 2);
    top->addWidget(reinitialize, 2, 0, 1, 2);
    top->addWidget(disableCheck, 3, 0, 1, 2);
    auto* start = dialogwindows::NewCombo(compact, "startTap");
    // Editable, so a state can be typed as well as picked; the two ways reach the model through
    // different callbacks.
    start->setEditable(true);
    auto* end = dialogwindows::NewCombo(compact, "endTap");
    end->setEditable(true);
    top->addWidget(Buddy(compact, "&Starting TAP State:", start), 4, 0);
    top->addWidget(start, 4, 1);
    top->addWidget(Buddy(compact, "E&nding TAP State:", end), 5, 0);
    top->addWidget(end, 5, 1);
    auto* toggle = NewButton<QPushButton>(compact, "Advanced >>", "advanced");
    // Push buttons in a QDialog are auto-default, so without this Enter could unfold the dialog
    // when it should press OK.
    toggle->setAutoDefault(false);
    top->addWidget(toggle, 6, 1, Qt::AlignRight);
    layout->addWidget(compact);

    auto* advanced = new QWidget(this);
    auto* more = new QGridLayout(advanced);
    more->setContentsMargins(0, 0, 0, 0);
    auto* signalBox = new QGroupBox(QStringLiteral("Optional JTAG Signal Connected"), advanced);
    auto* signalGrid = new QGridLayout(signalBox);
    const std::pair<int, const char*> marks[] = {{kPsMarkQoren, "QOREN/BSCAN"}, {kPsMarkTms, "TMS"},
                                                 {kPsMarkTck, "TCK"},           {kPsMarkTdi, "TDI"},
                                                 {kPsMarkTdo, "TDO"}};
    int at = 0;
    for (const auto& [id, text] : marks) {
        auto* mark = new widgets::CCheckMark(QString::fromLatin1(text), signalBox);
        mark->setObjectName(QStringLiteral("mark") + QString::number(id));
        mark->setAccessibleName(QString::fromLatin1(text));
        mark->SetImages(184, 15);
        // Three marks to a row: the fourth (at = 3) lands in row 1, column 0 and the fifth in row
        // 1, column 1. The radio buttons start at row 2, so a seventh mark would land on them.
        signalGrid->addWidget(mark, at / 3, at % 3);
        m_table->Bind(id, mark);
        ++at;
    }
    auto* disconnected = NewButton<QRadioButton>(signalBox, "QOREN/BSCAN Pin &Disconnected", "pinDisconnected");
    auto* connected = NewButton<QRadioButton>(signalBox, "QOREN/BSCAN Pin C&onnected", "pinConnected");
    // The handlers tick them: the pair is not Qt's own group.
    disconnected->setAutoExclusive(false);
    connected->setAutoExclusive(false);
    signalGrid->addWidget(disconnected, 2, 0, 1, 3);
    signalGrid->addWidget(connected, 3, 0, 1, 3);
    more->addWidget(signalBox, 0, 0, 1, 2);
    // The spin steps within 1 to 10; a number typed outside is refused at OK.
    auto* delay = new widgets::RangeSpinBox(advanced, 1, 10);
    delay->setObjectName(QStringLiteral("tckDelay"));
    more->addWidget(Buddy(advanced, "TCK &Low Pulse Width Delay (1 to 10x):", delay), 1, 0);
    more->addWidget(delay, 1, 1);
    auto* comment = dialogwindows::NewEdit(advanced, "comment");
    comment->setMaxLength(200);
    // The comment under its label, the dialog's whole width.
    more->addWidget(Buddy(advanced, "Co&mment:", comment), 2, 0, 1, 2);
    more->addWidget(comment, 3, 0, 1, 2);
    layout->addWidget(advanced);

    const widgets::OkCancel okCancel = widgets::MakeOkCancel(this, QStringLiteral("OK"), QStringLiteral("Cancel"), false);
    layout->addWidget(okCancel.box);
    connect(okCancel.box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // A refused OK leaves the dialog open and shows the model's state again.
    connect(okCancel.box, &QDialogButtonBox::accepted, this, [this] {
        if (m_model.OnOK())
            accept();
        else
            Repaint();
    });
    m_expanding = widgets::AttachExpanding(this, compact, advanced, toggle, QStringLiteral("Advanced >>"),
                                           QStringLiteral("Advanced <<"));

    const std::pair<int, QWidget*> bindings[] = {
        {kPsAvoidTlr, avoid},         {kPsContinueOnError, continueOnError}, {kPsReinitialize, reinitialize},
        {kPsDisableCheck, disableCheck}, {kPsStartTap, start},             {kPsEndTap, end},
        {kPsPinDisconnected, disconnected}, {kPsPinConnected, connected},  {kPsTckDelay, delay},
        {kPsComment, comment},
    };
    // The marks were bound in their own loop. The Advanced button has no id, as its clicks go to
    // the expanding helper and not to the model.
    for (const auto& [id, widget] : bindings)
        m_table->Bind(id, widget);
    // Typed text for the two TAP combos goes into the control's box, where a pick from the list
    // also lands; other text goes into the control itself. There is no repaint here, so the
    // widgets are not rewritten while the user types.
    m_table->edited = [this](int id, const std::string& text) {
        if (id == kPsStartTap || id == kPsEndTap)
            m_model[id].box.text = text;
        else
            m_model[id].text = text;
    };
    m_table->selected = [this](int id, int index) {
        m_model[id].box.Select(index);
        Repaint();
    };
    // The widget's own new state is not read here: the model decides what a click means, and the
    // repaint then shows the result. This is how the two pin buttons, which Qt does not group, can
    // follow each other.
    m_table->clicked = [this](int id) {
        m_model.OnClicked(id);
        Repaint();
    };
}

// False as well when no expanding helper is attached.
bool CProjectSettingsDlg::IsExpanded() const
{
    return m_expanding && m_expanding->IsExpanded();
}

// One way only, from the model to the widgets; user input must already be in the model, or the old
// value is shown again.
void CProjectSettingsDlg::Repaint()
{
    m_table->Show(m_model.Controls());
}

} // namespace kestrad
