#pragma once

#include <QDialog>

#include <string>

class QCheckBox;
class QComboBox;
class QRadioButton;

namespace promwright {

// Promwright's "Find Text" dialog: the text (its earlier texts kept in the
// box for the window's life), case, whole word and the direction. The main
// window owns one and searches the active document with what it holds.
class CFindDlg : public QDialog {
    Q_OBJECT
public:
    explicit CFindDlg(QWidget* parent = nullptr);

    // Runs the dialog; true when Find was pressed (the text then heads the
    // box's list).
    bool Run();
    std::string Text() const;
    bool MatchCase() const;
    bool WholeWord() const;
    bool Forward() const;

private:
    QComboBox* m_text;
    QCheckBox* m_case;
    QCheckBox* m_whole;
    QRadioButton* m_forward;
    QRadioButton* m_backward;
};

} // namespace promwright
