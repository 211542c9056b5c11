/*
 * Builds what the register dialogs share: the picture of a register's fields over its bit grid,
 * the button row, the device combo and the file chooser. A dialog makes its row with
 * MakeEditorRow, wires it with ConnectWrite and ConnectFileButtons, and passes the model's button
 * state through ApplyButtons. A click runs the model's work first and then the dialog's show
 * callback, so what is on screen follows the model. Parts that a dialog does not ask for stay null
 * in the row, and the functions that take the row skip them.
 */
#include "programs/tarkon/dialogs/registers/windows/RegisterPanel.h"

#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

#include "programs/tarkon/dialogs/windows/FormParts.h"
#include "widgets/BitGridCtrl.h"
#include "widgets/DialogButtons.h"
#include "widgets/QtText.h"

namespace dialogwindows {

namespace {

// The least height of the picture in logical pixels; names that run upwards can stretch it to
// three times this, 252.
constexpr int kPictureHeight = 84;

} // namespace

// Works in two passes, because the height must be known before the pixmap is made: the first
// measures each field, the second paints it.
QPixmap FieldPicture(const std::vector<dialogs::FieldSpan>& fields, const widgets::BitGridModel& grid, qreal ratio)
{
    // An empty grid would give a pixmap of no width, which a painter cannot open.
    const int width = std::max(1, grid.ContentWidth());
    QFont font;
    font.setPixelSize(10);
    const QFontMetrics metrics(font);
    // Each field's box over its columns.
    std::vector<std::pair<int, int>> spans;
    int height = kPictureHeight;
    for (const dialogs::FieldSpan& field : fields) {
        // Starts as an empty span. A field with no column in the grid keeps left >= right and is
        // skipped in the second pass, but its span is still stored, so that spans[i] belongs to
        // fields[i].
        int left = width, right = 0;
        for (int c = 0; c < grid.GetColumnCount(); ++c) {
            // The column's title is its bit number. With min and max the columns may run in either
            // direction: bits 1 to 3 over columns 3, 2, 1 at 40-60, 60-80 and 80-100 give the span
            // 40 to 100.
            const int bit = std::atoi(grid.ColumnTitle(c).c_str());
            if (bit < field.first || bit > field.last)
                continue;
            const widgets::BitGridModel::Rect r = grid.CellRect(c, 0);
            left = std::min(left, r.left);
            right = std::max(right, r.right);
        }
        spans.emplace_back(left, right);
        // A name that goes upwards makes the picture as tall as it needs.
        const int advance = metrics.horizontalAdvance(widgets::ToQt(field.name));
        // The same test as in the painting pass, where the box is right - left - 1 wide. In a
        // column 20 wide, a name of 50 goes upwards but needs only 66, so the height stays 84; one
        // of 120 makes it 136; one of 400 stops at 252 and is elided.
        if (left < right && advance + 4 > right - left - 1)
            height = std::max(height, std::min(advance + 16, 3 * kPictureHeight));
    }
    // The pixmap is sized in device pixels and then told its ratio, before the painter opens, so
    // all drawing below stays in logical units. A picture of 200 by 84 at ratio 1.5 holds 300 by
    // 126 pixels.
    QPixmap picture(QSize(width, height) * ratio);
    picture.setDevicePixelRatio(ratio);
    picture.fill(QColor(192, 192, 192));
    QPainter p(&picture);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setFont(font);
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const auto [left, right] = spans[i];
        if (left >= right)
            continue;
        // One less than the span, as drawRect with a pen of one pixel covers one pixel more than
        // the rectangle's width.
        const QRect box(left, 4, right - left - 1, height - 8);
        p.setPen(Qt::black);
        p.setBrush(QColor(255, 255, 225));
        p.drawRect(box);
        const QString name = widgets::ToQt(fields[i].name);
        if (metrics.horizontalAdvance(name) + 4 <= box.width()) {
            p.drawText(box, Qt::AlignCenter | Qt::TextWordWrap, name);
            continue;
        }
        // A narrow field: its name upwards along the box.
        p.save();
        // After the turn, x runs up the screen and y to the right. The origin is the baseline's
        // start near the foot of the box, moved right by half the ascent so that the letters stand
        // about the middle of the column.
        p.translate(box.center().x() + metrics.ascent() / 2 - 1, box.bottom() - 3);
        p.rotate(-90);
        p.drawText(QRect(0, -metrics.ascent(), box.height() - 6, metrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                   metrics.elidedText(name, Qt::ElideRight, box.height() - 6));
        // Without this the next field's box would be drawn turned and shifted.
        p.restore();
    }
    return picture;
}

RegisterPanel::RegisterPanel(QWidget* parent, const char* gridName, const std::string& title) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    // No margins and no spacing: the picture must start at the same left edge as the grid, or its
    // boxes drift off their columns.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_picture = new QLabel(this);
    m_picture->setObjectName(QString::fromLatin1(gridName) + QStringLiteral("Picture"));
    m_picture->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
    m_picture->setAccessibleName(widgets::ToQt(title) + QStringLiteral(" fields"));
    m_grid = new widgets::CBitGridCtrl(this);
    m_grid->setObjectName(QString::fromLatin1(gridName));
    m_grid->setWindowTitle(widgets::ToQt(title));
    m_grid->setAccessibleName(widgets::ToQt(title));
    m_grid->SetBackColor(QColor(192, 192, 192));
    layout->addWidget(m_picture);
    layout->addWidget(m_grid, 1);
}

