#include "widgets/Combos.h"

#include <algorithm>

#include <QApplication>
#include <QCursor>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLayout>
#include <QLineEdit>
#include <QPainter>
#include <QScreen>
#include <QToolButton>
#include <QTreeWidget>

#include "widgets/QtText.h"

namespace widgets {

namespace {

constexpr int FramedRowHeight = 40;

// Draws every column of an entry side by side, each column as wide as the
// first row's text plus 12, the last to the right edge; framed in the
// etched look.
class ColumnDelegate : public QStyledItemDelegate {
public:
    explicit ColumnDelegate(CMultiColumnCombo* combo) : QStyledItemDelegate(combo), m_combo(combo) {}

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const bool selected = option.state & QStyle::State_Selected;
        const QPalette& pal = option.palette;
        const QRect r = option.rect;
        p->fillRect(selected ? r.adjusted(1, 0, -2, 0) : r, selected ? pal.highlight() : pal.base());
        p->setPen(selected ? pal.highlightedText().color() : pal.text().color());
        const ColumnRows& rows = m_combo->Rows();
        const QFontMetrics metrics(option.font);
        int edge = r.left();
        for (int c = 0; c < rows.ColumnCount(); ++c) {
            const bool last = c == rows.ColumnCount() - 1;
            const QString text = ToQt(rows.GetItemText(index.row(), c));
            const int width = last ? r.right() - 1 - edge
                                   : metrics.horizontalAdvance(ToQt(rows.GetItemText(0, c))) + 12;
            const QRect cell(edge, r.top(), width, r.height());
            if (!text.isEmpty())
                p->drawText(cell.adjusted(4, 1, 0, 0), Qt::AlignVCenter | Qt::TextSingleLine, text);
            if (m_combo->Framed()) {
                p->save();
                p->setPen(pal.mid().color());
                p->drawRect(cell.adjusted(0, 0, -1, -1));
                p->setPen(pal.light().color());
                p->drawRect(cell.adjusted(1, 1, -2, -2));
                p->restore();
            }
            edge += width;
        }
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The framed look gives each entry a tall row; the plain look keeps
        // the height the style gives.
        QSize s = QStyledItemDelegate::sizeHint(option, index);
        if (m_combo->Framed())
            s.setHeight(FramedRowHeight);
        return s;
    }

private:
    CMultiColumnCombo* m_combo;
};

// Erasing and a typed point change the text as typed, never completed.
bool IsFreeKey(int key)
{
    return key == Qt::Key_Backspace || key == Qt::Key_Delete || key == Qt::Key_Period;
}

} // namespace

CMultiColumnCombo::CMultiColumnCombo(QWidget* parent) : QComboBox(parent)
{
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    setCompleter(nullptr);
    setItemDelegate(new ColumnDelegate(this));
    lineEdit()->installEventFilter(this);
    connect(lineEdit(), &QLineEdit::textEdited, this, &CMultiColumnCombo::Complete);
    // The edit tells of a typed key twice: as edited (which completes it)
    // and, after that, as the text typed. Owners hear the completed text
    // only, once, so that they never refill the box with a refused key.
    if (!disconnect(lineEdit(), &QLineEdit::textChanged, this, &QComboBox::editTextChanged))
        disconnect(lineEdit(), SIGNAL(textChanged(QString)), this, SIGNAL(editTextChanged(QString)));
    connect(lineEdit(), &QLineEdit::textChanged, this, [this](const QString& told) {
        if (m_completing)
            return;
        if (m_told) {
            m_told = false;
            if (told != lineEdit()->text() || told == m_toldText)
                return;
        }
        if (told == lineEdit()->text())
            emit editTextChanged(told);
    });
    connect(this, QOverload<int>::of(&QComboBox::activated), this, [this](int i) { m_curSel = i; });
    connect(this, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (i >= 0)
            m_rows.Chosen(FromQt(itemText(i)));
    });
}

