#pragma once
// Reads a PDF file back as text with pdftotext (poppler-utils), for tests of
// printed reports.

#include <array>
#include <cstdio>
#include <string>
#include <vector>

// The standard output of a command run through the shell (every part is
// put in single quotes, so parts must not hold one).
inline std::string CommandOutput(const std::vector<std::string>& command) {
    std::string line;
    for (const std::string& part : command) line += "'" + part + "' ";
    FILE* pipe = popen(line.c_str(), "r");
    if (pipe == nullptr) return std::string();
    std::string output;
    std::array<char, 4096> buffer{};
    size_t read = 0;
    while ((read = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) {
        output.append(buffer.data(), read);
    }
    pclose(pipe);
    return output;
}

// The text of every page of the PDF (pdftotext -layout), one entry per page.
inline std::vector<std::string> PdfPages(const std::string& pdf) {
    const std::string text = CommandOutput({"pdftotext", "-layout", pdf, "-"});
    std::vector<std::string> pages;
    size_t start = 0;
    for (size_t feed = text.find('\f'); feed != std::string::npos; feed = text.find('\f', start)) {
        pages.push_back(text.substr(start, feed - start));
        start = feed + 1;
    }
    return pages;
}
