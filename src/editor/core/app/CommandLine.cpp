#include "app/CommandLine.h"

#include "app/LevelCommands.h"
#include "app/Names.h"

namespace orn {

#if defined(ORN_PROJECT_VERSION_MAJOR)
// The package and the editor name one version: the build's project version
// must be the one the editor shows.
static_assert(ORN_PROJECT_VERSION_MAJOR == VersionMajor && ORN_PROJECT_VERSION_MINOR == VersionMinor &&
                  ORN_PROJECT_VERSION_PATCH == VersionPatch,
              "CMakeLists.txt's project version differs from the editor's version numbers");
#endif

const std::vector<Subcommand>& subcommands() {
    static const std::vector<Subcommand> commands = {
        {"render", "LEVEL.orn -o OUT.png [--size WxH] [--center X,Y] [--zoom Z] [--time SECONDS] [--root DIR]",
         "draw a level off-screen as the Main view shows it and write the image", runRenderCommand},
        {"check", "LEVEL.orn [--root DIR]",
         "read a level and every file it names; one line per problem, status 1 if any", runCheckCommand},
        {"convert", "IN OUT [--layer NAME] [--tile WxH] [--image PNG]",
         "convert a tile map between .tmap and .tmx (by the extensions)", runConvertCommand},
    };
    return commands;
}

namespace {

const Subcommand* findSubcommand(const std::string& word, const std::vector<Subcommand>& commands) {
    for (const Subcommand& command : commands)
        if (command.name == word)
            return &command;
    return nullptr;
}

CommandLine usageError(const std::string& error) {
    CommandLine line;
    line.action = CommandAction::UsageError;
    line.error = error;
    return line;
}

} // namespace

CommandLine parseCommandLine(const std::vector<std::string>& words, const std::vector<Subcommand>& commands) {
    CommandLine line;
    if (!words.empty()) {
        if (const Subcommand* command = findSubcommand(words.front(), commands)) {
            line.action = CommandAction::RunSubcommand;
            line.subcommand = command;
            line.arguments.assign(words.begin() + 1, words.end());
            return line;
        }
    }
    bool optionsEnded = false;
    for (const std::string& word : words) {
        const bool option = !optionsEnded && word.size() > 1 && word[0] == '-';
        if (option && word == "--") {
            optionsEnded = true;
            continue;
        }
        if (option) {
            if (word == "--help" || word == "-h" || word == "--version") {
                CommandLine print;
                print.action = word == "--version" ? CommandAction::PrintVersion : CommandAction::PrintHelp;
                return print;
            }
            return usageError("unknown option '" + word + "'");
        }
        if (word.empty())
            return usageError("an empty argument is not a level file");
        if (!line.levelFile.empty())
            return usageError("one level at a time: '" + line.levelFile + "' and '" + word + "' were given");
        line.levelFile = word;
    }
    return line;
}

std::string usageText(const std::vector<Subcommand>& commands) {
    std::string text = "Usage: orn [LEVEL.orn]\n";
    for (const Subcommand& command : commands)
        text += "       orn " + command.name + (command.synopsis.empty() ? "" : " " + command.synopsis) + "\n";
    text += "       orn --help | --version\n"
            "\n" +
            WindowTitle +
            ", an editor for 2D game levels.\n"
            "\n"
            "Without arguments the editor starts with its Setup dialog, where a level is\n"
            "created or opened. LEVEL.orn opens that level at once, wherever it lies: the\n"
            "files it names are found from the folder that holds its project file's folder.\n"
            "The Setup dialog lists the levels of the working folder's \"Projects\" when\n"
            "that folder has a \"Res\" folder, or else of the per-user one,\n"
            "$XDG_DATA_HOME/orn/Projects (by default ~/.local/share/orn/Projects).\n";
    if (!commands.empty()) {
        text += "\nCommands:\n";
        for (const Subcommand& command : commands)
            text += "  " + command.name + std::string(command.name.size() < 12 ? 12 - command.name.size() : 1, ' ') +
                    command.summary + "\n";
    }
    if (!commands.empty())
        text += "\n"
                "render and check load the level as a game does (paths relative to the folder\n"
                "holding \"Projects\", or --root DIR) and need an OpenGL context: a display, or\n"
                "a virtual one (xvfb-run -a orn render ...).\n";
    text += "\n"
            "Options:\n"
            "  -h, --help  show this text and exit\n"
            "  --version   show the version and exit\n";
    return text;
}

std::string versionLine() {
    return "orn " + std::to_string(VersionMajor) + "." + std::to_string(VersionMinor) + "." +
           std::to_string(VersionPatch);
}

} // namespace orn
