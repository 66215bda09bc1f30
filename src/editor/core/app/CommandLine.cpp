/*
 * Turns the program's words into a CommandLine record and produces the help, version and man page
 * texts. A Parser ties CLI11 options to the fields of its record or to raw strings; parseWith runs
 * CLI11, checks leftover words and raw strings, and sets the action. Bad words come back as a
 * UsageError action with a message, not as an exception. Each entry point that needs the options
 * builds its own Parser, and the man page functions walk the same options, so the descriptions are
 * written once.
 */
#include "app/CommandLine.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <locale>
#include <memory>
#include <sstream>

#include "app/Names.h"

namespace orn {

#if defined(ORN_PROJECT_VERSION_MAJOR)
// The package and the editor name one version: the build's project version
// must be the one the editor shows.
static_assert(ORN_PROJECT_VERSION_MAJOR == VersionMajor && ORN_PROJECT_VERSION_MINOR == VersionMinor &&
                  ORN_PROJECT_VERSION_PATCH == VersionPatch,
              "CMakeLists.txt's project version differs from the editor's version numbers");
#endif

namespace {

// Particles are aged in steps of a 60 Hz frame, at most this many seconds.
constexpr float MaxRenderTime = 3600.f;
// Also bounds --tile and --thumbnail, not just the size of a rendered image.
constexpr unsigned MaxImageSide = 16384;

// manPageSections cuts each command's footer at "Exit status:", so this text has to go on starting
// with those words.
const char* const ExitStatusText = "Exit status: 0 clean (for check: no problem found), 1 problems found in a level\n"
                                   "(or its file could not be read or written), 2 usage error, 3 the machine lacks\n"
                                   "what the command needs (no display, no OpenGL).\n";

// Accepts a finite number that fills the text to its end: "1.5" passes, "1.5px" and "1,5" do not.
// `out` is written only on success.
bool parseFloat(const std::string& text, float& out) {
    std::istringstream in(text);
    // Keeps '.' as the decimal point whatever the global locale is.
    in.imbue(std::locale::classic());
    float value = 0.f;
    // Reading a number up to the last character sets eof; without that test "2x" would pass as 2.
    if (!(in >> value) || !in.eof() || !std::isfinite(value))
        return false;
    out = value;
    return true;
}

bool parseUnsigned(const std::string& text, unsigned& out) {
    // Nine digits at most, as 999999999 still fits 32 bits and neither stoul nor the cast can
    // overflow. The digit test also refuses signs and blanks, which stoul would take.
    if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    out = static_cast<unsigned>(std::stoul(text));
    return true;
}

// "WxH" in pixels, each 1 ... 16384.
bool parseSize(const std::string& text, unsigned& w, unsigned& h) {
    // Splits at the first 'x', so "640x480x2" fails in the height part. `w` and `h` may already be
    // changed when the result is false; callers must then drop the record's sizes.
    const std::size_t x = text.find('x');
    return x != std::string::npos && parseUnsigned(text.substr(0, x), w) && parseUnsigned(text.substr(x + 1), h) &&
           w >= 1 && h >= 1 && w <= MaxImageSide && h <= MaxImageSide;
}

// Splits at the first comma: "-10,2.5" gives -10 and 2.5, and text without a comma is refused. `a`
// may already be set when the second part fails.
bool parsePair(const std::string& text, float& a, float& b) {
    const std::size_t comma = text.find(',');
    return comma != std::string::npos && parseFloat(text.substr(0, comma), a) && parseFloat(text.substr(comma + 1), b);
}

// Looks at the last four characters without regard to case, so "Cave.ORN" counts.
bool endsWithOrn(const std::string& word) {
    if (word.size() < 4)
        return false;
    std::string tail = word.substr(word.size() - 4);
    // The cast to unsigned char is needed because tolower is undefined for negative char values,
    // which bytes of non-ASCII names can have.
    for (char& c : tail)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return tail == ".orn";
}

// Counts the insertions, deletions and replacements that turn `a` into `b`, keeping a single row:
// after round i, row[j] is the cost from the first i letters of `a` to the first j of `b`. Swapped
// letters cost 2, as in "chekc" and "check".
std::size_t editDistance(const std::string& a, const std::string& b) {
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j)
        row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        // Holds the value up and to the left, which row[j - 1] has lost by the time it is needed
        // because this round has overwritten it.
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t above = row[j];
            // In order: drop a letter of `a`, insert one of `b`, or replace one, which is free
            // when the letters match.
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

// The parser: CLI11's description of every command, and the raw texts of
// the options whose forms it does not know (sizes, points, numbers), checked
// after parsing with messages of our own.
struct Parser {
    CLI::App app{std::string(WindowTitle) + ", an editor for 2D game levels.", "orn"};
    // Owned by `app`. A further command must also join the lists of these three that the functions
    // below loop over, and parseWith treats whatever is neither render nor check as convert.
    CLI::App* render = nullptr;
    CLI::App* check = nullptr;
    CLI::App* convert = nullptr;
    // CLI11 keeps references to this record and to the members below, so a Parser has to stay in
    // place and alive for as long as `app` is used.
    CommandLine line;
    bool version = false, versionAsJson = false;
    // An empty text is treated as an option that was not given, which leaves the record's default
    // in force.
    std::string size, center, zoom, time, thumbnail, tile;

