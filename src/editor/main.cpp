// Entry point: reads the command line; with no arguments (or a level file to
// open) builds the one Editor and runs it, ending with status 0.
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "app/Launch.h"
#include "app/CommandLine.h"
#include "io/Paths.h"

int main(int argc, char** argv) {
    // Files outside a level's root folder are opened only when the user asks
    // for it (documented in the manual page).
    fileio::setOutsideFilesAllowed(fileio::outsideFilesSettingOn(std::getenv("ORN_ALLOW_OUTSIDE_FILES")));
    const std::vector<std::string> words(argv + 1, argv + argc);
    const orn::CommandLine command = orn::parseCommandLine(words);
    switch (command.action) {
    case orn::CommandAction::PrintHelp:
        std::cout << orn::usageText();
        return 0;
    case orn::CommandAction::PrintVersion:
        std::cout << orn::versionLine() << '\n';
        return 0;
    case orn::CommandAction::UsageError:
        std::cerr << "orn: " << command.error << "\n\n" << orn::usageText();
        return orn::ExitUsageError;
    case orn::CommandAction::RunSubcommand:
        return command.subcommand->run(command.arguments);
    case orn::CommandAction::RunEditor:
        break;
    }
    return orn::runEditor(command.levelFile);
}