void CMultiColumnCombo::ResetContent(int columnCount, unsigned format, int look, int displayedColumn)
{
    m_rows.Reset(columnCount, displayedColumn);
    SetLayout(columnCount, format, look, displayedColumn);
    clear();
}

void CMultiColumnCombo::SetLayout(int columnCount, unsigned, int look, int displayedColumn)
{
    m_rows.SetLayout(columnCount, displayedColumn);
    m_look = look;
    m_curSel = -1;
}

int CMultiColumnCombo::AddItem(const std::string& text, int column)
{
    int entry = -1;
    if (column == m_rows.DisplayedColumn()) {
        addItem(ToQt(text));
        entry = count() - 1;
    }
    m_rows.AddItem(text, column);
    return entry;
}

int CMultiColumnCombo::GetItemText(int item, std::string& text, int column) const
{
    text = m_rows.GetItemText(item, column);
    return static_cast<int>(text.size());
}

std::string CMultiColumnCombo::GetRowText(int item, int column) const
{
    const ColumnRows::Row* row = m_rows.RowAt(item);
    return row && column >= 0 && column < ColumnRows::MaxColumns ? row->text[column] : std::string();
}

int CMultiColumnCombo::SetCurSel(int item)
{
    m_curSel = item;
    setCurrentIndex(item >= 0 && item < count() ? item : -1);
    // The program's choice is what a refused key goes back to, also when
    // the owner chose it with the box's signals blocked.
    if (currentIndex() >= 0)
        m_rows.Chosen(FromQt(itemText(currentIndex())));
    return currentIndex();
}

int CMultiColumnCombo::SelectString(const std::string& text, int rowIndex)
{
    const int found = m_rows.SelectString(text, rowIndex);
    if (found >= 0)
        setCurrentIndex(found);
    return found;
}

bool CMultiColumnCombo::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == lineEdit() && event->type() == QEvent::KeyPress)
        m_rows.KeyDown(IsFreeKey(static_cast<QKeyEvent*>(event)->key()));
    return QComboBox::eventFilter(watched, event);
}

// The focus rests on the box, which hands typed keys to its edit without
// the edit's filters: the keys are counted here as well.
void CMultiColumnCombo::keyPressEvent(QKeyEvent* event)
{
    m_rows.KeyDown(IsFreeKey(event->key()));
    QComboBox::keyPressEvent(event);
}

void CMultiColumnCombo::Complete(const QString& text)
{
    if (m_freeText)
        return;
    ColumnRows::Completion c;
    QLineEdit* edit = lineEdit();
    const int start = edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition();
    const int end = edit->hasSelectedText() ? edit->selectionEnd() : edit->cursorPosition();
    if (!m_rows.Complete(FromQt(text), start, end, c))
        return;
    const QString shown = ToQt(c.text);
    m_completing = true;
    if (c.entry >= 0 && c.entry < count())
        setCurrentIndex(c.entry);
    edit->setText(shown);
    m_completing = false;
    // The text as typed follows this: it is not told again.
    m_told = true;
    m_toldText = shown;
    emit editTextChanged(shown);
    // An owner that refilled the box on hearing it put another text there.
    if (edit->text() != shown)
        return;
    // A refused key leaves a text shorter than the one typed.
    const int from = std::min<int>(c.selStart, shown.size());
    if (c.selEnd >= 0)
        edit->setSelection(from, std::min<int>(c.selEnd, shown.size()) - from);
    else
        edit->setSelection(from, shown.size() - from);
}

QPixmap CheckStatePicture(int state)
{
    QPixmap picture(16, 16);
    picture.fill(Qt::transparent);
    if (state <= 0 || state > 3)
        return picture;
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QColor(64, 64, 64));
    p.setBrush(state == 3 ? QColor(192, 192, 192) : QColor(Qt::white));
    p.drawRect(2, 2, 11, 11);
    if (state == 1 || state == 3) {
        QPen tick(state == 3 ? QColor(96, 96, 96) : QColor(Qt::black), 2);
        p.setPen(tick);
        p.drawPolyline(QPolygon({QPoint(4, 8), QPoint(7, 11), QPoint(12, 4)}));
    }
    return picture;
}

