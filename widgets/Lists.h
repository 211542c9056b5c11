#pragma once

#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTextEdit>

#include <memory>
#include <string>
#include <vector>

#include "widgets/models/ActionList.h"
#include "widgets/models/MarkupDoc.h"
#include "widgets/models/OptionPageList.h"

namespace widgets {

class CActionListBox;

// A button that runs an action on its list's selected items.
class CListButton : public QObject {
    Q_OBJECT
public:
    CListButton(CActionListBox& list, CListAction* action) : m_list(list), m_action(action) {}
    // Attaches to the parent's button of that object name; false when the
    // parent has none.
    bool Connect(const QString& name, QWidget* parent);
    QPointer<QAbstractButton> Button() const { return m_button; }

private:
    CActionListBox& m_list;
    CListAction* m_action;
    QPointer<QAbstractButton> m_button;
};

// A list whose linked buttons enable themselves by their rules after every
// change, and whose actions move, deselect or delete the selected items; a
// double click runs the default action.
class CActionListBox : public QListWidget {
    Q_OBJECT
public:
    explicit CActionListBox(QWidget* parent = nullptr, bool multipleSelection = true);
    ActionListModel& Model() { return m_model; }
    int AddItem(const std::string& text, std::intptr_t data);
    int InsertItem(int index, const std::string& text, std::intptr_t data);
    int DeleteItem(int index);
    void SelectItem(int index);
    void DeselectItem(int index);
    int MoveUp(int index, bool reselect);
    int MoveDown(int index, bool reselect);
    CListAction* SetDefaultAction(CListAction* action);
    void RunAction(CListAction* action);
    void LinkButton(QAbstractButton* button, std::uint32_t flags, int minimum);
    // A button of the parent found by object name; a missing one leaves a
    // link without a button.
    bool LinkButtonById(const QString& name, CListAction* action, std::uint32_t flags, int minimum);
    void UpdateButtons();

private:
    void Show(); // the model into the widget
    void TakeSelection();
    struct Link {
        ButtonRule rule;
        QPointer<QAbstractButton> button;
        std::unique_ptr<CListButton> owned;
    };
    ActionListModel m_model;
    std::vector<Link> m_links;
    bool m_showing = false;
};

// Two lists with a button each that moves the selected items to the other
// list (a double click does the same).
class CDualList {
public:
    CDualList(QWidget* parent);
    // The lists and buttons of the parent by object name.
    void Attach(QWidget* parent, CActionListBox* first, CActionListBox* second, const QString& firstButton,
                const QString& secondButton);
    CActionListBox* First() const { return m_first; }
    CActionListBox* Second() const { return m_second; }

private:
    CActionListBox* m_first = nullptr;
    CActionListBox* m_second = nullptr;
    std::unique_ptr<CListMoveAction> m_toSecond, m_toFirst;
};

// A read-only page of the program's mark-up (or plain text): headings,
// bold, italic, underline, colours, faces and alignment. It cannot be
// clicked into or selected.
class CMarkupTextCtrl : public QTextEdit {
    Q_OBJECT
public:
    explicit CMarkupTextCtrl(QWidget* parent = nullptr);
    // Page 865, the FPGA-loader introduction, is the only page the program
    // carries; any other id shows an empty page and gives false.
    bool LoadFromResource(unsigned id);
    bool SetMarkup(const std::string& text);
    bool SetPlainText(const std::string& text);
    const CMarkupDoc* Doc() const { return m_doc.get(); }

protected:
    void mousePressEvent(QMouseEvent*) override {}
    void mouseReleaseEvent(QMouseEvent*) override {}
    void mouseDoubleClickEvent(QMouseEvent*) override {}
    void mouseMoveEvent(QMouseEvent*) override {}

private:
    void Render();
    std::unique_ptr<CMarkupDoc> m_doc;
    std::string m_plain;
};

// A page of an option sheet: its title in the page list and the steps the
// sheet asks it through.
class COptionPage : public QWidget {
    Q_OBJECT
public:
    explicit COptionPage(const std::string& title, QWidget* parent = nullptr);
    std::string GetTitle() const { return m_title; }
    void SetCreated(bool created) { m_created = created; }
    bool IsCreated() const { return m_created; }
    virtual void SetModified(bool modified) { emit modified_(modified); }
    virtual bool OnApply() { return true; }
    virtual void OnReset() {}
    virtual bool OnSetActive() { return true; }
    virtual bool OnKillActive() { return true; }
    virtual bool OnQueryCancel() { return true; }
    virtual int OnWizardBack() { return 0; }
    virtual int OnWizardNext() { return 0; }
    virtual bool OnWizardFinish() { return true; }

signals:
    void modified_(bool modified);

private:
    std::string m_title;
    bool m_created = false;
};

// A page that shows a read-only text (mark-up or plain).
class COptionPageStaticText : public COptionPage {
    Q_OBJECT
public:
    enum Kind { Plain = 0, Markup = 1 };
    COptionPageStaticText(const std::string& title, const std::string& text, int kind, QWidget* parent = nullptr);
    COptionPageStaticText(const std::string& title, unsigned resourceId, QWidget* parent = nullptr);
    CMarkupTextCtrl* Text() const { return m_text; }

private:
    CMarkupTextCtrl* m_text;
};

// The sheet's page list: one entry per page, child pages indented under
// their parent; a click asks the sheet (selectionChanging) before it
// changes the page.
class COptionListBox : public QListWidget {
    Q_OBJECT
public:
    explicit COptionListBox(QWidget* parent = nullptr);
    bool AddPage(COptionPage* page);
    bool AddChildPage(COptionPage* page, COptionPage* parent);
    bool SelectPage(COptionPage* page);
    COptionPage* GetSelectedPage() const;
    // The sheet's answer to a change the user asks for; true accepts.
    std::function<bool(COptionPage* to)> selectionChanging;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent*) override {}

private:
    void Show();
    OptionPageList<COptionPage> m_pages;
};

} // namespace widgets
