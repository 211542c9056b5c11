/*
 * Keeps a list of texts that are edited, deleted and reordered in place, together with the button
 * bar that drives it. One editor and one browse button are made once and reused; m_nEditItem holds
 * the row they cover, or -1, and decides whether an edit may start, a drag may begin or a
 * notification counts. Both widgets report to OnInPlaceNotify, which consults the OnEndEditing
 * hook and lets EndEditing store or drop the text. The keys and the bar share the same public
 * methods and the list's current row.
 */
#include "programs/tarkon/shell/windows/ListBoxEx.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QToolButton>

#include "programs/tarkon/shell/windows/ShellPictures.h"
#include "widgets/Controls.h"
#include "widgets/QtText.h"

namespace tarkon {
namespace {

// The data value lives in the item itself, so a dragged entry takes it along.
constexpr int kDataRole = Qt::UserRole;

} // namespace

CListBoxEx::CListBoxEx(QWidget* parent) : QListWidget(parent)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    SetAllowDrag(false);
    CreateEdit();
}

CListBoxEx::~CListBoxEx() = default;

void CListBoxEx::CreateEdit()
{
    if (m_pEdit)
        return;
    const auto owner = [this](const widgets::InPlaceNotification& n) { return OnInPlaceNotify(n); };
    // The viewport is the parent because visualItemRect answers in viewport coordinates;
    // BeginEditing passes those rectangles on unchanged.
    m_pEdit = new widgets::CInPlaceEdit(viewport(), owner);
    m_pEdit->setObjectName(QStringLiteral("ListEdit"));
    m_pBrowseButton = new widgets::CInPlaceButton(viewport(), owner, 2);
    m_pBrowseButton->setObjectName(QStringLiteral("ListBrowse"));
    m_pBrowseButton->setIcon(QIcon(BrowsePicture()));
    m_pBrowseButton->setAccessibleName(QStringLiteral("Browse"));
}

void CListBoxEx::SetAllowDrag(bool on)
{
    m_bAllowDrag = on;
    setDragEnabled(on);
    setDragDropMode(on ? QAbstractItemView::InternalMove : QAbstractItemView::NoDragDrop);
    setDefaultDropAction(Qt::MoveAction);
}

void CListBoxEx::startDrag(Qt::DropActions actions)
{
    // No entry moves under an open editor.
    if (m_bAllowDrag && m_nEditItem < 0)
        QListWidget::startDrag(actions);
}

std::string CListBoxEx::ItemText(int index) const
{
    const QListWidgetItem* it = item(index);
    return it ? widgets::FromQt(it->text()) : std::string();
}

std::uint32_t CListBoxEx::ItemData(int index) const
{
    const QListWidgetItem* it = item(index);
    // A row that does not exist gives 0, the same as an entry whose value is 0.
    return it ? it->data(kDataRole).toUInt() : 0;
}

int CListBoxEx::AddString(const std::string& text, std::uint32_t data)
{
    auto* it = new QListWidgetItem(widgets::ToQt(text));
    it->setData(kDataRole, data);
    addItem(it);
    return count() - 1;
}

void CListBoxEx::SetItemText(int index, const std::string& text, std::uint32_t data)
{
    QListWidgetItem* it = item(index);
    if (!it)
        return;
    it->setText(widgets::ToQt(text));
    it->setData(kDataRole, data);
}

void CListBoxEx::SetItemText(int index, const std::string& text)
{
    // Reading the present value and writing it back is what lets an edit change the text and keep
    // the data.
    SetItemText(index, text, ItemData(index));
}

// Exchanges text and data between two items that stay where they are; anything else set on an item
// does not move. An equal or missing row leaves the list untouched.
void CListBoxEx::SwapItems(int a, int b)
{
    if (a == b || !item(a) || !item(b))
        return;
    const std::string textA = ItemText(a);
    const std::uint32_t dataA = ItemData(a);
    SetItemText(a, ItemText(b), ItemData(b));
    SetItemText(b, textA, dataA);
}

