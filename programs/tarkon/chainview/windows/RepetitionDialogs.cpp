#include "programs/tarkon/chainview/windows/RepetitionDialogs.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QVBoxLayout>

#include <limits>

#include "widgets/DialogButtons.h"

namespace chainwindows {

namespace {

QPushButton* AddOkCancel(QDialog* dialog, QVBoxLayout* layout)
{
    const widgets::OkCancel row = widgets::MakeOkCancel(dialog);
    layout->addWidget(row.box);
    return row.ok;
}

QSpinBox* RepetitionBox(QWidget* parent, int value, const char* name, int least = 1,
                        int most = chainview::RepetitionFields::kMostRepetitions)
{
    auto* box = new QSpinBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setRange(least, most);
    box->setValue(value);
    return box;
}

// False unless the text is a whole number the cable library can hold.
bool ParseMilliseconds(const QString& text, unsigned long& value)
{
    bool ok = false;
    const qulonglong v = text.toULongLong(&ok);
    if (!ok || v > std::numeric_limits<unsigned int>::max())
        return false;
    value = static_cast<unsigned long>(v);
    return true;
}

class WindowProjectDialogs : public chainview::ProjectDialogs {
public:
    explicit WindowProjectDialogs(QWidget* parent) : m_parent(parent) {}
    bool ProjectSettings(chainview::ProjectSettingsFields&) override { return false; }
    bool SerialMode(chainview::SerialModeFields&) override { return false; }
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
    QWidget* m_parent;
};

} // namespace

CRepetitiveDownloadDlg::CRepetitiveDownloadDlg(const chainview::RepetitionFields& fields, QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Repetitive Download"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    m_repeat = RepetitionBox(this, fields.repeatCount, "repeatCount");
    m_stopOnError = RepetitionBox(this, fields.stopOnErrorCount, "stopOnErrorCount");
    form->addRow(QStringLiteral("Number of Repetitions:"), m_repeat);
    form->addRow(QStringLiteral("Stop on Error Number:"), m_stopOnError);
    if (fields.maxProcessCounter) {
        m_maxProcessCounter = RepetitionBox(this, *fields.maxProcessCounter, "maxProcessCounter", 0,
                                            chainview::RepetitionFields::kMostProcessCounter);
        form->addRow(QStringLiteral("Maximum Process Counter:"), m_maxProcessCounter);
    }
    layout->addLayout(form);
    AddOkCancel(this, layout);
}

chainview::RepetitionFields CRepetitiveDownloadDlg::Fields() const
{
    chainview::RepetitionFields fields;
    fields.repeatCount = m_repeat->value();
    fields.stopOnErrorCount = m_stopOnError->value();
    if (m_maxProcessCounter)
        fields.maxProcessCounter = m_maxProcessCounter->value();
    return fields;
}

CDelayOptionDlg::CDelayOptionDlg(unsigned long milliseconds, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Delay Option"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    m_edit = new QLineEdit(QString::number(milliseconds), this);
    m_edit->setObjectName(QStringLiteral("milliseconds"));
    m_edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,10}")), m_edit));
    form->addRow(QStringLiteral("Milliseconds"), m_edit);
    layout->addLayout(form);
    m_ok = AddOkCancel(this, layout);
    const auto check = [this] {
        unsigned long v = 0;
        m_ok->setEnabled(ParseMilliseconds(m_edit->text(), v));
    };
    connect(m_edit, &QLineEdit::textChanged, this, check);
    check();
}

unsigned long CDelayOptionDlg::Milliseconds() const
{
    unsigned long v = 0;
    ParseMilliseconds(m_edit->text(), v);
    return v;
}

std::unique_ptr<chainview::ProjectDialogs> MakeWindowProjectDialogs(QWidget* parent)
{
    return std::make_unique<WindowProjectDialogs>(parent);
}

} // namespace chainwindows
