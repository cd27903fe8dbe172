/*
 * Turns the line-based report text into a TReportDefinition. ParseReportDefinition makes a fresh
 * TDefinitionReader for each text. Read trims each line, splits off the keyword and passes the
 * rest to Statement. Statement fills the report-wide fields and hands every other keyword to
 * BandStatement, which works on the latest band. Band opens each band with one empty line, and
 * column and text add cells to that band's last line, so the empty-line checks keep every band
 * ending with cells.
 */
#include "reports/ReportDefinition.h"

#include <charconv>
#include <sstream>

#include "platform/Error.h"

namespace {

// Strips blanks, tabs and carriage returns at both ends, so CRLF texts read like LF texts; a line
// of only those gives an empty string.
std::string Trim(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return std::string();
    const size_t last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

// "\n" becomes a line break and "\\" a backslash; any other character after
// a backslash stands for itself.
std::string Unescape(const std::string& text) {
    std::string result;
    result.reserve(text.size());
    for (size_t at = 0; at < text.size(); ++at) {
        // A backslash as the last character has nothing to escape and is kept. Example: the
        // characters a, backslash, n, b become "a", a line break, "b".
        if (text[at] == '\\' && at + 1 < text.size()) {
            ++at;
            result += text[at] == 'n' ? '\n' : text[at];
        } else {
            result += text[at];
        }
    }
    return result;
}

// Always yields at least one cell: "" gives one empty cell, and "10 | Name" gives "10" and "Name".
// Splitting comes before Unescape, so a cell's text cannot hold "|".
std::vector<std::string> SplitCells(const std::string& text) {
    std::vector<std::string> cells;
    size_t start = 0;
    while (true) {
        const size_t bar = text.find('|', start);
        cells.push_back(Trim(text.substr(start, bar - start)));
        if (bar == std::string::npos) break;
        start = bar + 1;
    }
    return cells;
}

std::vector<std::string> SplitWords(const std::string& text) {
    std::istringstream stream(text);
    std::vector<std::string> words;
    std::string word;
    while (stream >> word) words.push_back(word);
    return words;
}

// Holds the definition while it grows; Read never clears definition_, so one reader reads one
// text.
class TDefinitionReader {
  public:
    TDefinitionReader(const std::string& origin) : origin_(origin) {}

    TReportDefinition Read(const std::string& text) {
        std::istringstream stream(text);
        std::string line;
        while (std::getline(stream, line)) {
            // Counted before blank and comment lines are skipped, so a message names the line's
            // place in the whole text.
            ++lineNumber_;
            line = Trim(line);
            if (line.empty() || line[0] == '#') continue;
            const size_t blank = line.find_first_of(" \t");
            const std::string keyword = line.substr(0, blank);
            const std::string rest =
                blank == std::string::npos ? std::string() : Trim(line.substr(blank));
            Statement(keyword, rest);
        }
        // Reset so that the checks on the whole definition name no line.
        lineNumber_ = 0;
        if (definition_.Name.empty()) Fail("no report name");
        if (definition_.Bands.empty()) Fail("no bands");
        // Catches a last band without cells and a trailing "line"; Band makes the same check for
        // every earlier band.
        if (definition_.Bands.back().Lines.back().empty()) Fail("the last band ends without cells");
        return definition_;
    }

  private:
    // Orientation, Headings and BandOf end with a call here and rely on it never returning.
    [[noreturn]] void Fail(const std::string& reason) const {
        std::string where = "Report definition " + origin_;
        if (lineNumber_ > 0) where += ", line " + std::to_string(lineNumber_);
        throw EMervaneError(where + ": " + reason);
    }

    // A repeated statement overwrites the earlier value; "hold" replaces the whole list rather
    // than adding to it.
    void Statement(const std::string& keyword, const std::string& rest) {
        if (keyword == "report") {
            definition_.Name = Single(rest);
        } else if (keyword == "title") {
            definition_.Title = Unescape(rest);
        } else if (keyword == "orientation") {
            definition_.Orientation = Orientation(rest);
        } else if (keyword == "heading") {
            definition_.Heading = Unescape(rest);
        } else if (keyword == "footer") {
            const std::vector<std::string> cells = SplitCells(rest);
            // Exactly two cells: "Left" alone or "A | B | C" fails.
            if (cells.size() != 2) Fail("footer needs LEFT | RIGHT");
            definition_.FooterLeft = Unescape(cells[0]);
            definition_.FooterRight = Unescape(cells[1]);
        } else if (keyword == "hold") {
            definition_.Held = SplitWords(rest);
        } else if (keyword == "refresh") {
            definition_.Refreshed = Single(rest);
        } else if (keyword == "current") {
            const std::vector<std::string> words = SplitWords(rest);
            if (words.size() != 2) Fail("current needs DATASET FIELD");
            definition_.CurrentDataset = words[0];
            definition_.CurrentField = words[1];
        } else if (keyword == "band") {
            Band(rest);
        } else {
            BandStatement(keyword, rest);
        }
    }

    void BandStatement(const std::string& keyword, const std::string& rest) {
        if (definition_.Bands.empty()) Fail("\"" + keyword + "\" outside a band");
        TReportBand& band = definition_.Bands.back();
        if (keyword == "headings") {
            band.Headings = Headings(rest);
        } else if (keyword == "font") {
            Font(band, rest);
        } else if (keyword == "indent") {
            band.Indent = Number(rest, "indent");
        } else if (keyword == "column") {
            Column(band, rest);
        } else if (keyword == "text") {
            Text(band, rest);
        } else if (keyword == "line") {
            // Refuses "line" right after "band" or after another "line", so no line of a band
            // stays empty.
            if (band.Lines.back().empty()) Fail("line without cells before it");
            band.Lines.emplace_back();
        } else {
            Fail("unknown statement \"" + keyword + "\"");
        }
    }

    std::string Single(const std::string& rest) const {
        const std::vector<std::string> words = SplitWords(rest);
        if (words.size() != 1) Fail("one name expected");
        return words[0];
    }

    // The whole text must parse as a number from 0 to 1000: "12.5" passes; "12mm" fails because
    // parsing stops before the end; "-1" parses but is out of range; an empty text does not parse.
    double Number(const std::string& text, const char* what) const {
        double value = 0;
        const char* end = text.data() + text.size();
        const auto [stop, error] = std::from_chars(text.data(), end, value);
        if (error != std::errc() || stop != end || value < 0 || value > 1000) {
            Fail(std::string(what) + ": \"" + text + "\" is not a size");
        }
        return value;
    }

    TReportOrientation Orientation(const std::string& text) const {
        if (text == "portrait") return TReportOrientation::Portrait;
        if (text == "landscape") return TReportOrientation::Landscape;
        Fail("orientation is portrait or landscape");
    }

    TBandHeadings Headings(const std::string& text) const {
        if (text == "once") return TBandHeadings::Once;
        if (text == "each") return TBandHeadings::Each;
        if (text == "none") return TBandHeadings::None;
        Fail("headings is once, each or none");
    }

    // "band Items" makes a top-level band; "band Items within Orders" makes one whose Parent is
    // the index of an earlier band over Orders.
    void Band(const std::string& rest) {
        const std::vector<std::string> words = SplitWords(rest);
        TReportBand band;
        if (words.size() == 1) {
        } else if (words.size() == 3 && words[1] == "within") {
            band.Parent = BandOf(words[2]);
        } else {
            Fail("band needs SOURCE [within SOURCE]");
        }
        // Checks the previous band's last line before the new band becomes the last one.
        if (!definition_.Bands.empty() && definition_.Bands.back().Lines.back().empty()) {
            Fail("the band before has no cells");
        }
        band.Source = words.at(0);
        band.Lines.emplace_back();
        definition_.Bands.push_back(band);
    }

    // Searched from the end, so the nearest earlier band over that source becomes the parent, and
    // a parent's index is always below its child's.
    int BandOf(const std::string& source) const {
        for (int index = static_cast<int>(definition_.Bands.size()) - 1; index >= 0; --index) {
            if (definition_.Bands[index].Source == source) return index;
        }
        Fail("no earlier band over " + source);
    }

    void Font(TReportBand& band, const std::string& rest) {
        const std::vector<std::string> words = SplitWords(rest);
        if (words.size() < 2 || words.size() > 3 || (words.size() == 3 && words[2] != "bold")) {
            Fail("font needs headings|values SIZE [bold]");
        }
        // Without a third word Bold is false, so "font headings 12" turns off the headings'
        // default bold; sizes must also be at least 4.
        const TReportFontSpec font{Number(words[1], "font"), words.size() == 3};
        if (font.PointSize < 4) Fail("font: sizes start at 4 points");
        if (words[0] == "headings") {
            band.HeadingFont = font;
        } else if (words[0] == "values") {
            band.ValueFont = font;
        } else {
            Fail("font needs headings|values SIZE [bold]");
        }
    }

    // index is the first cell after the required ones. If it is present, it must be "bold" and the
    // last cell, so "| bold | x" fails.
    bool BoldOption(const std::vector<std::string>& cells, size_t index) const {
        if (cells.size() <= index) return false;
        if (cells[index] != "bold" || cells.size() > index + 1) Fail("unknown cell option");
        return true;
    }

    void Column(TReportBand& band, const std::string& rest) {
        const std::vector<std::string> cells = SplitCells(rest);
        if (cells.size() < 3) Fail("column needs WIDTH | HEADING | FIELD [| bold]");
        TReportCell cell;
        cell.Width = Number(cells[0], "column width");
        cell.Heading = Unescape(cells[1]);
        cell.Field = cells[2];
        // An empty field would make IsText treat the cell as a text cell, so it is refused here.
        if (cell.Field.empty()) Fail("column without a field");
        cell.Bold = BoldOption(cells, 3);
        band.Lines.back().push_back(cell);
    }

    void Text(TReportBand& band, const std::string& rest) {
        const std::vector<std::string> cells = SplitCells(rest);
        if (cells.size() < 2) Fail("text needs WIDTH | TEXT [| bold]");
        TReportCell cell;
        cell.Width = Number(cells[0], "text width");
        // Text cells keep an empty Field, which is what marks them as text.
        cell.Text = Unescape(cells[1]);
        cell.Bold = BoldOption(cells, 2);
        band.Lines.back().push_back(cell);
    }

    std::string origin_;
    int lineNumber_ = 0;
    TReportDefinition definition_;
};

}  // namespace

// A linear scan in definition order; -1 matches the bands that have no parent.
std::vector<int> TReportDefinition::ChildBands(int band) const {
    std::vector<int> children;
    for (int index = 0; index < static_cast<int>(Bands.size()); ++index) {
        if (Bands[index].Parent == band) children.push_back(index);
    }
    return children;
}

TReportDefinition ParseReportDefinition(const std::string& text, const std::string& origin) {
    return TDefinitionReader(origin).Read(text);
}
