#pragma once

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTimer>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "stepper/CloseQuestion.h"
#include "stepper/windows/StepperFrame.h"
#include "widgets/TextView.h"

namespace stepper {

// The document windows of a stepper's main frame, as both steppers keep
// them: a document opened once (its window activated again), new ones
// numbered, saves under a chosen name, the question before the last window
// of a modified document closes, the titles following the modified mark,
// and the file, print, read-only and editor commands on the active one.
//
// `Child` is the program's document window (Document(), GetEditView(),
// UpdateTitle(), canClose; made from the host and the document), `Doc` its
// document. The program says how a document is made and watched, how it is
// written, what a save changes besides, and when a window must stay.
template <class Child, class Doc>
class CStepperDocFrame : public CStepperFrame {
public:
    // `extension` is given to a new document's name in the save dialog.
    CStepperDocFrame(StepperContext& context, widgets::WidgetHost& host, FrameSpec spec, const char* extension,
                     QWidget* parent = nullptr)
        : CStepperFrame(context, host, std::move(spec), parent), m_docHost(host), m_extension(extension)
    {
    }

    Child* NewDocument()
    {
        std::shared_ptr<Doc> document = MakeDocument();
        document->OnNewDocument(++m_newCount);
        WatchModified(*document);
        return AddChild(std::move(document));
    }

    // An open document's window is activated; a file that cannot be read is
    // said (null).
    Child* OpenDocument(const std::string& path)
    {
        std::error_code ec;
        const std::string full = std::filesystem::absolute(path, ec).lexically_normal().string();
        for (QMdiSubWindow* w : Client()->subWindowList()) {
            auto* frame = qobject_cast<Child*>(w);
            if (frame && frame->Document().GetPathName() == full) {
                Client()->setActiveSubWindow(frame);
                return frame;
            }
        }
        std::shared_ptr<Doc> document = MakeDocument();
        std::string error;
        if (!ReadDocument(*document, full, error)) {
            InfoBox(error);
            return nullptr;
        }
        WatchModified(*document);
        AddRecent(full);
        return AddChild(std::move(document));
    }

    std::vector<std::string> OpenDocumentFiles() const override
    {
        std::vector<std::string> files;
        for (QMdiSubWindow* w : Client()->subWindowList())
            if (auto* frame = qobject_cast<Child*>(w); frame && !frame->Document().GetPathName().empty())
                files.push_back(frame->Document().GetPathName());
        return files;
    }

    // A failed save is said and leaves the document modified (false).
    // title: the caption of the dialog that names an untitled file (empty:
    // the usual one).
    bool SaveDocument(Child& frame, bool saveAs, const std::string& title = std::string())
    {
        Doc& document = frame.Document();
        if (bool saved = false; !saveAs && SavesElsewhere(frame, saved)) {
            DocumentModified(&document);
            UpdateCommands();
            return saved;
        }
        std::string path = document.GetPathName();
        if (saveAs || path.empty()) {
            path = chooseFile(true, path.empty() ? document.GetTitle() + m_extension : path, title);
            if (path.empty() || !MayReplace(path, document.RefusalFor(path)))
                return false;
        }
        std::string error;
        if (!WriteDocument(document, path, error)) {
            InfoBox(error);
            return false;
        }
        AddRecent(path);
        DocumentModified(&document);
        DocumentSaved(frame);
        UpdateCommands();
        return true;
    }

    Child* ActiveChild() const { return qobject_cast<Child*>(CurrentWindow()); }
    auto* ActiveView() const
    {
        Child* frame = ActiveChild();
        return frame ? frame->GetEditView() : nullptr;
    }

protected:
    virtual std::shared_ptr<Doc> MakeDocument() = 0;
    // Hooks the document's modified mark to its windows' titles.
    virtual void WatchModified(Doc& document) = 0;
    virtual bool WriteDocument(Doc& document, const std::string& path, std::string& error)
    {
        return document.OnSaveDocument(path, error);
    }
    // Reads a new document, not yet in any window, from its file.
    virtual bool ReadDocument(Doc& document, const std::string& path, std::string& error)
    {
        return document.OnOpenDocument(path, error);
    }
    // After a save of the window's document has been said in the titles.
    virtual void DocumentSaved(Child&) {}
    // A Save of a document that the program never writes to its own file
    // unasked: it asks for the target and writes it (`saved`: whether it
    // did); false for every other document.
    virtual bool SavesElsewhere(Child&, bool& /*saved*/) { return false; }
    // A window that must stay open whatever its document (a run in it).
    virtual bool StaysOpen(Child&) { return false; }
    // After a document window has gone (the others are still listed).
    virtual void WindowClosed() {}

