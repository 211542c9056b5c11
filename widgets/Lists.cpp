/*
 * Puts plain models behind Qt widgets: a list with actions, a pair of lists that trade items, a
 * read-only text view and a page list. In the action list an edit goes to the model first, then
 * Show rebuilds the rows from it and UpdateButtons applies the button rules. The user's own
 * selection travels the other way, from the widget into the model through TakeSelection. The page
 * list is likewise rebuilt from its entries, with the page pointer kept in each row's item data.
 * The text view keeps either a parsed document or a plain string and draws whichever is current in
 * Render.
 */
#include "widgets/Lists.h"

#include <QAbstractButton>
#include <QMouseEvent>
#include <QTextBlock>
#include <QTextCursor>
#include <QVBoxLayout>

#include "widgets/Pictures.h"
#include "widgets/QtText.h"

namespace widgets {

// The search covers all descendants of the parent, not only its direct children. A null parent
// counts as not found, and on failure m_button stays as it was.
bool CListButton::Connect(const QString& name, QWidget* parent)
{
    QAbstractButton* button = parent ? parent->findChild<QAbstractButton*>(name) : nullptr;
    if (!button)
        return false;
    m_button = button;
    // This object is the connection's context, so the link ends when the CListButton is destroyed.
    // A null m_action is passed on as it is, just as the list's double click does to get the
    // default action.
    connect(button, &QAbstractButton::clicked, this, [this] { m_list.RunAction(m_action); });
    return true;
}

CActionListBox::CActionListBox(QWidget* parent, bool multipleSelection)
    : QListWidget(parent), m_model(multipleSelection)
{
    // The model is built from the same flag, so widget and model agree on whether several items
    // can be selected.
    setSelectionMode(multipleSelection ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
    connect(this, &QListWidget::itemSelectionChanged, this, [this] {
        // Show selects rows too and would land here; the guard keeps a half-filled widget from
        // being written back into the model.
        if (!m_showing)
            TakeSelection();
    });
    connect(this, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        // The selection is first cut down to the double-clicked row, so rows selected earlier, say
        // with Ctrl held, take no part in the action.
        m_model.Deselect(-1);
        m_model.Select(row(item));
        // RunAction ends in Show, which deletes the widget's items, so item must not be used after
        // this call.
        RunAction(nullptr);
    });
}

// Rebuilds every row, so that widget row i is always model index i; TakeSelection and the double
// click count on that. Item pointers do not survive a call.
void CActionListBox::Show()
{
    m_showing = true;
    clear();
    for (int i = 0; i < m_model.GetCount(); ++i) {
        auto* item = new QListWidgetItem(ToQt(m_model.Item(i).text), this);
        // The constructor has already put the item into the list, which setSelected needs in order
        // to have an effect.
        item->setSelected(m_model.Item(i).selected);
    }
    m_showing = false;
    UpdateButtons();
}

// Copies the selection row by row and then updates only the buttons; the rows are not rebuilt, as
// the widget already shows what the user did. The loop stops at the shorter of the two lists.
void CActionListBox::TakeSelection()
{
    for (int i = 0; i < count() && i < m_model.GetCount(); ++i) {
        if (item(i)->isSelected())
            m_model.Select(i);
        else
            m_model.Deselect(i);
    }
    UpdateButtons();
}

// The pattern for all edits here: change the model, rebuild the widget, return the index or count
// the model gave.
int CActionListBox::AddItem(const std::string& text, std::intptr_t data)
{
    const int index = m_model.AddItem(text, data);
    Show();
    return index;
}

int CActionListBox::InsertItem(int index, const std::string& text, std::intptr_t data)
{
    const int at = m_model.InsertItem(index, text, data);
    Show();
    return at;
}

int CActionListBox::DeleteItem(int index)
{
    const int left = m_model.DeleteItem(index);
    Show();
    return left;
}

void CActionListBox::SelectItem(int index)
{
    m_model.Select(index);
    Show();
}

// An index of -1 is how this code clears the whole selection.
void CActionListBox::DeselectItem(int index)
{
    m_model.Deselect(index);
    Show();
}

int CActionListBox::MoveUp(int index, bool reselect)
{
    const int to = m_model.MoveUp(index, reselect);
    Show();
    return to;
}

int CActionListBox::MoveDown(int index, bool reselect)
{
    const int to = m_model.MoveDown(index, reselect);
    Show();
    return to;
}

// Gives back the previous action so that a caller can restore it. The rows do not depend on the
// default action, so nothing is redrawn.
CListAction* CActionListBox::SetDefaultAction(CListAction* action)
{
    CListAction* old = m_model.GetDefaultAction();
    m_model.SetDefaultAction(action);
    return old;
}

// An action may change items as well as their selection, so the rows are rebuilt after each run.
void CActionListBox::RunAction(CListAction* action)
{
    m_model.RunAction(action);
    Show();
}

// The button stays the caller's. The link holds it in a QPointer, which turns null if the button
// is destroyed, and UpdateButtons then skips it.
void CActionListBox::LinkButton(QAbstractButton* button, std::uint32_t flags, int minimum)
{
    m_links.push_back({{flags, minimum}, button, nullptr});
    UpdateButtons();
}

bool CActionListBox::LinkButtonById(const QString& name, CListAction* action, std::uint32_t flags, int minimum)
{
    auto owned = std::make_unique<CListButton>(*this, action);
    const bool found = owned->Connect(name, parentWidget());
    // Braced initialisers run left to right, so Button() is read before owned is moved from;
    // swapping these two members would read through a null pointer.
    Link link{{flags, minimum}, owned->Button(), std::move(owned)};
    // The CListButton lives on the heap, so its address, which the click connection uses, stays
    // valid when m_links grows.
    m_links.push_back(std::move(link));
    UpdateButtons();
    return found;
}

void CActionListBox::UpdateButtons()
{
    for (Link& link : m_links) {
        if (link.button)
            link.button->setEnabled(m_model.ButtonEnabled(link.rule));
    }
}

CDualList::CDualList(QWidget*) {}

// Wires the lists crosswise: each one's default action moves items into the other's model. The
// actions belong to this object while the lists get plain pointers, so it must outlive any use of
// them. Both lists need a parent widget by now, since the buttons are looked up there.
void CDualList::Attach(QWidget*, CActionListBox* first, CActionListBox* second, const QString& firstButton,
                       const QString& secondButton)
{
    m_first = first;
    m_second = second;
    m_toSecond = std::make_unique<CListMoveAction>(second->Model());
    m_toFirst = std::make_unique<CListMoveAction>(first->Model());
    // The null action makes the button run the list's default action, set on the next line, so
    // button and double click do the same.
    first->LinkButtonById(firstButton, nullptr, 1 | 2, 1);
    first->SetDefaultAction(m_toSecond.get());
    second->LinkButtonById(secondButton, nullptr, 1 | 2, 1);
    second->SetDefaultAction(m_toFirst.get());
    // The other list shows what arrived, nothing selected.
    for (CActionListBox* list : {first, second}) {
        CActionListBox* other = list == first ? second : first;
        // Qt calls slots in the order they were connected. The list's own handlers were connected
        // earlier, so the items have already moved when this runs. The move wrote only to the
        // other list's model; DeselectItem also rebuilds that widget, which makes the new items
        // appear.
        QObject::connect(list, &CActionListBox::itemDoubleClicked, other, [other] { other->DeselectItem(-1); });
        for (QAbstractButton* b : list->parentWidget()->findChildren<QAbstractButton*>(list == first ? firstButton : secondButton))
            QObject::connect(b, &QAbstractButton::clicked, other, [other] { other->DeselectItem(-1); });
    }
}

CMarkupTextCtrl::CMarkupTextCtrl(QWidget* parent) : QTextEdit(parent)
{
    setObjectName(QStringLiteral("markupText"));
    setAccessibleName(QStringLiteral("Page text"));
    setReadOnly(true);
    setTextInteractionFlags(Qt::NoTextInteraction);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

bool CMarkupTextCtrl::LoadFromResource(unsigned id)
{
    // A new document replaces the old one even for an unknown id, so Render cannot show the
    // previous page again.
    m_doc = std::make_unique<CMarkupDoc>();
    const bool found = id == 865;
    if (found)
        m_doc->Parse(FpgaLoaderIntroductionPage());
    Render();
    return found;
}

bool CMarkupTextCtrl::SetMarkup(const std::string& text)
{
    m_doc = std::make_unique<CMarkupDoc>();
    m_doc->Parse(text);
    Render();
    return true;
}

bool CMarkupTextCtrl::SetPlainText(const std::string& text)
{
    // Dropping the document is what switches Render to plain text.
    m_doc.reset();
    m_plain = text;
    Render();
    return true;
}

void CMarkupTextCtrl::Render()
{
    clear();
    QTextCursor cursor(document());
    if (!m_doc) {
        QPalette p = palette();
        // Plain text takes the window colour as its background, while mark-up brings its own
        // below.
        p.setColor(QPalette::Base, palette().color(QPalette::Window));
        setPalette(p);
        cursor.insertText(ToQt(m_plain));
        return;
    }
    QPalette p = palette();
    p.setColor(QPalette::Base, FromColorRef(m_doc->GetBackColor()));
    setPalette(p);
    for (std::size_t i = 0; i < m_doc->GetLineCount(); ++i) {
        const CMarkupDoc::Line& line = m_doc->GetLine(i);
        QTextBlockFormat block;
        Qt::Alignment align = Qt::AlignLeft;
        // Qt aligns whole blocks while the mark-up flags single runs, so the first run with an
        // alignment flag decides for the line. Runs flagged none, Center, Right give a centred
        // line; with no flag at all it stays left.
        for (const auto& run : line) {
            const std::uint32_t a = run->m_nFlags & CMarkupRun::AlignMask;
            if (a) {
                align = a == CMarkupRun::Center ? Qt::AlignHCenter : a == CMarkupRun::Right ? Qt::AlignRight
                                                                                             : Qt::AlignLeft;
                break;
            }
        }
        block.setAlignment(align);
        // A cleared document still has one block. The first line reuses it, as inserting another
        // would leave an empty line at the top.
        if (i == 0)
            cursor.setBlockFormat(block);
        else
            cursor.insertBlock(block);
        for (const auto& run : line) {
            QTextCharFormat f;
            f.setFontWeight(run->m_nFlags & CMarkupRun::Bold ? QFont::Bold : QFont::Normal);
            f.setFontItalic(run->m_nFlags & CMarkupRun::Italic);
            f.setFontUnderline(run->m_nFlags & CMarkupRun::Underline);
            // Qt needs a point size above zero: a size of 0 becomes 1, and 500 becomes 400.
            f.setFontPointSize(std::clamp(run->m_nSize, 1, 400));
            f.setForeground(FromColorRef(run->m_crText));
            const std::string& face = run->m_strFace.empty() ? m_doc->GetFace() : run->m_strFace;
            // A face name too long for a font record is not set.
            if (face.size() < 32)
                f.setFontFamilies({ToQt(face)});
            cursor.insertText(ToQt(run->m_strText), f);
        }
    }
}

COptionPage::COptionPage(const std::string& title, QWidget* parent) : QWidget(parent), m_title(title) {}

// Any kind other than Markup is shown as plain text.
COptionPageStaticText::COptionPageStaticText(const std::string& title, const std::string& text, int kind,
                                             QWidget* parent)
    : COptionPage(title, parent), m_text(new CMarkupTextCtrl(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_text);
    if (kind == Markup)
        m_text->SetMarkup(text);
    else
        m_text->SetPlainText(text);
}

// An id without a page gives an empty text area, not an error.
COptionPageStaticText::COptionPageStaticText(const std::string& title, unsigned resourceId, QWidget* parent)
    : COptionPage(title, parent), m_text(new CMarkupTextCtrl(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_text);
    m_text->LoadFromResource(resourceId);
}

COptionListBox::COptionListBox(QWidget* parent) : QListWidget(parent)
{
    setObjectName(QStringLiteral("pageList"));
    setAccessibleName(QStringLiteral("Pages"));
    setSelectionMode(QAbstractItemView::SingleSelection);
}

void COptionListBox::Show()
{
    // Read before clear(), which deletes the item that holds the page pointer.
    COptionPage* selected = GetSelectedPage();
    clear();
    for (const auto& e : m_pages.Entries()) {
        auto* item = new QListWidgetItem(ToQt(e.page->GetTitle()), this);
        // Stored as void* made from a COptionPage*; the readers must cast back to exactly that
        // type.
        item->setData(Qt::UserRole, QVariant::fromValue(static_cast<void*>(e.page)));
        item->setData(Qt::UserRole + 1, e.root);
        if (!e.root)
            item->setText(QStringLiteral("    ") + item->text()); // children stand indented
        item->setSizeHint(QSize(item->sizeHint().width(), 18));
        if (e.page == selected)
            item->setSelected(true);
    }
}

bool COptionListBox::AddPage(COptionPage* page)
{
    if (!page)
        return false;
    m_pages.AddPage(page);
    page->SetCreated(false);
    Show();
    return true;
}

bool COptionListBox::AddChildPage(COptionPage* page, COptionPage* parent)
{
    // The model call stands last because it changes the list: a null page, or a parent given while
    // the list is empty, is refused before anything is touched.
    if (!page || (parent && m_pages.Entries().empty()) || !m_pages.AddChildPage(page, parent))
        return false;
    page->SetCreated(false);
    Show();
    return true;
}

// Selects from code without asking selectionChanging; only a mouse press asks. A null page clears
// the selection and counts as success, an unknown page changes nothing.
bool COptionListBox::SelectPage(COptionPage* page)
{
    if (!page) {
        clearSelection();
        setCurrentRow(-1);
        return true;
    }
    const int index = m_pages.IndexOf(page);
    if (index < 0)
        return false;
    // Show adds rows in entry order, so the entry's index is also its row.
    setCurrentRow(index);
    return true;
}

COptionPage* COptionListBox::GetSelectedPage() const
{
    const QListWidgetItem* item = currentItem();
    // Both tests are needed, since a row can stay current after its selection was cleared.
    return item && item->isSelected() ? static_cast<COptionPage*>(item->data(Qt::UserRole).value<void*>()) : nullptr;
}

// Replaces the base class handling entirely. The row is changed before the callback runs, so the
// callback already sees the new page as current, and a refusal puts the old row back. Without a
// callback the change stands.
void COptionListBox::mousePressEvent(QMouseEvent* event)
{
    QListWidgetItem* item = itemAt(event->position().toPoint());
    if (!item)
        return; // below the last entry: nothing changes, nobody is asked
    auto* page = static_cast<COptionPage*>(item->data(Qt::UserRole).value<void*>());
    const int previous = currentRow();
    setCurrentItem(item);
    if (selectionChanging && !selectionChanging(page))
        setCurrentRow(previous);
}

} // namespace widgets