// Paints at once from the grid's present columns; when the model changes the grid afterwards,
// Refresh must follow.
void RegisterPanel::SetFields(std::vector<dialogs::FieldSpan> fields, bool shown)
{
    m_fields = std::move(fields);
    m_shown = shown;
    Paint();
}

void RegisterPanel::Paint()
{
    const bool visible = m_shown && !m_fields.empty();
    m_picture->setVisible(visible);
    if (!visible)
        return;
    // Until the dialog has a native window there is no handle to ask, and the widget's own ratio
    // serves.
    const qreal ratio = window() && window()->windowHandle() ? window()->windowHandle()->devicePixelRatio()
                                                             : devicePixelRatioF();
    m_picture->setPixmap(FieldPicture(m_fields, m_grid->Model(), ratio));
}

void RegisterPanel::Refresh()
{
    // The grid comes first, since the sizes and the picture below are taken from its model.
    m_grid->Refresh();
    if (m_fitted) {
        // The whole register in sight: no scroll bars to take its room.
        const widgets::BitGridModel& g = m_grid->Model();
        const int frame = 2 * m_grid->frameWidth();
        m_grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // The frame counts on both sides: content of 320 by 40 with a frame of 1 gives at least
        // 322 by 42. Only the height has an upper limit, so the panel may still grow wider.
        // Turning fitting off later does not lift these limits, so SetFitted belongs before the
        // first Refresh.
        m_grid->setMinimumSize(g.ContentWidth() + frame, g.ContentHeight() + frame);
        m_grid->setMaximumHeight(g.ContentHeight() + frame);
    }
    Paint();
}

void RegisterPanel::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Paints again because the native window exists by now, and its pixel ratio may differ from
    // the one used before.
    Paint();
}

void Waiting(const std::function<void()>& work)
{
    // Override cursors are stacked, so nested calls work as long as each one set is restored.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    work();
    QApplication::restoreOverrideCursor();
}

void ConnectWrite(QDialog* dialog, QPushButton* write, std::function<bool()> done, std::function<void()> show)
{
    // The dialog is the connection's context, so the callbacks go with it; whatever they refer to
    // must live as long as the dialog.
    QObject::connect(write, &QPushButton::clicked, dialog, [dialog, done = std::move(done), show = std::move(show)] {
        bool ended = false;
        Waiting([&] { ended = done(); });
        // Runs after the wait cursor is gone. When done() returns false the dialog stays open and
        // shows the model's state again.
        if (ended)
            dialog->accept();
        else
            show();
    });
}

