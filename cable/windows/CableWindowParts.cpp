/*
 * Copies a model's choice box into a combo, touching only what differs, and paints the small cable
 * picture used by the signal grid.
 */
#include "cable/windows/CableWindowParts.h"

#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>

#include "widgets/Combos.h"
#include "widgets/Pictures.h"
#include "widgets/QtText.h"

namespace cablewindows {

void ShowChoiceBox(widgets::CMultiColumnCombo& combo, const cablelink::ChoiceBox& box)
{
    // The counts are compared first, which also keeps the index within box.items: with 3 entries
    // shown and 2 wanted, same is false and the loop never starts.
    bool same = combo.count() == static_cast<int>(box.items.size());
    for (int i = 0; same && i < combo.count(); ++i)
        same = widgets::FromQt(combo.itemText(i)) == box.items[static_cast<std::size_t>(i)];
    if (!same) {
        combo.ResetContent(1, 0, 0xF000, 0);
        for (const std::string& item : box.items)
            combo.AddString(item);
    }
    // The selection goes before the text, since choosing an entry in an editable combo also writes
    // that entry into its field. A combo that isn't editable has no lineEdit and shows just the
    // selection.
    combo.SetCurSel(box.selection);
    if (combo.lineEdit() && combo.lineEdit()->text() != widgets::ToQt(box.text))
        combo.setEditText(widgets::ToQt(box.text));
}

QPixmap CablePicture(qreal ratio)
{
    return widgets::PaintPicture(
        32, 32,
        [](QPainter& p) {
            p.setRenderHint(QPainter::Antialiasing, true);
            // The plug: a grey shell with its pins, the cable leaving it.
            p.setPen(QPen(QColor(40, 40, 40), 1));
            p.setBrush(QColor(170, 170, 180));
            p.drawRoundedRect(QRectF(3, 5, 15, 11), 2, 2);
            p.setBrush(QColor(220, 200, 80));
            // The last pin starts at 5 + 3 * 3.2 = 14.6 and ends at 16.2, inside the shell's right
            // edge at 18.
            for (int i = 0; i < 4; ++i)
                p.drawRect(QRectF(5 + i * 3.2, 8, 1.6, 5));
            p.setPen(QPen(QColor(30, 30, 30), 2.5, Qt::SolidLine, Qt::RoundCap));
            p.setBrush(Qt::NoBrush);
            QPainterPath cable(QPointF(18, 10.5));
            cable.cubicTo(QPointF(30, 10), QPointF(6, 26), QPointF(28, 28));
            p.drawPath(cable);
            // The board's header the cable ends in.
            p.setPen(QPen(QColor(20, 80, 20), 1));
            p.setBrush(QColor(40, 140, 60));
            p.drawRect(QRectF(22, 24, 8, 6));
        },
        ratio);
}

} // namespace cablewindows
