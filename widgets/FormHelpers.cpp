/*
 * Asks the user for a file to open or save, and lets a dialog fold its advanced part away. Both
 * choosers run through Ask, which differs for them only by its save flag and has QtFileFilter
 * translate the filter; Cancel comes back as an empty string. AttachExpanding shares nothing with
 * them and works on a dialog already laid out.
 */
#include "widgets/FormHelpers.h"

#include <QDialog>
#include <QFileDialog>
#include <QFrame>
#include <QLayout>
#include <QPushButton>
#include <QStringList>

#include "widgets/DialogParts.h"
#include "widgets/QtText.h"

namespace widgets {

QString QtFileFilter(const std::string& filter)
{
    const QStringList parts = ToQt(filter).split(QLatin1Char('|'));
    QStringList filters;
    // Names and patterns go in pairs, so a last name without patterns is dropped. "SVF
    // (*.svf)|*.svf||" splits into four parts, and the empty name at index 2 ends the list.
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].isEmpty())
            break;
        QString name = parts[i];
        const int paren = name.indexOf(QLatin1Char('('));
        // The name loses its own bracket because the patterns are put in a new one: "Text
        // (*.txt)|*.txt;*.log" becomes "Text (*.txt *.log)".
        if (paren >= 0)
            name = name.left(paren).trimmed();
        QStringList patterns = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
        // As a wildcard "*.*" wants a dot in the name, while "*" also shows files without an
        // extension.
        for (QString& p : patterns)
            if (p == QStringLiteral("*.*"))
                p = QStringLiteral("*");
        filters << name + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
    }
    return filters.join(QStringLiteral(";;"));
}

namespace {

std::string Ask(QWidget* parent, const FileQuestion& q, bool save)
{
    QFileDialog dialog(parent, ToQt(q.title), QString(), QtFileFilter(q.filter));
    dialog.setObjectName(QStringLiteral("FileDialog"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (save && !q.confirmOverwrite)
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
    // A default extension of letters only ("SVF", not "Data File").
    const QString ext = ToQt(q.defaultExtension);
    if (!ext.isEmpty() && !ext.contains(QLatin1Char(' ')))
        dialog.setDefaultSuffix(ext.toLower());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return PathFromQt(dialog.selectedFiles().front());
}

} // namespace

std::string ChooseOpenFile(QWidget* parent, const FileQuestion& question) { return Ask(parent, question, false); }

std::string ChooseSaveFile(QWidget* parent, const FileQuestion& question) { return Ask(parent, question, true); }

CExpandingDialog* AttachExpanding(QDialog* dialog, QWidget* compact, QWidget* advanced, QPushButton* toggle,
                                  const QString& expandText, const QString& collapseText)
{
    // Otherwise the layout would hold the dialog at the minimum size of both parts and it could
    // not shrink to the compact one.
    dialog->layout()->setSizeConstraint(QLayout::SetNoConstraint);
    // A hidden widget adds nothing to the size hint, so the advanced part must be showing when the
    // full size is taken.
    advanced->setVisible(true);
    const QSize full = dialog->sizeHint();
    dialog->resize(full);
    // The divider ends below the compact part, across the whole width.
    auto* divider = new QFrame(dialog);
    const QMargins m = dialog->layout()->contentsMargins();
    divider->setGeometry(0, 0, full.width(), m.top() + compact->sizeHint().height() + m.bottom());
    auto* expanding = new CExpandingDialog(dialog, divider, toggle, expandText, collapseText, true);
    expanding->FoldAlso(advanced);
    return expanding;
}

} // namespace widgets