void ConnectFileButtons(QDialog* dialog, const EditorRow& row, const FileChooser* choose, FileButtons buttons,
                        const std::function<void()>& show)
{
    // A button is wired only when the row has it and the caller gave work for it.
    if (row.read && buttons.read)
        QObject::connect(row.read, &QPushButton::clicked, dialog, [read = buttons.read, show] {
            Waiting(read);
            show();
        });
    if (row.defaults && buttons.defaults)
        QObject::connect(row.defaults, &QPushButton::clicked, dialog, [defaults = buttons.defaults, show] {
            defaults();
            show();
        });
    if (row.browse && buttons.browse)
        QObject::connect(row.browse, &QPushButton::clicked, dialog,
                         [choose, browse = buttons.browse, filter = std::string(buttons.filter),
                          title = std::string(buttons.title), show] {
                             // The chooser is looked up through the pointer at each click, so one
                             // put in later is used; the pointer must stay valid as long as the
                             // dialog. Filter and title were copied into strings for the same
                             // reason.
                             const std::string path = (*choose)(title, filter, false);
                             if (path.empty())
                                 return;
                             browse(path);
                             show();
                         });
}

// Close is connected to reject here, but Write is left unconnected: the caller does that through
// ConnectWrite.
EditorRow MakeEditorRow(QDialog* dialog, const RowParts& parts, const std::function<void(int)>& menuCommand)
{
    EditorRow row;
    const widgets::OkCancel ok =
        widgets::MakeOkCancel(dialog, QString::fromLatin1(parts.writeText), QStringLiteral("&Close"), false);
    row.box = ok.box;
    row.write = ok.ok;
    row.close = ok.cancel;
    QObject::connect(row.box, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    if (!parts.menu.empty()) {
        row.writeMenu = new QToolButton(dialog);
        row.writeMenu->setObjectName(QStringLiteral("writeMenu"));
        row.writeMenu->setArrowType(Qt::DownArrow);
        row.writeMenu->setAccessibleName(QStringLiteral("Write options"));
        // The button has no action of its own; a click opens the menu straight away.
        row.writeMenu->setPopupMode(QToolButton::InstantPopup);
        auto* menu = new QMenu(row.writeMenu);
        for (const auto& [command, text] : parts.menu) {
            QAction* a = menu->addAction(QString::fromLatin1(text));
            // The command number travels in the action's data, and one handler for the whole menu
            // reads it back.
            a->setData(command);
        }
        QObject::connect(menu, &QMenu::triggered, dialog, [menuCommand](QAction* a) { menuCommand(a->data().toInt()); });
        row.writeMenu->setMenu(menu);
        // Alt+Down drops the menu, as on any split button.
        auto* drop = new QAction(row.writeMenu);
        drop->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Down));
        // Works wherever the focus is in the dialog, even while the button is hidden, hence the
        // test before the menu is shown.
        drop->setShortcutContext(Qt::WindowShortcut);
        QObject::connect(drop, &QAction::triggered, row.writeMenu, [button = row.writeMenu] {
            if (button->isVisible() && button->isEnabled())
                button->showMenu();
        });
        dialog->addAction(drop);
        // Down on the Write button itself drops it too, as on a split button.
        auto* down = new QAction(row.write);
        down->setShortcut(QKeySequence(Qt::Key_Down));
        // Only while Write has the focus; a wider scope would take the Down key from the grid and
        // the combo.
        down->setShortcutContext(Qt::WidgetShortcut);
        QObject::connect(down, &QAction::triggered, row.writeMenu, [button = row.writeMenu] {
            if (button->isVisible() && button->isEnabled())
                button->showMenu();
        });
        row.write->addAction(down);
        row.box->addButton(row.writeMenu, QDialogButtonBox::ActionRole);
    }
    auto add = [&](bool wanted, const char* text, const char* name) -> QPushButton* {
        if (!wanted)
            return nullptr;
        QPushButton* b = widgets::AddDialogButton(row.box, QString::fromLatin1(text), QString::fromLatin1(name),
                                                  QDialogButtonBox::ActionRole);
        // Push buttons in a dialog are auto-default, so a focused one would otherwise take Enter
        // away from Write.
        b->setAutoDefault(false);
        return b;
    };
    row.browse = add(parts.browse, "&Browse", "browse");
    row.read = add(parts.read, "&Read", "read");
    row.import = add(parts.import, "&Import", "import");
    row.defaults = add(parts.defaults, "&Default", "default");
    row.saveAs = add(parts.saveAs, "Save &As...", "saveAs");
    return row;
}

