/*
 * Writes a laid-out report to a PDF file. TPdfPageSink gets pages through IReportPageSink:
 * BeginDocument opens a writer and painter over an in-memory buffer, each AddPage paints one page,
 * and Save ends the painter and writes the buffer out. Save is only useful after BeginDocument.
 */
#include "reports/ReportPdf.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <memory>

#include "platform/Error.h"
#include "platform/FileSystem.h"

namespace {

// Drops every page; only the count LayOutReport returns matters, so the first pass keeps nothing
// in memory.
class TPageCounter : public IReportPageSink {
  public:
    void BeginDocument(const TReportDocumentInfo&, const TReportFonts&) override {}
    void AddPage(TReportPage&&) override {}
};

// Paints every page it receives into a PDF held in memory until Save.
class TPdfPageSink : public IReportPageSink {
  public:
    void BeginDocument(const TReportDocumentInfo& info, const TReportFonts& fonts) override {
        fonts_ = fonts;
        buffer_.open(QIODevice::WriteOnly);
        writer_ = std::make_unique<QPdfWriter>(&buffer_);
        writer_->setResolution(static_cast<int>(kDecipointsPerInch));
        // Margins are zero because the layout places its content inside its own 10 mm margins,
        // measured from the paper's edge.
        writer_->setPageLayout(QPageLayout(QPageSize(QPageSize::A4),
                                           info.Orientation == TReportOrientation::Landscape
                                               ? QPageLayout::Landscape
                                               : QPageLayout::Portrait,
                                           QMarginsF(0, 0, 0, 0)));
        writer_->setTitle(QString::fromUtf8(info.Title.c_str()));
        writer_->setCreator(QStringLiteral("Mervane"));
        painter_ = std::make_unique<QPainter>();
        if (!painter_->begin(writer_.get())) {
            throw EMervaneError("Could not start the PDF of the report " + info.Name);
        }
    }

    void AddPage(TReportPage&& page) override {
        // The writer already holds one blank page when painting starts, so a new page is opened
        // only before each page after the first.
        if (pages_ > 0) writer_->newPage();
        PaintReportPage(*painter_, fonts_, page);
        ++pages_;
    }

    void Save(const std::string& path) {
        // painter_ is null if BeginDocument never ran; ending the painter finishes the PDF, and
        // only then does the buffer hold the whole file.
        if (painter_ == nullptr || !painter_->end()) {
            throw EMervaneError("Could not finish the PDF file \"" + path + "\"");
        }
        const QByteArray& bytes = buffer_.data();
        ReplaceFileAtomically(path, std::string_view(bytes.constData(), bytes.size()));
    }

  private:
    TReportFonts fonts_;
    QBuffer buffer_;
    std::unique_ptr<QPdfWriter> writer_;
    std::unique_ptr<QPainter> painter_;
    int pages_ = 0;
};

}  // namespace

int WriteReportPdf(const TReportRun& run, const std::string& path) {
    TPageCounter counter;
    // Passing 0 leaves the page numbers unfilled, so this pass only counts; the second pass then
    // puts that count into [TOTALPAGES] on every page it paints.
    const int pages = LayOutReport(run, counter, 0);
    TPdfPageSink pdf;
    LayOutReport(run, pdf, pages);
    pdf.Save(path);
    return pages;
}

void WriteReportPdf(const TReportDocument& document, const std::string& path) {
    TPdfPageSink pdf;
    pdf.BeginDocument(document.Info(), document.Fonts());
    // The loop variable is a copy, so moving it into AddPage leaves the document's own pages as
    // they were.
    for (TReportPage page : document.Pages()) pdf.AddPage(std::move(page));
    pdf.Save(path);
}
