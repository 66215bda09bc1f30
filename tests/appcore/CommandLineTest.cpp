// The command line: what each form of `orn ...` asks for, and the texts it prints.
#include <gtest/gtest.h>

#include "app/CommandLine.h"

namespace {

using orn::CommandAction;

int runNothing(const std::vector<std::string>&) { return 0; }

const std::vector<orn::Subcommand>& twoCommands() {
    static const std::vector<orn::Subcommand> commands = {
        {"render", "LEVEL.orn -o OUT.png", "draws a level into an image", runNothing},
        {"check", "LEVEL.orn", "reports what a level lacks", runNothing}};
    return commands;
}

TEST(CommandLine, WordsGiveTheirAction) {
    struct Case {
        std::vector<std::string> words;
        CommandAction action;
        std::string levelFile; // RunEditor
        std::string error;     // part of the error line, UsageError
    } cases[] = {
        {{}, CommandAction::RunEditor, "", ""},
        {{"forest.orn"}, CommandAction::RunEditor, "forest.orn", ""},
        {{"/home/u/Projects/my level.orn"}, CommandAction::RunEditor, "/home/u/Projects/my level.orn", ""},
        {{"--help"}, CommandAction::PrintHelp, "", ""},
        {{"-h"}, CommandAction::PrintHelp, "", ""},
        {{"--version"}, CommandAction::PrintVersion, "", ""},
        {{"forest.orn", "--version"}, CommandAction::PrintVersion, "", ""},
        // The first option in order decides.
        {{"--version", "--help"}, CommandAction::PrintVersion, "", ""},
        {{"--fast", "--help"}, CommandAction::UsageError, "", "unknown option '--fast'"},
        {{"--help", "--fast"}, CommandAction::PrintHelp, "", ""},
        {{"-x"}, CommandAction::UsageError, "", "unknown option '-x'"},
        {{"--version=2"}, CommandAction::UsageError, "", "unknown option '--version=2'"},
        // After "--" every word is a file, even one that looks like an option.
        {{"--", "-odd.orn"}, CommandAction::RunEditor, "-odd.orn", ""},
        {{"--", "--help"}, CommandAction::RunEditor, "--help", ""},
        // "-" alone is not an option (it is a name, refused later as a level).
        {{"-"}, CommandAction::RunEditor, "-", ""},
        {{"a.orn", "b.orn"}, CommandAction::UsageError, "", "one level at a time"},
        {{""}, CommandAction::UsageError, "", "empty argument"},
        // Without subcommands in the table, a command's name is a file name.
        {{"render", "x.orn"}, CommandAction::UsageError, "", "one level at a time"},
    };
    for (const Case& c : cases) {
        std::string shown;
        for (const std::string& w : c.words)
            shown += "[" + w + "]";
        const orn::CommandLine line = orn::parseCommandLine(c.words, {});
        EXPECT_EQ(line.action, c.action) << shown;
        EXPECT_EQ(line.levelFile, c.levelFile) << shown;
        if (c.action == CommandAction::UsageError)
            EXPECT_NE(line.error.find(c.error), std::string::npos) << shown << " gave: " << line.error;
        else
            EXPECT_TRUE(line.error.empty()) << shown;
    }
}

TEST(CommandLine, SubcommandTakesTheWordsAfterItsNameUnread) {
    const auto& commands = twoCommands();
    const orn::CommandLine line = orn::parseCommandLine({"render", "a.orn", "-o", "a.png", "--help"}, commands);
    ASSERT_EQ(line.action, CommandAction::RunSubcommand);
    ASSERT_NE(line.subcommand, nullptr);
    EXPECT_EQ(line.subcommand, &commands[0]);
    EXPECT_EQ(line.arguments, (std::vector<std::string>{"a.orn", "-o", "a.png", "--help"}));

    const orn::CommandLine check = orn::parseCommandLine({"check"}, commands);
    ASSERT_EQ(check.action, CommandAction::RunSubcommand);
    EXPECT_EQ(check.subcommand, &commands[1]);
    EXPECT_TRUE(check.arguments.empty());

    // Only the first word names a subcommand; after an option or a file it is a file name.
    EXPECT_EQ(orn::parseCommandLine({"--help", "render"}, commands).action, CommandAction::PrintHelp);
    EXPECT_EQ(orn::parseCommandLine({"x.orn", "check"}, commands).action, CommandAction::UsageError);
    const orn::CommandLine file = orn::parseCommandLine({"--", "render"}, commands);
    EXPECT_EQ(file.action, CommandAction::RunEditor);
    EXPECT_EQ(file.levelFile, "render");
}

TEST(CommandLine, UsageNamesEveryFormAndVersionIsTheEditors) {
    const std::string plain = orn::usageText({});
    EXPECT_EQ(plain.rfind("Usage: orn [LEVEL.orn]\n", 0), 0u) << plain;
    for (const char* part : {"--help", "--version", "ORN v.1.3.1", "~/.local/share/orn/Projects"})
        EXPECT_NE(plain.find(part), std::string::npos) << part;
    EXPECT_EQ(plain.find("Commands:"), std::string::npos);

    const std::string withCommands = orn::usageText(twoCommands());
    for (const char* part : {"orn render LEVEL.orn -o OUT.png\n", "orn check LEVEL.orn\n", "Commands:\n",
                             "  render      draws a level into an image\n"})
        EXPECT_NE(withCommands.find(part), std::string::npos) << part << "\n" << withCommands;

    EXPECT_EQ(orn::versionLine(), "orn 1.3.1");
}

} // namespace
