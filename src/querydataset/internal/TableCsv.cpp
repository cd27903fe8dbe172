/*
 * Reads and writes the semicolon-separated table files. SplitFileLines cuts the contents into
 * lines and ParseHeaderLine takes the first one as field names. ParseRecordLineInto decodes each
 * further line into one byte buffer plus end offsets, which ParseRecordLine and ParseCsvTable turn
 * into strings. TCsvLineWriter appends each value's file form to one growing buffer and returns a
 * view of what it wrote: texts go in quotes with escape pairs, everything else plainly. DateTime
 * values are day numbers from 1899-12-30, converted to and from yyyy-mm-dd hh:mm:ss by
 * whole-number calendar arithmetic counted from 0000-03-01.
 */
#include "querydataset/internal/TableCsv.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/Encoding.h"
#include "platform/EscapePairs.h"
#include "platform/NumberText.h"

namespace querydataset_internal {

std::vector<std::string_view> SplitFileLines(std::string_view contents) {
    contents = StripUtf8Bom(contents);
    std::vector<std::string_view> lines;
    const char* const end = contents.data() + contents.size();
    const char* start = contents.data();
    // A line ends at its first CR or LF (CR LF counts as one line end). The
    // files hold long runs without either, so the next LF is found with
    // memchr and kept until passed (a file of CR-only line ends is not
    // searched again for every line), and a CR is looked for only up to it.
    const char* nextLf = nullptr;
    while (start < end) {
        // The LF search runs again only after start has passed the last LF found; once no LF is
        // left, nextLf stays at end and no further search is made.
        if (nextLf != end && (nextLf == nullptr || nextLf < start)) {
            const void* found = std::memchr(start, '\n', static_cast<size_t>(end - start));
            nextLf = found != nullptr ? static_cast<const char*>(found) : end;
        }
        // A CR is searched for only before the next LF, so "a\r\nb" ends its first line at the CR,
        // and the pair check below then skips both bytes.
        const void* cr = std::memchr(start, '\r', static_cast<size_t>(nextLf - start));
        const char* lineEnd = cr != nullptr ? static_cast<const char*>(cr) : nextLf;
        lines.emplace_back(start, static_cast<size_t>(lineEnd - start));
        // The last line needs no line end. A line end that is the file's last byte adds no empty
        // line, because start then reaches end and the loop stops: "a\n" gives one line, and empty
        // contents give none.
        if (lineEnd == end) break;
        const bool pair = *lineEnd == '\r' && lineEnd + 1 < end && lineEnd[1] == '\n';
        start = lineEnd + (pair ? 2 : 1);
    }
    return lines;
}

// Splits at every ";" regardless of quotes and strips one pair of enclosing double quotes per
// name. An empty line gives one empty name, and a trailing ";" gives a last empty name.
std::vector<std::string> ParseHeaderLine(std::string_view line) {
    std::vector<std::string> names;
    size_t start = 0;
    for (;;) {
        const size_t end = line.find(';', start);
        std::string_view name =
            line.substr(start, end == std::string_view::npos ? line.npos : end - start);
        if (name.size() >= 2 && name.front() == '"' && name.back() == '"') {
            name = name.substr(1, name.size() - 2);
        }
        names.emplace_back(name);
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return names;
}

// Appends each value's decoded bytes to bytes and its end offset to ends, and returns how many
// values the line held; an empty line holds none. unclosed, when given, receives the 1-based
// number of the first quoted value that has no closing quote, else 0. Example: 'x ; "a;b"' gives
// "x" and "a;b", and 'x;' gives "x" and an empty value.
size_t ParseRecordLineInto(std::string_view line, std::string& bytes, std::vector<size_t>& ends,
                           size_t* unclosed) {
    if (unclosed != nullptr) *unclosed = 0;
    if (line.empty()) return 0;
    size_t count = 0;
    size_t pos = 0;
    const size_t length = line.size();
    for (;;) {
        while (pos < length && static_cast<unsigned char>(line[pos]) <= ' ') ++pos;
        const size_t valueStart = bytes.size();
        if (pos < length && line[pos] == '"') {
            ++pos;
            bool closed = false;
            while (pos < length) {
                // The run up to the next backslash or double quote is taken whole.
                size_t plain = pos;
                while (plain < length && line[plain] != '\\' && line[plain] != '"') ++plain;
                bytes.append(line.data() + pos, plain - pos);
                pos = plain;
                if (pos >= length) break;
                const char ch = line[pos];
                if (ch == '\\') {
                    if (pos + 1 < length) {
                        AppendEscapePairDecoded(bytes, line[pos + 1]);
                        pos += 2;
                    } else {
                        bytes.push_back(ch);
                        ++pos;
                    }
                    continue;
                }
                // ch is a double quote.
                if (pos + 1 == length || line[pos + 1] == ';') {
                    ++pos;
                    closed = true;
                    break;
                }
                bytes.push_back('"');
                pos += line[pos + 1] == '"' ? 2 : 1;
            }
            // An unclosed quoted value takes in the rest of the line.
            if (!closed && unclosed != nullptr && *unclosed == 0) *unclosed = count + 1;
        } else {
            while (pos < length && line[pos] != ';') {
                // A backslash followed by another byte is decoded as an escape pair, even outside
                // quotes.
                if (line[pos] == '\\' && pos + 1 < length) {
                    AppendEscapePairDecoded(bytes, line[pos + 1]);
                    pos += 2;
                    continue;
                }
                // The run up to the next ";" or backslash is taken whole (a
                // backslash that ends the line is taken as it is).
                size_t plain = pos + 1;
                while (plain < length && line[plain] != ';' && line[plain] != '\\') ++plain;
                bytes.append(line.data() + pos, plain - pos);
                pos = plain;
            }
            while (bytes.size() > valueStart && bytes.back() == ' ') bytes.pop_back();
        }
        ends.push_back(bytes.size());
        ++count;
        if (pos >= length) break;
        // pos is at the ";" that ends this value.
        ++pos;
        // A ";" that ends the line leaves one more, empty value.
        if (pos >= length) {
            ends.push_back(bytes.size());
            ++count;
            break;
        }
    }
    return count;
}

// Clears values first, then gives one string per value, each copied out of the shared byte buffer.
void ParseRecordLine(std::string_view line, std::vector<std::string>& values, size_t* unclosed) {
    values.clear();
    std::string bytes;
    std::vector<size_t> ends;
    ParseRecordLineInto(line, bytes, ends, unclosed);
    size_t start = 0;
    for (const size_t end : ends) {
        values.emplace_back(bytes, start, end - start);
        start = end;
    }
}

TCsvTable ParseCsvTable(std::string_view contents) {
    TCsvTable table;
    const std::vector<std::string_view> lines = SplitFileLines(contents);
    // An empty file, or one holding only a BOM, reads as a single column "Line" with a longest
    // line of 250.
    if (lines.empty()) {
        table.Columns.push_back("Line");
        table.LongestLine = 250;
        return table;
    }
    // LongestLine is measured in bytes and counts the header line too.
    for (std::string_view line : lines)
        table.LongestLine = std::max(table.LongestLine, line.size());
    table.Columns = ParseHeaderLine(lines[0]);
    std::vector<std::string> values;
    for (size_t index = 1; index < lines.size(); ++index) {
        ParseRecordLine(lines[index], values);
        // Each row is cut or padded with empty texts to the header's column count, so extra values
        // are dropped.
        values.resize(table.Columns.size());
        table.Rows.push_back(values);
    }
    return table;
}

std::string EscapeText(std::string_view text) { return WithEscapePairs(text); }

std::string UnescapeText(std::string_view text) { return WithoutEscapePairs(text); }

namespace {

// The room any value but a text takes in its file form.
constexpr size_t kPlainValueRoom = 32;
// Every plain file form, floats included, must fit the room that WritePlainValue is given.
static_assert(kPlainValueRoom >= kFloatTextRoom);

// The file form of a DateTime value; out has room for kPlainValueRoom
// characters.
char* WriteDateTime(char* out, double days) {
    // Civil date from the day number (days since 1899-12-30), within the
    // years 1 to 9999.
    if (!std::isfinite(days)) return out;
    days = std::clamp(days, -693593.0, 2958465.99998);
    const double wholeDays = std::floor(days);
    // Rounding the day's fraction to whole seconds can reach 86400, as for 0.999999 of a day; that
    // carries into the next day at 00:00:00.
    long long seconds = std::llround((days - wholeDays) * 86400.0);
    long long dayNumber = static_cast<long long>(wholeDays);
    if (seconds >= 86400) {
        seconds -= 86400;
        ++dayNumber;
    }
    // Example: day 0 gives z = 693899, era 4, doe 109511, yoe 299, doy 304, mp 9, day 30 and month
    // 12, so 1899-12-30 00:00:00. Years counted here begin in March, which is why January and
    // February add one to the year below.
    const long long z = dayNumber + 693899;  // days since 0000-03-01 (proleptic)
    // era is a floor division by the 146097 days of 400 years, so a negative z rounds down as
    // well.
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const long long doe = z - era * 146097;
    const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    long long year = yoe + era * 400;
    const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long long mp = (5 * doy + 2) / 153;
    const long long day = doy - (153 * mp + 2) / 5 + 1;
    const long long month = mp < 10 ? mp + 3 : mp - 9;
    if (month <= 2) ++year;
    const int length =
        std::snprintf(out, kPlainValueRoom, "%04lld-%02lld-%02lld %02lld:%02lld:%02lld", year,
                      month, day, seconds / 3600, (seconds / 60) % 60, seconds % 60);
    return out + length;
}

// Writes the file form of value for a field of a type whose values are
// written without quotes at out, which has room for kPlainValueRoom
// characters.
char* WritePlainValue(char* out, const TVariant& value, TFieldType type, char decimalSeparator) {
    // A Boolean field writes False for null and for any value that is not a true Boolean.
    if (type == TFieldType::Boolean) {
        if (value.Kind() == TVariant::TKind::Boolean && value.Boolean()) {
            std::memcpy(out, "True", 4);
            return out + 4;
        }
        std::memcpy(out, "False", 5);
        return out + 5;
    }
    // Other null values write nothing, so the cell stays empty.
    if (value.IsNull()) return out;
    switch (type) {
        case TFieldType::Integer:
        case TFieldType::AutoInc: {
            // A non-integer value goes through its double, and the cast truncates toward zero: 2.7
            // writes 2.
            const int64_t number = value.Kind() == TVariant::TKind::Integer
                                       ? value.Integer()
                                       : static_cast<int64_t>(value.ToDouble());
            return std::to_chars(out, out + kPlainValueRoom, number).ptr;
        }
        case TFieldType::Float:
            return WriteFloatToStr(out, value.ToDouble(), decimalSeparator);
        case TFieldType::DateTime:
            return WriteDateTime(out, value.ToDouble());
        // Types without a plain form write nothing.
        default:
            return out;
    }
}

}  // namespace

std::string FormatDateTime(double days) {
    char buffer[kPlainValueRoom];
    return std::string(buffer, WriteDateTime(buffer, days));
}

bool ParseDateTime(std::string_view text, double& days) {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    const std::string copy(text);
    char tail = 0;
    // Accepts yyyy-mm-dd alone or with hh:mm:ss. When all six fields are read, any further byte
    // fills tail, and the resulting 7 is refused.
    const int read = std::sscanf(copy.c_str(), "%4d-%2d-%2d %2d:%2d:%2d%c", &year, &month, &day,
                                 &hour, &minute, &second, &tail);
    if (read != 3 && read != 6) return false;
    if (month < 1 || month > 12 || day < 1 || day > 31 || hour < 0 || hour > 23 || minute < 0 ||
        minute > 59 || second < 0 || second > 59) {
        return false;
    }
    // This is the inverse of WriteDateTime: years begin in March, so January and February count in
    // the previous year. 1899-12-30 gives sinceMarch 693899 and days 0.
    const long long y = month <= 2 ? year - 1 : year;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const long long yoe = y - era * 400;
    const long long mp = month > 2 ? month - 3 : month + 9;
    const long long doy = (153 * mp + 2) / 5 + day - 1;
    const long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    const long long sinceMarch = era * 146097 + doe;  // days since 0000-03-01
    days =
        static_cast<double>(sinceMarch - 693899) + (hour * 3600 + minute * 60 + second) / 86400.0;
    return true;
}

std::string FormatCsvValue(const TVariant& value, TFieldType type) {
    TCsvLineWriter writer;
    // Formats through a writer of its own, with the program's decimal separator.
    writer.AppendValue(value, type, ProgramNumberFormat().DecimalSeparator);
    return std::string(writer.Text());
}

// Texts, fixed-length texts and unknown types are the ones written in quotes.
bool IsQuotedCsvType(TFieldType type) {
    return type == TFieldType::String || type == TFieldType::FixedChar ||
           type == TFieldType::Unknown;
}

std::string_view TCsvLineWriter::AppendValue(const TVariant& value, TFieldType type,
                                             char decimalSeparator) {
    if (!IsQuotedCsvType(type)) {
        // Plain forms are written straight into the reserved room, and Written counts only the
        // bytes actually produced.
        char* const start = Room(kPlainValueRoom);
        return Written(start, WritePlainValue(start, value, type, decimalSeparator));
    }
    if (value.IsText()) {
        const std::string_view text = value.Text();
        // The room allows two bytes per text byte plus both quotes.
        char* const start = Room(2 * text.size() + 2);
        *start = '"';
        char* const end = WriteWithEscapePairs(start + 1, text);
        *end = '"';
        return Written(start, end + 1);
    }
    // A null text writes an empty quoted value.
    if (value.IsNull()) {
        char* const start = Room(2);
        start[0] = '"';
        start[1] = '"';
        return Written(start, start + 2);
    }
    // A text field holding another kind of value writes it as its text.
    return AppendValue(TVariant(value.ToString()), type, decimalSeparator);
}

// Advances the size by what was written into the reserved room. The returned view points into the
// buffer, so it holds only until Grow replaces the buffer.
std::string_view TCsvLineWriter::Written(const char* start, const char* end) {
    const auto length = static_cast<size_t>(end - start);
    size_ += length;
    return {start, length};
}

void TCsvLineWriter::Append(std::string_view text) {
    std::memcpy(Room(text.size()), text.data(), text.size());
    size_ += text.size();
}

void TCsvLineWriter::Grow(size_t more) {
    // The room at least doubles and keeps 4096 bytes beyond what is needed; only the bytes written
    // so far are copied, and the rest is left uninitialized.
    room_ = std::max(2 * room_, size_ + more + 4096);
    auto grown = std::make_unique_for_overwrite<char[]>(room_);
    if (size_ > 0) std::memcpy(grown.get(), text_.get(), size_);
    text_ = std::move(grown);
}

}  // namespace querydataset_internal
