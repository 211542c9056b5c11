#pragma once

#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QString>
#include <QWidget>

#include <string>
#include <vector>

#include "programs/tarkon/dialogs/ChoiceBox.h"
#include "widgets/Combos.h"
#include "widgets/QtText.h"

namespace dialogwindows {

// A label with its mnemonic for field, which takes the label's words as its
// accessible name.
inline QLabel* Buddy(QWidget* parent, const char* text, QWidget* field)
{
    auto* label = new QLabel(QString::fromLatin1(text), parent);
    label->setBuddy(field);
    field->setAccessibleName(label->text().remove(QLatin1Char('&')).trimmed());
    return label;
}

inline widgets::CMultiColumnCombo* NewCombo(QWidget* parent, const char* name)
{
    auto* combo = new widgets::CMultiColumnCombo(parent);
    combo->setObjectName(QString::fromLatin1(name));
    combo->setMinimumWidth(160);
    return combo;
}

inline QLineEdit* NewEdit(QWidget* parent, const char* name, const std::string& text = {})
{
    auto* edit = new QLineEdit(widgets::ToQt(text), parent);
    edit->setObjectName(QString::fromLatin1(name));
    return edit;
}

inline void FillEntries(widgets::CMultiColumnCombo* combo, const std::vector<std::string>& entries, int selected)
{
    combo->ResetContent(1);
    for (const std::string& e : entries)
        combo->AddString(e);
    combo->SetCurSel(selected);
}

// A model's choice list shown in its combo: entries, selection, field text.
inline void ShowBox(widgets::CMultiColumnCombo* combo, const dialogs::ChoiceBox& box)
{
    FillEntries(combo, box.items, box.selected);
    if (combo->lineEdit() && combo->lineEdit()->text() != widgets::ToQt(box.text))
        combo->lineEdit()->setText(widgets::ToQt(box.text));
}

// The BSDL file the user picks; empty for Cancel.
inline std::string ChooseBsdlFile(QWidget* parent)
{
    const QString path = QFileDialog::getOpenFileName(parent, QStringLiteral("Open  BSDL  File"), QString(),
                                                      QStringLiteral("BSDL (*.bsm *.bsd);;ALL (*)"));
    return widgets::PathFromQt(path);
}

} // namespace dialogwindows
