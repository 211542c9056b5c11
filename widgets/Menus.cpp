/*
 * Turns command ids and menu trees into Qt actions and menus, and paints menu items in a flat
 * look. CommandActions keeps one QAction per id, hands the same one to every menu that asks and
 * reports a trigger as the id. OvrelMenu::Fill walks an item tree recursively and lays each item's
 * text, picture and state over those shared actions. FlatMenuStyle measures and paints from the
 * same FlatGeometry helper, so both must change together. The look is static, application-wide
 * state that ApplyLook puts into force. Command tables belong before the menus, since the first
 * creation of an action fixes its accelerator.
 */
#include "widgets/Menus.h"

#include <QAction>
#include <QApplication>
#include <QMenuBar>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOptionMenuItem>

#include "widgets/Pictures.h"
#include "widgets/QtText.h"

namespace widgets {

namespace {

// The picture size of the program's tool bars.
constexpr int kImageSize = 18;

// Cuts the text at the first tab: "&Open\tCtrl+O" gives "&Open", and a text without a tab is kept
// whole. The keys are set on the action as shortcuts instead.
QString ActionText(const std::string& text)
{
    const std::size_t tab = text.find('\t');
    return ToQt(tab == std::string::npos ? text : text.substr(0, tab));
}

QColor Mix(const QColor& c, double factor)
{
    return FromColorRef(MixWithWhite(ToColorRef(c), factor));
}

} // namespace

// Appends to the menu without clearing it. Zero is tested first, so a recentId of 0 never stands
// for the recent files.
void CommandActions::FillMenu(QMenu* menu, const std::vector<std::uint32_t>& ids, std::uint32_t recentId,
                              const std::vector<std::string>& recent)
{
    for (const std::uint32_t id : ids) {
        if (id == 0) {
            menu->addSeparator();
        } else if (id == recentId) {
            if (recent.empty())
                menu->addAction(QStringLiteral("Recent File"))->setEnabled(false);
            for (std::size_t i = 0; i < recent.size(); ++i) {
                // The text "Recent" only serves a first creation; the real one is set on each
                // call, because a reused action still shows its earlier path. With recentId 100
                // and two files the ids are 100 and 101, so the ids after recentId must be free of
                // other commands.
                QAction* a = Action(recentId + static_cast<std::uint32_t>(i), "Recent");
                // The path goes in last, so a percent sign in a file name is not taken for a
                // placeholder.
                a->setText(QStringLiteral("&%1 %2").arg(i + 1).arg(PathToQt(recent[i])));
                menu->addAction(a);
            }
        } else {
            // This branch creates nothing, so the command must already have been made through
            // Action or AddTable.
            menu->addAction(Find(id));
        }
    }
}

// Creates nothing; null means that the id has no action yet.
QAction* CommandActions::Find(std::uint32_t id) const
{
    const auto it = m_actions.find(id);
    return it == m_actions.end() ? nullptr : it->second;
}

QAction* CommandActions::Action(std::uint32_t id, const std::string& text, const std::string& accelerator,
                               const Glyph& picture)
{
    // An existing action comes back unchanged, and the text, accelerator and picture passed in are
    // ignored. Callers that need a new text must set it themselves, as Fill and FillMenu do.
    if (QAction* a = Find(id))
        return a;
    // Owned by this object, not by a menu, so clearing a menu only takes the action out and leaves
    // it usable elsewhere.
    auto* action = new QAction(ActionText(text), this);
    action->setObjectName(QStringLiteral("command%1").arg(id));
    action->setData(static_cast<uint>(id));
    if (!accelerator.empty())
        action->setShortcuts(QKeySequence::listFromString(ToQt(accelerator)));
    if (picture.shape)
        action->setIcon(GlyphIcon(picture));
    // The id is captured by value, so listeners need only the one signal for all commands.
    connect(action, &QAction::triggered, this, [this, id] { emit triggered(id); });
    m_actions[id] = action;
    return action;
}

QIcon CommandActions::Icon(std::uint32_t id) const
{
    const QAction* action = Find(id);
    return action ? action->icon() : QIcon();
}

// A null accelerator becomes an empty string, since a std::string cannot be built from null. If an
// id occurs twice, the first row wins.
void CommandActions::AddTable(const std::vector<MenuCommand>& table)
{
    for (const MenuCommand& row : table)
        Action(row.id, row.text, row.accelerator ? row.accelerator : "", row.picture);
}

FlatMenuStyle::FlatMenuStyle(bool flat3d, bool selectDisabled) : m_flat3d(flat3d), m_selectDisabled(selectDisabled) {}

QColor FlatMenuStyle::ColumnColour(const QPalette& p)
{
    return Mix(p.color(QPalette::Button), 0.25);
}

QColor FlatMenuStyle::SelectionFill(const QPalette& p)
{
    return Mix(p.color(QPalette::Highlight), 0.85);
}

// The small icon size applies to every widget that asks this style for it, not to menus alone.
int FlatMenuStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const
{
    if (metric == PM_SmallIconSize)
        return kImageSize;
    if (metric == PM_MenuPanelWidth)
        return 1;
    return QProxyStyle::pixelMetric(metric, option, widget);
}

QSize FlatMenuStyle::sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                                      const QWidget* widget) const
{
    const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
    if (type != CT_MenuItem || !item)
        return QProxyStyle::sizeFromContents(type, option, size, widget);
    if (item->menuItemType == QStyleOptionMenuItem::Separator)
        return {size.width(), std::max(kImageSize / 2 + 2, 6)};
    // The real height is not known yet, so the lowest item height stands in for it; drawControl
    // passes the actual one.
    const FlatMenuGeometry g = FlatGeometry(kImageSize, kImageSize, m_flat3d, kImageSize + 4);
    const QFontMetrics fm(item->font);
    QString text = item->text;
    // The tab is measured as four spaces, which keeps a gap between the text and its shortcut.
    text.replace(QLatin1Char('\t'), QStringLiteral("    "));
    // The extra 24 pixels cover the 8-pixel margin right of the text and the strip at the edge
    // where drawControl puts the sub menu arrow.
    const int width = g.textLeft + fm.horizontalAdvance(text) + 24;
    // A font 15 pixels high asks for 21, so the picture's 22 holds; one 20 pixels high gives 26.
    return {width, std::max(kImageSize + 4, fm.height() + 6)};
}

