#pragma once
// Breaks a cell's text into the lines that fit its width.

#include <QString>
#include <QStringList>
#include <functional>

// The advance of a text in the cell's font.
using TTextAdvance = std::function<double(const QString& text)>;

// The lines of text for a cell of the given width: a line feed always breaks;
// a paragraph wider than the width breaks after the last blank that fits,
// and a word wider than the width breaks between characters. Trailing blanks
// of a line are dropped. An empty text gives one empty line.
QStringList WrapText(const QString& text, const TTextAdvance& advance, double width);
