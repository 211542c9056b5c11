#pragma once

#include <QDialog>

#include <memory>
#include <string>
#include <vector>

#include "widgets/Lists.h"

namespace tarkon {

struct ShellContext;

// The chain grid's columns: available ones on the left, the displayed ones
// in order on the right; Save stores them, Cancel changes nothing.
class CArrangeColumnDlg : public QDialog {
    Q_OBJECT
public:
    // titles: the program's column list, replaced on Save.
    CArrangeColumnDlg(ShellContext& context, std::vector<std::string>& titles, QWidget* parent = nullptr);
    ~CArrangeColumnDlg() override;

    void accept() override;

private:
    ShellContext& m_context;
    std::vector<std::string>& m_titles;
    widgets::CActionListBox* m_available;
    widgets::CActionListBox* m_displayed;
    std::unique_ptr<widgets::CDualList> m_dual;
    std::unique_ptr<widgets::CListAction> m_up, m_down;
};

} // namespace tarkon
