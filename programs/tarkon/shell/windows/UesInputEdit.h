#pragma once

#include <functional>
#include <string>

#include "widgets/Controls.h"

namespace widgets {
class WidgetHost;
}

namespace tarkon {

// The UES editor's input field: a typed character overwrites the one after
// the caret, Backspace and keyboard or Shift-click selections are refused,
// and only the characters of the UES display mode (1 hexadecimal, 2 ASCII,
// 3 decimal) are taken. After each key or click it tells its owner where the
// caret stands.
class CUESInputEdit : public widgets::CFlatEdit {
    Q_OBJECT
public:
    using PositionSink = std::function<void(const std::string& position)>;
    CUESInputEdit(const std::string& value, int mode, widgets::WidgetHost& host, PositionSink showDigitPosition,
                  QWidget* parent = nullptr);

    void SetFocusToStart();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    bool Accepts(char c) const;
    void Refuse(const char* text);
    void ReportPosition();

    int m_mode;
    widgets::WidgetHost& m_host;
    PositionSink m_show;
};

} // namespace tarkon
