#include "widgets/EditListBox.h"

#include <algorithm>

#include <QColorDialog>
#include <QComboBox>
#include <QFileDialog>
#include <QFontDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>

#include "widgets/Controls.h"
#include "widgets/QtText.h"
#include "widgets/models/EditListValues.h"

namespace widgets {

CEditListBox::CEditListBox(QWidget* parent) : QTreeWidget(parent)
{
    setColumnCount(2);
    setHeaderHidden(true);
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    header()->setStretchLastSection(true);
    // The editor follows the selection, by mouse and by keyboard alike.
    connect(this, &QTreeWidget::currentItemChanged, this, [this] { ShowEditor(); });
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        if (m_choice)
            m_choice->hide();
        if (m_text)
            m_text->hide();
    });
}

int CEditListBox::AddItem(CEditListItem* item)
{
    auto* row = new QTreeWidgetItem(this, {ToQt(item->caption), ToQt(item->value)});
    row->setData(0, Qt::UserRole, QVariant::fromValue(static_cast<void*>(item)));
    row->setSizeHint(0, QSize(0, 20));
    row->setBackground(0, QColor(192, 192, 192));
    return indexOfTopLevelItem(row);
}

QSize CEditListBox::sizeHint() const
{
    QSize hint = QTreeWidget::sizeHint();
    int widest = 0;
    for (int i = 0; i < topLevelItemCount(); ++i)
        widest = std::max(widest, fontMetrics().horizontalAdvance(topLevelItem(i)->text(0)));
    if (widest == 0)
        return hint;
    // The item view's text margin on both sides, and a pixel of air.
    const int half = widest + 2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1) + 1;
    hint.setWidth(
        std::max(hint.width(), 2 * half + 2 * frameWidth() + style()->pixelMetric(QStyle::PM_ScrollBarExtent)));
    return hint;
}

CEditListItem* CEditListBox::Row(int index) const
{
    QTreeWidgetItem* row = topLevelItem(index);
    return row ? static_cast<CEditListItem*>(row->data(0, Qt::UserRole).value<void*>()) : nullptr;
}

void CEditListBox::HideCombo(bool hide)
{
    if (m_choice)
        m_choice->setVisible(!hide);
    viewport()->update();
}

QRect CEditListBox::ValueCell(int row) const
{
    return visualRect(model()->index(row, 1));
}

void CEditListBox::Refresh(int row)
{
    if (QTreeWidgetItem* item = topLevelItem(row))
        item->setText(1, ToQt(Row(row)->value));
    emit valueChanged(row);
}

bool CEditListBox::viewportEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::Paint:
        // The divider starts in the middle of the first row drawn.
        if (!m_dividerSet && topLevelItemCount() > 0) {
            m_dividerSet = true;
            setColumnWidth(0, viewport()->width() / 2);
        }
        break;
    case QEvent::Resize:
        // Until the user moves it, the divider stays in the middle.
        if (m_dividerSet && !m_dividerMoved)
            setColumnWidth(0, viewport()->width() / 2);
        break;
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton && OnDivider(static_cast<int>(mouse->position().x()), Divider())) {
            // A press on the divider drags it and leaves the rows alone.
            m_dragging = true;
            m_dividerMoved = true;
            if (m_choice)
                m_choice->hide();
            if (m_text)
                m_text->hide();
            viewport()->setCursor(Qt::SizeHorCursor);
            return true;
        }
        break;
    }
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        const int x = static_cast<int>(mouse->position().x());
        if (m_dragging) {
            setColumnWidth(0, std::clamp(x, 10, std::max(10, viewport()->width() - 10)));
            return true;
        }
        viewport()->setCursor(OnDivider(x, Divider()) ? Qt::SizeHorCursor : Qt::ArrowCursor);
        break;
    }
    case QEvent::MouseButtonRelease:
        if (m_dragging) {
            m_dragging = false;
            viewport()->unsetCursor();
            ShowEditor();
            return true;
        }
        break;
    default: break;
    }
    return QTreeWidget::viewportEvent(event);
}

void CEditListBox::ShowEditor()
{
    m_current = currentItem() ? indexOfTopLevelItem(currentItem()) : -1;
    CEditListItem* item = Row(m_current);
    if (m_button)
        m_button->hide();
    if (m_choice)
        m_choice->hide();
    if (m_text)
        m_text->hide();
    if (!item)
        return;
    QRect cell = ValueCell(m_current);
    switch (item->kind) {
    case 0: {
        if (!m_choice) {
            m_choice = new QComboBox(viewport());
            m_choice->setObjectName(QStringLiteral("choiceEditor"));
            connect(m_choice, QOverload<int>::of(&QComboBox::activated), this, [this] {
                if (CEditListItem* row = Row(m_current)) {
                    row->value = FromQt(m_choice->currentText());
                    Refresh(m_current);
                }
            });
        }
        m_choice->clear();
        const std::vector<std::string> choices = SplitOptions(item->options);
        for (const std::string& c : choices)
            m_choice->addItem(ToQt(c));
        m_choice->addItem(QString());
        m_choice->setCurrentIndex(OptionIndex(choices, item->value));
        m_choice->setGeometry(cell);
        m_choice->show();
        break;
    }
    case 1:
        if (!m_text) {
            m_text = new CFlatEdit(viewport());
            m_text->setObjectName(QStringLiteral("textEditor"));
            m_text->setReadOnly(true);
        }
        m_text->setGeometry(cell.adjusted(0, 0, 0, -3));
        m_text->setText(ToQt(item->value));
        m_text->show();
        break;
    case 5: break;
    default:
        if (!m_button) {
            m_button = new QPushButton(QStringLiteral("..."), viewport());
            m_button->setObjectName(QStringLiteral("chooserButton"));
            connect(m_button, &QPushButton::clicked, this, &CEditListBox::RunChooser);
        }
        if (cell.width() > 25)
            cell.setLeft(cell.right() - 24);
        m_button->setGeometry(cell.adjusted(0, 0, 0, -3));
        m_button->show();
        break;
    }
}

void CEditListBox::RunChooser()
{
    CEditListItem* item = Row(m_current);
    if (!item)
        return;
    std::string chosen;
    if (item->kind == 2) {
        const RgbValue start = ParseRgbValue(item->value);
        const QColor colour = QColorDialog::getColor(QColor(start.red, start.green, start.blue), nullptr);
        if (!colour.isValid())
            return;
        chosen = FormatRgbValue({colour.red(), colour.green(), colour.blue()});
    } else if (item->kind == 3) {
        bool ok = false;
        const QFont font = QFontDialog::getFont(&ok, this);
        if (!ok)
            return;
        chosen = FromQt(font.family());
    } else if (item->kind == 4) {
        const QString file = QFileDialog::getOpenFileName(nullptr, QStringLiteral("Select file"),
                                                          PathToQt(ChooserFolder(item->value)),
                                                          QStringLiteral("Gif Files (*.gif)"));
        if (file.isEmpty())
            return;
        chosen = PathFromQt(file);
    } else {
        return;
    }
    if (m_button)
        m_button->hide();
    item->value = chosen;
    Refresh(m_current);
}

} // namespace widgets
