#pragma once
// The command line of `orn`, parsed by CLI11: no arguments start the editor
// as always; one ".orn" file opens that level at start (the desktop's
// double-click); `orn render|check|convert ...` run the commands of
// LevelCommands.h; "--help" (on its own or after a command) and "--version"
// print and exit.
//
// Parsing is separate from acting on the result, so the rules are tested
// without starting anything; main() prints, exits, runs a command or starts
// the editor. The usage texts and the manual page's command-line sections
// come from the one parser description below, so they never disagree.
#include <string>
#include <vector>

namespace orn {

// Exit statuses a script can tell apart (listed in --help and the manual).
constexpr int ExitClean = 0;       // done; for check: no problem found
constexpr int ExitProblems = 1;    // problems found in a level, or a command failed on its input
constexpr int ExitUsageError = 2;  // the command line cannot be understood (message on stderr)
constexpr int ExitEnvironment = 3; // the machine lacks what the command needs (no display, no OpenGL)

// `orn render LEVEL.orn... -o OUT [--size WxH] [--center X,Y] [--zoom Z]
// [--time SECONDS] [--root DIR] [--thumbnail SIZE]`.
struct RenderOptions {
    std::vector<std::string> levels;
    std::string output; // the image; with several levels, a folder for LEVEL.png each
    std::string root;
    unsigned width = 1280, height = 720;
    float centerX = 0.f, centerY = 0.f;
    float zoom = 1.f;
    float time = 0.f;
    unsigned thumbnail = 0; // > 0: the whole level fitted into SIZE x SIZE at most
};

// `orn check LEVEL.orn... [--root DIR] [--json]`.
struct CheckOptions {
    std::vector<std::string> levels;
    std::string root;
    bool json = false;
};

// `orn convert IN OUT [--layer NAME] [--tile WxH] [--image PNG]`.
struct ConvertOptions {
    std::string input, output;
    std::string layer, image;
    unsigned tileWidth = 16, tileHeight = 16;
};

enum class CommandAction {
    RunEditor, // start the editor; `levelFile` when one was given
    PrintText, // `text` on stdout, exit 0 (help, version)
    Render,
    Check,
    Convert,
    UsageError // `error` says why (with a hint when a word looks like a known one); exit ExitUsageError
};

struct CommandLine {
    CommandAction action = CommandAction::RunEditor;
    std::string levelFile; // RunEditor: the level to open, as given (may be empty)
    RenderOptions render;
    CheckOptions check;
    ConvertOptions convert;
    std::string text;    // PrintText
    std::string error;   // UsageError: one or two lines ("unknown option '--sise'; did you mean '--size'?")
    std::string command; // the command named ("render"), for "orn render --help" in messages
    std::string usage;   // UsageError: the "Usage: ..." line of that command (or of the program)
    // --allow-outside-files (before or after the command): files a level names
    // outside its root folder are opened (off by default; see io/Paths.h).
    bool allowOutsideFiles = false;
};

// Reads the words after the program's name. A first word that is a command's
// name selects it; after "--" every word is a file name. A bare word that is
// neither a level (a name ending in ".orn", or an existing file) nor a
// command is a usage error, never the editor.
CommandLine parseCommandLine(const std::vector<std::string>& words);

// What "orn --help" prints.
std::string usageText();

// The line printed by "--version": "orn 1.3.1"; with --json an object with
// the program, its version and the project-file version it reads and writes.
std::string versionLine();
std::string versionJson();

// The manual page's SYNOPSIS section, and its OPTIONS, COMMANDS and EXIT
// STATUS sections, in troff, made from the same description as the --help
// texts (tools/mangen.cpp writes them for cmake/ManPage.cmake).
std::string manPageSynopsis();
std::string manPageSections();

// The known word nearest to `word` (at most two edits away, or one it
// begins), empty when none is near.
std::string nearestWord(const std::string& word, const std::vector<std::string>& known);

} // namespace orn
