#pragma once
// TFormReportPreview: the preview window of a prepared report. It shows one
// page at a time and offers zoom (fixed steps, page width, whole page),
// page navigation, find text, print (the system's print dialog), save as
// PDF and close. The window owns the document it shows.
//
// Find looks for the text in the report's text lines, ignoring letter case,
// from the line after the last one found to the end and then from the
// start; the page of the line found is shown with the line highlighted.

#include <QDialog>
#include <string>

#include "reports/ReportDocument.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPrinter;
class QScrollArea;
class QSpinBox;
class TReportPageView;

class TFormReportPreview : public QDialog {
    Q_OBJECT

  public:
    explicit TFormReportPreview(TReportDocument document, QWidget* parent = nullptr);
    ~TFormReportPreview() override;

    const TReportDocument& Document() const { return document_; }

    // 0-based page shown; GoToPage clamps to the document's pages.
    int CurrentPage() const;
    void GoToPage(int page);
    void FirstPage() { GoToPage(0); }
    void PriorPage() { GoToPage(CurrentPage() - 1); }
    void NextPage() { GoToPage(CurrentPage() + 1); }
    void LastPage() { GoToPage(document_.PageCount() - 1); }

    // 1.0 shows the page at its real size on the screen.
    double Zoom() const;
    void SetZoom(double zoom);
    void ZoomToPageWidth();
    void ZoomToWholePage();

    // True when a line holding the text was found (and is now shown).
    bool FindNext(const QString& text);
    // The page and line index of the last line found; -1 when none.
    int FoundPage() const { return foundPage_; }
    int FoundLine() const { return foundLine_; }

    // Prints the pages of the printer's range (every page when it has none).
    void PrintTo(QPrinter& printer);
    // Writes the report as a PDF file (replaced atomically); raises
    // EMervaneError when it cannot be written.
    void SaveAsPdf(const std::string& path);

  protected:
    void showEvent(QShowEvent* event) override;
    // Keeps a page-width or whole-page zoom fitting the window.
    void resizeEvent(QResizeEvent* event) override;

  private:
    enum class TFit { None, PageWidth, WholePage };
    QWidget* BuildToolBar();
    void OnPrint();
    void OnSaveAsPdf();
    void OnFind();
    void OnZoomChosen(int index);
    void ShowPage();

    TReportDocument document_;
    TReportPageView* view_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QSpinBox* pageBox_ = nullptr;
    QLabel* pageCount_ = nullptr;
    QComboBox* zoomBox_ = nullptr;
    QLineEdit* findEdit_ = nullptr;
    QLabel* status_ = nullptr;
    int foundPage_ = -1;
    int foundLine_ = -1;
    TFit fit_ = TFit::None;
    bool shownOnce_ = false;
};
