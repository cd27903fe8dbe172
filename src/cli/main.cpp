/*
 * Sets the number format and collation from the system, then passes every argument after the
 * program name to RunCli with the standard streams and returns its status.
 */
#include <iostream>
#include <string>
#include <vector>

#include "cli/CliMain.h"
#include "platform/NumberFormat.h"
#include "platform/TextCompare.h"

int main(int argc, char** argv) {
    InitNumberFormatFromSystem();
    InitCollationFromSystem();
    std::vector<std::string> arguments(argv + 1, argv + argc);
    const int status = RunCli(arguments, std::cout, std::cerr);
    std::cout.flush();
    return status;
}
