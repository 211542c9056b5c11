/*
 * Prints a tree widget through CListPrinter into a PDF file and reads the result back with the
 * poppler tools. DeviceList builds the list, ToolOutput asks pdfinfo for the page count, and
 * PdfText supplies the words, whose order and presence are then checked. The main test is skipped
 * where the tools are not installed. The empty-list test needs only the file system.
 */
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QPrinter>
#include <QTreeWidget>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "base/PrivateTempDir.h"
#include "rules/ConverterRunner.h"
#include "widgets/ListPrinter.h"
#include "widgets/tests/PdfText.h"

namespace {

// What a poppler tool prints for a file (run without a shell).
std::string ToolOutput(const std::string& tool, std::vector<std::string> args)
{
    // The result of the run is not looked at, so a tool that fails shows up as missing text in the
    // caller's checks.
    std::string out;
    rules::RunProcess("/usr/bin/" + tool, args, "", out);
    return out;
}

bool HaveTool(const char* tool)
{
    // Looks in the same directory that ToolOutput runs its tools from.
    return std::filesystem::exists(std::string("/usr/bin/") + tool);
}

std::unique_ptr<QTreeWidget> DeviceList(int rows)
{
    auto list = std::make_unique<QTreeWidget>();
    list->setColumnCount(3);
    list->setHeaderLabels({QStringLiteral("Position"), QStringLiteral("Device"), QStringLiteral("Operation")});
    list->setRootIsDecorated(false);
    for (int i = 0; i < rows; ++i) {
        // The list passed as parent owns the item and deletes it.
        auto* item = new QTreeWidgetItem(list.get());
        item->setText(0, QString::number(i + 1));
        item->setText(1, QStringLiteral("TV%1").arg(1000 + i));
        item->setText(2, QStringLiteral("Erase,Program,Verify"));
    }
    for (int c = 0; c < 3; ++c)
        list->setColumnWidth(c, 170);
    // Three columns of 170 pixels make 510, wider than the 400 of the widget, so the printout must
    // hold more than the visible part.
    list->resize(400, 300);
    // The user put Operation before Device.
    list->header()->moveSection(2, 1);
    return list;
}

TEST(ListPrinting, AHundredRowsPrintWithTitleHeadingsInTheirOrderAndPageFooters)
{
    if (!HaveTool("pdftotext") || !HaveTool("pdfinfo"))
        GTEST_SKIP() << "poppler-utils (pdftotext, pdfinfo) not installed";
    bkit::PrivateTempDir dir("print");
    const std::string pdf = dir.Path() + "/chain.pdf";
    const auto list = DeviceList(100);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(pdf));
    widgets::CListPrinter lp;
    ASSERT_TRUE(lp.Print(printer, *list, QStringLiteral("board.xcf"), QString()));

    const std::string info = ToolOutput("pdfinfo", {pdf});
    // The match refers into the info string, which therefore has to outlive it.
    std::smatch m;
    ASSERT_TRUE(std::regex_search(info, m, std::regex("Pages:\\s+(\\d+)"))) << info;
    const int pages = std::stoi(m[1]);
    EXPECT_GE(pages, 2);
    EXPECT_EQ(pages, lp.PageCount());
    const std::string text = widgetstest::PdfText(pdf);
    // Setting this variable prints the extracted text to stderr, which helps when a check below
    // fails.
    if (std::getenv("TARKON_SHOW_PRINT"))
        std::fputs(text.c_str(), stderr);
    EXPECT_NE(text.find("board.xcf"), std::string::npos);
    const std::size_t position = text.find("Position"), operation = text.find("Operation"),
                      device = text.find("Device");
    // A missing word is found at npos, the largest value, and would pass the order checks as the
    // last one. Once Device is known to be there, the two comparisons prove the other headings
    // present too.
    ASSERT_NE(device, std::string::npos);
    EXPECT_LT(position, operation);
    EXPECT_LT(operation, device); // the order on screen
    EXPECT_NE(text.find("Page 1 of " + std::to_string(pages)), std::string::npos);
    EXPECT_NE(text.find("Page " + std::to_string(pages) + " of " + std::to_string(pages)), std::string::npos);
    EXPECT_NE(text.find("TV1000"), std::string::npos);
    // Rows are numbered from TV1000, so the hundredth is TV1099. Finding it shows that printing
    // went on to the last row.
    EXPECT_NE(text.find("TV1099"), std::string::npos);
}

TEST(ListPrinting, AnEmptyListPrintsNothing)
{
    bkit::PrivateTempDir dir("print");
    const std::string pdf = dir.Path() + "/empty.pdf";
    const auto list = DeviceList(0);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(pdf));
    widgets::CListPrinter lp;
    // The printer is fully set up, yet no file may appear, so Print has to find the list empty
    // before it starts any output.
    EXPECT_FALSE(lp.Print(printer, *list, QStringLiteral("empty"), QString()));
    EXPECT_FALSE(std::filesystem::exists(pdf));
}

} // namespace