    Parser() {
        app.set_help_flag("-h,--help", "show this text and exit");
        app.add_flag("--version", version, "show the version and exit");
        app.add_flag("--json", versionAsJson, "with --version: the version as a JSON object");
        app.add_flag("--allow-outside-files", line.allowOutsideFiles,
                     "open files a level names outside its root folder (the folder holding \"Projects\"); "
                     "off by default, as ORN_ALLOW_OUTSIDE_FILES=1 in the environment");
        app.add_option("level", line.levelFile,
                       "open this level at start, wherever it lies (its files are found from the folder that holds "
                       "the project file's folder)")
            ->type_name("LEVEL.orn");
        // Words CLI11 does not know are collected instead of thrown, so the code below can word
        // the error and add a hint.
        app.allow_extras();
        app.require_subcommand(0, 1);
        app.footer("Without arguments the editor starts with its Setup dialog, where a level is created or\n"
                   "opened. render and check load a level as a game does (paths relative to the folder\n"
                   "holding \"Projects\", or --root DIR). \"orn COMMAND --help\" describes a command.\n\n" +
                   std::string(ExitStatusText));

        render = app.add_subcommand("render", "draw levels off-screen as the Main view shows them and write images");
        // The names "levels" and "--output" are searched for in CLI11's message by the catch in
        // parseWith; renaming either option means changing it there too.
        render->add_option("levels", line.render.levels, "the levels to draw")->required()->type_name("LEVEL.orn");
        render
            ->add_option("-o,--output", line.render.output,
                         "the image to write (.png); with several levels, a folder that gets LEVEL.png for each")
            ->required()
            ->type_name("OUT");
        render->add_option("--size", size, "the image size in pixels (default 1280x720)")->type_name("WxH");
        render->add_option("--center", center, "the level point at the image's centre (default 0,0)")->type_name("X,Y");
        render->add_option("--zoom", zoom, "level units per pixel (default 1)")->type_name("Z");
        render
            ->add_option("--time", time,
                         "the shaders' time uniform and how long particle systems have run, 0 ... 3600 (default 0)")
            ->type_name("SECONDS");
        render
            ->add_option("--root", line.render.root,
                         "the folder holding \"Projects\" (default: the one above "
                         "the project file's)")
            ->type_name("DIR");
        render
            ->add_option("--thumbnail", thumbnail,
                         "the whole level fitted into SIZE x SIZE pixels at most, for file managers "
                         "(replaces --size, --center and --zoom)")
            ->type_name("SIZE");
        render->footer("Levels of tile maps and plain sprites are drawn on the CPU when that gives the OpenGL picture\n"
                       "exactly, with no display; the others need an OpenGL context: a display, or a virtual one\n"
                       "(xvfb-run -a orn render ...).\n\n" +
                       std::string(ExitStatusText));

        check = app.add_subcommand("check", "read levels and every file they name; one line per problem");
        check->add_option("levels", line.check.levels, "the levels to check")->required()->type_name("LEVEL.orn");
        check
            ->add_option("--root", line.check.root,
                         "the folder holding \"Projects\" (default: the one above the "
                         "project file's)")
            ->type_name("DIR");
        // Separate from the program's own --json, which goes with --version and sets a different
        // flag.
        check->add_flag("--json", line.check.json,
                        "one JSON object for all levels: per level its file and problems, each with kind, file, "
                        "line and message");
        check->footer("Without a display, everything that needs no OpenGL is checked (the file, the files it\n"
                      "names, images' headers, the texture memory budget) and shaders are validated with\n"
                      "glslangValidator when it is installed.\n\n" +
                      std::string(ExitStatusText));

        convert = app.add_subcommand(
            "convert",
            "convert a tile map between .tmap and .tmx, a Tiled map (.tmx) into a whole level (.orn), or a level "
            "between .orn and .json (by the extensions)");
        convert->add_option("input", line.convert.input, "the file to read")->required()->type_name("IN");
        convert->add_option("output", line.convert.output, "the file to write")->required()->type_name("OUT");
        convert->add_option("--layer", line.convert.layer, "from .tmx to .tmap: the tile layer to write (default: the first)")
            ->type_name("NAME");
        convert->add_option("--tile", tile, "to .tmx: the tile size in pixels (default 16x16)")->type_name("WxH");
        convert->add_option("--image", line.convert.image, "to .tmx: the tileset image")->type_name("PNG");
        convert->footer("A Tiled map converted into a level (orn convert MAP.tmx Projects/NAME.orn) becomes\n"
                        "tile maps (one per tile layer, their tiles in strips written into Projects/NAME/),\n"
                        "markers and sprites (its objects) and properties; the level's root is the folder\n"
                        "holding Projects. This needs a display, as drawing does.\n\n" +
                        std::string(ExitStatusText));

        // The flag writes to the same field as the program's own, so it works before and after the
        // command word.
        for (CLI::App* command : {render, check, convert}) {
            command->allow_extras();
            command->add_flag("--allow-outside-files", line.allowOutsideFiles,
                              "open files the level names outside its root folder (off by default)");
        }
    }

