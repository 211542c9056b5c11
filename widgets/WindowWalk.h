#pragma once

#include <QString>
#include <QStringList>

class QWidget;

namespace widgets {

// The desktop's habits, checked over a shown window: one mnemonic per
// letter in each tab-order scope and each menu, texts that fit their room,
// a default button and Esc on a dialog, the program's icon on a top-level
// window, and an accessible name and role on every control.
//
// Each finding is one line: "<window>: <control>: <rule>". No findings, an
// empty list.
QStringList WalkWindow(QWidget& window, const QString& name);

// Controls of a shown window that cannot be seen whole: one that reaches
// out of a parent's area or the window's (cut off where a panel ends), one
// that a later sibling lies over, and one squeezed below the least size it
// needs. The content of a scrolling view is left to its scroll bars. Same
// finding lines as WalkWindow's.
QStringList WalkClipped(QWidget& window, const QString& name);

// The code's own marks where a window departs from a rule on purpose.
// A label, button or view whose text is cut with an ellipsis by design (a
// path shortened to its room, a header whose columns the user sizes).
void MarkElided(QWidget* w);
// A dialog that stays until its work ends or its own button ends it: Esc
// does not close it, and it has no answer for Enter to default to (a run's
// wait box, a loading box, an editor that only Close ends).
void MarkStays(QWidget* dialog);
// A dialog whose buttons act only when pressed: Enter does nothing in it
// (a tool whose button drives the board), while Esc still closes it.
void MarkNoDefault(QWidget* dialog);

} // namespace widgets