CTreeCombo::CTreeCombo(QWidget* parent)
    : QWidget(parent), m_edit(new QLineEdit(this)), m_button(new QToolButton(this)), m_tree(new QTreeWidget(this))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(m_edit);
    row->addWidget(m_button);
    m_edit->setReadOnly(true);
    m_edit->setObjectName(QStringLiteral("display"));
    m_edit->setContextMenuPolicy(Qt::NoContextMenu);
    m_edit->installEventFilter(this);
    m_button->setArrowType(Qt::DownArrow);
    // One tab stop, as a combo box has: the display takes the keys.
    m_button->setFocusPolicy(Qt::NoFocus);
    m_button->setObjectName(QStringLiteral("drop"));
    m_button->setAccessibleName(QStringLiteral("Open the list"));
    m_button->setToolTip(QStringLiteral("Pull down to select the action and click here to select"));
    m_tree->setWindowFlags(Qt::Popup);
    // The click that closes the tree over the combo takes the choice; it
    // must not reach the drop button and drop the tree again.
    m_tree->setAttribute(Qt::WA_NoMouseReplay);
    m_tree->header()->hide();
    // The size of the check pictures, so that a press on one can be told.
    m_tree->setIconSize(QSize(16, 16));
    m_tree->setObjectName(QStringLiteral("tree"));
    m_tree->installEventFilter(this);
    m_tree->viewport()->installEventFilter(this);
    setFocusProxy(m_edit);
    // A label's mnemonic and Tab reach it as they reach a combo box.
    setFocusPolicy(Qt::StrongFocus);
    connect(m_button, &QToolButton::clicked, this, [this] {
        if (m_dropped)
            m_dropped = false;
        else
            ShowDropDown();
    });
    connect(m_tree, &QTreeWidget::itemSelectionChanged, this, [this] {
        if (!m_tree->selectedItems().isEmpty())
            emit notify(SelChange);
    });
    connect(m_tree, &QTreeWidget::itemDoubleClicked, this, [this] {
        emit notify(DblClk);
        Accept();
    });
}

bool CTreeCombo::CreateFromCombo(QComboBox* combo)
{
    if (!combo || !combo->parentWidget())
        return false;
    QWidget* parent = combo->parentWidget();
    setParent(parent);
    setGeometry(combo->geometry());
    setObjectName(combo->objectName());
    m_dropWidth = std::max(combo->width(), combo->view()->sizeHintForColumn(0));
    m_dropHeight = combo->view()->maximumHeight() < 16777215 ? combo->view()->maximumHeight() : m_dropHeight;
    // A dialog laid out by a layout keeps the combo's place in it; one
    // placed by hand keeps its geometry.
    if (QLayout* layout = parent->layout()) {
        if (QLayoutItem* old = layout->replaceWidget(combo, this, Qt::FindChildrenRecursively))
            delete old;
    }
    QWidget::setTabOrder(combo, this);
    delete combo;
    show();
    return true;
}

TreePaths::Item* CTreeCombo::AddItem(const std::string& path, int checkState)
{
    TreePaths::Item* made = m_paths.AddPath(path, checkState);
    if (!made)
        return nullptr;
    // Mirror every new item (the made one and the ancestors it brought).
    std::vector<const TreePaths::Item*> chain;
    for (const TreePaths::Item* i = made; i && !m_items.count(i); i = i->parent)
        chain.push_back(i);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        const TreePaths::Item* item = *it;
        QTreeWidgetItem* view = item->parent ? new QTreeWidgetItem(ItemFor(item->parent))
                                             : new QTreeWidgetItem(m_tree);
        view->setText(0, ToQt(item->text));
        m_items[item] = view;
        ShowCheck(view, item->check);
    }
    return made;
}

