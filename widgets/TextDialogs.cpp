/*
 * Builds and runs the modal Find, Replace and Go to dialogs of the text views. For Find and
 * Replace the view's method fills the dialog's public members from the editor or the stored
 * profile, calls Load to show them, runs the dialog, then calls Save and stores the values for the
 * next time. While a dialog is open its buttons work directly on the view's editor, and the
 * position members carry the state of the search from one click to the next. Go to keeps nothing
 * between two uses.
 */
#include "widgets/TextDialogs.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "widgets/DialogButtons.h"
#include "widgets/QtText.h"
#include "widgets/TextView.h"
#include "widgets/models/WidgetHost.h"

namespace widgets {

namespace {

// The label and the edit are made without a parent; they get one when the form joins the dialog's
// layout. The label is the edit's buddy, so its mnemonic moves the focus to the edit.
QLineEdit* LabelledEdit(QFormLayout* form, const QString& label, const QString& name)
{
    auto* edit = new QLineEdit;
    edit->setObjectName(name);
    auto* text = new QLabel(label);
    text->setBuddy(edit);
    // The mnemonic mark is taken out, so a screen reader gets "Find what:" and not "Fi&nd what:".
    edit->setAccessibleName(QString(label).remove(QLatin1Char('&')));
    form->addRow(text, edit);
    return edit;
}

QCheckBox* Check(const QString& text, const QString& name)
{
    auto* box = new QCheckBox(text);
    box->setObjectName(name);
    box->setAccessibleName(QString(text).remove(QLatin1Char('&')));
    return box;
}

// The row under the edits: the two match options beside a group of two
// radio buttons.
struct Options {
    QCheckBox *word, *matchCase;
    QRadioButton *first, *second;
};
Options AddOptions(QVBoxLayout* layout, const QString& title, const QString& first, const QString& firstName,
                   const QString& second, const QString& secondName)
{
    Options o;
    auto* row = new QHBoxLayout;
    auto* checks = new QVBoxLayout;
    o.word = Check(QStringLiteral("Match &whole word only"), QStringLiteral("wholeWord"));
    o.matchCase = Check(QStringLiteral("Match &case"), QStringLiteral("matchCase"));
    checks->addWidget(o.word);
    checks->addWidget(o.matchCase);
    row->addLayout(checks);
    auto* group = new QGroupBox(title);
    auto* radios = new QHBoxLayout(group);
    o.first = new QRadioButton(first);
    o.first->setObjectName(firstName);
    o.second = new QRadioButton(second);
    o.second->setObjectName(secondName);
    // With the group box as their common parent the two radio buttons exclude each other. Neither
    // is checked until the dialog's Load chooses one.
    radios->addWidget(o.first);
    radios->addWidget(o.second);
    row->addWidget(group);
    layout->addLayout(row);
    return o;
}

std::string CannotFind(const std::string& text)
{
    return "Cannot find string\"" + text + "\"";
}

std::uint32_t Flags(bool matchCase, bool wholeWord, bool up)
{
    // Each option sets its own bit and an option that is off adds 0, so any mix of the three goes
    // into one number.
    return (matchCase ? kFindMatchCase : 0) | (wholeWord ? kFindWholeWord : 0) | (up ? kFindUp : 0);
}

// The default button follows the first edit: enabled while it holds text.
void FollowEdit(QLineEdit* edit, QPushButton* button)
{
    const auto update = [edit, button] { button->setEnabled(!edit->text().isEmpty()); };
    // The button is the connection's context object, so the connection ends when the button is
    // destroyed.
    QObject::connect(edit, &QLineEdit::textChanged, button, update);
    // textChanged comes only on a change, so the first state, a disabled button beside an empty
    // edit, has to be set by hand.
    update();
}

} // namespace

// --- Find ---

CFindTextDlg::CFindTextDlg(CTextView& view, QWidget* parent) : QDialog(parent), m_view(view)
{
    setWindowTitle(QStringLiteral("Find"));
    setObjectName(QStringLiteral("FindDialog"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    m_edit = LabelledEdit(form, QStringLiteral("Fi&nd what:"), QStringLiteral("findWhat"));
    layout->addLayout(form);
    const Options options = AddOptions(layout, QStringLiteral("Direction"), QStringLiteral("&Up"), QStringLiteral("up"),
                                       QStringLiteral("&Down"), QStringLiteral("down"));
    m_word = options.word;
    m_case = options.matchCase;
    m_upButton = options.first;
    m_downButton = options.second;
    const OkCancel buttons = MakeOkCancel(this, QStringLiteral("&Find Next"), QStringLiteral("Cancel"), false);
    m_next = buttons.ok;
    layout->addWidget(buttons.box);
    // The box's accept leads to FindNext and not to QDialog::accept, so the dialog closes only
    // when FindNext itself accepts after a match.
    connect(buttons.box, &QDialogButtonBox::accepted, this, &CFindTextDlg::FindNext);
    connect(buttons.box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    FollowEdit(m_edit, m_next);
}

void CFindTextDlg::Load()
{
    // A changed text also sets the state of Find Next, through the connection made by FollowEdit.
    m_edit->setText(ToQt(m_text));
    m_case->setChecked(m_matchCase);
    m_word->setChecked(m_wholeWord);
    (m_up ? m_upButton : m_downButton)->setChecked(true);
    // With the old text selected, the first key typed replaces all of it.
    m_edit->selectAll();
}

void CFindTextDlg::Save()
{
    m_text = FromQt(m_edit->text());
    m_matchCase = m_case->isChecked();
    m_wholeWord = m_word->isChecked();
    m_up = m_upButton->isChecked();
}

void CFindTextDlg::FindNext()
{
    // The search below uses the members, so the controls are read into them first.
    Save();
    TextEditor& editor = m_view.Editor();
    TextPos found;
    if (editor.SearchText(m_text, m_searchPos, Flags(m_matchCase, m_wholeWord, m_up), true, found)) {
        editor.SelectChars(found, static_cast<int>(m_text.size()));
        accept();
        return;
    }
    m_view.Host().ShowMessageBox(CannotFind(m_text));
    // The dialog stays open after a failure, and the next click no longer starts from the cursor
    // position given by FindDialog.
    m_searchPos = TextPos{};
}

void CTextView::FindDialog()
{
    const std::string section = m_prefix + "\\Find";
    CFindTextDlg dialog(*this, this);
    // A search already made in this editor goes before the stored profile. The profile has no
    // entry for the direction, so a dialog filled from it searches down.
    if (m_editor.HaveSearch()) {
        const std::uint32_t flags = m_editor.LastSearchFlags();
        dialog.m_matchCase = flags & kFindMatchCase;
        dialog.m_wholeWord = flags & kFindWholeWord;
        dialog.m_up = flags & kFindUp;
        dialog.m_text = m_editor.LastSearchText();
    } else {
        dialog.m_matchCase = m_host.GetProfileInt(section, "MatchCase", 0) != 0;
        dialog.m_wholeWord = m_host.GetProfileInt(section, "WholeWord", 0) != 0;
        dialog.m_text = m_host.GetProfileString(section, "FindWhat", "");
    }
    TextPos s, e;
    m_editor.GetOrderedSelection(s, e);
    // Only a selection within one line is offered as the text to find; one over several lines
    // leaves the earlier text in place.
    if (!(s == e) && s.line == e.line)
        dialog.m_text = m_editor.SelectedText();
    dialog.m_searchPos = m_editor.GetCursorPos();
    dialog.Load();
    // The dialog takes the focus, and the view paints a selection without focus only while this is
    // set; without it a match would not be seen behind the dialog.
    m_editor.SetSelectionWithoutFocus(true);
    dialog.exec();
    // The result of exec is not looked at: a text typed before Cancel is remembered as well.
    dialog.Save();
    m_editor.SetSelectionWithoutFocus(false);
    m_editor.SetLastSearch(dialog.m_text, Flags(dialog.m_matchCase, dialog.m_wholeWord, dialog.m_up));
    m_host.WriteProfileInt(section, "MatchCase", dialog.m_matchCase ? 1 : 0);
    m_host.WriteProfileInt(section, "WholeWord", dialog.m_wholeWord ? 1 : 0);
    m_host.WriteProfileString(section, "FindWhat", dialog.m_text);
    viewport()->update();
}

// --- Replace ---

CReplaceTextDlg::CReplaceTextDlg(CEditView& view, QWidget* parent) : QDialog(parent), m_view(view)
{
    setWindowTitle(QStringLiteral("Replace"));
    setObjectName(QStringLiteral("ReplaceDialog"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    m_edit = LabelledEdit(form, QStringLiteral("Fi&nd what:"), QStringLiteral("findWhat"));
    m_with = LabelledEdit(form, QStringLiteral("Re&place with:"), QStringLiteral("replaceWith"));
    layout->addLayout(form);
    const Options options =
        AddOptions(layout, QStringLiteral("Replace in"), QStringLiteral("&Selection"), QStringLiteral("selection"),
                   QStringLiteral("Wh&ole file"), QStringLiteral("wholeFile"));
    m_word = options.word;
    m_case = options.matchCase;
    m_selection = options.first;
    m_whole = options.second;
    const OkCancel buttons = MakeOkCancel(this, QStringLiteral("&Find Next"), QStringLiteral("Cancel"), false);
    m_next = buttons.ok;
    // Buttons with the action role neither accept nor reject the box, so the dialog stays open
    // from one replacement to the next.
    QPushButton* replace =
        AddDialogButton(buttons.box, QStringLiteral("&Replace"), QStringLiteral("replace"), QDialogButtonBox::ActionRole);
    QPushButton* all = AddDialogButton(buttons.box, QStringLiteral("Replace &All"), QStringLiteral("replaceAll"),
                                       QDialogButtonBox::ActionRole);
    layout->addWidget(buttons.box);
    connect(m_next, &QPushButton::clicked, this, &CReplaceTextDlg::FindNext);
    connect(replace, &QPushButton::clicked, this, &CReplaceTextDlg::Replace);
    connect(all, &QPushButton::clicked, this, &CReplaceTextDlg::ReplaceAll);
    connect(buttons.box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    FollowEdit(m_edit, m_next);
}

void CReplaceTextDlg::Load()
{
    m_edit->setText(ToQt(m_text));
    m_with->setText(ToQt(m_replacement));
    m_case->setChecked(m_matchCase);
    m_word->setChecked(m_wholeWord);
    // Without a selection at the start there is no block to search, so that choice is greyed.
    m_selection->setEnabled(m_allowSelection);
    (m_scope == 0 ? m_selection : m_whole)->setChecked(true);
}

void CReplaceTextDlg::Save()
{
    m_text = FromQt(m_edit->text());
    m_replacement = FromQt(m_with->text());
    m_matchCase = m_case->isChecked();
    m_wholeWord = m_word->isChecked();
    m_scope = m_selection->isChecked() ? 0 : 1;
}

// Searches downwards from m_searchPos. A match is selected, becomes the new m_searchPos and sets
// m_found, which is what lets Replace and ReplaceAll overwrite the editor's selection.
bool CReplaceTextDlg::LookForNext()
{
    TextEditor& editor = m_view.Editor();
    const std::uint32_t flags = Flags(m_matchCase, m_wholeWord, false);
    TextPos found;
    bool ok = false;
    // An empty text is never searched for; it takes the same way out as a text that is not there.
    if (!m_text.empty())
        ok = m_scope == 1 ? editor.SearchText(m_text, m_searchPos, flags, false, found)
                          : editor.SearchTextInRange(m_text, m_searchPos, m_blockStart, m_blockEnd, flags, false, found);
    if (ok) {
        m_searchPos = found;
        editor.SelectChars(found, static_cast<int>(m_text.size()));
        m_found = true;
        return true;
    }
    m_view.Host().ShowMessageBox(CannotFind(m_text));
    // After a failure the next click starts over, at the top of the file or of the block.
    m_startPos = m_scope == 1 ? TextPos{} : m_blockStart;
    m_found = false;
    return false;
}

void CReplaceTextDlg::FindNext()
{
    Save();
    // One character past the start of the current match, so that the same one is not found again:
    // a match at 4 is followed by a search from 5.
    if (m_found)
        m_searchPos.ch += 1;
    else
        m_searchPos = m_startPos;
    LookForNext();
}

// The selected match becomes the replacement; the block's ends right of it
// on its line move with it.
void CReplaceTextDlg::ReplaceFound(bool mergeWithPrevious)
{
    const TextPos match = m_searchPos;
    m_view.Editor().ReplaceSelection(m_replacement, mergeWithPrevious);
    // Replacing "cat" by "tiger" gives 2, so a block that ended at character 20 of this line now
    // ends at 22 and still covers the same text.
    const int delta = static_cast<int>(m_replacement.size()) - static_cast<int>(m_text.size());
    if (m_allowSelection) {
        for (TextPos* p : {&m_blockStart, &m_blockEnd})
            if (p->line == match.line && p->ch > match.ch)
                p->ch += delta;
    }
    // The search goes on behind the inserted text. Replacing "a" by "aa" would otherwise find its
    // own result again and Replace All would not end.
    m_searchPos.ch += static_cast<int>(m_replacement.size());
}

void CReplaceTextDlg::Replace()
{
    Save();
    // Without a current match this click only searches, so the user sees a match before it is
    // replaced.
    if (m_found)
        ReplaceFound();
    else
        m_searchPos = m_startPos;
    LookForNext();
    m_view.viewport()->update();
}

void CReplaceTextDlg::ReplaceAll()
{
    Save();
    // A match already selected by an earlier click is replaced first; otherwise the first one is
    // looked for here.
    if (!m_found) {
        m_searchPos = m_startPos;
        LookForNext();
    }
    // LookForNext ends the loop by clearing m_found, so a finished run also shows the message that
    // nothing more was found. The first replacement is not merged with what came before it; the
    // later ones are passed as merged.
    for (bool first = true; m_found; first = false) {
        ReplaceFound(!first);
        LookForNext();
    }
    m_view.viewport()->update();
}

void CEditView::ReplaceDialog()
{
    const std::string section = ProfilePrefix() + "\\Replace";
    TextEditor& editor = Editor();
    CReplaceTextDlg dialog(*this, this);
    dialog.m_matchCase = Host().GetProfileInt(section, "MatchCase", 0) != 0;
    dialog.m_wholeWord = Host().GetProfileInt(section, "WholeWord", 0) != 0;
    dialog.m_text = Host().GetProfileString(section, "FindWhat", "");
    dialog.m_replacement = Host().GetProfileString(section, "ReplaceWith", "");
    if (editor.HasSelection()) {
        // The searches select their matches and so lose the user's selection; it is saved here and
        // restored after the dialog, also on Cancel.
        editor.SaveSelectionForReplace();
        TextPos s, e;
        editor.GetOrderedSelection(s, e);
        dialog.m_scope = 0;
        dialog.m_allowSelection = true;
        // The search starts at the top of the block and not at the cursor, which may stand at
        // either end of it.
        dialog.m_startPos = dialog.m_blockStart = s;
        dialog.m_blockEnd = e;
    } else {
        dialog.m_scope = 1;
        dialog.m_allowSelection = false;
        dialog.m_startPos = editor.GetCursorPos();
    }
    dialog.Load();
    editor.SetSelectionWithoutFocus(true);
    dialog.exec();
    dialog.Save();
    editor.SetSelectionWithoutFocus(false);
    editor.RestoreSavedSelection();
    Host().WriteProfileInt(section, "MatchCase", dialog.m_matchCase ? 1 : 0);
    Host().WriteProfileInt(section, "WholeWord", dialog.m_wholeWord ? 1 : 0);
    Host().WriteProfileString(section, "FindWhat", dialog.m_text);
    Host().WriteProfileString(section, "ReplaceWith", dialog.m_replacement);
    viewport()->update();
}

// --- Go to ---

CGoToLineDlg::CGoToLineDlg(CTextView& view, QWidget* parent) : QDialog(parent), m_view(view)
{
    setWindowTitle(QStringLiteral("Go to"));
    setObjectName(QStringLiteral("GoToDialog"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    m_edit = LabelledEdit(form, QStringLiteral("Go to what &line :"), QStringLiteral("line"));
    layout->addLayout(form);
    const OkCancel buttons = MakeOkCancel(this, QStringLiteral("&Go to"), QStringLiteral("Cancel"), false);
    m_ok = buttons.ok;
    layout->addWidget(buttons.box);
    connect(buttons.box, &QDialogButtonBox::accepted, this, &CGoToLineDlg::GoTo);
    connect(buttons.box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    FollowEdit(m_edit, m_ok);
}

void CGoToLineDlg::GoTo()
{
    const std::string text = FromQt(m_edit->text());
    // The text goes to the editor as typed. When the editor refuses it, the dialog stays open so
    // that the number can be corrected.
    if (m_view.Editor().GoToLine(text)) {
        accept();
        return;
    }
    m_view.Host().ShowMessageBox("Cannot find line" + text);
}

void CTextView::GoToDialog()
{
    CGoToLineDlg dialog(*this, this);
    dialog.exec();
    viewport()->update();
}

} // namespace widgets
