#include "reports/ReportLayout.h"

#include <algorithm>

#include "platform/FloatFormat.h"
#include "recordbuffer/DataSet.h"
#include "reports/internal/TextWrap.h"

namespace {

constexpr double kMm = kDecipointsPerMm;
constexpr double kA4Short = 210 * kMm;
constexpr double kA4Long = 297 * kMm;
constexpr double kMargin = 10 * kMm;
constexpr double kCellPadding = 1 * kMm;   // left and right inside a cell
constexpr double kRowPadding = 0.4 * kMm;  // above and below the text of a row
constexpr double kRecordGap = 3 * kMm;     // before a record with its own headings
constexpr double kInnerGap = 1.5 * kMm;    // before the first record of an inner band
constexpr double kTitleGap = 4 * kMm;      // under the report's heading
constexpr double kFooterGap = 2 * kMm;     // between the last row and the footer rule
const TReportFontSpec kTitleFont{14, true};
const TReportFontSpec kFooterFont{9, true};

// The row that stands for the dataset's active record (read through its
// field objects).
constexpr int kActiveRecord = -1;

const QString kPageNumber = QStringLiteral("[PAGE#]");
const QString kPageCount = QStringLiteral("[TOTALPAGES]");

QString ToQString(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Runs and rules relative to the block's top.
struct TBlock {
    std::vector<TReportTextRun> Texts;
    std::vector<TReportRule> Rules;
    double Height = 0;
};

// One cell of a band as the layout uses it.
struct TCellPlan {
    double Left = 0;  // page x of the cell's left edge
    double Width = 0;
    int FieldIndex = -1;      // -1: a text cell or a field the dataset lacks
    bool Numeric = false;     // right-aligned
    bool FloatField = false;  // through FormatFloat
    QString Text;             // text cells, variables substituted
    QString Heading;
    uint16_t Font = 0;  // the value font, bold when the cell says so
};

struct TBandPlan {
    const TReportBand* Band = nullptr;
    TReportSourceBinding Binding;
    std::vector<std::vector<TCellPlan>> Lines;
    uint16_t HeadingFont = 0;
    TBlock Headings;  // empty (height 0) when the band shows none
};

bool IsNumericField(TFieldType type) {
    return type == TFieldType::Float || type == TFieldType::Integer || type == TFieldType::AutoInc;
}

class TLayout {
  public:
    TLayout(const TReportRun& run, IReportPageSink& sink, int totalPages)
        : run_(run), definition_(*run.Definition), sink_(sink), totalPages_(totalPages) {
        const bool landscape = definition_.Orientation == TReportOrientation::Landscape;
        info_.Name = definition_.Name;
        info_.Title = definition_.Title;
        info_.Orientation = definition_.Orientation;
        info_.PageWidth = landscape ? kA4Long : kA4Short;
        info_.PageHeight = landscape ? kA4Short : kA4Long;
        titleFont_ = fonts_.Add(kTitleFont);
        footerFont_ = fonts_.Add(kFooterFont);
        if (run_.Variable) numberFormat_ = run_.Variable("vFloatDisplayFormat").value_or("");
        footerLeft_ = Substitute(definition_.FooterLeft);
        footerRight_ = Substitute(definition_.FooterRight);
        const QFontMetricsF& footer = fonts_.Metrics(footerFont_);
        footerBaseline_ = info_.PageHeight - kMargin - footer.descent();
        bottom_ = footerBaseline_ - footer.ascent() - kFooterGap;
        for (const TReportBand& band : definition_.Bands) plans_.push_back(PlanBand(band));
        if (!definition_.Heading.empty()) {
            TCellPlan whole;
            whole.Left = kMargin;
            whole.Width = ContentWidth();
            heading_.Height =
                AddCellText(heading_, Substitute(definition_.Heading), titleFont_, whole, 0, false);
            heading_.Height += kTitleGap;
        }
    }

    int Run() {
        sink_.BeginDocument(info_, fonts_);
        StartPage();
        for (int band : definition_.ChildBands(-1)) PrintBand(band, true);
        FinishPage();
        return pageNumber_;
    }

  private:
    double ContentWidth() const { return info_.PageWidth - 2 * kMargin; }

    // ---- texts ------------------------------------------------------------

    // Puts the variables' values in; [PAGE#] and [TOTALPAGES] stay.
    QString Substitute(const std::string& text) const {
        std::string result;
        size_t at = 0;
        while (at < text.size()) {
            const size_t open = text.find('[', at);
            const size_t close = open == std::string::npos ? open : text.find(']', open);
            if (close == std::string::npos) break;
            result.append(text, at, open - at);
            const std::string name = text.substr(open + 1, close - open - 1);
            std::optional<std::string> value;
            if (run_.Variable && name != "PAGE#" && name != "TOTALPAGES")
                value = run_.Variable(name);
            result += value ? *value : text.substr(open, close - open + 1);
            at = close + 1;
        }
        result.append(text, at, std::string::npos);
        return ToQString(result);
    }

    // row: a visible row read without moving the cursor, or kActiveRecord.
    QString ValueText(const TCellPlan& cell, const TDataSet& dataSet, int row) const {
        if (cell.FieldIndex < 0) return cell.Text;
        const TVariant value = row == kActiveRecord
                                   ? dataSet.Fields(cell.FieldIndex).Value()
                                   : dataSet.ReadVisibleField(row, cell.FieldIndex);
        if (value.IsNull()) return QString();
        if (cell.FloatField) return ToQString(FormatFloat(numberFormat_, value.ToDouble()));
        return ToQString(value.ToString());
    }

    // Adds the lines of one cell to the block, from top; returns their height.
    double AddCellText(TBlock& block, const QString& text, uint16_t font, const TCellPlan& cell,
                       double top, bool rightAligned) const {
        const QFontMetricsF& metrics = fonts_.Metrics(font);
        const double inner = std::max(cell.Width - 2 * kCellPadding, 1.0);
        const QStringList lines = WrapText(
            text, [&](const QString& part) { return fonts_.Advance(font, part); }, inner);
        double baseline = top + kRowPadding + metrics.ascent();
        for (const QString& line : lines) {
            TReportTextRun run;
            run.Text = line;
            run.Width = static_cast<float>(fonts_.Advance(font, line));
            run.X =
                static_cast<float>(rightAligned ? cell.Left + cell.Width - kCellPadding - run.Width
                                                : cell.Left + kCellPadding);
            run.Baseline = static_cast<float>(baseline);
            run.Font = font;
            if (!line.isEmpty()) block.Texts.push_back(std::move(run));
            baseline += metrics.lineSpacing();
        }
        return static_cast<double>(lines.size()) * metrics.lineSpacing() + 2 * kRowPadding;
    }

    // ---- bands ------------------------------------------------------------

    TBandPlan PlanBand(const TReportBand& band) {
        TBandPlan plan;
        plan.Band = &band;
        plan.Binding = run_.Source(band.Source);
        TDataSet* dataSet = plan.Binding.DataSet;
        if (dataSet != nullptr && !dataSet->Active()) plan.Binding.DataSet = dataSet = nullptr;
        plan.HeadingFont = fonts_.Add(band.HeadingFont);
        const uint16_t valueFont = fonts_.Add(band.ValueFont);
        const uint16_t boldFont = fonts_.Add({band.ValueFont.PointSize, true});
        for (const std::vector<TReportCell>& line : band.Lines) {
            std::vector<TCellPlan> cells;
            double left = kMargin + band.Indent * kMm;
            for (const TReportCell& cell : line) {
                TCellPlan planned;
                planned.Left = left;
                planned.Width = cell.Width * kMm;
                planned.Font = cell.Bold ? boldFont : valueFont;
                planned.Heading = Substitute(cell.Heading);
                if (cell.IsText()) planned.Text = Substitute(cell.Text);
                const TField* field =
                    dataSet != nullptr && !cell.IsText() ? dataSet->FindField(cell.Field) : nullptr;
                if (field != nullptr) {
                    planned.FieldIndex = field->Index();
                    planned.Numeric = IsNumericField(field->DataType());
                    planned.FloatField = field->DataType() == TFieldType::Float;
                }
                left += planned.Width;
                cells.push_back(planned);
            }
            plan.Lines.push_back(cells);
        }
        if (band.Headings != TBandHeadings::None) plan.Headings = HeadingsBlock(plan);
        return plan;
    }

    // The headings of the band's first line with a rule under them; empty
    // when every heading is empty.
    TBlock HeadingsBlock(const TBandPlan& plan) const {
        TBlock block;
        for (const TCellPlan& cell : plan.Lines.front()) {
            if (cell.Heading.isEmpty()) continue;
            const double height =
                AddCellText(block, cell.Heading, plan.HeadingFont, cell, 0, cell.Numeric);
            block.Height = std::max(block.Height, height);
        }
        if (block.Texts.empty()) return TBlock();
        const std::vector<TCellPlan>& first = plan.Lines.front();
        block.Rules.push_back({static_cast<float>(first.front().Left),
                               static_cast<float>(first.back().Left + first.back().Width),
                               static_cast<float>(block.Height)});
        block.Height += kRowPadding;
        return block;
    }

    TBlock RecordBlock(const TBandPlan& plan, int row) const {
        TBlock block;
        for (const std::vector<TCellPlan>& line : plan.Lines) {
            double height = 0;
            for (const TCellPlan& cell : line) {
                const QString text = ValueText(cell, *plan.Binding.DataSet, row);
                height = std::max(
                    height, AddCellText(block, text, cell.Font, cell, block.Height, cell.Numeric));
            }
            block.Height += height;
        }
        return block;
    }

    static void Append(TBlock& block, const TBlock& more) {
        for (TReportTextRun run : more.Texts) {
            run.Baseline += static_cast<float>(block.Height);
            block.Texts.push_back(std::move(run));
        }
        for (TReportRule rule : more.Rules) {
            rule.Y += static_cast<float>(block.Height);
            block.Rules.push_back(rule);
        }
        block.Height += more.Height;
    }

    // The first block a band prints for a record: its leading space, the
    // headings it prints with the record, and the record.
    TBlock FirstBlock(const TBandPlan& plan, int row, bool first) const {
        TBlock block;
        const TBandHeadings headings = plan.Band->Headings;
        if (first && plan.Band->Parent >= 0) block.Height = kInnerGap;
        if (headings == TBandHeadings::Each) {
            if (contentOnPage_) block.Height = std::max(block.Height, kRecordGap);
            Append(block, plan.Headings);
        } else if (headings == TBandHeadings::Once && first) {
            Append(block, plan.Headings);
        }
        Append(block, RecordBlock(plan, row));
        return block;
    }

    // The height of the first block of the first band within this one, so
    // that a record is never left alone at the bottom of a page.
    double FirstChildHeight(int bandIndex) {
        const std::vector<int> children = definition_.ChildBands(bandIndex);
        if (children.empty()) return 0;
        const TBandPlan& child = plans_[children.front()];
        TDataSet* dataSet = child.Binding.DataSet;
        if (dataSet == nullptr) return 0;
        if (!child.Binding.CurrentOnly) dataSet->First();
        if (dataSet->IsEmpty()) return 0;
        return FirstBlock(child, kActiveRecord, true).Height;
    }

    void PrintRecord(int bandIndex, int row, bool& first) {
        const TBandPlan& plan = plans_[bandIndex];
        const TBlock block = FirstBlock(plan, row, first);
        EnsureRoom(block.Height + FirstChildHeight(bandIndex));
        Place(block);
        if (plan.Band->Headings == TBandHeadings::Once && first) continuing_.push_back(bandIndex);
        first = false;
        for (int child : definition_.ChildBands(bandIndex)) PrintBand(child, false);
    }

    void PrintBand(int bandIndex, bool outermost) {
        const TBandPlan& plan = plans_[bandIndex];
        TDataSet* dataSet = plan.Binding.DataSet;
        bool first = true;
        // Bands within others and bands with others within them walk with the
        // cursor (master/detail follows it, and a detail walk stays inside
        // its master's key range); an outermost band alone reads its rows
        // without moving the cursor.
        const bool walk = plan.Band->Parent >= 0 || !definition_.ChildBands(bandIndex).empty();
        if (dataSet != nullptr && plan.Binding.CurrentOnly) {
            if (!dataSet->IsEmpty()) PrintRecord(bandIndex, kActiveRecord, first);
        } else if (dataSet != nullptr && walk) {
            const int total = outermost ? dataSet->VisibleRecordCount() : 0;
            int done = 0;
            for (dataSet->First(); !dataSet->Eof(); dataSet->Next()) {
                PrintRecord(bandIndex, kActiveRecord, first);
                if (outermost && run_.Progress) run_.Progress(++done, total);
            }
        } else if (dataSet != nullptr) {
            const int total = dataSet->VisibleRecordCount();
            for (int row = 0; row < total; ++row) {
                PrintRecord(bandIndex, row, first);
                if (outermost && run_.Progress) run_.Progress(row + 1, total);
            }
        }
        if (plan.Band->Headings != TBandHeadings::Once) return;
        if (!first) {
            continuing_.pop_back();
        } else if (outermost) {
            // No rows: the headings alone (inner bands without rows print nothing).
            EnsureRoom(plan.Headings.Height);
            Place(plan.Headings);
        }
    }

    // ---- pages ------------------------------------------------------------

    void StartPage() {
        ++pageNumber_;
        page_ = TReportPage();
        y_ = kMargin;
        Place(heading_);
        for (int band : continuing_) Place(plans_[band].Headings);
        contentOnPage_ = false;
    }

    void FinishPage() {
        const double right = info_.PageWidth - kMargin;
        const double ruleY = bottom_ + kFooterGap / 2;
        page_.Rules.push_back(
            {static_cast<float>(kMargin), static_cast<float>(right), static_cast<float>(ruleY)});
        AddFooterText(footerLeft_, kMargin, false);
        AddFooterText(footerRight_, right, true);
        if (totalPages_ > 0) ResolvePageVariables(page_, fonts_, pageNumber_, totalPages_);
        sink_.AddPage(std::move(page_));
    }

    void AddFooterText(const QString& text, double anchor, bool rightAligned) {
        if (text.isEmpty()) return;
        TReportTextRun run;
        run.Text = text;
        run.Font = footerFont_;
        run.Width = static_cast<float>(fonts_.Advance(footerFont_, text));
        run.X = static_cast<float>(rightAligned ? anchor - run.Width : anchor);
        run.Baseline = static_cast<float>(footerBaseline_);
        run.RightAligned = rightAligned;
        run.PageVariables = text.contains(kPageNumber) || text.contains(kPageCount);
        page_.Texts.push_back(std::move(run));
    }

    // Starts a new page when the height does not fit under what the page
    // holds; a page without records takes any block (a block taller than a
    // page runs over its bottom rather than looping).
    void EnsureRoom(double height) {
        if (y_ + height <= bottom_ || !contentOnPage_) return;
        FinishPage();
        StartPage();
    }

    void Place(const TBlock& block) {
        for (TReportTextRun run : block.Texts) {
            run.Baseline += static_cast<float>(y_);
            page_.Texts.push_back(std::move(run));
        }
        for (TReportRule rule : block.Rules) {
            rule.Y += static_cast<float>(y_);
            page_.Rules.push_back(rule);
        }
        y_ += block.Height;
        contentOnPage_ = true;
    }

    const TReportRun& run_;
    const TReportDefinition& definition_;
    IReportPageSink& sink_;
    const int totalPages_;
    TReportDocumentInfo info_;
    TReportFonts fonts_;
    uint16_t titleFont_ = 0;
    uint16_t footerFont_ = 0;
    std::string numberFormat_;
    QString footerLeft_;
    QString footerRight_;
    double footerBaseline_ = 0;
    double bottom_ = 0;
    std::vector<TBandPlan> plans_;
    TBlock heading_;               // the page header: the report's heading
    std::vector<int> continuing_;  // bands whose headings repeat on a new page
    TReportPage page_;
    int pageNumber_ = 0;
    double y_ = 0;
    bool contentOnPage_ = false;
};

}  // namespace

int LayOutReport(const TReportRun& run, IReportPageSink& sink, int totalPages) {
    return TLayout(run, sink, totalPages).Run();
}

TReportDocument PrepareReport(const TReportRun& run) {
    TReportDocument document;
    LayOutReport(run, document, 0);
    document.ResolvePageVariables();
    return document;
}
