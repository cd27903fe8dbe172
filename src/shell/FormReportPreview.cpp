/*
 * Shows a report document one page at a time inside a scroll area, and lets the user zoom, move
 * between pages, search the text, print and save as PDF. The dialog owns the document, and
 * TReportPageView keeps a reference to it, painting the shown page in decipoint coordinates scaled
 * to device pixels. The toolbar drives the view's page and zoom. fit_ remembers a page-width or
 * whole-page fit so that a resize fits the page again. foundPage_ and foundLine_ let repeated
 * searches continue past the last hit.
 */
#include "shell/FormReportPreview.h"

#include <QComboBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPageLayout>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QScrollArea>
#include <QScrollBar>
#include <QShowEvent>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "platform/Error.h"
#include "reports/ReportPdf.h"
#include "shell/GuardedCall.h"
#include "shell/QtText.h"

// One page of the document on white paper at a zoom, with the line found
// highlighted.
class TReportPageView : public QWidget {
  public:
    // Only a reference to the document is kept, so the document must live as long as the view; the
    // dialog passes its own member.
    TReportPageView(const TReportDocument& document, QWidget* parent)
        : QWidget(parent), document_(document) {
        setAttribute(Qt::WA_OpaquePaintEvent, false);
    }

    int Page() const { return page_; }
    // The page is not range-checked here; paintEvent shows blank paper for a page outside the
    // document.
    void SetPage(int page) {
        page_ = page;
        update();
    }
    double Zoom() const { return zoom_; }
    // The zoom is held between 0.1 and 8.0 (a request of 20 becomes 8.0), and the widget is
    // resized so the scroll area's bars follow the page size.
    void SetZoom(double zoom) {
        zoom_ = std::clamp(zoom, 0.1, 8.0);
        resize(PageSize());
        update();
    }
    void SetHighlight(int page, int line) {
        highlightPage_ = page;
        highlightLine_ = line;
        update();
    }
    // Device pixels per decipoint at zoom 1.
    double BaseScale() const { return logicalDpiX() / kDecipointsPerInch; }
    // Page size in decipoints times pixels per decipoint times zoom, truncated; at 96 dpi and zoom
    // 1.5 each decipoint becomes 144 / kDecipointsPerInch pixels.
    QSize PageSize() const {
        const double scale = BaseScale() * zoom_;
        return QSize(static_cast<int>(document_.Info().PageWidth * scale),
                     static_cast<int>(document_.Info().PageHeight * scale));
    }
    QSize sizeHint() const override { return PageSize(); }
    // The vertical pixel position of a line of the shown page.
    int LineTop(int line) const {
        // at() throws for a page or line outside the document, so callers pass a line that exists
        // on the shown page.
        const TReportTextRun& run = document_.Pages().at(page_).Texts.at(line);
        return static_cast<int>(TextRunBox(document_.Fonts(), run).top() * BaseScale() * zoom_);
    }

  protected:
    // White is filled before the range check so an empty document still shows paper. After
    // scaling, all painting is in decipoints.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white);
        if (page_ < 0 || page_ >= document_.PageCount()) return;
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.scale(BaseScale() * zoom_, BaseScale() * zoom_);
        const TReportPage& page = document_.Pages()[page_];
        // The highlight applies only when it belongs to the shown page and its line exists. It is
        // drawn before the text so the text stays on top of the yellow box.
        if (highlightPage_ == page_ && highlightLine_ >= 0 &&
            highlightLine_ < static_cast<int>(page.Texts.size())) {
            painter.fillRect(TextRunBox(document_.Fonts(), page.Texts[highlightLine_]),
                             QColor(255, 255, 0));
        }
        PaintReportPage(painter, document_.Fonts(), page);
    }

  private:
    const TReportDocument& document_;
    int page_ = 0;
    double zoom_ = 1.0;
    // -1 means no line is highlighted.
    int highlightPage_ = -1;
    int highlightLine_ = -1;
};

