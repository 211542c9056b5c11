#pragma once

namespace tarkon {
struct ShellContext;
}

namespace widgets::test {
class ScreenPictures;
}

namespace kestrad {

class QtKestradUi;

// Pictures of Kestrad's key dialogs, and of the additional setup pane with
// its two files.
void KeyDialogScreens(widgets::test::ScreenPictures& s, tarkon::ShellContext& context);
void AdditionalPaneScreen(widgets::test::ScreenPictures& s, QtKestradUi& dialogs);

} // namespace kestrad
