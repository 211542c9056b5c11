/*
 * Supplies the titles, file filters and object names that make the shared hex editor window the
 * TKE one; the constructor hands them to the base class and adds nothing else.
 */
#include "programs/svfstepper/windows/TkeHexEditorDialog.h"

namespace svfstepper {

namespace {

widgets::HexEditorTexts TkeTexts()
{
    widgets::HexEditorTexts t;
    t.title = "TKE Hex Editor";
    t.objectName = "TkeHexEditorDialog";
    t.openFilter = "TKE Files (*.tke);;ALL (*)";
    t.saveTitle = "Browse  HEX  Files";
    t.saveFilter = "TKE (*.tke);;ALL (*)";
    t.defaultSuffix = "TKE";
    t.closeText = "Exit";
    t.closeName = "exit";
    return t;
}

} // namespace

CTkeHexEditorDlg::CTkeHexEditorDlg(widgets::WidgetHost& host, QWidget* parent)
    : widgets::CHexEditorDlg(host, TkeTexts(), parent)
{
}

} // namespace svfstepper