// Paints one menu item from back to front: background, picture or check mark, text, then the sub
// menu arrow. Everything that is not a menu item goes to the base style.
void FlatMenuStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                                const QWidget* widget) const
{
    const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
    if (element != CE_MenuItem || !item) {
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    }
    const QRect r = item->rect;
    const QPalette& pal = item->palette;
    const FlatMenuGeometry g = FlatGeometry(kImageSize, kImageSize, m_flat3d, r.height());
    const QRect column(r.left(), r.top(), g.columnWidth, r.height());
    // Pen, brush and opacity are changed below, so each way out after this point must call
    // restore().
    painter->save();
    if (item->menuItemType == QStyleOptionMenuItem::Separator) {
        painter->fillRect(r, pal.color(QPalette::Base));
        painter->fillRect(column, ColumnColour(pal));
        const int y = r.top() + r.height() / 2;
        painter->setPen(pal.color(QPalette::Mid));
        // The line starts right of the column, so the tinted column runs through separators
        // unbroken.
        painter->drawLine(r.left() + g.columnWidth + g.pad, y, r.right(), y);
        painter->restore();
        return;
    }
    const bool enabled = item->state & State_Enabled;
    // A disabled item is drawn unselected, unless the look lets it keep the
    // selection.
    const bool selected = (enabled || m_selectDisabled) && (item->state & State_Selected);
    const bool checked = item->checkType != QStyleOptionMenuItem::NotCheckable && item->checked;
    if (selected) {
        painter->fillRect(r, SelectionFill(pal));
        painter->setPen(pal.color(QPalette::Highlight));
        // A one-pixel pen draws the right and bottom edges just outside the rectangle. Taking one
        // off each keeps a frame for 100 pixels within those 100.
        painter->drawRect(r.adjusted(0, 0, -1, -1));
    } else {
        painter->fillRect(r, pal.color(QPalette::Base));
        painter->fillRect(column, ColumnColour(pal));
    }
    // The column less one pixel on each side, so the frame of a checked picture stays inside the
    // frame of the selection.
    const QRect cell(r.left() + 1, r.top() + 1, g.columnWidth - 2, r.height() - 2);
    QPoint origin(r.left() + g.dx, r.top() + g.dy);
    if (!item->icon.isNull()) {
        // Painted at the ratio of the screen the menu is on.
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        // The size is in logical pixels: at a ratio of 2 the 18-pixel picture is fetched with 36
        // device pixels a side.
        const QPixmap picture =
            item->icon.pixmap(QSize(kImageSize, kImageSize), ratio, enabled ? QIcon::Normal : QIcon::Disabled);
        // Tested before the selection, so a checked picture keeps its own frame and gets no shadow
        // even under the cursor.
        if (checked) {
            painter->fillRect(cell, SelectionFill(pal));
            painter->setPen(pal.color(QPalette::Highlight));
            painter->drawRect(cell.adjusted(0, 0, -1, -1));
            origin -= QPoint(1, 1);
            painter->drawPixmap(origin, picture);
        } else if (selected && m_flat3d) {
            // The picture stands raised over its shadow.
            QPixmap shadow = picture;
            // Painting detaches the shadow from the picture it was copied from, so the picture
            // keeps its colours.
            QPainter sp(&shadow);
            // SourceIn keeps the transparency already there and replaces the colour, which turns
            // the picture into a silhouette of one colour.
            sp.setCompositionMode(QPainter::CompositionMode_SourceIn);
            sp.fillRect(shadow.rect(), Mix(pal.color(QPalette::Dark), 0.5));
            // The painter must be finished before its pixmap can be drawn from.
            sp.end();
            painter->drawPixmap(origin + QPoint(1, 1), shadow);
            painter->drawPixmap(origin - QPoint(1, 1), picture);
        } else {
            // Only an enabled, unselected picture in the 3D variant is faded. The opacity goes
            // back to 1.0 afterwards because the text is drawn with the same painter.
            painter->setOpacity(selected || !m_flat3d || !enabled ? 1.0 : 0.8); // the faded variant
            painter->drawPixmap(origin, picture);
            painter->setOpacity(1.0);
        }
    } else if (checked) {
        const int d = 16;
        // Centres the mark in the column: in an item 22 pixels high it starts (22 - 16 + 1) / 2 =
        // 3 pixels from the top. The zero limit keeps it from starting outside an item smaller
        // than the box.
        const QRect box(r.left() + std::max(0, (g.columnWidth - d + 1) / 2), r.top() + std::max(0, (r.height() - d + 1) / 2), d, d);
        painter->fillRect(box, SelectionFill(pal));
        painter->setPen(pal.color(QPalette::Highlight));
        painter->drawRect(box.adjusted(0, 0, -1, -1));
        painter->setPen(QPen(pal.color(QPalette::Text), 1));
        const int x = box.left() + 5, y = box.top() + 4;
        if (item->checkType == QStyleOptionMenuItem::Exclusive) {
            painter->setBrush(pal.color(QPalette::Text));
            painter->drawEllipse(x, y, 6, 6);
        } else {
            static const int rows[7] = {2, 3, 4, 3, 2, 1, 0};
            // Each step draws a stroke three pixels high, one column further right. The offsets
            // sink from 2 to 4 and then rise to 0, which forms the tick.
            for (int i = 0; i < 7; ++i)
                painter->drawLine(x + i, y + rows[i], x + i, y + rows[i] + 2);
        }
    }
    QColor text = pal.color(QPalette::Text);
    // A disabled item keeps the full placeholder colour on the selection tint and gets a mixed one
    // on the plain background.
    if (!enabled)
        text = selected ? pal.color(QPalette::PlaceholderText) : Mix(pal.color(QPalette::PlaceholderText), 0.4);
    painter->setPen(text);
    const QRect textRect(r.left() + g.textLeft, r.top() - 1, r.width() - g.textLeft - 8, r.height());
    // The label is what stands before the first tab and the shortcut what follows the last:
    // "Save\tCtrl+S" gives "Save" at the left and "Ctrl+S" at the right.
    const int tab = item->text.indexOf(QLatin1Char('\t'));
    const QString left = tab < 0 ? item->text : item->text.left(tab);
    const int flags = Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextShowMnemonic;
    painter->drawText(textRect, flags | Qt::AlignLeft, left);
    if (tab >= 0)
        painter->drawText(textRect, flags | Qt::AlignRight, item->text.mid(item->text.lastIndexOf(QLatin1Char('\t')) + 1));
    if (item->menuItemType == QStyleOptionMenuItem::SubMenu) {
        // The copy keeps the item's state and palette; only the rectangle changes, to a 10-pixel
        // strip near the right edge.
        QStyleOption arrow = *option;
        arrow.rect = QRect(r.right() - 12, r.top(), 10, r.height());
        proxy()->drawPrimitive(PE_IndicatorArrowRight, &arrow, painter, widget);
    }
    painter->restore();
}

