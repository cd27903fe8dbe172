#pragma once
// Another program changing a file: writing it in place, or replacing it by a
// rename of its own.

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

// Writes contents into the file in place (same inode) and gives it a file
// time two seconds after its old one, as a write in a later step of the
// file times would.
inline void WriteInPlaceLater(const std::string& path, const std::string& contents) {
    const auto before = std::filesystem::last_write_time(path);
    {
        std::ofstream outside(path, std::ios::binary | std::ios::trunc);
        outside << contents;
    }
    std::filesystem::last_write_time(path, before + std::chrono::seconds(2));
}

// Replaces the file by renaming a new one over it, at once.
inline void ReplaceByRename(const std::string& path, const std::string& contents) {
    const std::string temporary = path + ".outside";
    {
        std::ofstream outside(temporary, std::ios::binary | std::ios::trunc);
        outside << contents;
    }
    std::filesystem::rename(temporary, path);
}
