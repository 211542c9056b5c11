#pragma once

class QWidget;

namespace widgets {

// The views that paint their own text or cells (the text views, the byte
// editor, the bit, pin and diagnostic grids) reach a screen reader through
// interfaces of their own: a text view is an editable or read-only text
// with its caret and selection, a grid a table of cells with their names
// and values; the dimmed picture over a busy window is a busy animation.
// Each view installs the factory when it is made; installing it again does
// nothing.
void InstallAccessibleViews();

// A text view's caret moved: the screen reader, when one listens, hears of
// it at the caret's new offset.
void AccessibleCaretMoved(QWidget* view);

} // namespace widgets