int CListBoxEx::MoveUp(int index)
{
    if (index > 0 && index < count()) {
        SwapItems(index - 1, index);
        // The selection follows the entry, so repeated moves carry the same one along: from row 3,
        // two moves bring it to row 1.
        setCurrentRow(index - 1);
    }
    return index;
}

int CListBoxEx::MoveDown(int index)
{
    // The last entry has no neighbour below: with three entries, row 2 fails because 3 < 3 is
    // false.
    if (index >= 0 && index + 1 < count()) {
        SwapItems(index, index + 1);
        setCurrentRow(index + 1);
    }
    return index;
}

void CListBoxEx::DeleteItem(int index)
{
    // takeItem hands ownership to the caller, hence the delete; for a row out of range it returns
    // null, which delete ignores.
    delete takeItem(index);
}

void CListBoxEx::BeginEditing(int index)
{
    if (!m_bAllowEditing || m_nEditItem >= 0)
        return;
    if (index < 0)
        index = currentRow();
    if (index < 0)
        return;
    if (index >= count()) {
        // Any row past the end becomes the next free one, so index names the entry just added:
        // with three entries, a request for row 7 edits row 3.
        index = count();
        AddString({});
    }
    // Selecting can scroll the entry into view, so its rectangle is measured only afterwards.
    setCurrentRow(index);
    m_nEditItem = index;
    // The editor covers the item's whole text, so none of it shows beside.
    const QRect r = visualItemRect(item(index));
    const bool browse = (m_dwEditStyle & LBEX_BROWSE_BUTTON) != 0;
    // For an entry 200 wide and 20 high at the left edge, the editor becomes 175 wide and 24 high,
    // and the button takes the remaining 25 from x 175 to 199.
    QRect edit = r.adjusted(0, -2, browse ? -25 : 0, 2);
    m_pEdit->setText(item(index)->text());
    m_pEdit->Show(edit);
    if (browse)
        m_pBrowseButton->Show(QRect(QPoint(edit.right() + 1, edit.top()), QPoint(r.right(), edit.bottom())));
}

void CListBoxEx::EndEditing(bool cancel)
{
    if (m_nEditItem < 0)
        return;
    const int index = m_nEditItem;
    // Cleared before the widgets hide: hiding a focused editor can report a lost focus, and
    // OnInPlaceNotify must then find no edit open, or the edit would end twice.
    m_nEditItem = -1;
    m_pEdit->Hide();
    m_pBrowseButton->Hide();
    const std::string text = widgets::FromQt(m_pEdit->text());
    // This also removes a new entry abandoned with Esc before anything was typed.
    if (text.empty()) {
        DeleteItem(index);
    } else if (!cancel) {
        SetItemText(index, text);
        setCurrentRow(index);
    }
    viewport()->update();
}

bool CListBoxEx::OnInPlaceNotify(const widgets::InPlaceNotification& n)
{
    using N = widgets::InPlaceNotification;
    if (m_nEditItem < 0)
        return true;
    switch (n.code) {
    case N::Key:
        if (n.parameter == Qt::Key_Escape) {
            // The hook hears of the escape, but its answer is not used: the edit is cancelled
            // either way.
            OnEndEditing(m_nEditItem, true);
            EndEditing(true);
        } else {
            // The hook returns true to accept and EndEditing takes true to cancel, hence the
            // negation. A refused text leaves the entry with its old one.
            EndEditing(!OnEndEditing(m_nEditItem, false));
        }
        return true;
    case N::Clicked: OnBrowse(m_nEditItem); return false;
    case N::FocusLost:
        // Focus passing between the editor and its button stays within the same edit; ending here
        // would close the editor as the user reaches for Browse.
        if (n.focusTarget == m_pEdit || n.focusTarget == m_pBrowseButton)
            return false;
        EndEditing(!OnEndEditing(m_nEditItem, false));
        return true;
    default: return true;
    }
}

