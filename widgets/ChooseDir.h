#pragma once

#include <QDialog>

#include <string>

class QFileSystemModel;
class QLineEdit;
class QTreeView;

namespace widgets {

class WidgetHost;

// Chooses a folder: the name edit follows the folder list and can be
// typed; OK checks the folder and offers to create a missing one (one
// level), telling the user through the host.
class CChooseDir : public QDialog {
    Q_OBJECT
public:
    CChooseDir(WidgetHost& host, const std::string& start, QWidget* parent = nullptr);
    // The folder chosen, after OK.
    std::string FolderName() const { return m_folder; }

    void accept() override;

private:
    void FollowList();

    WidgetHost& m_host;
    std::string m_folder;
    QLineEdit* m_edit;
    QTreeView* m_tree;
    QFileSystemModel* m_model;
};

} // namespace widgets