// Write's drop-down needs more than Write itself: it is hidden when the caption is "Program", even
// if the button is shown.
void ApplyButtons(const EditorRow& row, const dialogs::EditorButtons& b)
{
    auto set = [](QAbstractButton* button, bool shown, bool enabled) {
        if (!button)
            return;
        button->setVisible(shown);
        button->setEnabled(enabled);
    };
    set(row.write, b.writeShown, b.writeEnabled);
    set(row.writeMenu, b.writeShown && b.writeCaption != "Program", b.writeEnabled);
    set(row.read, b.readShown, b.readEnabled);
    set(row.browse, b.browseShown, true);
    set(row.defaults, b.defaultShown, b.defaultEnabled);
    set(row.import, b.importShown, b.importEnabled);
    set(row.saveAs, b.saveAsShown, b.saveAsEnabled);
    if (row.write) {
        row.write->setText(widgets::ToQt(b.writeCaption));
        // The mnemonic mark is dropped for screen readers: "&Close" is announced as "Close".
        row.write->setAccessibleName(widgets::ToQt(b.writeCaption).remove(QLatin1Char('&')));
    }
    if (row.close) {
        row.close->setText(widgets::ToQt(b.closeCaption));
        row.close->setAccessibleName(widgets::ToQt(b.closeCaption).remove(QLatin1Char('&')));
        // A register only shown has Close for its answer to Enter.
        if (row.write)
            row.write->setDefault(b.writeShown);
        row.close->setDefault(!row.write || !b.writeShown);
    }
}

// The handlers keep a reference to box, so it must outlive their connections. Both signals come
// from the user only, not from text or an index set by code, so ShowDevice does not write back
// into the box.
widgets::CMultiColumnCombo* DeviceCombo(QWidget* parent, const char* name, dialogs::ChoiceBox& box)
{
    widgets::CMultiColumnCombo* combo = NewCombo(parent, name);
    combo->setEditable(true);
    QObject::connect(combo->lineEdit(), &QLineEdit::textEdited, parent,
                     [&box](const QString& text) { box.text = widgets::FromQt(text); });
    QObject::connect(combo, QOverload<int>::of(&QComboBox::activated), parent, [&box](int i) { box.Select(i); });
    return combo;
}

void ShowDevice(widgets::CMultiColumnCombo* combo, const dialogs::ChoiceBox& box)
{
    ShowBox(combo, box);
}

// The returned function keeps the parent pointer and must not be called after that widget is gone.
FileChooser SystemFileChooser(QWidget* parent)
{
    return [parent](const std::string& title, const std::string& filter, bool save) {
        QFileDialog dialog(parent, widgets::ToQt(title), QString(), widgets::ToQt(filter));
        dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
        // A name typed without an extension takes the filter's first one, so
        // that Save As does not refuse it.
        const QRegularExpressionMatch first =
            QRegularExpression(QStringLiteral("\\*\\.(\\w+)")).match(widgets::ToQt(filter));
        // For "Data File (*.isc *.rbt *.bit)" the first match is isc, so a typed "top" becomes
        // "top.isc". A filter of only "*.*" has no match and adds nothing.
        if (save && first.hasMatch())
            dialog.setDefaultSuffix(first.captured(1));
        // The editors ask before they write over a file, the file dialog not.
        dialog.setOption(QFileDialog::DontConfirmOverwrite, save);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return std::string();
        return widgets::PathFromQt(dialog.selectedFiles().front());
    };
}

} // namespace dialogwindows
