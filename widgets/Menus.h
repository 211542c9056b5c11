#pragma once

#include <QMenu>
#include <QProxyStyle>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "widgets/models/MenuModel.h"

class QAction;
class QMenuBar;

namespace widgets {

// One QAction per command id, shared by the menu bar, tool bars, the tray
// and context menus; each made once from its command table row with its
// "&" text, accelerator and picture.
class CommandActions : public QObject {
    Q_OBJECT
public:
    explicit CommandActions(QObject* parent = nullptr) : QObject(parent) {}
    // The command's action, made on first use: its text without the
    // accelerator, its keys ("; " between several) and its picture.
    QAction* Action(std::uint32_t id, const std::string& text = std::string(), const std::string& accelerator = {},
                    const Glyph& picture = {});
    QAction* Find(std::uint32_t id) const;
    // The command's picture; null when it has none or no action.
    QIcon Icon(std::uint32_t id) const;
    void AddTable(const std::vector<MenuCommand>& table);
    // A menu of command ids (0 a separator); recentId stands for the recent
    // files, numbered from 1 with ids recentId + i, or a disabled
    // "Recent File" while there are none.
    void FillMenu(QMenu* menu, const std::vector<std::uint32_t>& ids, std::uint32_t recentId,
                  const std::vector<std::string>& recent);

signals:
    // A command was chosen (by menu, key or tool bar).
    void triggered(std::uint32_t id);

private:
    std::map<std::uint32_t, QAction*> m_actions;
};

// The menus' looks: the classic look is the Qt style; the flat look puts
// the pictures into a tinted column at the left and shows the selection as
// a light tint of the highlight colour framed in it, with its geometry
// and colours as the menus have always had them.
class FlatMenuStyle : public QProxyStyle {
public:
    // selectDisabled: a disabled item under the cursor keeps the selection's
    // look; else it is drawn unselected.
    explicit FlatMenuStyle(bool flat3d = true, bool selectDisabled = false);
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override;

    static QColor ColumnColour(const QPalette& p);
    static QColor SelectionFill(const QPalette& p);

private:
    bool m_flat3d;
    bool m_selectDisabled;
};

// A menu tree built from an item tree, one QAction per command from the
// shared actions; the item tree keeps the texts and pictures, the menu
// shows them. Rebuild after editing the tree.
class OvrelMenu : public QMenu {
    Q_OBJECT
public:
    OvrelMenu(CommandActions& actions, QWidget* parent = nullptr);
    OvrelMenuModel& Model() { return m_model; }
    // Fills this menu (its popups as sub menus) from the tree.
    void Rebuild();
    // The popups of a menu bar: one menu per top-level popup of the tree.
    static void FillMenuBar(QMenuBar* bar, OvrelMenuModel& model, CommandActions& actions);

    // 1: every menu of the program draws in the flat look from now on (the
    // application's style becomes a FlatMenuStyle over it); other values:
    // the classic look, the style the program had.
    static void SetLookMode(int mode);
    static int GetLookMode() { return s_lookMode; }
    // Whether a disabled item under the cursor shows as selected, and
    // whether the flat look raises pictures over a shadow; a flat look in
    // force takes them at once.
    static void SetSelectDisabledMode(bool on);
    static bool GetSelectDisabledMode() { return s_lookMode == 1 ? s_selectDisabledFlat : s_selectDisabledClassic; }
    static void SetFlatImage3D(bool on);
    static bool GetFlatImage3D() { return s_flat3d; }

private:
    static void Fill(QMenu* menu, OvrelMenuModel& model, CommandActions& actions);
    OvrelMenuModel m_model;
    CommandActions& m_actions;
    static void ApplyLook();
    static inline int s_lookMode = 0;
    static inline bool s_selectDisabledClassic = true, s_selectDisabledFlat = false, s_flat3d = true;
};

} // namespace widgets
