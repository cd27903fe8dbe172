/*
 * Derives and caches the data folder only on connect. SetConnected(true) turns a failed derivation
 * into a false flag, and Reconnect runs false, then true.
 */
#include "querydataset/NimbConnection.h"

#include "platform/Error.h"
#include "platform/FileSystem.h"

std::string TNimbConnection::DeriveDataFolder(const std::string& databasePath) {
    std::string folder;
    if (databasePath.find_first_of("/\\") != std::string::npos) {
        folder = databasePath;
    } else {
        std::string program = ProgramFolder();
        if (program.empty()) throw EMervaneError("The program folder is unknown");
        while (program.size() > 1 && program.back() == '/') program.pop_back();
        folder = program + "/" + databasePath;
    }
    if (folder.empty() || folder.back() != '/') folder += '/';
    return folder;
}

void TNimbConnection::SetConnected(bool value) {
    if (!value) {
        connected_ = false;
        return;
    }
    try {
        dataFolder_ = DeriveDataFolder(databasePath_);
        connected_ = true;
    } catch (const std::exception&) {
        connected_ = false;
    }
}

void TNimbConnection::Reconnect() {
    SetConnected(false);
    SetConnected(true);
}
