#pragma once

#include <QDialog>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "programs/tarkon/engine/ChainEngine.h"
#include "programs/tarkon/shell/ShellUi.h"
#include "widgets/FilePasswordDialog.h"

class QCheckBox;
class QDialogButtonBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace widgets {
class CKeyEdit;
}

namespace tarkon {

// What one program's key dialogs carry of their own: the caption of the
// boxes they show.
struct KeyDialogLook {
    std::string boxTitle = kProgramTitle;
};

} // namespace tarkon

// "Erase Feature Row Options": how the feature row about to be erased was
// locked. The encryption-key choice is disabled for a Juvo2 family.
class CEraseFeatureRowDlg : public QDialog {
    Q_OBJECT
public:
    CEraseFeatureRowDlg(const std::string& family, QWidget* parent = nullptr);
    // The choice (engine::FeatureRowLock); read after OK.
    int LockedBy() const { return m_nLockedBy; }

private:
    int m_nLockedBy = engine::kNoFeatureRowLock;
};

namespace tarkon {
struct ShellContext;
}

// "Encryption Key File User Password": the password of a key file, typed
// twice to write one and once to read one; the default password preset.
class CKeyFilePasswordDlg : public widgets::CFilePasswordDlg {
    Q_OBJECT
public:
    CKeyFilePasswordDlg(const std::string& defaultPassword, bool singleEntry, QWidget* parent = nullptr,
                        const tarkon::KeyDialogLook& look = {});
};

namespace tarkon {

// A key typed twice, in hexadecimal or ASCII form, optionally hidden. The
// form can be switched back and forth without losing bytes the ASCII form
// cannot show: each field remembers its other form until the user types in
// it. OK hands back the key as hexadecimal digits of the full key length.
class KeyEntryDialog : public QDialog {
    Q_OBJECT
public:
    // The key as hexadecimal digits; read after OK.
    std::string Key() const { return m_key; }
    // 0 hexadecimal, 1 ASCII: the form the key was entered in.
    int KeyFormat() const { return m_format; }
    // "&Load From File" and "&Save to File" of key files (".key" for the
    // flash protection key, ".bek" for the encryption key) and the link to
    // the security guide. device: the name in a written file's header;
    // an operation that locks the feature row with this key offers to save
    // it on Apply, since unlocking needs the file.
    void EnableKeyFiles(ShellContext& context, const std::string& device, bool dunor,
                        const std::string& operation = {});
    // The file a button works on (save: a file to write); empty for Cancel.
    std::function<std::string(bool save)> chooseFile;
    // The password of a key file; none for Cancel.
    std::function<std::optional<std::string>(bool singleEntry)> askPassword;
    // The key file loaded or saved last, and its password as typed; empty
    // after any other attempt and once the user types in the key field.
    const std::string& KeyFile() const { return m_keyFile; }
    const std::string& KeyFilePassword() const { return m_keyFilePassword; }
    // 0 for a typed key; the loaded file's key version; 1 when Key() is a
    // Dunor-family device's last round key from its key file.
    int KeyVersion() const { return m_keyVersion; }

protected:
    // bytes: the key's length; noun: "Flash Protection Key" ...
    KeyEntryDialog(std::size_t bytes, std::string noun, QWidget* parent, const KeyDialogLook& look);
    // Shows key (hexadecimal; empty: none) in the form format; again: the
    // re-entry field shows it too.
    void Preset(const std::string& key, int format, bool again);
    // The checks of OK that come after the key's own; false keeps it open.
    virtual bool AcceptMore() { return true; }
    void Refuse(const std::string& text, QWidget* focus);
    QWidget* KeyArea() const { return m_area; }

private:
    struct Field {
        widgets::CKeyEdit* edit = nullptr;
        std::string rememberedHex;
        std::string rememberedAscii;
    };
    void SelectFormat(int format);
    void ShowForm(int format);
    void Filter(Field& field);
    void HideKey(bool hide);
    void Apply();
    void LoadFromFile();
    void SaveToFile();
    // The link between the shown key and a key file.
    void ForgetKeyFile();

