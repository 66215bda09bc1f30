// The command line: what each form of `orn ...` asks for, the values each
// command gets, and the texts it prints.
#include <gtest/gtest.h>

#include "app/CommandLine.h"

namespace {

using orn::CommandAction;

// Brackets keep the word boundaries visible in a failure message: {"a b"} prints [a b], {"a", "b"}
// prints [a][b], and one empty word prints [] where no words at all print nothing.
std::string shown(const std::vector<std::string>& words) {
    std::string text;
    for (const std::string& w : words)
        text += "[" + w + "]";
    return text;
}

// Each row is parsed on its own, and its action decides what else is compared: the level file for
// RunEditor, a piece of the message for UsageError. The rows also fix which complaint wins.
// "--zoom -1" must fail with "--zoom takes", so the -1 is read as the option's value and not
// reported as an unknown option.
TEST(CommandLine, WordsGiveTheirAction) {
    struct Case {
        std::vector<std::string> words;
        CommandAction action;
        // Compared in RunEditor rows only. There an empty string is a real expectation: the editor
        // starts without a level.
        std::string levelFile; // RunEditor
        // Only a fragment, so the wording around it may change. A UsageError row must not leave it
        // empty, because find("") matches at position 0 of whatever text there is and the check
        // would prove nothing.
        std::string error;     // part of the error line, UsageError
    } cases[] = {
        {{}, CommandAction::RunEditor, "", ""},
        {{"forest.orn"}, CommandAction::RunEditor, "forest.orn", ""},
        {{"/home/u/Projects/my level.ORN"}, CommandAction::RunEditor, "/home/u/Projects/my level.ORN", ""},
        {{"--help"}, CommandAction::PrintText, "", ""},
        {{"-h"}, CommandAction::PrintText, "", ""},
        {{"--version"}, CommandAction::PrintText, "", ""},
        {{"--fast"}, CommandAction::UsageError, "", "unknown option '--fast'"},
        {{"--verison"}, CommandAction::UsageError, "", "did you mean '--version'?"},
        {{"-x"}, CommandAction::UsageError, "", "unknown option '-x'"},
        // After "--" every word is a file, even one that looks like an option or a command.
        {{"--", "-odd.orn"}, CommandAction::RunEditor, "-odd.orn", ""},
        {{"--", "render.orn"}, CommandAction::RunEditor, "render.orn", ""},
        {{"a.orn", "b.orn"}, CommandAction::UsageError, "", "one level at a time"},
        {{""}, CommandAction::UsageError, "", "empty argument"},
        // A bare word is neither a level nor a command: never the editor.
        {{"foo"}, CommandAction::UsageError, "", "'foo' is neither a level"},
        {{"rendr", "a.orn"}, CommandAction::UsageError, "", "did you mean 'render'?"},
        {{"chek"}, CommandAction::UsageError, "", "did you mean 'check'?"},
        {{"-"}, CommandAction::UsageError, "", "neither a level"},
        {{"--json"}, CommandAction::UsageError, "", "--json goes with --version"},
        // Commands.
        {{"check", "a.orn", "b.orn"}, CommandAction::Check, "", ""},
        {{"check"}, CommandAction::UsageError, "", "no level given"},
        {{"check", "a.orn", "--jsn"}, CommandAction::UsageError, "", "did you mean '--json'?"},
        {{"render", "a.orn"}, CommandAction::UsageError, "", "no output image given"},
        {{"render", "a.orn", "-o"}, CommandAction::UsageError, "", "needs a value"},
        {{"render", "a.orn", "-o", "x.png", "--sise", "3x3"}, CommandAction::UsageError, "", "did you mean '--size'?"},
        {{"render", "a.orn", "-o", "x.png", "--size", "0x10"}, CommandAction::UsageError, "", "--size takes WxH"},
        {{"render", "a.orn", "-o", "x.png", "--size", "big"}, CommandAction::UsageError, "", "--size takes WxH"},
        {{"render", "a.orn", "-o", "x.png", "--zoom", "-1"}, CommandAction::UsageError, "", "--zoom takes"},
        {{"render", "a.orn", "-o", "x.png", "--center", "1"}, CommandAction::UsageError, "", "--center takes"},
        {{"render", "a.orn", "-o", "x.png", "--time", "nan"}, CommandAction::UsageError, "", "--time takes"},
        {{"render", "a.orn", "-o", "x.png", "--thumbnail", "0"}, CommandAction::UsageError, "", "--thumbnail takes"},
        {{"render", "a.orn", "-o", "x.png", "--help"}, CommandAction::PrintText, "", ""},
        {{"convert", "a.tmx"}, CommandAction::UsageError, "", "output"},
        {{"convert", "a.tmap", "b.tmx", "--tile", "8"}, CommandAction::UsageError, "", "--tile takes WxH"},
        {{"check", "a.orn", "--version"}, CommandAction::UsageError, "", "unknown option '--version'"},
    };
    for (const Case& c : cases) {
        // The words are those after the program name: the empty list stands for a bare `orn`.
        const orn::CommandLine line = orn::parseCommandLine(c.words);
        // EXPECT, not ASSERT, so one wrong row does not hide the rows after it. The parser's own
        // error is printed too, which tells why a form that should work was refused.
        EXPECT_EQ(line.action, c.action) << shown(c.words) << " gave: " << line.error;
        if (c.action == CommandAction::RunEditor) {
            EXPECT_EQ(line.levelFile, c.levelFile) << shown(c.words);
        }
        if (c.action == CommandAction::UsageError) {
            EXPECT_NE(line.error.find(c.error), std::string::npos) << shown(c.words) << " gave: " << line.error;
        } else {
            // An accepted command line must carry no message, so a parse that ends in the right
            // action but leaves an error text behind still fails.
            EXPECT_TRUE(line.error.empty()) << shown(c.words) << " gave: " << line.error;
        }
    }
}

TEST(CommandLine, CommandsGetTheirValues) {
    // The values differ from the defaults tested further down (200x150 against 1280x720, zoom 0.75
    // against 1, thumbnail 256 against 0), so an option that is accepted but never stored is
    // noticed.
    const orn::CommandLine render =
        orn::parseCommandLine({"render", "a.orn", "b.orn", "-o", "out", "--size", "200x150", "--center", "10,-5.5",
                               "--zoom", "0.75", "--time", "1.5", "--root", "assets", "--thumbnail", "256"});
    // The values below mean something only when this command was recognised, so the test stops
    // here otherwise and prints the parser's reason.
    ASSERT_EQ(render.action, CommandAction::Render) << render.error;
    EXPECT_EQ(render.render.levels, (std::vector<std::string>{"a.orn", "b.orn"}));
    EXPECT_EQ(render.render.output, "out");
    // Width is the number before the x. The two sides differ, so swapping them would fail.
    EXPECT_EQ(render.render.width, 200u);
    EXPECT_EQ(render.render.height, 150u);
    EXPECT_FLOAT_EQ(render.render.centerX, 10.f);
    // "10,-5.5" is a single word: the comma splits it, and the minus sign belongs to the second
    // number.
    EXPECT_FLOAT_EQ(render.render.centerY, -5.5f);
    EXPECT_FLOAT_EQ(render.render.zoom, 0.75f);
    EXPECT_FLOAT_EQ(render.render.time, 1.5f);
    EXPECT_EQ(render.render.root, "assets");
    EXPECT_EQ(render.render.thumbnail, 256u);

    // The shortest render that is accepted: one level and an output. The table above shows that
    // leaving out the output is a usage error.
    const orn::CommandLine defaults = orn::parseCommandLine({"render", "a.orn", "-o", "a.png"});
    ASSERT_EQ(defaults.action, CommandAction::Render);
    EXPECT_EQ(defaults.render.width, 1280u);
    EXPECT_EQ(defaults.render.height, 720u);
    EXPECT_FLOAT_EQ(defaults.render.zoom, 1.f);
    // Zero can only mean that no thumbnail was asked for, since "--thumbnail 0" is refused in the
    // table above.
    EXPECT_EQ(defaults.render.thumbnail, 0u);

    // Options may stand before, between or after the levels. --json takes no value, so x.orn after
    // it stays a level, while --root takes the next word, so "r" must not turn up as a third
    // level.
    const orn::CommandLine check = orn::parseCommandLine({"check", "--json", "x.orn", "y.orn", "--root", "r"});
    ASSERT_EQ(check.action, CommandAction::Check);
    EXPECT_TRUE(check.check.json);
    EXPECT_EQ(check.check.levels, (std::vector<std::string>{"x.orn", "y.orn"}));
    EXPECT_EQ(check.check.root, "r");
    // "--" ends the options: a level may start with a dash.
    const orn::CommandLine dashed = orn::parseCommandLine({"check", "--", "-odd.orn"});
    ASSERT_EQ(dashed.action, CommandAction::Check);
    // The "--" itself is dropped and does not count as a level.
    EXPECT_EQ(dashed.check.levels, (std::vector<std::string>{"-odd.orn"}));

    // The two bare words are told apart by their order alone: the first is the input, the second
    // the output.
    const orn::CommandLine convert =
        orn::parseCommandLine({"convert", "a.tmap", "b.tmx", "--tile", "32x24", "--image", "t.png"});
    ASSERT_EQ(convert.action, CommandAction::Convert);
    EXPECT_EQ(convert.convert.input, "a.tmap");
    EXPECT_EQ(convert.convert.output, "b.tmx");
    EXPECT_EQ(convert.convert.tileWidth, 32u);
    EXPECT_EQ(convert.convert.tileHeight, 24u);
    EXPECT_EQ(convert.convert.image, "t.png");
}

// Help texts are checked by fragments, while the version line and its JSON are compared whole, so
// a change of version number has to be made here as well.
TEST(CommandLine, HelpIsPerCommandAndTheManualIsMadeFromIt) {
    struct Case {
        std::vector<std::string> words;
        std::vector<std::string> parts;
    } cases[] = {
        {{"--help"},
         {"Usage: orn", "render", "check", "convert", "--version", "ORN v.1.3.1", "Exit status: 0",
          "3 the machine lacks"}},
        {{"render", "--help"}, {"Usage: orn render", "--size", "--thumbnail", "xvfb-run", "Exit status"}},
        {{"check", "-h"}, {"Usage: orn check", "--json", "glslangValidator"}},
        {{"convert", "--help"}, {"Usage: orn convert", "--layer", "--tile"}},
    };
    for (const Case& c : cases) {
        const orn::CommandLine line = orn::parseCommandLine(c.words);
        // Without a help text every fragment below would be reported as lacking, so a wrong action
        // ends the test at once.
        ASSERT_EQ(line.action, CommandAction::PrintText) << shown(c.words);
        for (const std::string& part : c.parts)
            EXPECT_NE(line.text.find(part), std::string::npos) << shown(c.words) << " lacks " << part << "\n"
                                                               << line.text;
    }
    // --json belongs to check. Finding it here would mean that render's help lists the options of
    // other commands.
    EXPECT_EQ(orn::parseCommandLine({"render", "--help"}).text.find("--json"), std::string::npos);
    // A usage error comes with the usage line of the command it concerns.
    EXPECT_EQ(orn::parseCommandLine({"render", "a.orn", "--sise", "1"}).usage.rfind("Usage: orn render", 0), 0u);
    // rfind with position 0 tries only the start of the string, so this is a "starts with" test:
    // it gives 0 on a match and npos otherwise. With no command in the words, the general usage
    // line is expected.
    EXPECT_EQ(orn::parseCommandLine({"--fast"}).usage.rfind("Usage: orn [OPTIONS]", 0), 0u);

    const std::string man = orn::manPageSynopsis() + orn::manPageSections();
    // In troff "\-" prints a plain minus sign, and C++ doubles the backslash, so "\\-\\-json"
    // looks for \-\-json in the page.
    for (const char* part : {".SH SYNOPSIS\n.B orn\n", ".B orn render\n", ".SS check\n", "\\-\\-thumbnail SIZE",
                             "\\-\\-json", ".SH EXIT STATUS\n", "3 the machine lacks"})
        EXPECT_NE(man.find(part), std::string::npos) << part << "\n" << man;
    // No line of the troff text may start with a stray control character.
    std::istringstream lines(man);
    // troff takes a line beginning with a dot or an apostrophe as a request, so ordinary text that
    // starts that way would vanish from the page or change its layout.
    for (std::string l; std::getline(lines, l);)
        if (!l.empty() && (l[0] == '.' || l[0] == '\'')) {
            // Requests that take an argument are matched with their trailing space, those without
            // one as the whole line. A request newly used by the manual has to be added to this
            // list.
            EXPECT_TRUE(l.rfind(".SH ", 0) == 0 || l.rfind(".SS ", 0) == 0 || l.rfind(".B ", 0) == 0 || l == ".TP" ||
                        l == ".PP" || l == ".br")
                << l;
        }

    EXPECT_EQ(orn::versionLine(), "orn 1.3.1");
    // The project file version is separate from the program's: 1.3.1 writes "#1.3", and both must
    // appear in this exact spacing and order.
    EXPECT_EQ(orn::versionJson(), "{\"name\": \"orn\", \"version\": \"1.3.1\", \"projectFileVersion\": \"#1.3\"}");
}

// Being near is more than sharing a first letter: "conv" lacks three letters of "convert" and is
// still hinted, while "r" gets no hint although "render" starts with it. A word that is already
// known gives itself.
TEST(CommandLine, NearestWordHintsOnlyWhatIsNear) {
    const std::vector<std::string> known = {"render", "check", "convert"};
    struct Case {
        const char* word;
        // Empty when no hint is expected.
        const char* near;
    } cases[] = {{"rendr", "render"}, {"chekc", "check"}, {"conv", "convert"},
                 {"xyzzy", ""},       {"r", ""},          {"render", "render"}};
    for (const Case& c : cases)
        EXPECT_EQ(orn::nearestWord(c.word, known), c.near) << c.word;
}

} // namespace
