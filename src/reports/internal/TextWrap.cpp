/*
 * Breaks text into lines: it splits at line feeds, then cuts each paragraph greedily, finding the
 * longest prefix that fits by binary search on the advance and stepping back to a blank where
 * there is one.
 */
#include "reports/internal/TextWrap.h"

namespace {

QString WithoutTrailingBlanks(const QString& text) {
    qsizetype end = text.size();
    while (end > 0 && text[end - 1].isSpace()) --end;
    return text.left(end);
}

// The longest prefix of text (at least one character) that fits the width.
qsizetype FittingLength(const QString& text, const TTextAdvance& advance, double width) {
    // low always fits, or is 1; middle rounds up, so low grows and the loop ends. Example: 6
    // characters, 4 fit: middle 4 fits, so low is 4; middle 5 fails, so high is 4; returns 4.
    qsizetype low = 1;
    qsizetype high = text.size();
    while (low < high) {
        const qsizetype middle = (low + high + 1) / 2;
        if (advance(text.left(middle)) <= width) {
            low = middle;
        } else {
            high = middle - 1;
        }
    }
    return low;
}

void WrapParagraph(QString rest, const TTextAdvance& advance, double width, QStringList& lines) {
    while (true) {
        rest = WithoutTrailingBlanks(rest);
        if (advance(rest) <= width) {
            lines << rest;
            return;
        }
        const qsizetype fits = FittingLength(rest, advance, width);
        // Break after the last blank inside the fitting part, else inside the word.
        qsizetype breakAt = fits;
        // The search runs back from index fits, so a blank just after the fitting part also
        // counts. For "one two" with fits 5, the blank is at 3, so the line is "one" and the rest
        // is "two".
        const qsizetype blank = rest.lastIndexOf(QLatin1Char(' '), fits);
        if (blank > 0 && fits < rest.size()) breakAt = blank;
        lines << WithoutTrailingBlanks(rest.left(breakAt));
        // fits is at least 1, so each pass takes at least one character. This ends the loop even
        // when the width is narrower than any character.
        rest = rest.mid(breakAt);
        while (rest.startsWith(QLatin1Char(' '))) rest.remove(0, 1);
        if (rest.isEmpty()) return;
    }
}

}  // namespace

QStringList WrapText(const QString& text, const TTextAdvance& advance, double width) {
    QStringList lines;
    if (!text.contains(QLatin1Char('\n'))) {
        WrapParagraph(text, advance, width, lines);
        return lines;
    }
    // split keeps empty paragraphs, so "a\n\nb" gives three lines, the middle one empty.
    for (const QString& paragraph : text.split(QLatin1Char('\n'))) {
        WrapParagraph(paragraph, advance, width, lines);
    }
    return lines;
}
