/*
 * Builds the options form from the stored settings and hands what the user entered back to them.
 * The constructor reads all the values once through ReadStepperOptions and lays them out with
 * Length for the digit fields and Combo for the lists. From then on the widgets alone hold the
 * state: Fields collects their texts unchecked, and DataExchange passes them to
 * ApplyStepperOptions, which does the judging. The host and the options kind are kept by reference
 * and must outlive the dialog.
 */
#include "stepper/windows/StepperOptionsDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QToolButton>
#include <QVBoxLayout>

#include "widgets/DialogButtons.h"
#include "widgets/QtText.h"
#include "widgets/models/WidgetHost.h"

namespace stepper {

namespace {

// A length's spin steps it between 0 and 100; a typed value may be larger.
void StepLength(QLineEdit* edit, int by)
{
    // An empty edit counts as 0, so Up gives 1 and Down leaves 0. A typed 250 is first stepped to
    // 251 and then cut to 100, so one step in either direction brings a larger value back into the
    // range. Digits too many for an int also read as 0.
    edit->setText(QString::number(std::clamp(edit->text().toInt() + by, 0, 100)));
}

// Up and Down on a length edit step it as its spin's arrows do.
class LengthSpin : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Anything but a key press on a line edit is passed on untouched, so typing, pasting and
        // focus work as usual.
        auto* edit = qobject_cast<QLineEdit*>(watched);
        if (!edit || event->type() != QEvent::KeyPress)
            return false;
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key != Qt::Key_Up && key != Qt::Key_Down)
            return false;
        StepLength(edit, key == Qt::Key_Up ? 1 : -1);
        // True keeps the key from the edit, which has been stepped already.
        return true;
    }
};

// Makes one half of a spin. The sign of `by` picks the suffix of both names, so \"hir\" with 1
// becomes \"hirUp\" and with -1 \"hirDown\", while its value is the step itself.
QToolButton* SpinArrow(QLineEdit* edit, const char* name, Qt::ArrowType arrow, int by)
{
    auto* button = new QToolButton;
    button->setObjectName(QString::fromLatin1(name) + (by > 0 ? QStringLiteral("Up") : QStringLiteral("Down")));
    button->setArrowType(arrow);
    button->setAccessibleName(edit->accessibleName() + (by > 0 ? QStringLiteral(" up") : QStringLiteral(" down")));
    // Holding the mouse down keeps stepping, because each repeat emits clicked again.
    button->setAutoRepeat(true);
    // The keyboard focus stays where it is, so a click on an arrow does not take it from the edit.
    button->setFocusPolicy(Qt::NoFocus);
    // Two arrows stacked without spacing come to about the height of the edit beside them.
    button->setFixedHeight(edit->sizeHint().height() / 2);
    // The edit is the connection's context object, so the lambda can't run on an edit that is
    // already gone.
    QObject::connect(button, &QToolButton::clicked, edit, [edit, by] { StepLength(edit, by); });
    return button;
}

// Turns a label into an accessible name by dropping the shortcut marks: \"Data Register H&eader:\"
// becomes \"Data Register Header:\", with the colon kept.
QString Plain(const char* label)
{
    return QString::fromLatin1(label).remove(QLatin1Char('&'));
}

} // namespace

CStepperOptionsDlg::CStepperOptionsDlg(widgets::WidgetHost& host, const StepperOptionsKind& kind,
                                       const QString& title, const QString& vendorLabel, QWidget* parent)
    : widgets::CBaseDialog(parent), m_host(host), m_kind(kind)
{
    setWindowTitle(title);
    setObjectName(QStringLiteral("StepperOptionsDialog"));
    const StepperOptionsFields f = ReadStepperOptions(host, kind);
    auto* layout = new QVBoxLayout(this);
    // The ampersand put in front makes the first letter of the kind's text the shortcut.
    m_ignore = new QCheckBox(QStringLiteral("&") + widgets::ToQt(kind.ignoreText));
    m_ignore->setObjectName(QStringLiteral("ignoreHeaderTrailer"));
    m_ignore->setToolTip(widgets::ToQt(kind.ignoreText));
    m_ignore->setChecked(f.ignoreHeaderTrailer);
    m_continue = new QCheckBox(QStringLiteral("&") + widgets::ToQt(kind.continueText));
    m_continue->setObjectName(QStringLiteral("continueOnError"));
    m_continue->setToolTip(QStringLiteral("Continue on Error"));
    m_continue->setChecked(f.continueOnError);
    layout->addWidget(m_ignore);
    layout->addWidget(m_continue);

    auto* grid = new QGridLayout;
    m_hir = Length(grid, 0, "Instruction Register &Header:", "hir", "Header Instruction Register Length", f.hir);
    m_tir = Length(grid, 1, "Instruction Register &Trailer:", "tir", "Trailer Instruction Register Length", f.tir);
    m_hdr = Length(grid, 2, "Data Register H&eader:", "hdr", "Header Data Register Length", f.hdr);
    m_tdr = Length(grid, 3, "Data Register T&railer:", "tdr", "Trailer Data Register Length", f.tdr);
    m_frequency = Combo(grid, 4, QStringLiteral("TCK &Frequency"), "frequency", kOptionFrequencies, f.frequency, true);
    m_frequency->setToolTip(QStringLiteral("Default Frequency"));
    grid->addWidget(new QLabel(QStringLiteral("MHz")), 4, 2);
    m_vendor = Combo(grid, 5, vendorLabel, "vendor", kind.vendors, f.vendor, false);
    m_start = Combo(grid, 6, QStringLiteral("&Starting TAP State:"), "startState", kOptionStartStates, f.startState, false);
    layout->addLayout(grid);

    const widgets::OkCancel buttons = widgets::MakeOkCancel(this);
    layout->addWidget(buttons.box);
}

