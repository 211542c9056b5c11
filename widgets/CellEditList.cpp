#include "widgets/CellEditList.h"

#include <algorithm>

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QKeyEvent>
#include <QScrollBar>
#include <QValidator>

#include "widgets/QtText.h"

namespace widgets {

namespace {

// Every way text reaches the edit besides typing (the context menu's
// Paste, the middle button's selection, a drop) goes through the
// validator, so a text with any other character is dropped whole.
class AllowedCharacters : public QValidator {
public:
    explicit AllowedCharacters(const CNumberEdit* edit) : QValidator(const_cast<CNumberEdit*>(edit)), m_edit(edit) {}
    State validate(QString& text, int&) const override { return m_edit->Allowed(text) ? Acceptable : Invalid; }

private:
    const CNumberEdit* m_edit;
};

} // namespace

CNumberEdit::CNumberEdit(QWidget* parent) : QLineEdit(parent)
{
    setValidator(new AllowedCharacters(this));
}

bool CNumberEdit::Allowed(const QString& text) const
{
    if (m_allowed.empty())
        return true;
    for (const QChar c : text)
        if (c.unicode() > 0xFF || m_allowed.find(static_cast<char>(c.unicode())) == std::string::npos)
            return false;
    return true;
}

void CNumberEdit::PasteChecked()
{
    const QString text = QApplication::clipboard()->text();
    if (!text.isEmpty() && Allowed(text))
        paste();
}

void CNumberEdit::keyPressEvent(QKeyEvent* event)
{
    if (event->matches(QKeySequence::Paste)) {
        PasteChecked();
        return;
    }
    const bool control = event->modifiers() & Qt::ControlModifier;
    if (!control && !event->text().isEmpty() && event->text().at(0).isPrint() && !Allowed(event->text())) {
        QApplication::beep();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

CCellEditListCtrl::CCellEditListCtrl(QWidget* parent) : QTableWidget(parent)
{
    setColumnCount(3);
    setHorizontalHeaderLabels({QStringLiteral("Row"), QStringLiteral("Column"), QStringLiteral("Value")});
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    verticalHeader()->setDefaultSectionSize(18);
    connect(this, &QTableWidget::cellClicked, this, &CCellEditListCtrl::OpenCell);
    connect(horizontalHeader(), &QHeaderView::sectionPressed, this, &CCellEditListCtrl::HideEditors);
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, &CCellEditListCtrl::HideEditors);
}

void CCellEditListCtrl::CommitCell()
{
    // Only an open editor holds an edit; a hidden one keeps what it last
    // showed, which is no longer the cell's.
    QString text;
    if ((m_column == 0 || m_column == 1) && m_number && m_number->isVisibleTo(viewport())) {
        text = m_number->text();
        m_number->clear();
    } else if (m_column == 2 && m_value && m_value->isVisibleTo(viewport())) {
        text = m_value->currentIndex() >= 0 ? m_value->currentText() : m_value->lineEdit()->text();
    } else {
        return;
    }
    HideEditors();
    text = text.trimmed();
    if (text.isEmpty() || m_row < 0 || m_row >= rowCount())
        return;
    if (!item(m_row, m_column))
        setItem(m_row, m_column, new QTableWidgetItem);
    item(m_row, m_column)->setText(text);
}

void CCellEditListCtrl::OpenCell(int row, int column)
{
    if (row < 0 || column < 0 || row >= rowCount() || column > 2)
        return;
    scrollTo(model()->index(row, column));
    m_row = row;
    m_column = column;
    OpenEditor();
}

void CCellEditListCtrl::OpenEditor()
{
    setCurrentCell(m_row, m_column);
    const QRect cell = visualRect(model()->index(m_row, m_column));
    if (m_column == 0 || m_column == 1) {
        if (!m_number) {
            m_number = new CNumberEdit(viewport());
            m_number->setObjectName(QStringLiteral("numberEditor"));
            m_number->installEventFilter(this);
        }
        m_number->setGeometry(cell);
        m_number->setText(CellText());
        m_number->show();
        m_number->selectAll();
        m_number->setFocus();
        if (m_value)
            m_value->hide();
    } else if (m_column == 2) {
        if (!m_value) {
            m_value = new QComboBox(viewport());
            m_value->setObjectName(QStringLiteral("valueEditor"));
            m_value->setEditable(true);
            m_value->addItems({QStringLiteral("?"), QStringLiteral("0"), QStringLiteral("1")});
            m_value->installEventFilter(this);
            m_value->lineEdit()->installEventFilter(this);
        }
        m_value->setGeometry(cell);
        m_value->show();
        // The cell's value, "?" for one not read yet.
        const int shown = m_value->findText(CellText());
        m_value->setCurrentIndex(shown >= 0 ? shown : 0);
        m_value->setFocus();
        if (m_number)
            m_number->hide();
    }
}

QString CCellEditListCtrl::CellText() const
{
    const QTableWidgetItem* cell = item(m_row, m_column);
    return cell ? cell->text().trimmed() : QString();
}

void CCellEditListCtrl::HideEditors()
{
    if (m_number)
        m_number->hide();
    if (m_value)
        m_value->hide();
}

void CCellEditListCtrl::scrollContentsBy(int dx, int dy)
{
    HideEditors();
    QTableWidget::scrollContentsBy(dx, dy);
}

void CCellEditListCtrl::Tab(bool back)
{
    // Past the last row the column stays there, however many Tabs follow.
    if (m_column == PastTheEnd && !back)
        return;
    CommitCell();
    if (!back) {
        if (++m_column > 2) {
            m_column = 0;
            ++m_row;
            if (m_row >= rowCount()) {
                m_column = PastTheEnd;
                m_row = rowCount() - 1;
                m_pastEndRow = currentRow();
                m_pastEndColumn = currentColumn();
            }
        }
    } else if (--m_column < 0) {
        m_column = 2;
        if (--m_row < 0) {
            m_row = 0;
            m_column = 0;
        }
    }
    if (m_column < 0) {
        HideEditors();
        return;
    }
    scrollTo(model()->index(m_row, m_column));
    OpenEditor();
}

bool CCellEditListCtrl::EditorOpen() const
{
    return (m_number && m_number->isVisibleTo(viewport())) || (m_value && m_value->isVisibleTo(viewport()));
}

bool CCellEditListCtrl::event(QEvent* e)
{
    if (e->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(e);
        const bool back = key->key() == Qt::Key_Backtab || (key->modifiers() & Qt::ShiftModifier);
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            // Past the last row Tab opens nothing more until a click, or
            // the arrows, choose another cell.
            if (!back && m_column == PastTheEnd && currentRow() == m_pastEndRow && currentColumn() == m_pastEndColumn)
                return true;
            // From the list the keys start at the cell the arrows chose.
            if (!EditorOpen() && currentRow() >= 0 && currentColumn() >= 0) {
                m_row = currentRow();
                m_column = currentColumn() + (back ? 1 : -1);
            }
            Tab(back);
            return true;
        }
        if (key->key() == Qt::Key_F2 && currentRow() >= 0 && currentColumn() >= 0) {
            OpenCell(currentRow(), currentColumn());
            return true;
        }
    }
    return QTableWidget::event(e);
}

bool CCellEditListCtrl::eventFilter(QObject* watched, QEvent* e)
{
    // Tab reaches the list while an editor has the focus too; Enter ends
    // the cell's edit and Esc drops it, neither reaching the dialog's
    // buttons.
    if (e->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(e);
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            Tab(key->key() == Qt::Key_Backtab || (key->modifiers() & Qt::ShiftModifier));
            return true;
        }
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_Escape) {
            if (key->key() == Qt::Key_Escape) {
                if (m_number)
                    m_number->clear();
                HideEditors();
            } else {
                CommitCell();
            }
            if (m_row >= 0 && m_row < rowCount())
                setCurrentCell(m_row, std::max(0, m_column));
            setFocus();
            return true;
        }
    }
    return QTableWidget::eventFilter(watched, e);
}

} // namespace widgets
