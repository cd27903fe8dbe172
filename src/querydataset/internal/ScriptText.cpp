/*
 * Prepares a query's text for the engine: it joins the query's lines and replaces each parameter
 * reference by the parameter's value. SubstituteParameters makes one full pass of SubstituteOne
 * per named parameter, each over the text the previous pass produced. Each pass walks the text
 * tracking whether it stands inside a quoted section, and Replacement chooses the value's form
 * from that state.
 */
#include "querydataset/internal/ScriptText.h"

#include "platform/Error.h"
#include "platform/NumberText.h"

namespace querydataset_internal {

std::string JoinScriptLines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        // The leading blank keeps the last word of one line from running into the first word of
        // the next; an empty list gives an empty text.
        text.push_back(' ');
        text += line;
    }
    return text;
}

std::string ParameterValueText(const TVariant& value) {
    switch (value.Kind()) {
        case TVariant::TKind::Null:
            return std::string();
        case TVariant::TKind::Integer:
            return IntToStr(value.Integer());
        case TVariant::TKind::Float:
            return FloatToStr(value.Float());
        default:
            return value.ToString();
    }
}

bool IsPlainName(std::string_view text) {
    for (const char ch : text) {
        const unsigned char code = static_cast<unsigned char>(ch);
        // Bytes of 0x80 and above pass, so UTF-8 names do too; an empty text counts as plain.
        const bool plain = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') ||
                           (ch >= '0' && ch <= '9') || ch == '_' || ch == '.' || code >= 0x80;
        if (!plain) return false;
    }
    return true;
}

namespace {

bool IsQuote(char ch) { return ch == '\'' || ch == '"' || ch == '`'; }

bool MatchesAt(const std::string& text, size_t position, const std::string& name) {
    // Only a ":" with at least the name's length of text after it can match; letters are compared
    // with ASCII case folded.
    if (text[position] != ':' || text.size() - position - 1 < name.size()) return false;
    for (size_t index = 0; index < name.size(); ++index) {
        char left = text[position + 1 + index];
        char right = name[index];
        if (left >= 'A' && left <= 'Z') left = static_cast<char>(left - 'A' + 'a');
        if (right >= 'A' && right <= 'Z') right = static_cast<char>(right - 'A' + 'a');
        if (left != right) return false;
    }
    return true;
}

std::string Replacement(const TScriptParameter& parameter, char quote) {
    const std::string value = ParameterValueText(parameter.Value);
    // Inside a literal only the quote character that opened it is doubled: O'Hara inside '...'
    // becomes O''Hara.
    if (quote != 0) {
        std::string out;
        out.reserve(value.size());
        for (const char ch : value) {
            out.push_back(ch);
            if (ch == quote) out.push_back(ch);
        }
        return out;
    }
    // Outside quotes only texts are checked; numbers and other kinds go in as their text.
    if (parameter.Value.IsText() && !IsPlainName(value)) {
        throw EMervaneError("Parameter " + parameter.Name +
                            " stands for a name here and its value is not a plain name: " + value);
    }
    return value;
}

std::string SubstituteOne(const std::string& text, const TScriptParameter& parameter) {
    std::string out;
    out.reserve(text.size());
    char quote = 0;
    size_t index = 0;
    while (index < text.size()) {
        const char ch = text[index];
        // References are matched before the quote handling, so they are replaced both inside and
        // outside literals, each in its own form.
        if (MatchesAt(text, index, parameter.Name)) {
            out += Replacement(parameter, quote);
            index += parameter.Name.size() + 1;
            continue;
        }
        if (quote != 0 && ch == quote) {
            if (index + 1 < text.size() && text[index + 1] == quote) {
                out.append(2, ch);  // a doubled quote stays inside the literal
                index += 2;
                continue;
            }
            // A single quote of the opening kind ends the literal.
            quote = 0;
        } else if (quote == 0 && IsQuote(ch)) {
            quote = ch;
        }
        out.push_back(ch);
        ++index;
    }
    return out;
}

}  // namespace

std::string SubstituteParameters(std::string text,
                                 const std::vector<TScriptParameter>& parameters) {
    for (const TScriptParameter& parameter : parameters) {
        // An empty name is skipped, since it would match every ":".
        if (parameter.Name.empty()) continue;
        text = SubstituteOne(text, parameter);
    }
    return text;
}

}  // namespace querydataset_internal