    // Long and short names with their dashes put back, in the form a user types them, so that
    // hint() compares like with like.
    std::vector<std::string> optionNames(const CLI::App& of) const {
        std::vector<std::string> names;
        for (const CLI::Option* option : of.get_options()) {
            for (const std::string& l : option->get_lnames())
                names.push_back("--" + l);
            for (const std::string& s : option->get_snames())
                names.push_back("-" + s);
        }
        return names;
    }

    std::vector<std::string> commandNames() const {
        std::vector<std::string> names;
        // Without a filter CLI11 returns just the commands that were parsed; a filter that accepts
        // everything returns all that are defined.
        for (const CLI::App* command : app.get_subcommands([](const CLI::App*) { return true; }))
            names.push_back(command->get_name());
        return names;
    }
};

// The words CLI11 left over, without the "--" that ended the options.
std::vector<std::string> leftOver(const CLI::App& of) {
    std::vector<std::string> words = of.remaining();
    words.erase(std::remove(words.begin(), words.end(), std::string("--")), words.end());
    return words;
}

// The record is passed in and handed back, so what was parsed so far is kept; parseCommandLine
// needs its `command` to pick the usage line.
CommandLine usageError(CommandLine line, const std::string& error) {
    line.action = CommandAction::UsageError;
    line.error = error;
    return line;
}

// Gives a ready tail for a message, or nothing, so callers can append it without a test: "renderr"
// yields "; did you mean 'render'?".
std::string hint(const std::string& word, const std::vector<std::string>& known) {
    const std::string near = nearestWord(word, known);
    return near.empty() ? std::string() : "; did you mean '" + near + "'?";
}

// The words a command (or the program) did not take: unknown options and
// extra file names.
bool refuseExtras(Parser& parser, const CLI::App& of, const std::vector<std::string>& extras, CommandLine& line) {
    // The whole list is searched for options first, so an unknown option is reported even when an
    // extra file name stands before it. A lone "-" counts as a name.
    for (const std::string& word : extras) {
        if (word.size() > 1 && word[0] == '-') {
            line = usageError(line, "unknown option '" + word + "'" + hint(word, parser.optionNames(of)));
            return false;
        }
    }
    if (!extras.empty()) {
        line = usageError(line, "'" + extras.front() + "' was not expected here");
        return false;
    }
    return true;
}

// Turns the raw texts into numbers in line.render. The first bad one puts a usage error into
// `line` and returns false, and the caller must then return that record as it is.
bool checkRenderNumbers(Parser& parser, CommandLine& line) {
    RenderOptions& render = line.render;
    if (!parser.size.empty() && !parseSize(parser.size, render.width, render.height)) {
        line = usageError(line, "--size takes WxH in pixels (1 ... 16384 each), not '" + parser.size + "'");
        return false;
    }
    if (!parser.center.empty() && !parsePair(parser.center, render.centerX, render.centerY)) {
        line = usageError(line, "--center takes X,Y in level units, not '" + parser.center + "'");
        return false;
    }
    // The parse has to come first in the condition, since the range test reads the value it has
    // just stored. The tests for time and thumbnail depend on the same order.
    if (!parser.zoom.empty() && (!parseFloat(parser.zoom, render.zoom) || render.zoom <= 0.f)) {
        line = usageError(line, "--zoom takes a positive number (level units per pixel), not '" + parser.zoom + "'");
        return false;
    }
    if (!parser.time.empty() &&
        (!parseFloat(parser.time, render.time) || render.time < 0.f || render.time > MaxRenderTime)) {
        line = usageError(line, "--time takes seconds from 0 to 3600, not '" + parser.time + "'");
        return false;
    }
    if (!parser.thumbnail.empty() && (!parseUnsigned(parser.thumbnail, render.thumbnail) || render.thumbnail < 1 ||
                                      render.thumbnail > MaxImageSide)) {
        line = usageError(line, "--thumbnail takes a size in pixels (1 ... 16384), not '" + parser.thumbnail + "'");
        return false;
    }
    // An empty word still counts as a given level for CLI11, for example from a quoted shell
    // variable that is empty.
    for (const std::string& level : render.levels)
        if (level.empty()) {
            line = usageError(line, "an empty argument is not a level file");
            return false;
        }
    return true;
}

} // namespace

// Finds the known word fewest edits away; on a tie the earlier one in the list wins, because only
// a smaller distance replaces it.
std::string nearestWord(const std::string& word, const std::vector<std::string>& known) {
    std::string best;
    // Starting at 3 lets distances of 0, 1 and 2 through; if nothing is that near, the result is
    // empty.
    std::size_t bestDistance = 3;
    for (const std::string& candidate : known) {
        std::size_t distance = editDistance(word, candidate);
        // A word that begins a candidate counts as one edit away at most, so "--thumb" finds
        // "--thumbnail" although four letters are missing.
        if (word.size() >= 3 && candidate.compare(0, word.size(), word) == 0)
            distance = std::min<std::size_t>(distance, 1);
        if (distance < bestDistance) {
            bestDistance = distance;
            best = candidate;
        }
    }
    // A one-letter word is near everything short: no hint.
    return word.size() < 2 ? std::string() : best;
}

namespace {

CommandLine parseWith(Parser& parser, const std::vector<std::string>& words);

// The "Usage: ..." line of a command's help (or the program's).
std::string usageLine(const std::string& help) {
    // If no line feed follows, the length is still a very large number and substr takes the rest
    // of the text.
    const std::size_t at = help.find("Usage:");
    return at == std::string::npos ? std::string() : help.substr(at, help.find('\n', at) - at);
}

} // namespace

// Parses, and for a usage error adds a usage line: that of the command named in the record, or the
// one from the program's help when no command was recognised.
CommandLine parseCommandLine(const std::vector<std::string>& words) {
    Parser parser;
    CommandLine line = parseWith(parser, words);
    if (line.action == CommandAction::UsageError) {
        line.usage = usageLine(parser.app.help());
        for (const CLI::App* command : {parser.render, parser.check, parser.convert})
            if (command->get_name() == line.command)
                line.usage = usageLine(command->help("orn"));
    }
    return line;
}

namespace {

// Works directly in parser.line, which the options write into, and returns a copy. CLI11's own
// errors are settled first, then a command, then unknown options, the version and the level;
// RunEditor is what remains.
CommandLine parseWith(Parser& parser, const std::vector<std::string>& words) {
    CommandLine& line = parser.line;
    // CLI11 takes the words last first.
    std::vector<std::string> reversed(words.rbegin(), words.rend());
    try {
        parser.app.parse(reversed);
    } catch (const CLI::CallForHelp&) {
        // CallForHelp is itself a kind of ParseError, so its handler has to stand first. help()
        // passes on to a parsed command, so "orn render --help" describes render.
        line.action = CommandAction::PrintText;
        line.text = parser.app.help();
        return line;
    } catch (const CLI::ParseError& e) {
        // The command is recorded before the error is returned, so that the usage line shown is
        // the command's own.
        for (CLI::App* command : {parser.render, parser.check, parser.convert})
            if (command->parsed())
                line.command = command->get_name();
        std::string what = e.what();
        // CLI11's "--size: 1 required WxH missing" for an option given without its value.
        if (dynamic_cast<const CLI::ArgumentMismatch*>(&e))
            what += " (the option needs a value)";
        else if (dynamic_cast<const CLI::RequiredError*>(&e) && what.find("--output") != std::string::npos)
            what = "no output image given (-o OUT.png)";
        else if (dynamic_cast<const CLI::RequiredError*>(&e) && what.find("levels") != std::string::npos)
            what = "no level given";
        return usageError(line, what);
    }
    // At most one command can have been parsed, so the first hit decides and the loop returns from
    // inside.
    for (CLI::App* command : {parser.render, parser.check, parser.convert}) {
        if (!command->parsed())
            continue;
        line.command = command->get_name();
        if (!refuseExtras(parser, *command, leftOver(*command), line))
            return line;
        // Both flags belong to the program, so one that is set here was given together with a
        // command.
        if (parser.version || parser.versionAsJson)
            return usageError(line, "--version and --json go before a command");
        if (command == parser.render) {
            if (!checkRenderNumbers(parser, line))
                return line;
            line.action = CommandAction::Render;
        } else if (command == parser.check) {
            for (const std::string& level : line.check.levels)
                if (level.empty())
                    return usageError(line, "an empty argument is not a level file");
            line.action = CommandAction::Check;
        } else {
            // Held to the same limits as --size, 1 ... 16384 on each side; without --tile the
            // record's tile size stands.
            if (!parser.tile.empty() && !parseSize(parser.tile, line.convert.tileWidth, line.convert.tileHeight))
                return usageError(line, "--tile takes WxH in pixels, not '" + parser.tile + "'");
            line.action = CommandAction::Convert;
        }
        return line;
    }
    // No command: the editor, the version, or a word that means nothing.
    const std::vector<std::string> extras = leftOver(parser.app);
    // Comes before the version, so "orn --version --colour" is an error and does not print a
    // version.
    for (const std::string& word : extras)
        if (word.size() > 1 && word[0] == '-')
            return usageError(line, "unknown option '" + word + "'" + hint(word, parser.optionNames(parser.app)));
    if (parser.version) {
        line.action = CommandAction::PrintText;
        line.text = (parser.versionAsJson ? versionJson() : versionLine()) + "\n";
        return line;
    }
    if (parser.versionAsJson)
        return usageError(line, "--json goes with --version (or after check)");
    // The count tells an empty argument from none at all, since levelFile is empty in both cases.
    if (parser.app.count("level") > 0) {
        const std::string& word = line.levelFile;
        if (word.empty())
            return usageError(line, "an empty argument is not a level file");
        std::error_code ec;
        // A name ending in .orn is accepted without looking at the disk; any other must be an
        // existing regular file. What is neither is likely a mistyped command, so "rendr" gets the
        // hint 'render'. The error code keeps the file test from throwing.
        if (!endsWithOrn(word) && !std::filesystem::is_regular_file(word, ec))
            return usageError(line, "'" + word + "' is neither a level (a .orn file) nor a command" +
                                        hint(word, parser.commandNames()));
    }
    // The first plain word has filled the level option, so a word left over here is one too many.
    if (!extras.empty())
        return usageError(line,
                          "one level at a time: '" + line.levelFile + "' and '" + extras.front() + "' were given");
    line.action = CommandAction::RunEditor;
    return line;
}

} // namespace

// Nothing has been parsed in this Parser, so the help is the program's and not a command's.
std::string usageText() {
    Parser parser;
    return parser.app.help();
}

std::string versionLine() {
    return "orn " + std::to_string(VersionMajor) + "." + std::to_string(VersionMinor) + "." +
           std::to_string(VersionPatch);
}

// Pieced together without escaping, which holds as long as ProjectFileVersion contains no quote or
// backslash.
std::string versionJson() {
    return "{\"name\": \"orn\", \"version\": \"" + std::to_string(VersionMajor) + "." + std::to_string(VersionMinor) +
           "." + std::to_string(VersionPatch) + "\", \"projectFileVersion\": \"" + std::string(ProjectFileVersion) +
           "\"}";
}

namespace {

// Text as troff: backslashes escaped, dashes as hyphen-minus, no line that
// starts with a control character.
std::string troff(const std::string& text) {
    // Characters are escaped first and line starts second; the other way round, the backslash of
    // an added "\&" would be escaped itself.
    std::string out;
    for (char c : text) {
        if (c == '\\')
            out += "\\e";
        else if (c == '-')
            out += "\\-";
        else
            out += c;
    }
    std::string result;
    std::istringstream in(out);
    for (std::string l; std::getline(in, l);) {
        // "\&" prints nothing but moves the dot or quote off the line's start, where troff would
        // read a request: a line that begins with ".tmap" stays text.
        if (!l.empty() && (l[0] == '.' || l[0] == '\''))
            l = "\\&" + l;
        // Each line gets its line feed, the last one too, so callers can append a macro directly
        // after the result.
        result += l + "\n";
    }
    return result;
}

// Gives the short form for the synopsis: "LEVEL.orn..." for a positional that takes several, "-o
// OUT" for an option with a value, and the bare name for a flag.
std::string optionSynopsis(const CLI::Option& option) {
    std::string name = option.get_name(false, true);
    // The names come joined by commas, as in "-o,--output"; the first one is enough here.
    const std::size_t comma = name.find(',');
    if (comma != std::string::npos)
        name = name.substr(0, comma);
    if (option.get_positional())
        return option.get_type_name() + (option.get_expected_max() > 1 ? "..." : "");
    return option.get_type_size_max() > 0 ? name + " " + option.get_type_name() : name;
}

std::string synopsisOf(const CLI::App& command, const std::string& prefix) {
    std::string forms;
    for (const CLI::Option* option : command.get_options()) {
        // The help flag is left out of the synopsis; optionsOf still describes it.
        if (option->get_lnames() == std::vector<std::string>{"help"})
            continue;
        // Required forms stand bare and optional ones in brackets, as in "[--size WxH]".
        const std::string form = optionSynopsis(*option);
        forms += (forms.empty() ? "" : " ") + (option->get_required() ? form : "[" + form + "]");
    }
    // The line feed that ends troff's result puts .br at the start of a line, where a request has
    // to stand.
    return ".B " + prefix + "\n" + troff(forms) + ".br\n";
}

std::string optionsOf(const CLI::App& command) {
    std::string text;
    for (const CLI::Option* option : command.get_options()) {
        if (option->get_description().empty())
            continue;
        std::string forms = option->get_positional() ? option->get_type_name() : option->get_name(false, true);
        // "-o,--output" becomes "-o --output", and the type name follows if the option takes a
        // value.
        std::replace(forms.begin(), forms.end(), ',', ' ');
        if (!option->get_positional() && option->get_type_size_max() > 0)
            forms += " " + option->get_type_name();
        // .TP takes the next line as the tag and what follows as indented text, so both parts
        // depend on troff ending them with a line feed.
        text += ".TP\n.B " + troff(forms) + troff(option->get_description());
    }
    return text;
}

} // namespace

std::string manPageSynopsis() {
    Parser parser;
    std::string text = ".SH SYNOPSIS\n" + synopsisOf(parser.app, "orn");
    for (const CLI::App* command : {parser.render, parser.check, parser.convert})
        text += synopsisOf(*command, "orn " + command->get_name());
    return text;
}

std::string manPageSections() {
    Parser parser;
    std::string text = ".SH OPTIONS\n" + optionsOf(parser.app);
    text += ".SH COMMANDS\n";
    for (const CLI::App* command : {parser.render, parser.check, parser.convert}) {
        // The footer is cut before the exit status, which gets one section of its own at the end.
        // A footer without those words is kept whole, since substr then takes everything.
        text += ".SS " + command->get_name() + "\n" + troff(command->get_description()) + ".PP\n" +
                troff(command->get_footer().substr(0, command->get_footer().find("Exit status:"))) +
                optionsOf(*command);
    }
    text += ".SH EXIT STATUS\n" + troff(ExitStatusText);
    return text;
}

} // namespace orn
