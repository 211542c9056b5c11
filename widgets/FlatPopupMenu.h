#pragma once

#include <QPixmap>
#include <QPoint>

#include <memory>
#include <vector>

#include "widgets/models/PopupModel.h"

class QWidget;
class QMenu;

namespace widgets {

// A context menu with captions, pictures and sub menus, opened at a point;
// Track gives the chosen command, 0 when the menu was dismissed. Captions
// (flags 2) never highlight and are never chosen; mnemonics skip grey items.
class CFlatPopupMenu {
public:
    // The picture strip: the pictures by their index (bitmap 342 by default).
    bool Create(const std::vector<QPixmap>& pictures = {});
    bool AppendItem(std::uint32_t flags, const std::string& text, int command, int image)
    {
        return m_model.AppendItem(flags, text, command, image);
    }
    bool AppendPopup(std::uint32_t flags, const std::string& text, CFlatPopupMenu* sub, int image);
    bool GetItemText(int item, std::string& text, std::size_t bufferSize, bool byPosition) const
    {
        return m_model.GetItemText(item, text, bufferSize, byPosition);
    }
    bool SetItemText(int item, const std::string& text, bool byPosition)
    {
        return m_model.SetItemText(item, text, byPosition);
    }
    bool SetItemFlags(int item, std::uint32_t flags, bool byPosition)
    {
        return m_model.SetItemFlags(item, flags, byPosition);
    }
    bool SetItemImage(int item, int image, bool byPosition) { return m_model.SetItemImage(item, image, byPosition); }

    // Shows the menu at a screen point until a command is chosen or the
    // menu dismissed. The owner may go while the menu is open (its window
    // closed from a timer, say): then nothing is chosen and 0 comes back.
    int Track(QPoint at, QWidget* owner);
    // The menu while it is open, for tests that answer it.
    QMenu* OpenMenu() const { return m_open; }

private:
    void Fill(QMenu& menu, const FlatPopupModel& model, const std::vector<QPixmap>& pictures) const;
    FlatPopupModel m_model;
    std::vector<QPixmap> m_pictures;
    std::vector<CFlatPopupMenu*> m_subs;
    QMenu* m_open = nullptr;
};

} // namespace widgets
