#pragma once

#include <QDialog>

#include <string>

#include "widgets/models/TextBuffer.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace widgets {

class CEditView;
class CTextView;

// Find (modal): the text, match case, whole word and the direction; Find
// Next selects the match and closes, or says that there is none and stays.
class CFindTextDlg : public QDialog {
    Q_OBJECT
public:
    explicit CFindTextDlg(CTextView& view, QWidget* parent = nullptr);

    std::string m_text;
    bool m_matchCase = false, m_wholeWord = false, m_up = false;
    TextPos m_searchPos;

    // The controls from the members, and back.
    void Load();
    void Save();
    void FindNext();

private:
    CTextView& m_view;
    QLineEdit* m_edit;
    QCheckBox *m_case, *m_word;
    QRadioButton *m_upButton, *m_downButton;
    QPushButton* m_next;
};

// Replace (modal): always forwards, in the whole file or in the selection
// the view had; the first Replace only finds, each further one replaces the
// selected match and finds the next; Replace All replaces up to the failed
// search.
class CReplaceTextDlg : public QDialog {
    Q_OBJECT
public:
    explicit CReplaceTextDlg(CEditView& view, QWidget* parent = nullptr);

    std::string m_text, m_replacement;
    bool m_matchCase = false, m_wholeWord = false;
    int m_scope = 1; // 0 the selection, 1 the whole file
    bool m_allowSelection = true;
    TextPos m_startPos, m_blockStart, m_blockEnd, m_searchPos;
    bool m_found = false;

    void Load();
    void Save();
    void FindNext();
    void Replace();
    void ReplaceAll();

private:
    bool LookForNext();
    void ReplaceFound(bool mergeWithPrevious = false);

    CEditView& m_view;
    QLineEdit *m_edit, *m_with;
    QCheckBox *m_case, *m_word;
    QRadioButton *m_selection, *m_whole;
    QPushButton* m_next;
};

// Go to (modal): a line number from 1; a line that is not there is said.
class CGoToLineDlg : public QDialog {
    Q_OBJECT
public:
    explicit CGoToLineDlg(CTextView& view, QWidget* parent = nullptr);
    void GoTo();

private:
    CTextView& m_view;
    QLineEdit* m_edit;
    QPushButton* m_ok;
};

} // namespace widgets
