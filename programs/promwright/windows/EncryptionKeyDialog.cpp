/*
 * Lets the user type, convert or load an encryption key, with EncryptionKeyModel doing the work
 * and the widgets only mirroring it. The OK, Load and format handlers copy the edit line into the
 * model's editText, call one model step and, unless OK succeeds, write the result back through
 * FromModel(). The format box is empty until Prepare() has run, which Run() sees to. The dialog
 * also hands itself to the model as the one to ask for a key file's password.
 */
#include "programs/promwright/windows/EncryptionKeyDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

#include "programs/promwright/app/MessageSinks.h"
#include "programs/promwright/app/PromwrightMainWindow.h"
#include "widgets/DialogButtons.h"
#include "widgets/FilePasswordDialog.h"
#include "widgets/QtText.h"

namespace promwright {

CEncryptionKeyDlg::CEncryptionKeyDlg(PromwrightMainWindow& window, bool hexForm, QWidget* parent)
    : QDialog(parent), m_window(window), m_model(window, *this, hexForm)
{
    setObjectName(QStringLiteral("CEncryptionKeyDlg"));
    setWindowTitle(QStringLiteral("Encryption Key Setup"));
    setSizeGripEnabled(true);
    auto* grid = new QGridLayout(this);
    auto* label = new QLabel(QStringLiteral("Encryption &Key:"), this);
    m_edit = new QLineEdit(this);
    m_edit->setObjectName(QStringLiteral("m_pKeyEdit"));
    m_edit->setEchoMode(QLineEdit::Password);
    // Wide enough for 32 digits or their hidden dots.
    m_edit->setMinimumWidth(m_edit->fontMetrics().horizontalAdvance(QString(33, QChar(0x25CF))));
    label->setBuddy(m_edit);
    m_edit->setAccessibleName(QStringLiteral("Encryption Key"));
    m_hide = new QCheckBox(QStringLiteral("&Hide Encryption Key"), this);
    m_hide->setObjectName(QStringLiteral("m_HideShowCheckBox"));
    auto* formatLabel = new QLabel(QStringLiteral("Encryption Key &Format:"), this);
    m_format = new QComboBox(this);
    m_format->setObjectName(QStringLiteral("m_pEncryptionKeyCombo"));
    formatLabel->setBuddy(m_format);
    m_format->setAccessibleName(QStringLiteral("Encryption Key Format"));
    auto buttons = widgets::MakeOkCancel(this, QStringLiteral("&OK"), QStringLiteral("&Cancel"), false);
    QPushButton* load = widgets::AddDialogButton(buttons.box, QStringLiteral("&Load From File"),
                                                QStringLiteral("m_pEncryptionFileLoad"), QDialogButtonBox::ActionRole);
    grid->addWidget(label, 0, 0);
    grid->addWidget(m_edit, 1, 0);
    grid->addWidget(m_hide, 2, 0);
    grid->addWidget(formatLabel, 3, 0);
    grid->addWidget(m_format, 4, 0);
    grid->addWidget(buttons.box, 0, 1, 5, 1);
    // The dialog closes only when the model accepts the key. Otherwise it stays open and shows the
    // model's state, which the attempt may have changed.
    connect(buttons.box, &QDialogButtonBox::accepted, this, [this] {
        m_model.editText = widgets::FromQt(m_edit->text());
        if (m_model.Ok())
            accept();
        else
            FromModel();
    });
    connect(buttons.box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // The typed text goes to the model before loading, since FromModel() afterwards overwrites the
    // edit line with whatever editText then holds.
    connect(load, &QPushButton::clicked, this, [this] {
        m_model.editText = widgets::FromQt(m_edit->text());
        m_model.Load();
        FromModel();
    });
    connect(m_hide, &QCheckBox::toggled, this,
            [this](bool on) { m_edit->setEchoMode(on ? QLineEdit::Password : QLineEdit::Normal); });
    // activated comes only from a choice by the user, so setCurrentText() in FromModel() does not
    // start another conversion. The choice is compared by its text because Prepare() varies the
    // order of the entries.
    connect(m_format, qOverload<int>(&QComboBox::activated), this, [this] {
        m_model.editText = widgets::FromQt(m_edit->text());
        m_model.ChangeFormat(m_format->currentText() == QStringLiteral("ASCII"));
        FromModel();
    });
}

// Sets what the edit line takes. Both limits describe a key of 16 bytes: 16 characters in ASCII,
// or 32 hexadecimal digits at two per byte. ASCII has no validator, so that characters other than
// digits can be typed.
void CEncryptionKeyDlg::SetForm(bool ascii)
{
    if (ascii) {
        m_edit->setValidator(nullptr);
        m_edit->setMaxLength(16);
    } else {
        m_edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9A-Fa-f]*")), m_edit));
        m_edit->setMaxLength(32);
    }
}

void CEncryptionKeyDlg::FromModel()
{
    // The limit must be set before the text: with the ASCII limit of 16 still in force, a key
    // converted to 32 digits would be cut to its first 16.
    SetForm(!m_model.hexForm);
    m_format->setCurrentText(m_model.asciiChosen ? QStringLiteral("ASCII") : QStringLiteral("Hexadecimal"));
    m_edit->setText(widgets::ToQt(m_model.editText));
}

int CEncryptionKeyDlg::Run()
{
    Prepare();
    return exec() == QDialog::Accepted ? 1 : 0;
}

// Brings the dialog to its starting state; it may be called again, since the format box is cleared
// before it is filled. The form the model starts in is listed first, and FromModel() comes last
// because it shows the fields set just before it.
void CEncryptionKeyDlg::Prepare()
{
    m_format->clear();
    if (m_model.hexForm)
        m_format->addItems({QStringLiteral("Hexadecimal"), QStringLiteral("ASCII")});
    else
        m_format->addItems({QStringLiteral("ASCII"), QStringLiteral("Hexadecimal")});
    m_model.asciiChosen = !m_model.hexForm;
    m_model.editText = m_model.keyText;
    // The box is built unchecked while the edit line already hides its text; checking it brings
    // the two into step. On a later call it also hides a key that the user had left visible.
    m_hide->setChecked(true);
    FromModel();
}

// Asks for a key file's password, offering the one from the ini file as a preset. The argument is
// ignored, so saving and loading get the same prompt. Cancelling gives nullopt, which the caller
// can tell from any string.
std::optional<std::string> CEncryptionKeyDlg::AskPassword(bool)
{
    const std::string preset = m_window.GetIniFile().GetValue("Encryption", "Default Password", "QUOLDRAXPYN");
    widgets::CFilePasswordDlg dialog(
        {"Encryption File Password", "&Password (Maximum 16 characters- Case sensitive)", "", "", "&Hide password"},
        preset, true,
        [](const std::string& password, const std::string&) {
            // An empty password yields a message; any other yields an empty string, meaning no
            // problem.
            return password.empty() ? std::string("Please enter the Password.") : std::string();
        },
        [](const std::string& problem) { WarnAndLog(problem.c_str()); }, this);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.m_strPassword;
}

} // namespace promwright
