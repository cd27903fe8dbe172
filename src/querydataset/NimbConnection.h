#pragma once
// TNimbConnection: names the data folder that holds the CSV table files and
// carries the two display settings given to Float fields.
//
// The data folder is derived from DatabasePath when the connection is
// connected: a path holding a directory separator ("/" or "\") is used as
// given, any other text names a folder beside the program file. The derived
// folder always ends with "/", so a table file is DataFolder() + name + ".csv".

#include <string>

class TNimbConnection {
  public:
    TNimbConnection() = default;
    TNimbConnection(const TNimbConnection&) = delete;
    TNimbConnection& operator=(const TNimbConnection&) = delete;

    std::string Name;

    // The data folder as given; setting it only stores it (the folder is
    // derived again on the next connect).
    const std::string& DatabasePath() const { return databasePath_; }
    void SetDatabasePath(const std::string& path) { databasePath_ = path; }

    // Setting true derives the data folder and sets the flag; when deriving
    // fails the flag stays false and nothing is raised. Setting false clears
    // the flag (the last derived folder is kept).
    bool Connected() const { return connected_; }
    void SetConnected(bool value);

    // Clears Connected, derives the folder again and connects (loads and
    // copies call this before every run).
    void Reconnect();

    // The derived folder, ending with "/"; empty before the first connect.
    const std::string& DataFolder() const { return dataFolder_; }

    // Display format given to Float fields that have none ("" leaves them).
    const std::string& FloatDisplayFormat() const { return floatDisplayFormat_; }
    void SetFloatDisplayFormat(const std::string& format) { floatDisplayFormat_ = format; }
    // Precision given to Float field definitions whose precision is 0.
    int FloatPrecision() const { return floatPrecision_; }
    void SetFloatPrecision(int precision) { floatPrecision_ = precision; }

    // The folder that DatabasePath names, without connecting. Raises
    // EMervaneError when the program folder cannot be found.
    static std::string DeriveDataFolder(const std::string& databasePath);

  private:
    std::string databasePath_;
    bool connected_ = false;
    std::string dataFolder_;
    std::string floatDisplayFormat_;
    int floatPrecision_ = 0;
};