namespace {

struct TZoomStep {
    const char* Caption;
    // OnZoomChosen reads zero and negative values as fit modes, not as factors.
    double Zoom;  // 0: page width, -1: whole page
};

// The combo box items are added in this order and OnZoomChosen indexes this array by item index,
// so both must stay in step.
constexpr TZoomStep kZoomSteps[] = {
    {"Page width", 0}, {"Whole page", -1}, {"50%", 0.5},  {"75%", 0.75},
    {"100%", 1.0},     {"150%", 1.5},      {"200%", 2.0},
};

QToolButton* ToolButton(const char* name, const char* caption, const char* hint, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setText(QString::fromUtf8(caption));
    button->setObjectName(QString::fromUtf8(name));
    button->setToolTip(QString::fromUtf8(hint));
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setMinimumWidth(28);
    return button;
}

}  // namespace

// The document is moved into the member before the view is built, and the view refers to that
// member. ShowPage then puts the page number into the spin box; the zoom stays 1 until the first
// show fits the width.
TFormReportPreview::TFormReportPreview(TReportDocument document, QWidget* parent)
    : QDialog(parent), document_(std::move(document)) {
    setObjectName(QStringLiteral("FormReportPreview"));
    setWindowTitle(ToQString(document_.Info().Title));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(BuildToolBar());
    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("ScrollAreaPage"));
    scroll_->setBackgroundRole(QPalette::Dark);
    scroll_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    view_ = new TReportPageView(document_, scroll_);
    scroll_->setWidget(view_);
    layout->addWidget(scroll_, 1);
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("LabelStatus"));
    layout->addWidget(status_);
    resize(1100, 850);
    ShowPage();
}

TFormReportPreview::~TFormReportPreview() = default;

// Creates zoomBox_, pageBox_, pageCount_ and findEdit_, which later methods use, and wires each
// control to its slot.
QWidget* TFormReportPreview::BuildToolBar() {
    auto* bar = new QWidget(this);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);

    zoomBox_ = new QComboBox(bar);
    zoomBox_->setObjectName(QStringLiteral("ComboBoxZoom"));
    for (const TZoomStep& step : kZoomSteps) zoomBox_->addItem(QString::fromUtf8(step.Caption));
    connect(zoomBox_, &QComboBox::activated, this, &TFormReportPreview::OnZoomChosen);
    row->addWidget(zoomBox_);
    QToolButton* zoomIn = ToolButton("ButtonZoomIn", "+", "Zoom in", bar);
    QToolButton* zoomOut = ToolButton("ButtonZoomOut", "-", "Zoom out", bar);
    // Each click multiplies or divides by 1.25, so 100% becomes 125% and then 156%; the view
    // clamps the result.
    connect(zoomIn, &QToolButton::clicked, this, [this]() { SetZoom(Zoom() * 1.25); });
    connect(zoomOut, &QToolButton::clicked, this, [this]() { SetZoom(Zoom() / 1.25); });
    row->addWidget(zoomOut);
    row->addWidget(zoomIn);
    row->addSpacing(12);

    QToolButton* first = ToolButton("ButtonFirstPage", "|<", "First page", bar);
    QToolButton* prior = ToolButton("ButtonPriorPage", "<", "Previous page", bar);
    pageBox_ = new QSpinBox(bar);
    pageBox_->setObjectName(QStringLiteral("SpinBoxPage"));
    // The range keeps a minimum of 1 even for an empty document, while the label still reads "of
    // 0".
    pageBox_->setRange(1, std::max(1, document_.PageCount()));
    pageCount_ = new QLabel(QStringLiteral("of %1").arg(document_.PageCount()), bar);
    QToolButton* next = ToolButton("ButtonNextPage", ">", "Next page", bar);
    QToolButton* last = ToolButton("ButtonLastPage", ">|", "Last page", bar);
    connect(first, &QToolButton::clicked, this, &TFormReportPreview::FirstPage);
    connect(prior, &QToolButton::clicked, this, &TFormReportPreview::PriorPage);
    connect(next, &QToolButton::clicked, this, &TFormReportPreview::NextPage);
    connect(last, &QToolButton::clicked, this, &TFormReportPreview::LastPage);
    // The spin box counts pages from 1 and the view counts from 0.
    connect(pageBox_, &QSpinBox::valueChanged, this, [this](int page) { GoToPage(page - 1); });
    for (QWidget* widget : {static_cast<QWidget*>(first), static_cast<QWidget*>(prior),
                            static_cast<QWidget*>(pageBox_), static_cast<QWidget*>(pageCount_),
                            static_cast<QWidget*>(next), static_cast<QWidget*>(last)}) {
        row->addWidget(widget);
    }
    row->addSpacing(12);

    findEdit_ = new QLineEdit(bar);
    findEdit_->setObjectName(QStringLiteral("EditFind"));
    findEdit_->setPlaceholderText(QStringLiteral("Find text"));
    QToolButton* find = ToolButton("ButtonFind", "Find", "Find the text (again)", bar);
    connect(find, &QToolButton::clicked, this, &TFormReportPreview::OnFind);
    connect(findEdit_, &QLineEdit::returnPressed, this, &TFormReportPreview::OnFind);
    findEdit_->setMinimumWidth(200);
    row->addWidget(findEdit_);
    row->addWidget(find);
    row->addStretch(1);

    QToolButton* print = ToolButton("ButtonPrint", "Print...", "Print the report", bar);
    QToolButton* save =
        ToolButton("ButtonSavePdf", "Save as PDF...", "Save the report as a PDF file", bar);
    QToolButton* close = ToolButton("ButtonClose", "Close", "Close the preview", bar);
    connect(print, &QToolButton::clicked, this, &TFormReportPreview::OnPrint);
    connect(save, &QToolButton::clicked, this, &TFormReportPreview::OnSaveAsPdf);
    connect(close, &QToolButton::clicked, this, &QDialog::accept);
    row->addWidget(print);
    row->addWidget(save);
    row->addWidget(close);
    return bar;
}

