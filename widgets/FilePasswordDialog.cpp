#include "widgets/FilePasswordDialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "widgets/DialogButtons.h"
#include "widgets/QtText.h"

namespace widgets {

CFilePasswordDlg::CFilePasswordDlg(const Texts& texts, const std::string& preset, bool singleEntry, Rule rule,
                                   std::function<void(const std::string&)> report, QWidget* parent)
    : QDialog(parent), m_strPassword(preset), m_rule(std::move(rule)), m_report(std::move(report))
{
    setObjectName(QStringLiteral("KeyFilePasswordDlg"));
    setWindowTitle(ToQt(texts.caption));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    layout->addLayout(form);
    const auto field = [&](const std::string& label, const char* name) {
        auto* edit = new QLineEdit(ToQt(preset), this);
        edit->setObjectName(QString::fromLatin1(name));
        edit->setEchoMode(QLineEdit::Password);
        edit->setMaxLength(16);
        auto* l = new QLabel(ToQt(label), this);
        l->setBuddy(edit);
        edit->setAccessibleName(l->text().remove(QLatin1Char('&')));
        form->addRow(l, edit);
        return edit;
    };
    m_password = field(texts.enter, "password");
    m_again = field(texts.again, "passwordAgain");
    if (singleEntry)
        form->setRowVisible(m_again, false);
    if (!texts.note.empty())
        form->addRow(new QLabel(ToQt(texts.note), this));
    auto* hide = new QCheckBox(ToQt(texts.hide), this);
    hide->setObjectName(QStringLiteral("hidePassword"));
    hide->setAccessibleName(ToQt(texts.hide).remove(QLatin1Char('&')));
    hide->setChecked(true);
    form->addRow(hide);
    connect(hide, &QCheckBox::toggled, this, [this](bool on) {
        for (QLineEdit* e : {m_password, m_again})
            e->setEchoMode(on ? QLineEdit::Password : QLineEdit::Normal);
    });
    auto* buttons = MakeOkCancel(this, QStringLiteral("&OK"), QStringLiteral("&Cancel"), false).box;
    connect(buttons, &QDialogButtonBox::accepted, this, &CFilePasswordDlg::Ok);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

void CFilePasswordDlg::Ok()
{
    const std::string password = FromQt(m_password->text());
    const std::string again = m_again->isVisibleTo(this) ? FromQt(m_again->text()) : std::string();
    const std::string problem = m_rule ? m_rule(password, again) : std::string();
    if (!problem.empty()) {
        if (m_report)
            m_report(problem);
        return;
    }
    m_strPassword = password;
    accept();
}

} // namespace widgets