void CTreeCombo::ResetContent()
{
    m_tree->clear();
    m_items.clear();
    m_paths.Clear();
    m_edit->clear();
}

QTreeWidgetItem* CTreeCombo::ItemFor(const TreePaths::Item* item) const
{
    const auto it = m_items.find(item);
    return it == m_items.end() ? nullptr : it->second;
}

const TreePaths::Item* CTreeCombo::PathItem(QTreeWidgetItem* view) const
{
    for (const auto& [item, v] : m_items)
        if (v == view)
            return item;
    return nullptr;
}

void CTreeCombo::ShowCheck(QTreeWidgetItem* item, int state)
{
    item->setIcon(0, QIcon(CheckStatePicture(state)));
    item->setData(0, Qt::UserRole, state);
}

void CTreeCombo::SetCheckState(TreePaths::Item* item, int state)
{
    if (!item)
        return;
    item->check = state;
    if (QTreeWidgetItem* view = ItemFor(item))
        ShowCheck(view, state);
}

TreePaths::Item* CTreeCombo::SelectString(const std::string& path, const TreePaths::Item* start)
{
    TreePaths::Item* found = m_paths.FindPath(path, start);
    if (QTreeWidgetItem* view = ItemFor(found))
        m_tree->setCurrentItem(view);
    m_edit->setText(found ? ToQt(found->text) : QString());
    emit notify(SelChange);
    return found;
}

std::string CTreeCombo::GetText() const { return FromQt(m_edit->text()); }

std::string CTreeCombo::GetSelectedPath() const
{
    QTreeWidgetItem* current = m_tree->currentItem();
    return current ? m_paths.GetItemPath(PathItem(current)) : std::string();
}

void CTreeCombo::ShowDropDown()
{
    const QRect combo(mapToGlobal(QPoint(0, 0)), size());
    const QRect screen = this->screen() ? this->screen()->geometry() : QRect(0, 0, 1024, 768);
    const DropRect r = TreeDropRect(combo.left(), combo.top(), combo.right() + 1, combo.bottom() + 1, m_dropWidth,
                                    m_dropHeight, screen.width(), screen.height());
    m_tree->setGeometry(r.left, r.top, r.width, r.height);
    m_savedPath = GetSelectedPath();
    m_dropped = true;
    m_tree->show();
    m_tree->setFocus();
    emit notify(DropDown);
}

void CTreeCombo::Accept()
{
    QTreeWidgetItem* current = m_tree->currentItem();
    const TreePaths::Item* choice = TreePaths::ChoiceOf(PathItem(current));
    if (choice)
        m_edit->setText(ToQt(choice->text));
    emit notify(SelEndOk);
    m_dropped = false;
    m_tree->hide();
    // The hidden tree has let the focus go, however it closed.
    emit notify(KillFocus);
}

void CTreeCombo::Cancel()
{
    if (QTreeWidgetItem* saved = ItemFor(m_paths.FindPath(m_savedPath)))
        m_tree->setCurrentItem(saved);
    emit notify(SelEndCancel);
    m_dropped = false;
    m_tree->hide();
    emit notify(KillFocus);
}

void CTreeCombo::CloseFromOutside(const QPoint& global)
{
    if (!m_dropped)
        return;
    // A click on the combo's own display or button takes the choice, and
    // the focus stays with the combo; a click elsewhere brings the saved
    // choice back as the focus leaves.
    const auto under = [&global](QWidget* w) { return w->rect().contains(w->mapFromGlobal(global)); };
    if (under(m_button) || under(m_edit)) {
        Accept();
        return;
    }
    m_dropped = false;
    if (QTreeWidgetItem* saved = ItemFor(m_paths.FindPath(m_savedPath)))
        m_tree->setCurrentItem(saved);
    m_tree->hide();
    emit notify(KillFocus);
}