    Child* AddChild(std::shared_ptr<Doc> document)
    {
        auto* frame = new Child(m_docHost, std::move(document));
        frame->canClose = [this](Child& f) { return CanCloseChild(f); };
        Client()->addSubWindow(frame);
        PlaceNewWindow(*frame);
        connect(frame->GetEditView(), &widgets::CTextView::stateChanged, this, &CStepperFrame::UpdateCommands);
        connect(frame, &QObject::destroyed, this, [this] {
            QTimer::singleShot(0, this, [this] {
                WindowClosed();
                UpdateCommands();
            });
        });
        frame->show();
        Client()->setActiveSubWindow(frame);
        NoteActiveWindow(frame);
        frame->GetEditView()->setFocus();
        UpdateCommands();
        return frame;
    }

    void DocumentModified(Doc* document)
    {
        for (QMdiSubWindow* w : Client()->subWindowList()) {
            auto* frame = qobject_cast<Child*>(w);
            if (frame && &frame->Document() == document)
                frame->UpdateTitle();
        }
    }

    // The common enabling of the commands for the active document window.
    void UpdateDocumentCommands(const std::function<std::optional<bool>(std::uint32_t id, bool enabled)>& rule)
    {
        Child* child = ActiveChild();
        UpdateFrameCommands(child != nullptr, child ? child->GetEditView() : nullptr,
                            child && child->Document().IsReadOnly(), child ? child->Document().GetTitle() : "", rule);
    }

    // The commands on the active document window both steppers have alike,
    // then the editor's own; false for any other.
    bool OnDocumentCommand(std::uint32_t id)
    {
        Child* child = ActiveChild();
        auto* view = child ? child->GetEditView() : nullptr;
        namespace ids = framecmd;
        if (id == ids::kNew) {
            NewDocument();
        } else if (id == ids::kClose) {
            if (child)
                child->close();
        } else if (id == ids::kSave || id == ids::kSaveAs) {
            if (child)
                SaveDocument(*child, id == ids::kSaveAs);
        } else if (id == ids::kPrint || id == ids::kPrintPreview) {
            if (view)
                view->OnCommand(static_cast<int>(id));
        } else if (id == ids::kReadOnly) {
            if (child) {
                const std::string said = child->Document().ToggleReadOnly();
                if (!said.empty())
                    InfoBox(said);
                UpdateCommands();
            }
        } else if (id == ids::kNewWindow) {
            if (child)
                AddChild(view->SharedDocument());
        } else if (view && IsEditorCommand(id)) {
            view->setFocus();
            view->OnCommand(static_cast<int>(id));
        } else {
            return false;
        }
        return true;
    }

    // A modeless dialog kept in `slot` while it is open, made by `make` when
    // there is none; the commands follow its coming and going.
    template <class Dialog, class Make>
    void ShowModeless(QPointer<Dialog>& slot, Make make)
    {
        if (slot)
            return;
        slot = make();
        slot->SetModeless(true);
        connect(slot, &QObject::destroyed, this,
                [this] { QTimer::singleShot(0, this, &CStepperFrame::UpdateCommands); });
        slot->show();
        UpdateCommands();
    }

private:
    bool CanCloseChild(Child& frame)
    {
        if (StaysOpen(frame))
            return false;
        Doc* document = &frame.Document();
        for (QMdiSubWindow* w : Client()->subWindowList()) {
            auto* other = qobject_cast<Child*>(w);
            if (other && other != &frame && &other->Document() == document)
                return true; // another window keeps the document
        }
        return MayCloseDocument(*document, askSave, [&] { return SaveDocument(frame, false); });
    }

    widgets::WidgetHost& m_docHost;
    const char* m_extension;
    int m_newCount = 0;
};

} // namespace stepper
