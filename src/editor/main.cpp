// Entry point: reads the command line (app/CommandLine.h); runs a command,
// prints, or with no arguments (or a level file to open) builds the one
// Editor and runs it, ending with status 0.
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/Launch.h"
#include "app/LevelCommands.h"
#include "io/Paths.h"

int main(int argc, char** argv) {
    // Files outside a level's root folder are opened only when the user asks
    // for it (documented in the manual page).
    const std::vector<std::string> words(argv + 1, argv + argc);
    const orn::CommandLine command = orn::parseCommandLine(words);
    fileio::setOutsideFilesAllowed(command.allowOutsideFiles ||
                                   fileio::outsideFilesSettingOn(std::getenv("ORN_ALLOW_OUTSIDE_FILES")));
    switch (command.action) {
    case orn::CommandAction::PrintText: std::cout << command.text; return orn::ExitClean;
    case orn::CommandAction::UsageError:
        std::cerr << "orn" << (command.command.empty() ? "" : " " + command.command) << ": " << command.error << "\n"
                  << command.usage << "\nRun 'orn" << (command.command.empty() ? "" : " " + command.command)
                  << " --help' for more information.\n";
        return orn::ExitUsageError;
    case orn::CommandAction::Render: return orn::runRenderCommand(command.render);
    case orn::CommandAction::Check: return orn::runCheckCommand(command.check);
    case orn::CommandAction::Convert: return orn::runConvertCommand(command.convert);
    case orn::CommandAction::RunEditor: break;
    }
    return orn::runEditor(command.levelFile);
}