void CListBoxEx::SetEditStyle(std::uint32_t style)
{
    if (style == m_dwEditStyle)
        return;
    // The open editor was laid out for the old style, with or without room for the button, so it
    // is closed and its text dropped.
    EndEditing(true);
    m_dwEditStyle = style;
}

void CListBoxEx::SetEditText(const std::string& text)
{
    if (!m_pEdit->isVisible())
        return;
    m_pEdit->setText(widgets::ToQt(text));
    // A browse dialog may have taken the focus; giving it back lets the user go on typing or press
    // Enter.
    m_pEdit->setFocus();
}

QLineEdit* CListBoxEx::GetEditHandle() const
{
    return m_pEdit;
}
QToolButton* CListBoxEx::BrowseButton() const
{
    return m_pBrowseButton;
}

void CListBoxEx::mouseDoubleClickEvent(QMouseEvent* event)
{
    QListWidget::mouseDoubleClickEvent(event);
    QListWidgetItem* it = itemAt(event->position().toPoint());
    if (!it || !m_bAllowEditing)
        return;
    const int index = row(it);
    if (CanEdit(index))
        BeginEditing(index);
}

void CListBoxEx::keyPressEvent(QKeyEvent* event)
{
    const int selected = currentRow();
    // Alt combinations are settled in this branch, so Alt with F2 or Delete goes to the base class
    // and neither edits nor deletes.
    if (event->modifiers() & Qt::AltModifier) {
        const int key = event->key();
        if (m_bAllowDrag && selected >= 0) {
            if (key == Qt::Key_Left || key == Qt::Key_Up) {
                MoveUp(selected);
                return;
            }
            if (key == Qt::Key_Right || key == Qt::Key_Down) {
                MoveDown(selected);
                return;
            }
        }
        QListWidget::keyPressEvent(event);
        return;
    }
    if (event->key() == Qt::Key_F2) {
        if (selected >= 0 && m_bAllowEditing && CanEdit(selected))
            BeginEditing(selected);
        // F2 ends here even when no edit may start, so the base class does not get it.
        return;
    }
    if (event->key() == Qt::Key_Delete) {
        if (selected >= 0)
            DeleteItem(selected);
        return;
    }
    QListWidget::keyPressEvent(event);
}

CListBoxExBuddy::CListBoxExBuddy(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ListButtons"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 0, 2, 0);
    layout->setSpacing(0);
    auto* hint = new QLabel(QString::fromLatin1(kHint), this);
    hint->setObjectName(QStringLiteral("ListHint"));
    layout->addWidget(hint, 1);
    // The position in this array is also the picture number and the case in Act, so the three must
    // be reordered together.
    const char* tips[] = {"Add File", "Delete File", "Move Up", "Move Down"};
    for (int i = 0; i < 4; ++i) {
        auto* b = new QToolButton(this);
        // The object name is the tip without its space, as in "AddFile".
        b->setObjectName(QString::fromLatin1(tips[i]).remove(QLatin1Char(' ')));
        b->setToolTip(QString::fromLatin1(tips[i]));
        b->setAccessibleName(QString::fromLatin1(tips[i]));
        b->setIcon(QIcon(ListButtonPicture(i)));
        b->setIconSize(QSize(22, 20));
        b->setAutoRaise(true);
        connect(b, &QToolButton::clicked, this, [this, i] { Act(i); });
        layout->addWidget(b);
        m_buttons[static_cast<std::size_t>(i)] = b;
    }
}

void CListBoxExBuddy::Act(int index)
{
    if (!m_pListBox)
        return;
    // Read at each click, since the keys and the mouse change the selection too; -1 makes the
    // three commands that need an entry do nothing.
    const int selected = m_pListBox->Selected();
    switch (index) {
    case 0: m_pListBox->AddItem(); break;
    case 1:
        if (selected >= 0)
            m_pListBox->DeleteItem(selected);
        break;
    case 2:
        if (selected >= 0)
            m_pListBox->MoveUp(selected);
        break;
    case 3:
        if (selected >= 0)
            m_pListBox->MoveDown(selected);
        break;
    default: break;
    }
}

} // namespace tarkon
