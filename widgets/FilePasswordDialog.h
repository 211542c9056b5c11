#pragma once

#include <QDialog>

#include <functional>
#include <string>

class QLineEdit;

namespace widgets {

// The password of a key file: typed twice to write one, once to read one,
// the default password preset and hidden until "Hide" is turned off. The
// programs give their own texts and their rule for what OK refuses.
class CFilePasswordDlg : public QDialog {
    Q_OBJECT
public:
    struct Texts {
        std::string caption;
        std::string enter;     // the first field's label
        std::string again;     // the second's (typed twice only)
        std::string note;      // under the fields; empty: none
        std::string hide;      // the check box
    };
    // What OK refuses (a text said through report; empty: accepted).
    using Rule = std::function<std::string(const std::string& password, const std::string& again)>;

    CFilePasswordDlg(const Texts& texts, const std::string& preset, bool singleEntry, Rule rule,
                     std::function<void(const std::string&)> report, QWidget* parent = nullptr);
    // Read after OK.
    std::string m_strPassword;

private:
    void Ok();
    QLineEdit* m_password = nullptr;
    QLineEdit* m_again = nullptr;
    Rule m_rule;
    std::function<void(const std::string&)> m_report;
};

} // namespace widgets
