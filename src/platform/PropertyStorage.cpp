/*
 * Reads and writes the property storage as a small XML text. ToText writes one element per name in
 * first-set order, escaping with EscapeXml. LoadFromText finds each Property element, splits its
 * attributes with ParseAttributes and decodes entities with DecodeEntities. The names_ vector
 * keeps the order and the values_ map holds one text per name, so SetValue and the loader both
 * append a name only the first time it appears. LoadFromFile and SaveToFile wrap the text forms
 * with the file helpers.
 */
#include "platform/PropertyStorage.h"

#include <filesystem>

#include "platform/Error.h"
#include "platform/FileSystem.h"

namespace {

// Tab, CR and LF also become numeric references, so a value with line breaks stays inside one
// attribute and DecodeEntities turns it back.
std::string EscapeXml(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char character : text) {
        switch (character) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&apos;";
                break;
            case '\r':
                out += "&#13;";
                break;
            case '\n':
                out += "&#10;";
                break;
            case '\t':
                out += "&#9;";
                break;
            default:
                out.push_back(character);
        }
    }
    return out;
}

bool DecodeEntities(const std::string& text, std::string& out) {
    out.clear();
    for (size_t position = 0; position < text.size(); ++position) {
        if (text[position] != '&') {
            out.push_back(text[position]);
            continue;
        }
        // An entity must close within ten characters of its "&" ("&amp;" has end - position = 4),
        // so a lone "&" with no nearby ";" fails the whole value.
        const size_t end = text.find(';', position);
        if (end == std::string::npos || end - position > 10) return false;
        const std::string entity = text.substr(position + 1, end - position - 1);
        if (entity == "amp")
            out.push_back('&');
        else if (entity == "lt")
            out.push_back('<');
        else if (entity == "gt")
            out.push_back('>');
        else if (entity == "quot")
            out.push_back('"');
        else if (entity == "apos")
            out.push_back('\'');
        else if (entity.size() >= 2 && entity[0] == '#') {
            // Only decimal references are read: "&#10;" gives 10. The ten-character limit above
            // allows at most eight digits, so code cannot overflow an int.
            int code = 0;
            for (size_t index = 1; index < entity.size(); ++index) {
                if (entity[index] < '0' || entity[index] > '9') return false;
                code = code * 10 + (entity[index] - '0');
            }
            if (code <= 0 || code > 127) return false;  // only the control characters we write
            out.push_back(static_cast<char>(code));
        } else {
            return false;
        }
        // Jumps to the ";", and the loop's increment then steps past it.
        position = end;
    }
    return true;
}

// Reads attribute="value" pairs of one tag body; false on malformed text.
bool ParseAttributes(const std::string& body, std::map<std::string, std::string>& attributes) {
    // Each pass skips blanks, takes the text up to the next "=" as the name and the quoted text
    // after it as the value. The name is not trimmed, and a repeated name overwrites the earlier
    // value.
    size_t position = 0;
    while (true) {
        while (position < body.size() && (body[position] == ' ' || body[position] == '\t' ||
                                          body[position] == '\r' || body[position] == '\n')) {
            ++position;
        }
        if (position >= body.size()) return true;
        const size_t equals = body.find('=', position);
        // The quote must follow "=" directly, and the value ends at the next matching quote, so a
        // double-quoted value may hold single quotes.
        if (equals == std::string::npos || equals + 1 >= body.size()) return false;
        const char quote = body[equals + 1];
        if (quote != '"' && quote != '\'') return false;
        const size_t close = body.find(quote, equals + 2);
        if (close == std::string::npos) return false;
        std::string decoded;
        if (!DecodeEntities(body.substr(equals + 2, close - equals - 2), decoded)) return false;
        attributes[body.substr(position, equals - position)] = decoded;
        position = close + 1;
    }
}

// Returns false so callers can write "return Fail(...)"; error may be null when the reason is not
// wanted.
bool Fail(std::string* error, const std::string& reason) {
    if (error != nullptr) *error = reason;
    return false;
}

}  // namespace

bool TPropertyStorage::LoadFromText(const std::string& text, std::string* error) {
    // Cleared first and filled from locals only on success, so any failure leaves the storage
    // empty.
    names_.clear();
    values_.clear();
    // This only checks that "<CONFIG" occurs somewhere; a text with no Property elements loads as
    // an empty storage.
    if (text.find("<CONFIG") == std::string::npos) return Fail(error, "no CONFIG element");
    std::vector<std::string> names;
    std::map<std::string, std::string> values;
    size_t position = 0;
    // Each search resumes after the previous "/>", and the attribute body starts 9 characters in,
    // just past "<Property". Attributes other than Name and Value are ignored.
    while ((position = text.find("<Property", position)) != std::string::npos) {
        const size_t end = text.find("/>", position);
        if (end == std::string::npos) return Fail(error, "unterminated Property element");
        std::map<std::string, std::string> attributes;
        if (!ParseAttributes(text.substr(position + 9, end - position - 9), attributes) ||
            attributes.count("Name") == 0 || attributes.count("Value") == 0) {
            return Fail(error, "malformed Property element");
        }
        const std::string& name = attributes["Name"];
        // A name repeated in the file keeps its first position in names_ and takes its last value.
        if (values.count(name) == 0) names.push_back(name);
        values[name] = attributes["Value"];
        position = end + 2;
    }
    names_ = std::move(names);
    values_ = std::move(values);
    return true;
}

bool TPropertyStorage::LoadFromFile(const std::string& path, std::string* error) {
    names_.clear();
    values_.clear();
    // A missing file gives an empty storage and true, not an error.
    if (!FileExists(path)) return true;
    try {
        // Read failures raise EMervaneError, which becomes false with its message.
        return LoadFromText(ReadWholeFile(path), error);
    } catch (const EMervaneError& failure) {
        return Fail(error, failure.what());
    }
}

std::string TPropertyStorage::ToText() const {
    // values_.at cannot miss, because names_ and values_ gain names together in SetValue and the
    // loader.
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<CONFIG>\n";
    for (const std::string& name : names_) {
        text += "  <Property Name=\"" + EscapeXml(name) + "\" Value=\"" +
                EscapeXml(values_.at(name)) + "\"/>\n";
    }
    text += "</CONFIG>\n";
    return text;
}

void TPropertyStorage::SaveToFile(const std::string& path) const {
    // The parent folder is created first; a bare file name has an empty parent and needs none.
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    if (!folder.empty()) ForceDirectories(folder.string());
    ReplaceFileAtomically(path, ToText());
}

std::optional<std::string> TPropertyStorage::Value(const std::string& name) const {
    const auto found = values_.find(name);
    if (found == values_.end()) return std::nullopt;
    return found->second;
}

std::optional<bool> TPropertyStorage::BoolValue(const std::string& name) const {
    const std::optional<std::string> text = Value(name);
    if (!text) return std::nullopt;
    // Only the exact texts SetBool writes are accepted: "true" or "1" gives nullopt, the same as a
    // missing name.
    if (*text == "True") return true;
    if (*text == "False") return false;
    return std::nullopt;
}

void TPropertyStorage::SetValue(const std::string& name, const std::string& value) {
    // Only a new name is appended, so changing a value keeps its position in the file.
    if (values_.count(name) == 0) names_.push_back(name);
    values_[name] = value;
}

void TPropertyStorage::SetBool(const std::string& name, bool value) {
    SetValue(name, value ? "True" : "False");
}
