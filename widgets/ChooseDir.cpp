#include "widgets/ChooseDir.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

#include "platform/system/FolderCheck.h"
#include "widgets/DialogButtons.h"
#include "widgets/QtText.h"
#include "widgets/models/WidgetHost.h"

namespace widgets {

CChooseDir::CChooseDir(WidgetHost& host, const std::string& start, QWidget* parent)
    : QDialog(parent), m_host(host), m_edit(new QLineEdit(this)), m_tree(new QTreeView(this)),
      m_model(new QFileSystemModel(this))
{
    setWindowTitle(QStringLiteral("Choose Directory"));
    setObjectName(QStringLiteral("ChooseDir"));
    auto* label = new QLabel(QStringLiteral("Directory &Name:"), this);
    label->setBuddy(m_edit);
    m_edit->setObjectName(QStringLiteral("folderName"));
    m_edit->setAccessibleName(QStringLiteral("Directory Name:"));
    m_model->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
    m_model->setRootPath(QStringLiteral("/"));
    m_tree->setObjectName(QStringLiteral("folders"));
    m_tree->setAccessibleName(QStringLiteral("Folders"));
    m_tree->setModel(m_model);
    m_tree->setHeaderHidden(true);
    for (int c = 1; c < m_model->columnCount(); ++c)
        m_tree->hideColumn(c);
    auto* folders = new QLabel(QStringLiteral("&Directories:"), this);
    folders->setBuddy(m_tree);
    QDialogButtonBox* buttons = MakeOkCancel(this, QStringLiteral("&OK"), QStringLiteral("&Cancel")).box;
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(m_edit);
    layout->addWidget(folders);
    layout->addWidget(m_tree, 1);
    layout->addWidget(buttons);
    const QString startPath = start.empty() ? QDir::homePath() : PathToQt(start);
    m_edit->setText(startPath);
    // Kept across the rows the background reading inserts.
    const QPersistentModelIndex shown(m_model->index(startPath));
    m_tree->setCurrentIndex(shown);
    m_tree->scrollTo(shown); // opens the levels above it
    connect(m_tree->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { FollowList(); });
    // The arrows walk the folders at once; the name is a Tab away.
    m_tree->setFocus();
    // The folders are read and sorted in the background: while the list
    // still stands on the start, it is kept in view as the rows come in.
    const auto keepShown = [this, shown] {
        if (shown.isValid() && m_tree->currentIndex() == shown)
            m_tree->scrollTo(shown);
    };
    connect(m_model, &QFileSystemModel::directoryLoaded, this, keepShown);
    connect(m_model, &QAbstractItemModel::layoutChanged, this, keepShown);
    resize(420, 360);
}

void CChooseDir::FollowList()
{
    // The folder in the letter case the list shows it.
    m_edit->setText(m_model->filePath(m_tree->currentIndex()));
}

void CChooseDir::accept()
{
    const std::string folder = PathFromQt(m_edit->text());
    platform::FolderCheckUi ui{[this](const std::string& t) { m_host.ShowMessageBox(t); },
                               [this](const std::string& t) { m_host.LogMessage(t); },
                               [this](const std::string& q) { return m_host.AskYesNo(q); }};
    if (!platform::CheckChosenFolder(folder, ui))
        return;
    m_folder = folder;
    QDialog::accept();
}

} // namespace widgets
