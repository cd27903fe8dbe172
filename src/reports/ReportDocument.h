#pragma once
// The laid-out pages of a report and how they are painted.
//
// Coordinates are decipoints (1/720 inch) from the page's top left corner;
// font sizes are pixel sizes in the same unit (a 9-point font is 90), so a
// page paints the same on every device once the painter is scaled by
// device resolution / 720. Each text run is one line of text at a baseline;
// the layout has already wrapped and aligned it.
//
// Page variables: runs of the page footer hold "[PAGE#]" and "[TOTALPAGES]"
// until ResolvePageVariables puts the numbers in (the total is known only
// once the last page is laid out).

#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QString>
#include <QStringList>
#include <string>
#include <vector>

#include "reports/ReportDefinition.h"

class QPainter;

constexpr double kDecipointsPerInch = 720.0;
constexpr double kDecipointsPerMm = kDecipointsPerInch / 25.4;

struct TReportTextRun {
    QString Text;
    float X = 0;                 // left edge
    float Baseline = 0;          // y of the baseline
    float Width = 0;             // advance of the text
    uint16_t Font = 0;           // index into the document's fonts
    bool PageVariables = false;  // holds [PAGE#] or [TOTALPAGES] until resolved
    bool RightAligned = false;   // resolving keeps X + Width in place
};

// A horizontal rule.
struct TReportRule {
    float X1 = 0;
    float X2 = 0;
    float Y = 0;
};

struct TReportPage {
    std::vector<TReportTextRun> Texts;
    std::vector<TReportRule> Rules;
};

// The fonts of one document: QFont and metrics per size and weight, created once.
class TReportFonts {
  public:
    // The index of the font of that size and weight, added on first use.
    uint16_t Add(const TReportFontSpec& spec);
    const QFont& Font(uint16_t index) const { return fonts_.at(index); }
    const QFontMetricsF& Metrics(uint16_t index) const { return metrics_.at(index); }
    const std::vector<TReportFontSpec>& Specs() const { return specs_; }
    // The advance of the text in the font. Widths already measured come
    // from a process-wide table per font: the same codes, units and numbers
    // recur on every page, and shaping a text costs far more than a look-up.
    double Advance(uint16_t index, const QString& text) const;

  private:
    std::vector<TReportFontSpec> specs_;
    std::vector<QFont> fonts_;
    std::vector<QFontMetricsF> metrics_;
    std::vector<QHash<QString, double>*> widths_;  // the process-wide tables
};

// What a page sink learns before the first page.
struct TReportDocumentInfo {
    std::string Name;
    std::string Title;
    TReportOrientation Orientation = TReportOrientation::Portrait;
    double PageWidth = 0;  // decipoints
    double PageHeight = 0;
};

// Receives the pages of a layout in order.
class IReportPageSink {
  public:
    virtual ~IReportPageSink() = default;
    virtual void BeginDocument(const TReportDocumentInfo& info, const TReportFonts& fonts) = 0;
    virtual void AddPage(TReportPage&& page) = 0;
};

// A whole report kept in memory: what the preview shows, prints and saves.
class TReportDocument : public IReportPageSink {
  public:
    void BeginDocument(const TReportDocumentInfo& info, const TReportFonts& fonts) override;
    void AddPage(TReportPage&& page) override;
    // Puts the page numbers and the page count into every page.
    void ResolvePageVariables();

    const TReportDocumentInfo& Info() const { return info_; }
    const TReportFonts& Fonts() const { return fonts_; }
    const std::vector<TReportPage>& Pages() const { return pages_; }
    int PageCount() const { return static_cast<int>(pages_.size()); }
    // Every text of the page, in reading order, one run per line.
    QStringList PageTexts(int page) const;

  private:
    TReportDocumentInfo info_;
    TReportFonts fonts_;
    std::vector<TReportPage> pages_;
};

// Replaces [PAGE#] and [TOTALPAGES] in the runs that hold them and moves
// right-aligned runs so that they still end where they ended.
void ResolvePageVariables(TReportPage& page, const TReportFonts& fonts, int pageNumber,
                          int totalPages);

// Paints the page; the painter's coordinates must be decipoints.
void PaintReportPage(QPainter& painter, const TReportFonts& fonts, const TReportPage& page);

// The bounding box of a run, in decipoints (for highlighting found text).
QRectF TextRunBox(const TReportFonts& fonts, const TReportTextRun& run);
