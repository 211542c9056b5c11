#include "programs/tarkon/shell/windows/QtKeyDialogs.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>
#include <cctype>

#include "base/Blanks.h"
#include "devicedb/DeviceInfo.h"
#include "devicedb/DeviceList.h"
#include "programs/tarkon/shell/ShellContext.h"
#include "programs/tarkon/shell/ShellUi.h"
#include "programs/tarkon/shell/data/KeyFiles.h"
#include "programs/tarkon/shell/data/KeyForm.h"
#include "programs/tarkon/shell/output/MessageSinks.h"
#include "rules/FamilyRules.h"
#include "rules/OperationRules.h"
#include "widgets/Controls.h"
#include "widgets/DialogButtons.h"
#include "widgets/GuiCall.h"
#include "widgets/DialogParts.h"
#include "widgets/QtText.h"

namespace {

constexpr int kHexForm = 0;
constexpr int kAsciiForm = 1;

bool Allowed(unsigned char c, int form)
{
    return form == kHexForm ? std::isxdigit(c) != 0 : c >= 0x20 && c < 0x7F;
}

std::string Upper(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return s;
}

QString BoxText(const std::string& text)
{
    QString shown = widgets::ToQt(text);
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return shown.trimmed();
}


} // namespace

CEraseFeatureRowDlg::CEraseFeatureRowDlg(const std::string& family, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("EraseFeatureRowDlg"));
    setWindowTitle(QStringLiteral("Erase Feature Row Options"));
    auto* layout = new QVBoxLayout(this);
    auto* prompt = new QLabel(QStringLiteral("A Password required to un-locked the Feature Row. Please select one of "
                                             "the following options:"),
                              this);
    prompt->setWordWrap(true);
    layout->addWidget(prompt);
    auto* group = new QButtonGroup(this);
    struct Choice {
        const char* text;
        const char* name;
        int value;
    };
    const Choice choices[] = {
        {"The Feature Row locked using the &Encryption Key", "lockedByEncryptionKey", engine::kLockedByEncryptionKey},
        {"The Feature Row locked using the &Flash Protection Key", "lockedByProtectKey", engine::kLockedByProtectKey},
        {"&Did not use the Feature Row Lock", "noFeatureRowLock", engine::kNoFeatureRowLock},
    };
    for (const Choice& c : choices) {
        auto* radio = new QRadioButton(QString::fromLatin1(c.text), this);
        radio->setObjectName(QString::fromLatin1(c.name));
        radio->setAccessibleName(radio->text().remove(QLatin1Char('&')));
        group->addButton(radio, c.value);
        layout->addWidget(radio);
    }
    group->button(engine::kNoFeatureRowLock)->setChecked(true);
    if (!family.empty() && IsJuvo2Family(family.c_str()))
        group->button(engine::kLockedByEncryptionKey)->setEnabled(false);
    connect(group, &QButtonGroup::idClicked, this, [this](int id) { m_nLockedBy = id; });
    layout->addWidget(widgets::MakeOkCancel(this).box);
}

CKeyFilePasswordDlg::CKeyFilePasswordDlg(const std::string& defaultPassword, bool singleEntry, QWidget* parent,
                                         const tarkon::KeyDialogLook& look)
    : widgets::CFilePasswordDlg(
          {"Encryption Key File User Password", "&Enter Password:", "&Re-enter Password:",
           "( Maximum 16 characters with case sensitive )", "&Hide/show Password"},
          defaultPassword, singleEntry,
          [singleEntry](const std::string& password, const std::string& again) {
              return tarkon::KeyFilePasswordProblem(password, again, singleEntry);
          },
          [this, title = look.boxTitle](const std::string& problem) {
              QMessageBox::information(this, widgets::ToQt(title), widgets::ToQt(problem));
          },
          parent)
{
}

