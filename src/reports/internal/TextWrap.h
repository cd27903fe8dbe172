#pragma once
// Breaks a cell's text into the lines that fit its width.

#include <QFontMetricsF>
#include <QString>
#include <QStringList>

// The lines of text for a cell of the given width: a line feed always breaks;
// a paragraph wider than the width breaks after the last blank that fits,
// and a word wider than the width breaks between characters. Trailing blanks
// of a line are dropped. An empty text gives one empty line.
QStringList WrapText(const QString& text, const QFontMetricsF& metrics, double width);
