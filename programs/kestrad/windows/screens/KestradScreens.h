#pragma once

namespace tarkon {
struct ShellContext;
}

namespace widgets::test {
class ScreenPictures;
}

namespace kestrad {

class QtKestradUi;

// Pictures of Kestrad's key dialogs, of the additional setup pane with its
// two files and of Select Device.
void KeyDialogScreens(widgets::test::ScreenPictures& s, tarkon::ShellContext& context);
void AdditionalPaneScreen(widgets::test::ScreenPictures& s, QtKestradUi& dialogs);
// Select Device on a package that two adapters fit, collapsed and expanded.
void SelectDeviceScreens(widgets::test::ScreenPictures& s, tarkon::ShellContext& context);
// The Tools menu's file tools with Kestrad's texts, File Locations, and the
// board diagnosis of a unit whose socket answers with another device.
void ToolScreens(widgets::test::ScreenPictures& s, tarkon::ShellContext& context);

} // namespace kestrad
