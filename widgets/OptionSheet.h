#pragma once

#include <QDialog>

#include <string>
#include <vector>

class QHBoxLayout;
class QPushButton;
class QStackedWidget;

namespace widgets {

class COptionListBox;
class COptionPage;

// A dialog of option pages: the page list at the left, the active page at
// the right and a row of buttons ("< Back", OK, Cancel, Help; in wizard
// mode "< Back", "Next >", Finish, Cancel, Help). A page is shown when the
// user picks it in the list; the page left behind hears OnKillActive, the
// one shown OnSetActive. A derived sheet replaces the buttons' handlers.
class COptionSheet : public QDialog {
    Q_OBJECT
public:
    // The dialog's results beside Accepted and Rejected.
    enum SheetResult : int { kBack = 12323, kNext = 12324, kFinish = 12325 };
    // The sheet's style bits (the Help button is there at construction).
    static constexpr unsigned kWizard = 0x20, kHelpButton = 0x200;

    explicit COptionSheet(const std::string& caption = {}, int firstPage = 0, QWidget* parent = nullptr);
    ~COptionSheet() override;

    int AddRootPage(COptionPage* page);
    int AddPage(COptionPage* page, COptionPage* parent);
    void SetNotify(COptionListBox* list);
    // bit 0x1 of style: "Options for " before the text.
    void SetTitle(const std::string& text, unsigned style = 0);
    void SetListWidth(int pixels) { m_listWidth = pixels; }
    void SetWizardMode(int frameless = 0);
    bool IsWizard() const { return (m_style & kWizard) != 0; }

    bool SetActivePage(int index);
    bool SetActivePage(COptionPage* page);
    COptionPage* GetActivePage() const { return m_active; }
    int GetActiveIndex() const;
    int GetPageCount() const { return static_cast<int>(m_pages.size()); }
    COptionPage* GetPage(int index) const;
    int GetPageIndex(const COptionPage* page) const;
    void SetModified(bool modified);
    bool IsModified() const { return m_modified; }
    QPushButton* Button(int id) const;

    int exec() override;

protected:
    virtual void OnOK();
    virtual void OnCancel();
    virtual void OnBack();
    virtual void OnNext();
    virtual void OnFinish();
    // The sheet's page, or the program's, as F1 opens it.
    virtual void OnHelp();
    // Builds the window on the first run: list, pages and buttons.
    void Build();

public:
    // Esc and the window's close button are Cancel.
    void reject() override { OnCancel(); }

private:
    struct Record {
        COptionPage* page;
        COptionPage* parent;
        bool root;
    };
    void UpdateButtons();
    void AddButton(QHBoxLayout* row, const char* text, int id, const char* name);

    std::vector<Record> m_pages;
    COptionListBox* m_list = nullptr;
    QStackedWidget* m_stack = nullptr;
    COptionPage* m_active = nullptr;
    std::vector<std::pair<int, QPushButton*>> m_buttons;
    std::string m_caption;
    int m_firstPage = 0;
    int m_listWidth = 170;
    unsigned m_style = 0x208;
    bool m_modified = false;
    bool m_built = false;
};

} // namespace widgets
