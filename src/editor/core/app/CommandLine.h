#pragma once
// The command line of `orn`: no arguments start the editor as always; one
// ".orn" file opens that level at start (the desktop's double-click);
// "--help" and "--version" print and exit; `orn NAME ...` runs the
// subcommand NAME, which reads the words after its name itself.
//
// Parsing is separate from acting on the result, so the rules are tested
// without starting anything; main() prints, exits or starts the editor.
#include <string>
#include <vector>

namespace orn {

// Exit status for a command line that cannot be understood (usage on stderr).
constexpr int ExitUsageError = 2;

// A command `orn NAME ...` offered beside the editor.
struct Subcommand {
    std::string name;     // the word that selects it: "render"
    std::string synopsis; // its arguments for the usage text: "LEVEL.orn -o OUT.png"
    std::string summary;  // one line saying what it does
    // Runs it with the words after its name; returns the process's exit status.
    int (*run)(const std::vector<std::string>& arguments) = nullptr;
};

// The subcommands this build of the editor offers.
const std::vector<Subcommand>& subcommands();

enum class CommandAction {
    RunEditor,    // start the editor; `levelFile` when one was given
    PrintHelp,    // usage on stdout, exit 0
    PrintVersion, // version on stdout, exit 0
    RunSubcommand,
    UsageError    // `error` says why; usage on stderr, exit ExitUsageError
};

struct CommandLine {
    CommandAction action = CommandAction::RunEditor;
    std::string levelFile;              // RunEditor: the level to open, as given (may be empty)
    const Subcommand* subcommand = nullptr; // RunSubcommand: an entry of the table parsed against
    std::vector<std::string> arguments; // RunSubcommand: the words after its name, unchanged
    std::string error;                  // UsageError: one line ("unknown option '--fast'")
};

// Reads the words after the program's name. Options come first in order of
// appearance: the first of "--help" (or "-h"), "--version" or an unknown
// option decides. "--" ends the options (a level file may start with '-').
// A subcommand is recognised only as the first word.
CommandLine parseCommandLine(const std::vector<std::string>& words,
                             const std::vector<Subcommand>& commands = subcommands());

// The usage text printed by "--help" and after a usage error.
std::string usageText(const std::vector<Subcommand>& commands = subcommands());

// The line printed by "--version": "orn 1.3.1".
std::string versionLine();

} // namespace orn
