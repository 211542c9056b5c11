#pragma once

#include <QDialog>
#include <QPixmap>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

#include "programs/tarkon/dialogs/registers/RegisterEditors.h"

class QDialogButtonBox;
class QLabel;
class QPushButton;
class QToolButton;

namespace widgets {
class CBitGridCtrl;
class CMultiColumnCombo;
} // namespace widgets

namespace dialogwindows {

// A register's grid with the picture of its fields above it: the picture
// follows the grid's columns and is painted at the screen's pixel ratio.
class RegisterPanel : public QWidget {
    Q_OBJECT
public:
    explicit RegisterPanel(QWidget* parent, const char* gridName, const std::string& title);
    widgets::CBitGridCtrl* Grid() const { return m_grid; }
    // The fields the picture shows (none: no picture).
    void SetFields(std::vector<dialogs::FieldSpan> fields, bool shown = true);
    // After the model changed the grid: lay it out, size it, paint both.
    void Refresh();
    // The grid keeps its own size (a register) or takes what the dialog gives.
    void SetFitted(bool fitted) { m_fitted = fitted; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Paint();
    widgets::CBitGridCtrl* m_grid;
    QLabel* m_picture;
    std::vector<dialogs::FieldSpan> m_fields;
    bool m_shown = true;
    bool m_fitted = true;
};

// The fields over the columns of a grid, as a picture of the grid's width.
QPixmap FieldPicture(const std::vector<dialogs::FieldSpan>& fields, const widgets::BitGridModel& grid, qreal ratio);

// The button row of an editor: "Write" (the default button) with its
// drop-down of "&Overwrite" and "&Save As..." (and more), "&Close", and the
// editor's own buttons before them.
struct EditorRow {
    QDialogButtonBox* box = nullptr;
    QPushButton* write = nullptr;
    QToolButton* writeMenu = nullptr;
    QPushButton* close = nullptr;
    QPushButton* read = nullptr;
    QPushButton* browse = nullptr;
    QPushButton* defaults = nullptr;
    QPushButton* import = nullptr;
    QPushButton* saveAs = nullptr;
};
struct RowParts {
    bool read = false, browse = false, defaults = false, import = false, saveAs = false;
    // The drop-down's items: command and text.
    std::vector<std::pair<int, const char*>> menu;
    const char* writeText = "Write";
};
EditorRow MakeEditorRow(QDialog* dialog, const RowParts& parts, const std::function<void(int)>& menuCommand);
// Shows, enables and captions the row's buttons as the model leaves them.
void ApplyButtons(const EditorRow& row, const dialogs::EditorButtons& buttons);

// The device combo over the model's choice box: shows it, and every typed
// text goes into the box's text.
widgets::CMultiColumnCombo* DeviceCombo(QWidget* parent, const char* name, dialogs::ChoiceBox& box);
void ShowDevice(widgets::CMultiColumnCombo* combo, const dialogs::ChoiceBox& box);

// The menus' commands of the Write buttons.
inline constexpr int kOverwrite = 1103, kSaveAs = 1104, kSaveEbrOnly = 1113;

// The chosen file of an open or save dialog; empty for Cancel. Tests put
// their own in its place.
using FileChooser = std::function<std::string(const std::string& title, const std::string& filter, bool save)>;
FileChooser SystemFileChooser(QWidget* parent);

// The work under the wait cursor.
void Waiting(const std::function<void()>& work);
// Write or Program: the dialog ends with OK once done() says so, else it
// shows anew.
void ConnectWrite(QDialog* dialog, QPushButton* write, std::function<bool()> done, std::function<void()> show);
// Read, Default and Browse of an editor of data files, each followed by
// show(); Browse offers the files of filter through *choose (the dialog's
// member, which tests replace).
struct FileButtons {
    std::function<void()> read, defaults;
    std::function<void(const std::string&)> browse;
    const char* filter = "";
    const char* title = "Open  Data  File";
};
void ConnectFileButtons(QDialog* dialog, const EditorRow& row, const FileChooser* choose, FileButtons buttons,
                        const std::function<void()>& show);

} // namespace dialogwindows