void CTreeCombo::Toggle(QTreeWidgetItem* view)
{
    const TreePaths::Item* item = PathItem(view);
    if (!item)
        return;
    auto* mutableItem = const_cast<TreePaths::Item*>(item);
    TreePaths::ToggleCheck(*mutableItem);
    ShowCheck(view, mutableItem->check);
}

bool CTreeCombo::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_edit && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        // With the keys the display reads as a chosen entry of a combo
        // box: selection colours over all of it; without them, plain.
        QPalette shown;
        if (event->type() == QEvent::FocusIn) {
            shown = palette();
            shown.setColor(QPalette::Base, shown.color(QPalette::Highlight));
            shown.setColor(QPalette::Text, shown.color(QPalette::HighlightedText));
        }
        m_edit->setPalette(shown);
    }
    if (watched == m_edit) {
        // The display only drops the tree; nothing is typed or pasted in.
        if (event->type() == QEvent::MouseButtonPress) {
            m_button->click();
            return true;
        }
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            // Tab moves on; Return and Esc go to the dialog's buttons.
            const bool passes = key == Qt::Key_Tab || key == Qt::Key_Backtab || key == Qt::Key_Return ||
                                key == Qt::Key_Enter || key == Qt::Key_Escape;
            if (passes)
                return false;
            // Any other key drops the tree as the button does; a modifier
            // held alone does not, so that Shift+Tab still leaves.
            const bool modifierAlone = key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt ||
                                       key == Qt::Key_Meta || key == Qt::Key_AltGr || key == Qt::Key_CapsLock;
            if (!modifierAlone && !m_dropped)
                ShowDropDown();
            return true;
        }
        return false;
    }
    if (watched == m_tree && event->type() == QEvent::FocusIn)
        emit notify(SetFocus);
    if (watched == m_tree && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        switch (key->key()) {
        case Qt::Key_Escape: Cancel(); return true;
        case Qt::Key_Return:
        case Qt::Key_Enter: Accept(); return true;
        case Qt::Key_Tab:
        case Qt::Key_Backtab: {
            // Tab takes the choice and goes on to the dialog's next (or,
            // with Shift, previous) control, as from a closed combo.
            const bool back = key->key() == Qt::Key_Backtab || (key->modifiers() & Qt::ShiftModifier);
            Accept();
            m_edit->setFocus(back ? Qt::BacktabFocusReason : Qt::TabFocusReason);
            focusNextPrevChild(!back);
            return true;
        }
        case Qt::Key_Space:
            if (m_tree->currentItem())
                Toggle(m_tree->currentItem());
            return true;
        default: return false;
        }
    }
    if (watched == m_tree->viewport() && event->type() == QEvent::MouseButtonPress) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        QTreeWidgetItem* item = m_tree->itemAt(mouse->position().toPoint());
        if (item && item->data(0, Qt::UserRole).toInt() >= 0) {
            // The check picture stands first in the item, after the style's
            // margin; the margin on either side counts as the box's.
            const QRect row = m_tree->visualItemRect(item);
            const int margin = m_tree->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, m_tree) + 1;
            const int x = mouse->position().toPoint().x();
            if (x >= row.left() && x < row.left() + 2 * margin + m_tree->iconSize().width()) {
                Toggle(item); // the box toggles without choosing the item
                return true;
            }
        }
    }
    if (watched == m_tree && event->type() == QEvent::MouseButtonPress) {
        // The tree grabs the mouse while it is dropped: a press outside it
        // is the click elsewhere that closes it.
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (!m_tree->rect().contains(mouse->position().toPoint())) {
            CloseFromOutside(mouse->globalPosition().toPoint());
            return true;
        }
    }
    if (watched == m_tree && event->type() == QEvent::Hide && m_dropped)
        CloseFromOutside(QCursor::pos());
    return QWidget::eventFilter(watched, event);
}

} // namespace widgets
