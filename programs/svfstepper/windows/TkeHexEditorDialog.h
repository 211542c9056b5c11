#pragma once

#include "widgets/HexEditorDialog.h"

namespace svfstepper {

// TKE Hex Editor: the shared hex editor window with SvfStepper's texts (a
// TKE file, normally).
class CTkeHexEditorDlg : public widgets::CHexEditorDlg {
    Q_OBJECT
public:
    explicit CTkeHexEditorDlg(widgets::WidgetHost& host, QWidget* parent = nullptr);
};

} // namespace svfstepper
