#pragma once

#include <QCheckBox>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QString>
#include <QWidget>

#include <string>

#include "widgets/QtText.h"

// The small pieces the file-tool and generator forms are made of: controls
// named for tests and labelled for users, and the transfer of their texts
// to and from the forms' models.
namespace dialogwindows {

inline QPushButton* NamedButton(QWidget* parent, const char* text, const char* name)
{
    auto* button = new QPushButton(QString::fromLatin1(text), parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setAutoDefault(false);
    button->setAccessibleName(button->text().remove(QLatin1Char('&')));
    return button;
}

inline QCheckBox* NamedCheck(QWidget* parent, const char* text, const char* name)
{
    auto* box = new QCheckBox(QString::fromLatin1(text), parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setAccessibleName(box->text().remove(QLatin1Char('&')));
    return box;
}

inline QRadioButton* NamedRadio(QWidget* parent, const char* text, const char* name)
{
    auto* radio = new QRadioButton(QString::fromLatin1(text), parent);
    radio->setObjectName(QString::fromLatin1(name));
    radio->setAccessibleName(radio->text().remove(QLatin1Char('&')));
    return radio;
}

// A read-only text a model fills (a count, a name, an operation).
inline QLabel* NamedValue(QWidget* parent, const char* name)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setFrameShape(QFrame::StyledPanel);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setMinimumWidth(60);
    return label;
}

// A field of whole numbers from 0 to top.
inline QLineEdit* NumberEdit(QWidget* parent, const char* name, int top)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setValidator(new QIntValidator(0, top, edit));
    edit->setMaximumWidth(80);
    return edit;
}

// A path or text field is written only when it differs, so the cursor of
// a field being typed into stays where it is.
inline void Put(QLineEdit* edit, const std::string& text)
{
    const QString shown = widgets::ToQt(text);
    if (edit->text() != shown)
        edit->setText(shown);
}
inline void Put(QLabel* label, const std::string& text) { label->setText(widgets::ToQt(text)); }
inline std::string Get(const QLineEdit* edit) { return widgets::FromQt(edit->text()); }
inline int GetNumber(const QLineEdit* edit) { return edit->text().trimmed().toInt(); }
inline void PutNumber(QLineEdit* edit, int value)
{
    if (edit->text().trimmed().toInt() != value || edit->text().isEmpty())
        edit->setText(QString::number(value));
}

} // namespace dialogwindows
