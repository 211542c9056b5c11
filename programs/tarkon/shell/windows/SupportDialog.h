#pragma once

#include <QDialog>

#include <functional>
#include <string>
#include <vector>

class QFormLayout;
class QLineEdit;
class QPlainTextEdit;

namespace tarkon {

struct ShellContext;

// The support request: the user's details, the report files and a
// description, sent as a mail with the files zipped (through the mail
// client when there is one, else over SMTP on a worker) or saved as a zip.
class COnLineAssistanceDlg : public QDialog {
    Q_OBJECT
public:
    COnLineAssistanceDlg(ShellContext& context, const std::string& chainFile, QWidget* parent = nullptr);

    // Where Save As and Attachments ask for a path; a file dialog unless set.
    std::function<std::string()> chooseSaveFile;
    std::function<std::string()> chooseAttachment;

    void OnSend();
    void OnSaveAs();
    void OnQuit();
    void OnAttachments();
    const std::vector<std::string>& Attachments() const { return m_attachments; }

private:
    QLineEdit* Field(const char* name, const char* label, const char* key);
    void ShowAttachments();
    bool CheckFields();
    void Message(const std::string& text);
    void RunAside(const std::function<void()>& work);

    ShellContext& m_context;
    std::vector<std::string> m_attachments;
    bool m_useMailClient = false;
    bool m_waiting = false; // a Send is under way
    QLineEdit* m_server = nullptr;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_email = nullptr;
    QLineEdit* m_company = nullptr;
    QLineEdit* m_phone = nullptr;
    QLineEdit* m_to = nullptr;
    QLineEdit* m_subject = nullptr;
    QLineEdit* m_files = nullptr;
    QPlainTextEdit* m_description = nullptr;
    QFormLayout* m_form = nullptr;
};

} // namespace tarkon