namespace tarkon {

KeyEntryDialog::KeyEntryDialog(std::size_t bytes, std::string noun, QWidget* parent, const KeyDialogLook& look)
    : QDialog(parent), m_bytes(bytes), m_look(look), m_noun(std::move(noun))
{
    auto* layout = new QVBoxLayout(this);
    m_area = new QWidget(this);
    auto* form = new QFormLayout(m_area);
    form->setContentsMargins(0, 0, 0, 0);
    const std::string shortNoun = m_noun == "Flash Protection Key" ? "Protection Key" : m_noun;
    m_formatBox = new QComboBox(m_area);
    m_formatBox->setObjectName(QStringLiteral("format"));
    m_formatBox->addItems({QStringLiteral("Hexadecimal"), QStringLiteral("ASCII")});
    const char* names[2] = {"key", "keyAgain"};
    const std::string labels[3] = {shortNoun + " &Format:", "&Enter " + shortNoun + ":", "&Re-Enter " + shortNoun + ":"};
    auto addRow = [&](const std::string& label, QWidget* field) {
        auto* l = new QLabel(widgets::ToQt(label), m_area);
        l->setBuddy(field);
        field->setAccessibleName(l->text().remove(QLatin1Char('&')));
        form->addRow(l, field);
    };
    addRow(labels[0], m_formatBox);
    for (int i = 0; i < 2; ++i) {
        Field& f = m_fields[i];
        f.edit = new widgets::CKeyEdit(m_area);
        f.edit->setObjectName(QString::fromLatin1(names[i]));
        f.edit->SetBkColor(Qt::white);
        f.edit->SetTextColor(Qt::red);
        f.edit->setEchoMode(QLineEdit::Password);
        // Only the user's typing forgets the other form; the dialog's own
        // conversions set the text without this signal.
        connect(f.edit, &QLineEdit::textEdited, this, [this, &f] {
            f.rememberedHex.clear();
            f.rememberedAscii.clear();
            // A key typed over a loaded or saved one is no longer the file's.
            if (&f == &m_fields[0])
                ForgetKeyFile();
            Filter(f);
        });
        addRow(labels[i + 1], f.edit);
    }
    const std::string hideText = m_noun == "Encryption Key" ? "&Hide Encrytion Key" : "&Hide Protection Key";
    m_hide = new QCheckBox(widgets::ToQt(hideText), m_area);
    m_hide->setObjectName(QStringLiteral("hideKey"));
    m_hide->setAccessibleName(m_hide->text().remove(QLatin1Char('&')));
    m_hide->setChecked(true);
    connect(m_hide, &QCheckBox::toggled, this, &KeyEntryDialog::HideKey);
    form->addRow(m_hide);
    layout->addWidget(m_area);

    QDialogButtonBox* buttons = widgets::MakeOkCancel(this, QString(), QString(), false).box;
    m_buttons = buttons;
    QPushButton* apply =
        widgets::AddDialogButton(buttons, QStringLiteral("&Apply"), QStringLiteral("apply"), QDialogButtonBox::ActionRole);
    QPushButton* close =
        widgets::AddDialogButton(buttons, QStringLiteral("&Close"), QStringLiteral("close"), QDialogButtonBox::RejectRole);
    apply->setAutoDefault(false);
    close->setDefault(true);
    connect(apply, &QPushButton::clicked, this, &KeyEntryDialog::Apply);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    connect(m_formatBox, &QComboBox::currentIndexChanged, this, &KeyEntryDialog::SelectFormat);
    ShowForm(kAsciiForm);
}

void KeyEntryDialog::ShowForm(int format)
{
    m_format = format;
    const QSignalBlocker quiet(m_formatBox);
    m_formatBox->setCurrentIndex(format);
    const int limit = static_cast<int>(format == kHexForm ? m_bytes * 2 : m_bytes);
    for (Field& f : m_fields)
        f.edit->setMaxLength(limit);
    setWindowTitle(widgets::ToQt("Entering " + m_noun +
                                 (format == kHexForm ? " (Hexadecimal Format)" : " (ASCII Format)")));
}

void KeyEntryDialog::Preset(const std::string& key, int format, bool again)
{
    m_shown = format == kHexForm ? kHexForm : kAsciiForm;
    ShowForm(m_shown);
    if (key.empty())
        return;
    for (int i = 0; i < (again ? 2 : 1); ++i) {
        Field& f = m_fields[i];
        if (m_shown == kHexForm) {
            f.edit->setText(widgets::ToQt(key));
            continue;
        }
        // The stored key may hold bytes its ASCII form shows as ".".
        f.rememberedHex = key;
        f.edit->setText(widgets::ToQt(HexKeyToAscii(key, m_bytes)));
    }
}

void KeyEntryDialog::SelectFormat(int format)
{
    if (format < 0 || format == m_shown) {
        ShowForm(m_shown);
        return;
    }
    // A new limit cuts the text: read both before, write both after.
    const std::string texts[2] = {widgets::FromQt(m_fields[0].edit->text()), widgets::FromQt(m_fields[1].edit->text())};
    ShowForm(format);
    for (int i = 0; i < 2; ++i) {
        Field& f = m_fields[i];
        const std::string& text = texts[i];
        std::string shown;
        if (format == kHexForm) {
            f.rememberedAscii = text;
            shown = !f.rememberedHex.empty() ? f.rememberedHex : text.empty() ? "" : AsciiKeyToHex(text, m_bytes * 2);
        } else {
            f.rememberedHex = text;
            shown = !f.rememberedAscii.empty() ? f.rememberedAscii : text.empty() ? "" : HexKeyToAscii(text, m_bytes);
        }
        f.edit->setText(widgets::ToQt(shown));
    }
    m_shown = format;
}

void KeyEntryDialog::Filter(Field& field)
{
    const std::string text = widgets::FromQt(field.edit->text());
    const auto bad = std::find_if(text.begin(), text.end(),
                                  [this](char c) { return !Allowed(static_cast<unsigned char>(c), m_shown); });
    if (bad == text.end())
        return;
    field.edit->setText(widgets::ToQt(std::string(text.begin(), bad)));
    field.edit->end(false);
}

void KeyEntryDialog::HideKey(bool hide)
{
    for (Field& f : m_fields)
        f.edit->setEchoMode(hide ? QLineEdit::Password : QLineEdit::Normal);
}

void KeyEntryDialog::Refuse(const std::string& text, QWidget* focus)
{
    QMessageBox::information(this, widgets::ToQt(m_look.boxTitle), BoxText(text));
    if (focus)
        focus->setFocus();
}

void KeyEntryDialog::Apply()
{
    std::string key = widgets::FromQt(m_fields[0].edit->text());
    std::string again = widgets::FromQt(m_fields[1].edit->text());
    if (key.empty())
        return Refuse("Please Enter the " + m_noun, m_fields[0].edit);
    if (again.empty())
        return Refuse("Please Re-Enter the " + m_noun, m_fields[1].edit);
    if (key != again) {
        if (m_shown == kHexForm) {
            key = Upper(key);
            again = Upper(again);
        }
        if (key != again)
            return Refuse("The two entered " + m_noun + " did not match.", m_fields[0].edit);
    }
    std::string result;
    if (!m_fields[0].rememberedHex.empty())
        result = m_fields[0].rememberedHex;
    else if (m_shown == kAsciiForm)
        result = AsciiKeyToHex(key, m_bytes * 2);
    else
        result = key;
    // A short hexadecimal key would be filled with zero bits the user never
    // typed; the ASCII form's filler is its own "." (a zero byte).
    const std::size_t digits = m_bytes * 2;
    const bool allHex = std::all_of(result.begin(), result.end(), [](char c) { return Allowed(c, kHexForm); });
    if (result.size() != digits || !allHex)
        return Refuse("The " + m_noun + " must have " + std::to_string(digits) + " hexadecimal digits.",
                      m_fields[0].edit);
    if (!AcceptMore())
        return;
    // The protection key locks with group 2 of the feature row operations,
    // the encryption key with group 1.
    if (m_context && IsFeatureRowLockOperation(m_operation.c_str()) == (m_bytes == 8 ? 2 : 1)) {
        const char* kind = m_bytes == 8 ? "protection key in a Protection Key (.key)"
                                        : "encryption key in a Encryption Key (.bek)";
        if (m_keyFile.empty()) {
            if (DisplayYesNoBox(*m_context, std::string("Do you want to save the ") + kind +
                                                " file?\r\nThe file will be required to un-lock the feature row latter.\r\n"))
                SaveToFile();
        } else {
            DisplayMessage(*m_context, "Note: This " + m_keyFile +
                                           " file will be required to un-lock the feature row latter.\r\n");
        }
    }
    m_keyVersion = m_keyFile.empty() ? 0 : m_fileKeyVersion;
    // A Dunor device programs its key file's last round key.
    if (m_dunor && !m_lastRoundKey.empty()) {
        result = m_lastRoundKey;
        m_keyVersion = 1;
    }
    m_key = result;
    m_format = m_shown;
    accept();
}

void KeyEntryDialog::ForgetKeyFile()
{
    m_keyFile.clear();
    m_keyFilePassword.clear();
    m_lastRoundKey.clear();
    m_fileKeyVersion = 0;
}

void KeyEntryDialog::EnableKeyFiles(ShellContext& context, const std::string& device, bool dunor,
                                    const std::string& operation)
{
    m_context = &context;
    m_operation = operation;
    m_device = device;
    m_dunor = dunor;
    const bool protect = m_bytes == 8;
    QPushButton* load = widgets::AddDialogButton(m_buttons, QStringLiteral("&Load From File"),
                                                 QStringLiteral("loadFromFile"), QDialogButtonBox::ActionRole);
    QPushButton* save = widgets::AddDialogButton(m_buttons, QStringLiteral("&Save to File"), QStringLiteral("saveToFile"),
                                                 QDialogButtonBox::ActionRole);
    load->setAutoDefault(false);
    save->setAutoDefault(false);
    connect(load, &QPushButton::clicked, this, &KeyEntryDialog::LoadFromFile);
    connect(save, &QPushButton::clicked, this, &KeyEntryDialog::SaveToFile);

    auto* link = new widgets::CHyperLink(this);
    link->setObjectName(QStringLiteral("guide"));
    link->SetText("Advanced Security Configuration Usage Guide.");
    link->SetTextColor(QColor(0, 0, 255));
    link->SetHoverColor(QColor(255, 0, 0));
    const char* guide = protect || dunor ? "BrenvokDunor2_Advanced_Security.pdf" : "BrenvokRovip2S_Encryption.pdf";
    link->SetURL(context.g_strStartDir + "/documents/application notes/" + guide);
    link->setMinimumHeight(24);
    layout()->addWidget(link);

    const char* extension = protect ? "key" : "bek";
    chooseFile = [this, protect, extension](bool forSave) {
        const QString filter = QStringLiteral("Key File (*.%1)").arg(QLatin1String(extension));
        const QString title = forSave ? (protect ? QStringLiteral("Save as Flash Protection Key File")
                                                 : QStringLiteral("Save as Encryption key File"))
                                      : (protect ? QStringLiteral("Open Flash Protection Key File")
                                                 : QStringLiteral("Open Encryption key File"));
        QFileDialog dialog(this, title, QString(), filter);
        dialog.setDefaultSuffix(QLatin1String(extension));
        dialog.setAcceptMode(forSave ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        dialog.setFileMode(forSave ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
        // A file in use is refused before any question: Save to File asks.
        dialog.setOption(QFileDialog::DontConfirmOverwrite, forSave);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return std::string();
        return widgets::PathFromQt(dialog.selectedFiles().front());
    };
    askPassword = [this](bool singleEntry) -> std::optional<std::string> {
        CKeyFilePasswordDlg dialog(DefaultKeyFilePassword(*m_context), singleEntry, this, m_look);
        if (dialog.exec() != QDialog::Accepted)
            return std::nullopt;
        return dialog.m_strPassword;
    };
}

void KeyEntryDialog::LoadFromFile()
{
    ForgetKeyFile();
    const std::string path(bkit::TrimSpace(chooseFile(false)));
    if (path.empty())
        return;
    if (CheckKeyFile(*m_context, path.c_str()) < 0)
        return;
    const bool protect = m_bytes == 8;
    std::optional<std::string> password = askPassword(true);
    if (!password) {
        Refuse(protect ? "Password is required to load the Flash Protection Key."
                       : "Password is required to load the encryption Key.",
               nullptr);
        return;
    }
    std::string key, programmed;
    int mode = 0, form = kKeyFormHex;
    int rc = -1;
    if (protect) {
        rc = LoadFlashProtectionKeyFile(*m_context, path.c_str(), password->c_str(), key, &mode, &form);
    } else {
        // The fields show the key the user typed; a Dunor device programs
        // its last round key.
        rc = LoadEncryptionKeyFile(*m_context, path.c_str(), password->c_str(), m_dunor, programmed, key, &mode,
                                   &form);
    }
    if (rc < 0)
        return;
    if (m_dunor)
        m_lastRoundKey = programmed;
    ShowForm(kHexForm);
    m_shown = kHexForm;
    for (Field& f : m_fields) {
        f.edit->setText(widgets::ToQt(key));
        f.rememberedHex = key;
        f.rememberedAscii.clear();
    }
    if (form == kKeyFormAscii) {
        ShowForm(kAsciiForm);
        m_shown = kAsciiForm;
        for (Field& f : m_fields)
            f.edit->setText(widgets::ToQt(HexKeyToAscii(key, m_bytes)));
    }
    m_keyFile = path;
    m_keyFilePassword = *password;
    m_fileKeyVersion = mode;
}

void KeyEntryDialog::SaveToFile()
{
    ForgetKeyFile();
    const std::string path(bkit::TrimSpace(chooseFile(true)));
    if (path.empty() || !KeyFileTargetAccepted(*m_context, path))
        return;
    const std::string key = widgets::FromQt(m_fields[0].edit->text());
    const std::string again = widgets::FromQt(m_fields[1].edit->text());
    if (key.empty())
        return Refuse("Please Enter the " + m_noun, m_fields[0].edit);
    if (again.empty())
        return Refuse("Please Re-Enter the " + m_noun, m_fields[1].edit);
    if (key != again)
        return Refuse("The two entered " + m_noun + " did not match.", m_fields[0].edit);
    std::string digits;
    if (m_shown == kHexForm)
        digits = key;
    else
        digits = !m_fields[0].rememberedHex.empty() ? m_fields[0].rememberedHex : AsciiKeyToHex(key, m_bytes * 2);
    const bool protect = m_bytes == 8;
    std::optional<std::string> password = askPassword(false);
    if (!password) {
        Refuse(protect ? "Password is required to save the Flash Protection Key."
                       : "Password is required to save the encryption Key.",
               nullptr);
        return;
    }
    const int format = protect ? (m_shown == kHexForm ? 0x44 : 0x04) : (m_shown == kHexForm ? 0x41 : 0x01);
    const int rc = protect ? SaveFlashProtectionKeyFile(*m_context, path.c_str(), digits, format, m_device,
                                                        password->c_str())
                           : SaveEncryptionKeyFile(*m_context, path.c_str(), digits, format, m_device, m_dunor,
                                                   password->c_str());
    if (rc == 0) {
        m_keyFile = path;
        m_keyFilePassword = *password;
    }
}

} // namespace tarkon

CFlashProtectKeyDlg::CFlashProtectKeyDlg(const std::string& device, const std::string& operation,
                                         const engine::ProtectKeyPreset& preset, QWidget* parent,
                                         const tarkon::KeyDialogLook& look)
    : KeyEntryDialog(8, "Flash Protection Key", parent, look)
{
    (void)operation; // it decides on offering a key file, with the files (EnableKeyFiles)
    setObjectName(QStringLiteral("FlashProtectKeyDlg"));
    setAccessibleDescription(widgets::ToQt(device));
    // Without a stored key the dialog's own preset: the default key in ASCII.
    if (preset.key.empty())
        Preset(kDefaultProtectKey, 1, true);
    else
        Preset(preset.key, preset.display.value_or(1), true);
}

CEncryptionKeyDlg::CEncryptionKeyDlg(const std::string& device, const std::string& operation,
                                     const engine::EncryptionKeyPreset& preset, bool dunor, QWidget* parent,
                                     const tarkon::KeyDialogLook& look)
    : KeyEntryDialog(16, "Encryption Key", parent, look)
{
    setObjectName(QStringLiteral("EncryptionKeyDlg"));
    setAccessibleDescription(widgets::ToQt(device));
    Preset(preset.key, preset.display.value_or(1), true);

    auto* form = qobject_cast<QFormLayout*>(KeyArea()->layout());
    m_lock = new QCheckBox(QStringLiteral("Programming &Key Lock"), KeyArea());
    m_lock->setObjectName(QStringLiteral("keyLock"));
    m_lock->setAccessibleName(QStringLiteral("Programming Key Lock"));
    form->addRow(m_lock);
    m_prompt = new QLabel(
        QStringLiteral("Are you sure want to program the Key Lock? Please type \"yes\" on the box below."), KeyArea());
    m_prompt->setWordWrap(true);
    form->addRow(m_prompt);
    m_confirm = new QLineEdit(KeyArea());
    m_confirm->setObjectName(QStringLiteral("lockConfirm"));
    m_confirmLabel = new QLabel(QStringLiteral("&Type \"yes\" to confirm:"), KeyArea());
    m_confirmLabel->setBuddy(m_confirm);
    m_confirm->setAccessibleName(QStringLiteral("Type \"yes\" to confirm:"));
    form->addRow(m_confirmLabel, m_confirm);
    connect(m_lock, &QCheckBox::toggled, this, &CEncryptionKeyDlg::ShowLockConfirmation);

    // Verifying a key never programs its lock.
    if (std::string(bkit::TrimSpace(operation)) == "Security Verify Encryption Key") {
        m_lock->setChecked(false);
        m_lock->setEnabled(false);
        ShowLockConfirmation(false);
        return;
    }
    // A Dunor device always locks its key: nothing to confirm.
    if (dunor) {
        m_lock->setChecked(true);
        m_lock->setEnabled(false);
        ShowLockConfirmation(false);
        m_confirm->setText(QStringLiteral("yes"));
        return;
    }
    m_lock->setChecked(preset.lock);
    ShowLockConfirmation(preset.lock);
    if (preset.lock && !preset.lockConfirmation.empty())
        m_confirm->setText(QStringLiteral("yes"));
}

bool CEncryptionKeyDlg::KeyLock() const
{
    return m_lock->isChecked();
}

void CEncryptionKeyDlg::ShowLockConfirmation(bool on)
{
    m_prompt->setEnabled(on);
    m_confirm->setEnabled(on);
    m_confirmLabel->setEnabled(on);
}

bool CEncryptionKeyDlg::AcceptMore()
{
    if (!m_lock->isChecked())
        return true;
    if (m_confirm->text().trimmed().toLower() == QLatin1String("yes"))
        return true;
    Refuse("Are you sure want to program the Key Lock?\r\nPlease type \"yes\" to confirm.\r\nOtherwise uncheck the "
           "Program Key Lock Option.",
           m_confirm);
    return false;
}

namespace tarkon {

QtKeyDialogs::QtKeyDialogs(QWidget* parent, std::function<bool(const std::string&)> isDunor, ShellContext* context,
                           KeyDialogLook look)
    : m_parent(parent), m_isDunor(std::move(isDunor)), m_context(context), m_look(std::move(look))
{
}

std::optional<int> QtKeyDialogs::EraseFeatureRowOptions(const std::string& family)
{
    std::optional<int> choice;
    widgets::CallOnGui(*this, [&] {
        CEraseFeatureRowDlg dialog(family, m_parent);
        if (dialog.exec() == QDialog::Accepted)
            choice = dialog.LockedBy();
    });
    return choice;
}

std::optional<engine::ProtectKeyEntry> QtKeyDialogs::FlashProtectKey(const std::string& device,
                                                                     const std::string& operation)
{
    return FlashProtectKey(device, operation, engine::ProtectKeyPreset{});
}

std::optional<engine::ProtectKeyEntry> QtKeyDialogs::FlashProtectKey(const std::string& device,
                                                                     const std::string& operation,
                                                                     const engine::ProtectKeyPreset& preset)
{
    std::optional<engine::ProtectKeyEntry> entry;
    widgets::CallOnGui(*this, [&] {
        engine::ProtectKeyPreset shown = preset;
        if (shown.key.empty() && m_context) {
            // The configured default key, in ASCII as the built-in one.
            shown.key = DefaultFlashProtectKey(*m_context);
            shown.display = shown.key == kBuiltInProtectKey ? 1 : 0;
        }
        CFlashProtectKeyDlg dialog(device, operation, shown, m_parent, m_look);
        if (m_context)
            dialog.EnableKeyFiles(*m_context, device, false, operation);
        if (dialog.exec() == QDialog::Accepted)
            entry = engine::ProtectKeyEntry{dialog.Key(), dialog.KeyFormat()};
    });
    return entry;
}

std::optional<engine::EncryptionKeyEntry> QtKeyDialogs::EncryptionKey(const std::string& device,
                                                                      const std::string& operation)
{
    // Opened without presets, the dialog asks to confirm the key lock.
    engine::EncryptionKeyPreset preset;
    preset.lock = true;
    return EncryptionKey(device, operation, preset);
}

std::optional<engine::EncryptionKeyEntry> QtKeyDialogs::EncryptionKey(const std::string& device,
                                                                      const std::string& operation,
                                                                      const engine::EncryptionKeyPreset& preset)
{
    std::optional<engine::EncryptionKeyEntry> entry;
    widgets::CallOnGui(*this, [&] {
        const bool dunor = m_isDunor && m_isDunor(device);
        CEncryptionKeyDlg dialog(device, operation, preset, dunor, m_parent, m_look);
        if (m_context)
            dialog.EnableKeyFiles(*m_context, device, dunor, operation);
        if (dialog.exec() != QDialog::Accepted)
            return;
        engine::EncryptionKeyEntry e;
        e.key = dialog.Key();
        e.version = dialog.KeyVersion();
        e.display = dialog.KeyFormat();
        e.lock = dialog.KeyLock() ? 1 : 0;
        e.keyFile = dialog.KeyFile();
        e.keyFilePassword = dialog.KeyFilePassword();
        entry = e;
    });
    return entry;
}

std::unique_ptr<engine::KeyDialogs> MakeWindowKeyDialogs(QWidget* parent, ShellContext* context,
                                                         const KeyDialogLook& look)
{
    if (!context)
        return std::make_unique<QtKeyDialogs>(parent, nullptr, nullptr, look);
    // Looked up while the run's worker waits, so the database stays as it is.
    // The openers hand the device's name; a code name is taken too.
    return std::make_unique<QtKeyDialogs>(parent, [context](const std::string& device) {
        const DeviceList* db = context->g_pDeviceList.get();
        const DeviceInfo* info = db ? db->GetDeviceWithName(device.c_str()) : nullptr;
        if (!info && db)
            info = db->GetDeviceWithCodeName(device.c_str());
        return info != nullptr && IsDunorFamily(info->GetFamily()) != 0;
    }, context, look);
}

} // namespace tarkon
