/*
 * Builds the modal forms for repeated downloads and the cable delay, and puts them with the
 * project settings and serial-mode forms behind one ProjectDialogs object. Each call of that
 * object runs a dialog on the stack, seeded with the caller's values, and writes back only after
 * the dialog was accepted. The two forms guard their input differently: the repetition form checks
 * its ranges when OK is pressed, while the delay form greys OK as long as its text does not parse.
 */
#include "programs/tarkon/chainview/windows/RepetitionDialogs.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QVBoxLayout>

#include <limits>

#include "programs/tarkon/dialogs/deviceinfo/DeviceInfoModel.h"
#include "programs/tarkon/dialogs/deviceinfo/windows/DeviceInfoDialog.h"
#include "programs/tarkon/dialogs/deviceinfo/windows/SerialModeDialog.h"
#include "widgets/DialogButtons.h"
#include "widgets/RangeSpinBox.h"

namespace chainwindows {

namespace {

// Returns the OK button so that a form can enable and disable it; the button row goes in at the
// layout's current end, so this is called after the other contents are added.
QPushButton* AddOkCancel(QDialog* dialog, QVBoxLayout* layout)
{
    const widgets::OkCancel row = widgets::MakeOkCancel(dialog);
    layout->addWidget(row.box);
    return row.ok;
}

// The object name is what findChild looks a box up by. Without limits given, the box runs from 1
// to kMostRepetitions; a box that may hold 0 has to pass its own.
QSpinBox* RepetitionBox(QWidget* parent, int value, const char* name, int least = 1,
                        int most = chainview::RepetitionFields::kMostRepetitions)
{
    auto* box = new widgets::RangeSpinBox(parent, least, most);
    box->setObjectName(QString::fromLatin1(name));
    box->setValue(value);
    return box;
}

// False unless the text is a whole number the cable library can hold; an
// emptied field is 0.
bool ParseMilliseconds(const QString& text, unsigned long& value)
{
    if (text.isEmpty()) {
        value = 0;
        return true;
    }
    bool ok = false;
    // ok turns false for text that is no number and for one too large for 64 bits. The test after
    // it then narrows to unsigned int: 4294967295 passes, 4294967296 is refused. On refusal value
    // keeps what the caller put there.
    const qulonglong v = text.toULongLong(&ok);
    if (!ok || v > std::numeric_limits<unsigned int>::max())
        return false;
    value = static_cast<unsigned long>(v);
    return true;
}

// Holds the context by reference and the parent as a plain pointer, owning neither, so both must
// outlive it.
class WindowProjectDialogs : public chainview::ProjectDialogs {
public:
    WindowProjectDialogs(tarkon::ShellContext& context, QWidget* parent) : m_context(context), m_parent(parent) {}
    bool ProjectSettings(chainview::ProjectSettingsFields& fields) override
    {
        // The dialog gets a copy to work on, so nothing it changes before a Cancel can reach the
        // caller's fields.
        chainview::ProjectSettingsFields edited = fields;
        dialogwindows::CProjectSettingsDlg dialog(m_context, edited, m_parent);
        if (dialog.exec() != QDialog::Accepted)
            return false;
        fields = edited;
        return true;
    }
    bool SerialMode(chainview::SerialModeFields& fields) override
    {
        CSerialModeDlg dialog(fields, m_parent);
        if (dialog.exec() != QDialog::Accepted)
            return false;
        fields = dialog.Fields();
        return true;
    }
    bool RepetitiveDownload(chainview::RepetitionFields& fields) override
    {
        CRepetitiveDownloadDlg dialog(fields, m_parent);
        if (dialog.exec() != QDialog::Accepted)
            return false;
        fields = dialog.Fields();
        return true;
    }
    bool DelayOption(unsigned long& milliseconds) override
    {
        CDelayOptionDlg dialog(milliseconds, m_parent);
        if (dialog.exec() != QDialog::Accepted)
            return false;
        milliseconds = dialog.Milliseconds();
        return true;
    }

private:
    tarkon::ShellContext& m_context;
    QWidget* m_parent;
};

} // namespace

// The form's shape follows the optional parts of fields: delays brings the two delay boxes and the
// power check box, maxProcessCounter its own row, and either may come without the other. Controls
// not built stay null, which accept() and Fields() rely on.
CRepetitiveDownloadDlg::CRepetitiveDownloadDlg(const chainview::RepetitionFields& fields, QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Repetitive Download"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    m_repeat = RepetitionBox(this, fields.repeatCount, "repeatCount");
    // Made before the branch because both forms show it, under different labels; with delays its
    // upper limit is kMostStopOnErrorsWithDelays.
    m_stopOnError = RepetitionBox(this, fields.stopOnErrorCount, "stopOnErrorCount", 1,
                                  fields.delays ? chainview::RepetitionFields::kMostStopOnErrorsWithDelays
                                                : chainview::RepetitionFields::kMostRepetitions);
    form->addRow(QStringLiteral("Number of Repetitions:"), m_repeat);
    if (fields.delays) {
        form->addRow(QStringLiteral("Stop on Number of Errors:"), m_stopOnError);
        m_delayBetween = RepetitionBox(this, fields.delays->between, "delayBetween", 0,
                                       chainview::RepetitionFields::kMostDelay);
        m_delayAfterPowerOn = RepetitionBox(this, fields.delays->afterPowerOn, "delayAfterPowerOn", 0,
                                            chainview::RepetitionFields::kMostDelay);
        m_delayBetween->setSuffix(QStringLiteral(" milliseconds"));
        m_delayAfterPowerOn->setSuffix(QStringLiteral(" milliseconds"));
        form->addRow(QStringLiteral("Delay Time in between:"), m_delayBetween);
        form->addRow(QStringLiteral("Delay Time after Power On:"), m_delayAfterPowerOn);
        m_powerOff = new QCheckBox(QStringLiteral("Turn Off the Power between Delay"), this);
        m_powerOff->setObjectName(QStringLiteral("powerOff"));
        m_powerOff->setChecked(fields.delays->powerOff);
        form->addRow(m_powerOff);
    } else {
        form->addRow(QStringLiteral("Stop on Error Number:"), m_stopOnError);
    }
    if (fields.maxProcessCounter) {
        m_maxProcessCounter = RepetitionBox(this, *fields.maxProcessCounter, "maxProcessCounter", 0,
                                            chainview::RepetitionFields::kMostProcessCounter);
        form->addRow(QStringLiteral("Maximum Process Counter:"), m_maxProcessCounter);
    }
    layout->addLayout(form);
    // The returned button is not needed: OK stays enabled here and accept() does the refusing.
    AddOkCancel(this, layout);
}

void CRepetitiveDownloadDlg::accept()
{
    // As the form's data exchange does: the first number outside its range
    // is said, and the dialog stays open on it.
    for (QSpinBox* box : {m_repeat, m_stopOnError, m_delayBetween, m_delayAfterPowerOn, m_maxProcessCounter}) {
        // The cast is unchecked and holds only because RepetitionBox makes every one of these
        // boxes a RangeSpinBox. A null member stays null through it and is skipped.
        const auto* ranged = static_cast<widgets::RangeSpinBox*>(box);
        if (!ranged || ranged->InRange())
            continue;
        QMessageBox::warning(this, windowTitle(),
                             QStringLiteral("Please enter an integer between %1 and %2.")
                                 .arg(ranged->Least())
                                 .arg(ranged->Most()));
        box->setFocus();
        // With the whole number selected, the next typing replaces it.
        box->selectAll();
        return;
    }
    QDialog::accept();
}

// Mirrors the constructor: an optional part is set only if its controls exist, so a form opened
// without delays returns none.
chainview::RepetitionFields CRepetitiveDownloadDlg::Fields() const
{
    chainview::RepetitionFields fields;
    fields.repeatCount = m_repeat->value();
    fields.stopOnErrorCount = m_stopOnError->value();
    if (m_maxProcessCounter)
        fields.maxProcessCounter = m_maxProcessCounter->value();
    // One test covers three controls, as the constructor makes both delay boxes and the check box
    // together.
    if (m_delayBetween)
        fields.delays = chainview::RepetitionFields::Delays{m_delayBetween->value(), m_delayAfterPowerOn->value(),
                                                            m_powerOff->isChecked()};
    return fields;
}

CDelayOptionDlg::CDelayOptionDlg(unsigned long milliseconds, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Delay Option"));
    auto* layout = new QVBoxLayout(this);
    auto* group = new QGroupBox(QStringLiteral("Delay Option"), this);
    auto* row = new QHBoxLayout(group);
    m_edit = new QLineEdit(QString::number(milliseconds), group);
    m_edit->setObjectName(QStringLiteral("milliseconds"));
    m_edit->setAccessibleName(QStringLiteral("Milliseconds"));
    // Lets in up to ten digits, no sign or blank. Ten digits reach 9999999999, beyond the limit,
    // so ParseMilliseconds still has to judge the value.
    m_edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,10}")), m_edit));
    row->addWidget(m_edit, 1);
    row->addWidget(new QLabel(QStringLiteral("Milliseconds"), group));
    layout->addWidget(group);
    // Must be set before check first runs, since the lambda uses m_ok.
    m_ok = AddOkCancel(this, layout);
    const auto check = [this] {
        unsigned long v = 0;
        m_ok->setEnabled(ParseMilliseconds(m_edit->text(), v));
    };
    connect(m_edit, &QLineEdit::textChanged, this, check);
    // The starting text was set before the connection and raised no signal, so OK's first state is
    // worked out here.
    check();
}

// Text that does not parse gives 0, the same as an emptied field; the two can be told apart only
// by OK being disabled.
unsigned long CDelayOptionDlg::Milliseconds() const
{
    unsigned long v = 0;
    ParseMilliseconds(m_edit->text(), v);
    return v;
}

// The caller owns the result and must keep context and parent alive as long as it is used.
std::unique_ptr<chainview::ProjectDialogs> MakeWindowProjectDialogs(tarkon::ShellContext& context, QWidget* parent)
{
    return std::make_unique<WindowProjectDialogs>(context, parent);
}

} // namespace chainwindows
