#pragma once

#include <QDialog>

#include "programs/promwright/app/EncryptionKeys.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class PromwrightMainWindow;

namespace promwright {

// "Encryption Key Setup": the key typed in hexadecimal (32 digits) or
// ASCII (16 characters), hidden or shown, converted between the forms,
// loaded from or saved to a key file; OK keeps a typed key only once it
// is in a file. The steps are EncryptionKeyModel's.
class CEncryptionKeyDlg : public QDialog, private KeyFilePrompts {
    Q_OBJECT
public:
    CEncryptionKeyDlg(PromwrightMainWindow& window, bool hexForm, QWidget* parent = nullptr);
    EncryptionKeyModel& Model() { return m_model; }
    // Fills the format box and runs the dialog; 1 for OK.
    int Run();
    // The same filling without running (the screens show it so).
    void Prepare();

private:
    std::optional<std::string> AskPassword(bool saving) override;
    void SetForm(bool ascii);
    void FromModel();

    PromwrightMainWindow& m_window;
    EncryptionKeyModel m_model;
    QLineEdit* m_edit;
    QCheckBox* m_hide;
    QComboBox* m_format;
};

} // namespace promwright
