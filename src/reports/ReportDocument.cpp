/*
 * Keeps a report's fonts and pages in memory, puts page numbers into the pages and paints them.
 * The layout adds fonts to a TReportFonts, hands them to BeginDocument, then passes pages one by
 * one to AddPage. The page total is known only after the last page, so ResolvePageVariables runs
 * before the pages are painted.
 */
#include "reports/ReportDocument.h"

#include <QHash>
#include <QPainter>
#include <QPen>
#include <cmath>
#include <map>

namespace {

QFont MakeFont(const TReportFontSpec& spec) {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setStyleHint(QFont::SansSerif);
    // The unit is the decipoint, so the pixel size is ten times the point size: 9 points give 90,
    // and 9.25 gives 92.5, rounded to 93.
    font.setPixelSize(static_cast<int>(std::lround(spec.PointSize * 10)));
    font.setBold(spec.Bold);
    // Unhinted outlines measure the same at every resolution, so the layout
    // made in decipoints fits on paper, in the PDF and on the screen alike.
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

// Rules are half a point wide.
constexpr double kRuleWidth = 5;

// Measured widths per font; a table that grows past the bound starts afresh.
constexpr qsizetype kMostCachedWidths = 200000;

QHash<QString, double>& WidthTable(const TReportFontSpec& spec) {
    // One table for each size and weight, shared by every document in the process. std::map keeps
    // each table at a fixed address, so the pointers in widths_ stay valid.
    static std::map<std::pair<double, bool>, QHash<QString, double>> tables;
    return tables[{spec.PointSize, spec.Bold}];
}

}  // namespace

uint16_t TReportFonts::Add(const TReportFontSpec& spec) {
    // One index for each distinct spec; the four vectors grow together, so one index reaches all
    // of them.
    for (size_t index = 0; index < specs_.size(); ++index) {
        if (specs_[index] == spec) return static_cast<uint16_t>(index);
    }
    specs_.push_back(spec);
    fonts_.push_back(MakeFont(spec));
    metrics_.emplace_back(fonts_.back());
    widths_.push_back(&WidthTable(spec));
    return static_cast<uint16_t>(specs_.size() - 1);
}

double TReportFonts::Advance(uint16_t index, const QString& text) const {
    QHash<QString, double>& table = *widths_.at(index);
    const auto known = table.constFind(text);
    if (known != table.constEnd()) return *known;
    // Clearing the whole table keeps it under the bound, at the cost of measuring again.
    if (table.size() >= kMostCachedWidths) table.clear();
    const double width = metrics_.at(index).horizontalAdvance(text);
    table.insert(text, width);
    return width;
}

void TReportDocument::BeginDocument(const TReportDocumentInfo& info, const TReportFonts& fonts) {
    info_ = info;
    fonts_ = fonts;
    pages_.clear();
}

void TReportDocument::AddPage(TReportPage&& page) { pages_.push_back(std::move(page)); }

void TReportDocument::ResolvePageVariables() {
    const int total = PageCount();
    // Page numbers start at 1: the first of 5 pages gets 1 and 5.
    for (int index = 0; index < total; ++index) {
        ::ResolvePageVariables(pages_[index], fonts_, index + 1, total);
    }
}

QStringList TReportDocument::PageTexts(int page) const {
    QStringList texts;
    for (const TReportTextRun& run : pages_.at(page).Texts) texts << run.Text;
    return texts;
}

void ResolvePageVariables(TReportPage& page, const TReportFonts& fonts, int pageNumber,
                          int totalPages) {
    for (TReportTextRun& run : page.Texts) {
        if (!run.PageVariables) continue;
        run.Text.replace(QStringLiteral("[PAGE#]"), QString::number(pageNumber));
        run.Text.replace(QStringLiteral("[TOTALPAGES]"), QString::number(totalPages));
        const float right = run.X + run.Width;
        run.Width = static_cast<float>(fonts.Advance(run.Font, run.Text));
        // Example: X 100 and Width 50 end at 150; a new width of 60 moves X to 90.
        if (run.RightAligned) run.X = right - run.Width;
        run.PageVariables = false;
    }
}

void PaintReportPage(QPainter& painter, const TReportFonts& fonts, const TReportPage& page) {
    painter.save();
    painter.setPen(QPen(Qt::black, kRuleWidth));
    for (const TReportRule& rule : page.Rules) {
        painter.drawLine(QPointF(rule.X1, rule.Y), QPointF(rule.X2, rule.Y));
    }
    int currentFont = -1;
    for (const TReportTextRun& run : page.Texts) {
        // Consecutive runs in one font set it once; -1 matches no index.
        if (run.Font != currentFont) {
            painter.setFont(fonts.Font(run.Font));
            currentFont = run.Font;
        }
        painter.drawText(QPointF(run.X, run.Baseline), run.Text);
    }
    painter.restore();
}

QRectF TextRunBox(const TReportFonts& fonts, const TReportTextRun& run) {
    const QFontMetricsF& metrics = fonts.Metrics(run.Font);
    return QRectF(run.X, run.Baseline - metrics.ascent(), run.Width, metrics.height());
}