void OvrelMenu::SetLookMode(int mode)
{
    const bool flat = mode == 1;
    // Any mode but 1 counts as classic, so going from 0 to 2 changes nothing and the style is not
    // rebuilt.
    if (flat == (s_lookMode == 1))
        return;
    s_lookMode = flat ? 1 : 0;
    ApplyLook();
}

void OvrelMenu::SetSelectDisabledMode(bool on)
{
    s_selectDisabledClassic = s_selectDisabledFlat = on;
    // FlatMenuStyle takes its settings at construction, so a change to a look in force means
    // building a new style.
    if (s_lookMode == 1)
        ApplyLook();
}

void OvrelMenu::SetFlatImage3D(bool on)
{
    s_flat3d = on;
    if (s_lookMode == 1)
        ApplyLook();
}

// Brings the application's style in line with the static settings. It can run again while the flat
// look is on, which is how a changed setting takes effect.
void OvrelMenu::ApplyLook()
{
    // Without an application object there is no style to replace; the settings just stay recorded.
    if (!qApp)
        return;
    auto* proxy = qobject_cast<QProxyStyle*>(QApplication::style());
    auto* flatNow = dynamic_cast<FlatMenuStyle*>(QApplication::style());
    if (s_lookMode == 1) {
        // The proxy draws menus; everything else stays the program's style.
        auto* look = new FlatMenuStyle(s_flat3d, s_selectDisabledFlat);
        // When one flat look replaces another, the new one needs a base of its own: the old base
        // belongs to the old proxy and goes with it in setStyle. A fresh style of the same name
        // also keeps proxies from stacking up.
        if (flatNow && proxy && proxy->baseStyle())
            look->setBaseStyle(QStyleFactory::create(proxy->baseStyle()->name()));
        QApplication::setStyle(look);
    } else if (flatNow && proxy) {
        QApplication::setStyle(proxy->baseStyle()->name());
    }
}