int TFormReportPreview::CurrentPage() const { return view_->Page(); }

// Clamps into the document: with 5 pages a request of 7 shows page 4 and -1 shows page 0; with no
// pages it shows page 0.
void TFormReportPreview::GoToPage(int page) {
    page = std::clamp(page, 0, std::max(0, document_.PageCount() - 1));
    view_->SetPage(page);
    ShowPage();
}

void TFormReportPreview::ShowPage() {
    // Without the blocker, setValue would emit valueChanged, which calls GoToPage and then
    // ShowPage again.
    const QSignalBlocker blocker(pageBox_);
    pageBox_->setValue(view_->Page() + 1);
}

double TFormReportPreview::Zoom() const { return view_->Zoom(); }

void TFormReportPreview::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The viewport has its size only now; the first view fits the page width.
    if (!shownOnce_) {
        shownOnce_ = true;
        ZoomToPageWidth();
    }
}

// A fit is redone only while a fit mode is active; a manual zoom has already cleared fit_.
void TFormReportPreview::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    if (fit_ == TFit::PageWidth) ZoomToPageWidth();
    if (fit_ == TFit::WholePage) ZoomToWholePage();
}

void TFormReportPreview::SetZoom(double zoom) {
    // Any explicit zoom ends a fit mode, so the fit functions set fit_ only after calling this.
    fit_ = TFit::None;
    view_->SetZoom(zoom);
    zoomBox_->setEditText(QStringLiteral("%1%").arg(qRound(view_->Zoom() * 100)));
}

// The page width at zoom 1 is in pixels; 2 pixels are left for the frame. With a viewport 800 wide
// and a page 600 px wide, zoom = 798 / 600 ≈ 1.33.
void TFormReportPreview::ZoomToPageWidth() {
    const double width = document_.Info().PageWidth * view_->BaseScale();
    const int available = scroll_->viewport()->width() - 2;
    SetZoom(available / width);
    fit_ = TFit::PageWidth;
}

// The smaller ratio makes both sides fit: a viewport of 800x600 and a page of 600x850 give
// min(1.33, 0.70) = 0.70.
void TFormReportPreview::ZoomToWholePage() {
    const double width = document_.Info().PageWidth * view_->BaseScale();
    const double height = document_.Info().PageHeight * view_->BaseScale();
    const QSize available = scroll_->viewport()->size() - QSize(2, 2);
    SetZoom(std::min(available.width() / width, available.height() / height));
    fit_ = TFit::WholePage;
}

