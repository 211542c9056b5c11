/*
 * Runs a dialog over a list of page records. Pages, list and wizard mode are set first; Build then
 * makes the window once, from exec or from the first accepted page change. Page changes from the
 * list, the buttons and the program meet in SetActivePage, which tells both pages, turns the stack
 * and refreshes the buttons. Handlers that end the dialog do so through done, with the button's id
 * as the result.
 */
#include "widgets/OptionSheet.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "widgets/HelpKeys.h"
#include "widgets/Lists.h"
#include "widgets/QtText.h"

namespace widgets {

COptionSheet::COptionSheet(const std::string& caption, int firstPage, QWidget* parent)
    : QDialog(parent), m_caption(caption), m_firstPage(firstPage)
{
    setObjectName(QStringLiteral("optionSheet"));
}

COptionSheet::~COptionSheet() = default;

// The index returned is the page's place in m_pages. Pages must be added before Build, which reads
// the records once to fill the list and the stack.
int COptionSheet::AddRootPage(COptionPage* page)
{
    m_pages.push_back({page, nullptr, true});
    return static_cast<int>(m_pages.size()) - 1;
}

int COptionSheet::AddPage(COptionPage* page, COptionPage* parent)
{
    m_pages.push_back({page, parent, false});
    return static_cast<int>(m_pages.size()) - 1;
}

void COptionSheet::SetNotify(COptionListBox* list) { m_list = list; }

void COptionSheet::SetTitle(const std::string& text, unsigned style)
{
    m_caption = (style & 0x1) ? "Options for " + text : text;
    setWindowTitle(ToQt(m_caption));
}

// Must come before Build, which picks the buttons and leaves out the page list by this bit.
void COptionSheet::SetWizardMode(int frameless)
{
    m_style |= kWizard;
    if (frameless == 1)
        m_style |= 0x40;
}

COptionPage* COptionSheet::GetPage(int index) const
{
    return index >= 0 && index < GetPageCount() ? m_pages[static_cast<std::size_t>(index)].page : nullptr;
}

int COptionSheet::GetPageIndex(const COptionPage* page) const
{
    for (int i = 0; i < GetPageCount(); ++i)
        if (m_pages[static_cast<std::size_t>(i)].page == page)
            return i;
    return -1;
}

int COptionSheet::GetActiveIndex() const { return m_active ? GetPageIndex(m_active) : -1; }

QPushButton* COptionSheet::Button(int id) const
{
    for (const auto& [bid, button] : m_buttons)
        if (bid == id)
            return button;
    return nullptr;
}

void COptionSheet::AddButton(QHBoxLayout* row, const char* text, int id, const char* name)
{
    auto* button = new QPushButton(QString::fromLatin1(text), this);
    button->setObjectName(QString::fromLatin1(name));
    button->setAutoDefault(false);
    button->setAccessibleName(button->text().remove(QLatin1Char('&')));
    row->addWidget(button);
    m_buttons.emplace_back(id, button);
    connect(button, &QPushButton::clicked, this, [this, id] {
        switch (id) {
        case QDialog::Accepted: OnOK(); break;
        case QDialog::Rejected: OnCancel(); break;
        case kBack: OnBack(); break;
        case kNext: OnNext(); break;
        case kFinish: OnFinish(); break;
        case 9: OnHelp(); break;
        default: break;
        }
    });
}

void COptionSheet::Build()
{
    if (m_built)
        return;
    // Set before the work, since SetActivePage below calls Build again; otherwise the two would
    // recurse.
    m_built = true;
    if (!m_caption.empty())
        setWindowTitle(ToQt(m_caption));
    auto* outer = new QVBoxLayout(this);
    auto* body = new QHBoxLayout;
    outer->addLayout(body, 1);
    if (!IsWizard() && m_list) {
        m_list->setParent(this);
        m_list->setFixedWidth(m_listWidth);
        for (const Record& r : m_pages) {
            if (r.root)
                m_list->AddPage(r.page);
        }
        // Children go in after the roots, so a root parent is in the list even when its child was
        // added to the sheet first.
        for (const Record& r : m_pages) {
            if (!r.root)
                m_list->AddChildPage(r.page, r.parent);
        }
        // Hooked up after the list is filled: SetActivePage needs m_stack, which is made further
        // down.
        m_list->selectionChanging = [this](COptionPage* to) { return SetActivePage(to); };
        connect(m_list, &QListWidget::currentRowChanged, this, [this](int) {
            COptionPage* page = m_list->GetSelectedPage();
            // Keeps a page that selectionChanging has already activated from being activated
            // twice.
            if (page && page != m_active)
                SetActivePage(page);
        });
        body->addWidget(m_list);
    }
    m_stack = new QStackedWidget(this);
    m_stack->setObjectName(QStringLiteral("pages"));
    for (const Record& r : m_pages)
        m_stack->addWidget(r.page);
    body->addWidget(m_stack, 1);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    // Back comes after the pages in the tab order, and their controls
    // take every letter of it (Browse, Address, Description, Package).
    if (IsWizard()) {
        AddButton(row, "< Back", kBack, "back");
        AddButton(row, "&Next >", kNext, "next");
        AddButton(row, "&Finish", kFinish, "finish");
        Button(kFinish)->setVisible((m_style & 0x10) != 0);
    } else {
        AddButton(row, "< Back", kBack, "back");
        AddButton(row, "OK", QDialog::Accepted, "ok");
        Button(QDialog::Accepted)->setDefault(true);
    }
    AddButton(row, "Cancel", QDialog::Rejected, "cancel");
    if (m_style & kHelpButton)
        AddButton(row, "&Help", 9, "help");
    outer->addLayout(row);
    SetActivePage(m_firstPage);
    SetModified(false);
}

void COptionSheet::OnHelp() { ShowHelp(this); }

int COptionSheet::exec()
{
    Build();
    return QDialog::exec();
}

bool COptionSheet::SetActivePage(int index)
{
    COptionPage* page = GetPage(index);
    return page && SetActivePage(page);
}

// A page that was not added is refused before anything changes. If this call builds the window,
// Build activates the first page, which then hears OnSetActive and OnKillActive before another
// page shows.
bool COptionSheet::SetActivePage(COptionPage* page)
{
    if (!page || GetPageIndex(page) < 0)
        return false;
    Build();
    if (m_active && m_active != page)
        m_active->OnKillActive();
    if (!page->IsCreated())
        page->SetCreated(true);
    // m_active still names the previous page while this hook runs.
    page->OnSetActive();
    m_active = page;
    m_stack->setCurrentWidget(page);
    if (m_list) {
        // Selecting the row would raise currentRowChanged and lead back into this method.
        const QSignalBlocker block(m_list);
        m_list->SelectPage(page);
    }
    UpdateButtons();
    return true;
}

void COptionSheet::SetModified(bool modified)
{
    m_modified = modified;
    UpdateButtons();
}

void COptionSheet::UpdateButtons()
{
    if (IsWizard()) {
        const int index = GetActiveIndex();
        // With three pages, Next is enabled at index 0 and 1 and disabled at 2; with no active
        // page both buttons are disabled.
        if (QPushButton* next = Button(kNext))
            next->setEnabled(index >= 0 && index < GetPageCount() - 1);
        if (QPushButton* back = Button(kBack))
            back->setEnabled(index > 0);
    } else if (QPushButton* ok = Button(QDialog::Accepted)) {
        ok->setEnabled(!m_modified);
    }
}

void COptionSheet::OnOK()
{
    SetActivePage(0);
    done(QDialog::Accepted);
}

void COptionSheet::OnCancel()
{
    // Two passes: the pages are asked before the first is reset, so a refusal from a later page
    // leaves the earlier ones as they were.
    for (const Record& r : m_pages)
        if (!r.page->OnQueryCancel())
            return;
    for (const Record& r : m_pages)
        r.page->OnReset();
    done(QDialog::Rejected);
}

void COptionSheet::OnBack()
{
    SetActivePage(0);
    done(kBack);
}

void COptionSheet::OnNext()
{
    const QPushButton* next = Button(kNext);
    if (!next || !next->isEnabled() || !m_active)
        return;
    // Zero moves to the following page, a positive result is the index to go to, and a negative
    // one stays. From page 1, a 0 leads to page 2 and a 4 to page 4.
    const int r = m_active->OnWizardNext();
    if (r == 0)
        SetActivePage(GetActiveIndex() + 1);
    else if (r > 0)
        SetActivePage(r);
}

void COptionSheet::OnFinish()
{
    // The first page that refuses keeps the dialog open; pages before it have already had their
    // OnWizardFinish.
    for (const Record& r : m_pages)
        if (!r.page->OnWizardFinish())
            return;
    done(kFinish);
}

} // namespace widgets
