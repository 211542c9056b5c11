#include "widgets/Printing.h"

#include <QPaintEngine>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>

#include "base/FileDoor.h"
#include "widgets/QtText.h"

namespace widgets {

std::string PrintFileRefusal(const QPrinter& printer)
{
    const QString file = printer.outputFileName();
    if (file.isEmpty())
        return {};
    return bkit::FilesInUse::Check(PathFromQt(file));
}

bool RunPrintDialog(QPrinter& printer, QWidget* parent, const PrintRefusal& refuse)
{
    QPrintDialog dialog(&printer, parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // The dialog's own question about an existing file may have come
    // first; nothing is painted on a file in use whatever the answer was.
    if (const std::string refused = PrintFileRefusal(printer); !refused.empty()) {
        refuse(refused);
        return false;
    }
    return true;
}

void RunPrintPreview(QPrinter& printer, QWidget* parent, const PrintPaint& paint, const PrintRefusal& refuse)
{
    QPrintPreviewDialog preview(&printer, parent);
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview, [&](QPrinter* p) {
        // The preview paints pictures of the pages; its Print paints the
        // printer itself, which may write a file.
        const QPaintEngine* engine = p->paintEngine();
        const bool printing = !engine || engine->type() != QPaintEngine::Picture;
        if (printing) {
            if (const std::string refused = PrintFileRefusal(*p); !refused.empty()) {
                refuse(refused);
                return;
            }
        }
        paint(*p);
    });
    preview.exec();
}

} // namespace widgets
