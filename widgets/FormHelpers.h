#pragma once

#include <QString>

#include <string>

class QDialog;
class QPushButton;
class QWidget;

namespace widgets {

// A file filter as the suite writes it ("SVF (*.svf)|*.svf|ALL (*.*)|*.*||",
// each name followed by its patterns) in Qt's form ("SVF (*.svf);;ALL (*)").
QString QtFileFilter(const std::string& filter);

// What a file dialog asks: its title, the suite's filter, the extension a
// name without one gets (empty: none), and for saving whether an existing
// file is confirmed first.
struct FileQuestion {
    std::string title;
    std::string filter;
    std::string defaultExtension;
    bool confirmOverwrite = true;
};
// The file the user picks (it must exist), or empty for Cancel. The dialog
// is Qt's own (the same on every desktop, and what tests answer), object
// name "FileDialog".
std::string ChooseOpenFile(QWidget* parent, const FileQuestion& question);
// The file the user names to save, or empty for Cancel.
std::string ChooseSaveFile(QWidget* parent, const FileQuestion& question);

class CExpandingDialog;

// A dialog whose advanced part (the controls below its divider) shows only
// when expanded: the compact size ends below `compact`, the toggle reads
// expandText while compact and collapseText while expanded. Call it once
// the dialog's layout holds both parts.
CExpandingDialog* AttachExpanding(QDialog* dialog, QWidget* compact, QWidget* advanced, QPushButton* toggle,
                                  const QString& expandText, const QString& collapseText);

} // namespace widgets
