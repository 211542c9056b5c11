#include "programs/editor/windows/AboutDialog.h"

#include <QLabel>
#include <QVBoxLayout>

#include "programs/editor/EditorStart.h"
#include "widgets/DialogButtons.h"

namespace editor {

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("About qorEditor"));
    setObjectName(QStringLiteral("AboutDialog"));
    // The layout gets the dialog as its parent, so the dialog owns the labels added to it and
    // deletes them.
    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(QString::fromLatin1(kEditorTitle));
    title->setObjectName(QStringLiteral("version"));
    layout->addWidget(title);
    layout->addWidget(new QLabel(
        QStringLiteral("Copyright Brenvok. qorEditor edits, colours, compares and hex-edits the suite's data files.")));
    layout->addWidget(widgets::MakeOkCancel(this, QStringLiteral("OK"), QString()).box);
}

} // namespace editor
