#pragma once

#include <functional>
#include <string>

class QPrinter;
class QWidget;

// Printing through the toolkit's print dialog and preview. A printer that
// prints to a file (the dialog's "Print to File (PDF)") writes that file
// like any other writer of the suite: a file the process has in use (the
// chain, a data file, an open document, a settings file, a log ...) is
// refused before anything is painted, and the file stays as it was. Every
// program that prints goes through these.
namespace widgets {

// How a program shows a refusal: the door's words ("output file <name> is
// the <role> file ..."), to be framed as the program frames its errors.
using PrintRefusal = std::function<void(const std::string& words)>;
using PrintPaint = std::function<void(QPrinter& printer)>;

// The refusal's words when painting on printer would write a file in use;
// empty when it prints to no file, or to one that is free.
std::string PrintFileRefusal(const QPrinter& printer);

// The print dialog over printer: true when the user chose Print and the
// printer may paint. A file in use it would print to is given to refuse,
// and false is returned.
bool RunPrintDialog(QPrinter& printer, QWidget* parent, const PrintRefusal& refuse);

// The print preview over printer, its pages painted by paint. Its Print
// refuses a file in use as RunPrintDialog does; the preview itself writes
// nothing.
void RunPrintPreview(QPrinter& printer, QWidget* parent, const PrintPaint& paint, const PrintRefusal& refuse);

} // namespace widgets
