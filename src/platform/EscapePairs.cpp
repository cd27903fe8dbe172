#include "platform/EscapePairs.h"

void AppendWithEscapePairs(std::string& out, std::string_view text) {
    for (const char character : text) {
        switch (character) {
            case '\\':
                out += "\\\\";
                break;
            case '\r':
                out += "\\n";
                break;
            case '\n':
                out += "\\l";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\0':
                out += "\\0";
                break;
            case '"':
                out += "\\\"";
                break;
            default:
                out.push_back(character);
                break;
        }
    }
}

std::string WithEscapePairs(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    AppendWithEscapePairs(out, text);
    return out;
}

void AppendEscapePairDecoded(std::string& out, char code) {
    switch (code) {
        case '\\':
            out.push_back('\\');
            break;
        case 'n':
            out.push_back('\r');
            break;
        case 'l':
            out.push_back('\n');
            break;
        case 't':
            out.push_back('\t');
            break;
        case '0':
            out.push_back('\0');
            break;
        case '"':
            out.push_back('"');
            break;
        default:
            out.push_back('\\');
            out.push_back(code);
            break;
    }
}

std::string WithoutEscapePairs(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t index = 0; index < text.size(); ++index) {
        if (text[index] == '\\' && index + 1 < text.size()) {
            AppendEscapePairDecoded(out, text[++index]);
        } else {
            out.push_back(text[index]);
        }
    }
    return out;
}
