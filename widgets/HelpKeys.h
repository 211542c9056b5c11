#pragma once

#include <functional>
#include <string>

class QObject;
class QWidget;

namespace widgets {

// The program's help keys. While owner lives, F1 and Shift+F1 in any window
// of the program that does not take them itself (a dialog, a sheet, a
// message box; a main window without its own help key) open that window's
// own page where it or a window under it has one, else the program's page.
// programPage gives the program's page as a full path, at each request; a
// page is opened as the program's Help command opens one: open gets its
// full path. Installing again replaces the earlier keys.
void InstallHelpKeys(QObject* owner, std::function<std::string()> programPage,
                     std::function<void(const std::string& page)> open);

// A window's own page (a full path); empty takes it back.
void SetHelpPage(QWidget* window, const std::string& page);

// The page that the help keys open from w; empty when no keys are
// installed.
std::string HelpPageFor(const QWidget* w);

// Opens that page as the help keys do (a dialog's Help button); false when
// no keys are installed.
bool ShowHelp(const QWidget* w);

} // namespace widgets
