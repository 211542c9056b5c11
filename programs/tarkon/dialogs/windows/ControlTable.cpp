#include "programs/tarkon/dialogs/windows/ControlTable.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>

#include "widgets/Combos.h"
#include "widgets/QtText.h"

namespace dialogwindows {

void ControlTable::Bind(int id, QWidget* widget)
{
    m_widgets[id] = widget;
    if (auto* combo = qobject_cast<widgets::CMultiColumnCombo*>(widget)) {
        connect(combo, qOverload<int>(&QComboBox::activated), this, [this, id](int index) {
            if (!m_painting && selected) {
                // The model has this entry from now on, also while its
                // handler has a dialog open and the box loses the focus.
                m_shownSelection[id] = index;
                selected(id, index);
            }
        });
        // The combo completes a typed text to its first entry that starts
        // with it before this runs: the model takes the completed text, not
        // the keys as typed, or its repaint would undo the completion.
        if (QLineEdit* edit = combo->lineEdit()) {
            connect(edit, &QLineEdit::textEdited, this, [this, id, edit] {
                if (!m_painting && edited)
                    edited(id, widgets::FromQt(edit->text()));
            });
            // Leaving the box chooses the entry its text names, as a typed
            // entry always did; the completion has already made that entry
            // current, so the box itself no longer tells of it.
            connect(edit, &QLineEdit::editingFinished, this, [this, id, combo, edit] {
                const int index = combo->currentIndex();
                const auto shown = m_shownSelection.find(id);
                if (m_painting || !selected || index < 0 || combo->itemText(index) != edit->text() ||
                    (shown != m_shownSelection.end() && shown->second == index))
                    return;
                m_shownSelection[id] = index;
                selected(id, index);
            });
        }
    } else if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
        connect(edit, &QLineEdit::textEdited, this, [this, id](const QString& text) {
            if (!m_painting && edited)
                edited(id, widgets::FromQt(text));
        });
    } else if (auto* spin = qobject_cast<QSpinBox*>(widget)) {
        connect(spin, qOverload<int>(&QSpinBox::valueChanged), this, [this, id](int value) {
            if (!m_painting && edited)
                edited(id, std::to_string(value));
        });
    } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        connect(button, &QAbstractButton::clicked, this, [this, id] {
            if (!m_painting && clicked)
                clicked(id);
        });
    }
}

QWidget* ControlTable::Widget(int id) const
{
    const auto it = m_widgets.find(id);
    return it == m_widgets.end() ? nullptr : it->second.data();
}

void ControlTable::Show(const std::map<int, dialogs::DialogControl>& controls)
{
    m_painting = true;
    for (const auto& [id, widget] : m_widgets) {
        const auto it = controls.find(id);
        if (!widget || it == controls.end())
            continue;
        const dialogs::DialogControl& c = it->second;
        const QSignalBlocker block(widget);
        widget->setEnabled(c.enabled);
        widget->setVisible(c.shown);
        const QString text = widgets::ToQt(c.text);
        if (auto* combo = qobject_cast<widgets::CMultiColumnCombo*>(widget)) {
            bool same = combo->count() == static_cast<int>(c.box.items.size());
            for (int i = 0; same && i < combo->count(); ++i)
                same = widgets::FromQt(combo->itemText(i)) == c.box.items[static_cast<std::size_t>(i)];
            if (!same) {
                combo->ResetContent(1);
                for (const std::string& item : c.box.items)
                    combo->AddString(item);
            }
            // An entry the completion chose and the model's text names stays
            // chosen, its completed tail still marked for the next key.
            QLineEdit* shown = combo->lineEdit();
            const QString boxText = widgets::ToQt(c.box.text);
            const bool completed = same && shown && combo->currentIndex() >= 0 && shown->text() == boxText &&
                                   combo->itemText(combo->currentIndex()) == boxText;
            if (!completed)
                combo->setCurrentIndex(c.box.selected);
            m_shownSelection[id] = c.box.selected;
            if (QLineEdit* edit = combo->lineEdit()) {
                if (edit->text() != widgets::ToQt(c.box.text))
                    edit->setText(widgets::ToQt(c.box.text));
            }
        } else if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
            if (edit->text() != text)
                edit->setText(text);
        } else if (auto* spin = qobject_cast<QSpinBox*>(widget)) {
            bool ok = false;
            const int v = text.toInt(&ok);
            if (ok && spin->value() != v)
                spin->setValue(v);
        } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
            if (button->isCheckable())
                button->setChecked(c.checked);
            if (!c.text.empty() && !qobject_cast<QCheckBox*>(button) && !qobject_cast<QRadioButton*>(button))
                button->setText(text);
            button->setAccessibleName(button->text().remove(QLatin1Char('&')));
        } else if (auto* group = qobject_cast<QGroupBox*>(widget)) {
            if (!c.text.empty())
                group->setTitle(text);
        } else if (auto* label = qobject_cast<QLabel*>(widget)) {
            if (!c.text.empty())
                label->setText(text);
        }
    }
    m_painting = false;
}

} // namespace dialogwindows