// The index comes from the activated signal, so it is a position in kZoomSteps.
void TFormReportPreview::OnZoomChosen(int index) {
    const double zoom = kZoomSteps[index].Zoom;
    if (zoom == 0) {
        ZoomToPageWidth();
    } else if (zoom < 0) {
        ZoomToWholePage();
    } else {
        SetZoom(zoom);
    }
}

// A first search starts at the top of the current page and later ones start after the previous
// hit, also when the text has changed. Empty text or an empty document finds nothing.
bool TFormReportPreview::FindNext(const QString& text) {
    if (text.isEmpty() || document_.PageCount() == 0) return false;
    int page = foundPage_ < 0 ? CurrentPage() : foundPage_;
    int line = foundPage_ < 0 ? 0 : foundLine_ + 1;
    // Every line once, starting after the last one found and wrapping round.
    for (int pagesSeen = 0; pagesSeen <= document_.PageCount(); ++pagesSeen) {
        const std::vector<TReportTextRun>& texts = document_.Pages()[page].Texts;
        for (; line < static_cast<int>(texts.size()); ++line) {
            if (!texts[line].Text.contains(text, Qt::CaseInsensitive)) continue;
            foundPage_ = page;
            foundLine_ = line;
            GoToPage(page);
            view_->SetHighlight(page, line);
            // The margin of a third of the viewport height leaves room above and below the found
            // line.
            scroll_->ensureVisible(0, view_->LineTop(line), 0, scroll_->viewport()->height() / 3);
            return true;
        }
        page = (page + 1) % document_.PageCount();
        line = 0;
    }
    // A miss leaves foundPage_ and foundLine_ unchanged.
    return false;
}

void TFormReportPreview::OnFind() {
    const QString text = findEdit_->text();
    // A hit clears the status line.
    status_->setText(FindNext(text) ? QString() : QStringLiteral("Text not found: ") + text);
}

// The page is a full A4 sheet with zero margins, so decipoint coordinates start at the paper's
// corner, as in the preview. A page range from the dialog is 1-based and is cut to the document's
// length; a range whose start lies past its end prints no page.
void TFormReportPreview::PrintTo(QPrinter& printer) {
    printer.setFullPage(true);
    printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4),
                                      document_.Info().Orientation == TReportOrientation::Landscape
                                          ? QPageLayout::Landscape
                                          : QPageLayout::Portrait,
                                      QMarginsF(0, 0, 0, 0)));
    int from = 1;
    int to = document_.PageCount();
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        from = std::max(1, printer.fromPage());
        to = std::min(to, printer.toPage());
    }
    QPainter painter;
    // The exception reaches OnPrint's GuardedCall, which shows the message.
    if (!painter.begin(&printer)) throw EMervaneError("The printer could not be started");
    const double scale = printer.resolution() / kDecipointsPerInch;
    painter.scale(scale, scale);
    for (int page = from; page <= to; ++page) {
        // A new sheet is started between pages, never before the first.
        if (page > from) printer.newPage();
        PaintReportPage(painter, document_.Fonts(), document_.Pages()[page - 1]);
    }
    painter.end();
}

void TFormReportPreview::OnPrint() {
    // GuardedCall reports any failure; printing happens only when the dialog is accepted.
    GuardedCall([this]() {
        QPrinter printer(QPrinter::HighResolution);
        printer.setDocName(ToQString(document_.Info().Title));
        printer.setFromTo(1, document_.PageCount());
        QPrintDialog dialog(&printer, this);
        dialog.setMinMax(1, std::max(1, document_.PageCount()));
        if (dialog.exec() == QDialog::Accepted) PrintTo(printer);
    });
}

void TFormReportPreview::SaveAsPdf(const std::string& path) { WriteReportPdf(document_, path); }

// A cancelled dialog gives an empty path and nothing is written.
void TFormReportPreview::OnSaveAsPdf() {
    const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Save as PDF"),
                                                      ToQString(document_.Info().Title) + ".pdf",
                                                      QStringLiteral("PDF files (*.pdf)"));
    if (path.isEmpty()) return;
    GuardedCall([&]() {
        SaveAsPdf(ToStdString(path));
        // Reached only when writing succeeded, because an exception skips this line.
        status_->setText(QStringLiteral("Saved to ") + path);
    });
}
