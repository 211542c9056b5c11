/*
 * Asks for a search text and its options, and keeps them in its own widgets between runs. The
 * caller reads Text(), MatchCase(), WholeWord() and Forward() after Run() returns true. Cancelling
 * does not restore earlier values: the getters then report whatever was last entered. Run() also
 * maintains the list of earlier texts, newest first.
 */
#include "programs/promwright/windows/FindDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include "programs/promwright/windows/SplashScreen.h"
#include "widgets/DialogButtons.h"
#include "widgets/QtText.h"

namespace promwright {

CFindDlg::CFindDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FindTextDlg"));
    setWindowTitle(QStringLiteral("Find Text"));
    setWindowIcon(PromwrightIcon());
    auto* grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("FindTextDlgLayout"));
    grid->setContentsMargins(5, 5, 5, 5);
    grid->setSpacing(6);
    auto* label = new QLabel(QStringLiteral("Fin&d what:"), this);
    label->setObjectName(QStringLiteral("TextLabel1"));
    m_text = new QComboBox(this);
    m_text->setObjectName(QStringLiteral("cmb_findText"));
    m_text->setEditable(true);
    m_text->setDuplicatesEnabled(false);
    // The box adds nothing by itself when Enter is pressed; Run() alone decides what enters the
    // list and where.
    m_text->setInsertPolicy(QComboBox::NoInsert);
    m_text->setAccessibleName(QStringLiteral("Find what:"));
    m_text->setMinimumWidth(220);
    label->setBuddy(m_text);
    m_case = new QCheckBox(QStringLiteral("Match &case"), this);
    m_case->setObjectName(QStringLiteral("chk_useCase"));
    m_whole = new QCheckBox(QStringLiteral("Match &whole word only"), this);
    m_whole->setObjectName(QStringLiteral("chk_wholeWord"));
    auto* direction = new QGroupBox(QStringLiteral("Direction"), this);
    direction->setObjectName(QStringLiteral("ButtonGroup1"));
    auto* dirLayout = new QVBoxLayout(direction);
    dirLayout->setContentsMargins(11, 11, 11, 11);
    dirLayout->setSpacing(6);
    m_forward = new QRadioButton(QStringLiteral("Search &Forward"), direction);
    m_forward->setObjectName(QStringLiteral("rad_findUp"));
    m_backward = new QRadioButton(QStringLiteral("Search &Backward"), direction);
    m_backward->setObjectName(QStringLiteral("rad_findDown"));
    // Radio buttons with the same parent exclude each other, so one of the two is checked from
    // here on and Forward() needs to look at this one only.
    m_forward->setChecked(true);
    dirLayout->addWidget(m_forward);
    dirLayout->addWidget(m_backward);
    // Search Forward comes first in the tab order and keeps F.
    auto buttons = widgets::MakeOkCancel(this, QStringLiteral("F&ind"), QStringLiteral("Cancel"));
    buttons.box->setOrientation(Qt::Vertical);

    grid->addWidget(label, 0, 0);
    grid->addWidget(m_text, 0, 1, 1, 3);
    grid->addWidget(m_case, 1, 0, 1, 2);
    grid->addWidget(m_whole, 2, 0, 1, 2);
    grid->addWidget(direction, 1, 2, 3, 1);
    grid->addWidget(buttons.box, 1, 3, 3, 1, Qt::AlignTop);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(3, 1);
    setTabOrder(m_text, m_case);
    setTabOrder(m_case, m_whole);
    setTabOrder(m_whole, m_forward);
    setTabOrder(m_forward, buttons.ok);
    setTabOrder(buttons.ok, buttons.cancel);
}

bool CFindDlg::Run()
{
    // The previous text is selected whole, so typing replaces it and Enter searches for it again.
    m_text->setFocus();
    m_text->lineEdit()->selectAll();
    if (exec() != QDialog::Accepted)
        return false;
    // Taken as a copy before the list changes, because removing the current entry can alter the
    // edit line.
    const QString text = m_text->currentText();
    // An empty text is not stored, yet Run() still returns true, so the caller may get an empty
    // Text().
    if (!text.isEmpty()) {
        // Case counts here, so "rom" and "ROM" are kept as two entries.
        const int at = m_text->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
        // Index 0 means the text already heads the list, and -1 that it is new. With A, B, C in
        // the list, finding C gives 2: it is removed and inserted in front, leaving C, A, B. The
        // old entry must go by hand, since the box's ban on duplicates does not cover
        // insertItem().
        if (at != 0) {
            if (at > 0)
                m_text->removeItem(at);
            m_text->insertItem(0, text);
        }
        // Inserting in front shifts the current index along with its old entry, so the new head is
        // selected explicitly.
        m_text->setCurrentIndex(0);
    }
    return true;
}

// Reads the edit line, not a list entry, so it also gives a text that was typed but never stored.
std::string CFindDlg::Text() const
{
    return widgets::FromQt(m_text->currentText());
}

bool CFindDlg::MatchCase() const
{
    return m_case->isChecked();
}

bool CFindDlg::WholeWord() const
{
    return m_whole->isChecked();
}

bool CFindDlg::Forward() const
{
    return m_forward->isChecked();
}

} // namespace promwright
