/*
 * Gives a test its own folder under the system temporary directory, named from the test name and
 * the process id; files are written into it with ReplaceFileAtomically, and the folder is deleted
 * with its contents when the object is destroyed.
 */
#pragma once
// A fresh temporary folder for one test, removed afterwards.

#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/FileSystem.h"

class TTestFolder {
  public:
    explicit TTestFolder(const std::string& name)
        : path_(std::filesystem::temp_directory_path() /
                ("mervane-sqltest-" + name + "-" + std::to_string(::getpid()))) {
        // Clears any folder of the same name left behind, so each test starts with an empty
        // folder.
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~TTestFolder() { std::filesystem::remove_all(path_); }
    std::string Path() const { return path_.string(); }
    std::string File(const std::string& name) const { return (path_ / name).string(); }
    void Write(const std::string& name, const std::string& contents) const {
        ReplaceFileAtomically(File(name), contents);
    }

  private:
    std::filesystem::path path_;
};