QLineEdit* CStepperOptionsDlg::Length(QGridLayout* grid, int row, const char* label, const char* name,
                                      const char* tip, const std::string& value)
{
    auto* text = new QLabel(QString::fromLatin1(label));
    auto* edit = new QLineEdit(widgets::ToQt(value));
    edit->setObjectName(QString::fromLatin1(name));
    edit->setAccessibleName(Plain(label));
    edit->setToolTip(QString::fromLatin1(tip));
    // The pattern also takes an empty text, so a length can be cleared; a sign or a letter can't
    // be typed.
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
    // The edit owns its filter, which therefore lives exactly as long as the edit it watches.
    edit->installEventFilter(new LengthSpin(edit));
    // The label's shortcut letter moves the focus to its buddy, here the edit and not the arrows.
    text->setBuddy(edit);
    auto* spin = new QVBoxLayout;
    spin->setSpacing(0);
    spin->addWidget(SpinArrow(edit, name, Qt::UpArrow, 1));
    spin->addWidget(SpinArrow(edit, name, Qt::DownArrow, -1));
    auto* cell = new QHBoxLayout;
    cell->setSpacing(0);
    cell->addWidget(edit, 1);
    cell->addLayout(spin);
    grid->addWidget(text, row, 0);
    grid->addLayout(cell, row, 1);
    return edit;
}

QComboBox* CStepperOptionsDlg::Combo(QGridLayout* grid, int row, const QString& label, const char* name,
                                     const std::vector<std::string>& items, const std::string& value,
                                     bool exactSelect)
{
    auto* text = new QLabel(label);
    auto* combo = new QComboBox;
    combo->setObjectName(QString::fromLatin1(name));
    combo->setAccessibleName(QString(label).remove(QLatin1Char('&')));
    combo->setEditable(true);
    // Without this, Enter on a typed value would add it to the list.
    combo->setInsertPolicy(QComboBox::NoInsert);
    // What is typed is what OK checks: a completion would turn a typed 2
    // into 20 MHz, or r into RTI, behind the user's back.
    combo->setCompleter(nullptr);
    for (const std::string& item : items)
        combo->addItem(widgets::ToQt(item));
    if (exactSelect) {
        // With exactSelect only a value spelled as in the list is shown. For any other findText
        // gives -1, which selects nothing, and the text is then cleared, so the user sees an empty
        // field instead of the stored value.
        combo->setCurrentIndex(combo->findText(widgets::ToQt(value), Qt::MatchExactly | Qt::MatchCaseSensitive));
        if (combo->currentIndex() < 0)
            combo->setEditText(QString());
    } else {
        // The stored value is shown even when the list lacks it. Only the text changes, not the
        // selected index, which is why Fields reads currentText and never an index.
        combo->setEditText(widgets::ToQt(value));
    }
    text->setBuddy(combo);
    grid->addWidget(text, row, 0);
    grid->addWidget(combo, row, 1);
    return combo;
}

StepperOptionsFields CStepperOptionsDlg::Fields() const
{
    StepperOptionsFields f;
    f.frequency = widgets::FromQt(m_frequency->currentText());
    f.vendor = widgets::FromQt(m_vendor->currentText());
    f.startState = widgets::FromQt(m_start->currentText());
    f.hir = widgets::FromQt(m_hir->text());
    f.tir = widgets::FromQt(m_tir->text());
    f.hdr = widgets::FromQt(m_hdr->text());
    f.tdr = widgets::FromQt(m_tdr->text());
    f.ignoreHeaderTrailer = m_ignore->isChecked();
    f.continueOnError = m_continue->isChecked();
    return f;
}

bool CStepperOptionsDlg::DataExchange()
{
    // A result that holds a message means that a value was refused; an empty one lets the dialog
    // go on with OK.
    if (const auto message = ApplyStepperOptions(m_host, m_kind, Fields())) {
        m_host.ShowMessageBox(*message + "\r\n");
        return false;
    }
    return true;
}

} // namespace stepper