OvrelMenu::OvrelMenu(CommandActions& actions, QWidget* parent) : QMenu(parent), m_actions(actions) {}

// Empties the menu and fills it from the tree, calling itself for each popup.
void OvrelMenu::Fill(QMenu* menu, OvrelMenuModel& model, CommandActions& actions)
{
    menu->clear();
    for (std::size_t i = 0; i < model.GetMenuItemCount(); ++i) {
        MenuItemData& item = *model.Item(i);
        if (item.IsPopup()) {
            QMenu* sub = menu->addMenu(ActionText(item.text));
            // The object name is the text without its mnemonic mark, so "&File" is found as
            // "File".
            sub->setObjectName(ActionText(item.text).remove(QLatin1Char('&')));
            Fill(sub, *item.subMenu, actions);
            continue;
        }
        // A command of 0 gives a separator even if the item has a text, as a 0 does in FillMenu.
        if (item.IsSeparator() || item.command == 0) {
            menu->addSeparator();
            continue;
        }
        const std::size_t tab = item.text.find('\t');
        // The accelerator counts only if this call makes the action; one made earlier from a table
        // keeps its keys.
        QAction* action = actions.Action(item.command, item.text,
                                         tab == std::string::npos ? std::string() : item.text.substr(tab + 1));
        // The tree has the last word on text and picture.
        action->setText(ActionText(item.text));
        if (item.imageSource >= 0) {
            // The picture of the tool bar button, as the table gave it.
            const ToolbarResource* bar = FindToolbar(item.imageSource);
            // The image index leads to a command on that tool bar, and that command's icon is
            // used, so an item can borrow another command's picture. If none is found, the action
            // keeps the icon it has.
            const QIcon picture = bar ? actions.Icon(bar->CommandAt(item.imageIndex)) : QIcon();
            if (!picture.isNull())
                action->setIcon(picture);
        } else {
            // A negative source means no picture. The action is shared, so the icon also goes from
            // every other place that shows it.
            action->setIcon(QIcon());
        }
        // The enabled state is likewise shared: greying the item here greys the command in each
        // menu that uses it.
        action->setEnabled(!(item.flags & kMfGrayed));
        if (item.flags & kMfChecked) {
            action->setCheckable(true);
            action->setChecked(true);
        }
        menu->addAction(action);
    }
}

void OvrelMenu::Rebuild()
{
    Fill(this, m_model, m_actions);
}

void OvrelMenu::FillMenuBar(QMenuBar* bar, OvrelMenuModel& model, CommandActions& actions)
{
    bar->clear();
    for (std::size_t i = 0; i < model.GetMenuItemCount(); ++i) {
        MenuItemData& item = *model.Item(i);
        // Only popups get a place in the bar; commands and separators on the top level of the tree
        // are passed over.
        if (!item.IsPopup())
            continue;
        QMenu* menu = bar->addMenu(ActionText(item.text));
        menu->setObjectName(ActionText(item.text).remove(QLatin1Char('&')));
        Fill(menu, *item.subMenu, actions);
    }
}

} // namespace widgets
