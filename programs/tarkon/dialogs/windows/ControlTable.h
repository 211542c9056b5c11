#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <map>
#include <string>

#include "programs/tarkon/dialogs/deviceinfo/DeviceInfoModel.h"

namespace dialogwindows {

// The widgets of a form bound to the template ids of its model's control
// table: Show() paints the table into them (texts, lists, states) without
// the widgets' own signals, and the user's typing, choices and clicks come
// back by id.
class ControlTable : public QObject {
    Q_OBJECT
public:
    explicit ControlTable(QObject* parent = nullptr) : QObject(parent) {}

    // The kind of widget tells how it is shown: a line edit, a spin box, a
    // CMultiColumnCombo, a check box, a radio or push button, a label or a
    // group box.
    void Bind(int id, QWidget* widget);
    void Show(const std::map<int, dialogs::DialogControl>& controls);
    QWidget* Widget(int id) const;
    bool Painting() const { return m_painting; }

    std::function<void(int id, const std::string& text)> edited;
    std::function<void(int id, int index)> selected;
    std::function<void(int id)> clicked;

private:
    std::map<int, QPointer<QWidget>> m_widgets;
    // The entry of each list the model last chose.
    std::map<int, int> m_shownSelection;
    bool m_painting = false;
};

} // namespace dialogwindows