    std::size_t m_bytes;
    KeyDialogLook m_look;
    ShellContext* m_context = nullptr;
    std::string m_device;
    std::string m_operation;
    bool m_dunor = false;
    std::string m_keyFile;
    std::string m_keyFilePassword;
    // A Dunor-family device's last round key, as its loaded key file holds it.
    std::string m_lastRoundKey;
    int m_fileKeyVersion = 0;
    int m_keyVersion = 0;
    QDialogButtonBox* m_buttons = nullptr;
    std::string m_noun;
    QWidget* m_area = nullptr;
    QComboBox* m_formatBox = nullptr;
    Field m_fields[2];
    QCheckBox* m_hide = nullptr;
    int m_shown = 1; // the form the fields hold now
    int m_format = 1;
    std::string m_key;
};

} // namespace tarkon

// "Flash Protection Key Setup": a 64-bit key, 16 hexadecimal digits or 8
// ASCII characters.
class CFlashProtectKeyDlg : public tarkon::KeyEntryDialog {
    Q_OBJECT
public:
    // The key shown first when none is stored.
    static constexpr const char* kDefaultProtectKey = "A3D0917BE62C58F1";
    CFlashProtectKeyDlg(const std::string& device, const std::string& operation,
                        const engine::ProtectKeyPreset& preset, QWidget* parent = nullptr,
                        const tarkon::KeyDialogLook& look = {});
};

// "Entering Encryption Key": a 128-bit key, 32 hexadecimal digits or 16
// ASCII characters, and whether the key lock is programmed (which the user
// confirms by typing "yes"; a Dunor-family device always programs it).
class CEncryptionKeyDlg : public tarkon::KeyEntryDialog {
    Q_OBJECT
public:
    CEncryptionKeyDlg(const std::string& device, const std::string& operation,
                      const engine::EncryptionKeyPreset& preset, bool dunor = false, QWidget* parent = nullptr,
                      const tarkon::KeyDialogLook& look = {});
    bool KeyLock() const;

protected:
    bool AcceptMore() override;

private:
    void ShowLockConfirmation(bool on);

    QCheckBox* m_lock = nullptr;
    QLabel* m_prompt = nullptr;
    QLabel* m_confirmLabel = nullptr;
    QLineEdit* m_confirm = nullptr;
};

namespace tarkon {

struct ShellContext;

// The engine's key dialogs as Qt windows. Made on the GUI thread; the engine
// calls it from its worker: each dialog runs on the GUI thread while the
// worker waits.
class QtKeyDialogs : public QObject, public engine::KeyDialogs {
    Q_OBJECT
public:
    // isDunor: whether a device (by its name) belongs to a Dunor family;
    // none: no device does.
    explicit QtKeyDialogs(QWidget* parent, std::function<bool(const std::string&)> isDunor = {},
                          ShellContext* context = nullptr, KeyDialogLook look = {});

    std::optional<int> EraseFeatureRowOptions(const std::string& family) override;
    std::optional<engine::ProtectKeyEntry> FlashProtectKey(const std::string& device,
                                                           const std::string& operation) override;
    std::optional<engine::EncryptionKeyEntry> EncryptionKey(const std::string& device,
                                                            const std::string& operation) override;
    std::optional<engine::ProtectKeyEntry> FlashProtectKey(const std::string& device, const std::string& operation,
                                                           const engine::ProtectKeyPreset& preset) override;
    std::optional<engine::EncryptionKeyEntry> EncryptionKey(const std::string& device, const std::string& operation,
                                                            const engine::EncryptionKeyPreset& preset) override;

private:
    QPointer<QWidget> m_parent;
    std::function<bool(const std::string&)> m_isDunor;
    ShellContext* m_context;
    KeyDialogLook m_look;
};

// The key dialogs a chain window hands to its ChainEngine; call it on the GUI
// thread, parent owning the dialogs' placement. context: the device database
// that tells a device's family (null: none); look: the program's own.
std::unique_ptr<engine::KeyDialogs> MakeWindowKeyDialogs(QWidget* parent, ShellContext* context = nullptr,
                                                         const KeyDialogLook& look = {});

} // namespace tarkon
